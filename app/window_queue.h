#pragma once
// window_queue: the chat windows asked for while the network is served. They
// are made after the network pass, a few at a time, so that every connection
// is served between two windows whatever a server sends. The windows of the
// targets that the user asked for (a server, a channel joined, a private chat
// opened) come before those the network opened on its own (someone else's
// private chat, a join the user did not ask for), each kind in the order
// asked for. A target that goes before its
// window is made leaves the queue; while it waits for its window it is not
// released, as its window would not be.

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

#include "irc/chat_target.h"

class window_queue final : public chat_target_observer {
public:
    window_queue() = default;
    window_queue(const window_queue&) = delete;
    window_queue& operator=(const window_queue&) = delete;
    ~window_queue();

    // A target asked for again keeps its first place. opened_by_peer: the
    // network opened it on its own.
    void push(chat_target& target, bool opened_by_peer);
    // The target whose window is due; null when none waits.
    chat_target* next() const;
    // The target no longer waits (its window is made, or will not be); it may
    // be released then. A target that does not wait is not looked at.
    void remove(chat_target* target);
    bool contains(const chat_target& target) const { return places_.contains(&target); }
    // The target waits among those the network opened.
    bool opened_by_peer(const chat_target& target) const;
    // Those the network opened, in their order.
    std::vector<chat_target*> opened_by_peers() const;
    std::size_t opened_by_peer_count() const { return opened_by_peers_.size(); }
    bool empty() const { return places_.empty(); }
    std::size_t size() const { return places_.size(); }

    void destroying(chat_target& target) override;
    bool can_release(chat_target&) override { return false; }

private:
    using line = std::list<chat_target*>;
    struct place {
        line* in;
        line::iterator at;
    };

    // Unlinks the target without unsubscribing; false when it does not wait.
    bool take_out(const chat_target* target);

    line asked_;
    line opened_by_peers_;
    std::unordered_map<const chat_target*, place> places_;
};
