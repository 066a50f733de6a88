#pragma once
// Watches every session and chat window for users speaking, joining, parting and
// quitting, decides whether the user should hear of it at all (not of the user's
// own doings, an ignored sender's words, what the user is looking at, or what an
// open popup already shows) and hands every firing notify entry to its
// listeners. It keeps the handles that listeners return for open popups.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/counted_ptr.h"
#include "foundation/observable.h"
#include "irc/chat_target.h"
#include "irc/message_kind.h"
#include "model/notify_list.h"
#include "model/session_performer.h"

class ignore_list;
class notify_monitor;

// Who an event is about, and what it is.
struct notify_match {
    std::string nick;
    message_kind kind = 0;
};

// What a listener keeps showing for a match (a popup). While the monitor keeps
// it, the same event of the same user fires nothing.
class notify_listener_handle {
public:
    notify_listener_handle(notify_monitor* owner, counted_ptr<notify_entry> about, std::string user_nick,
                           message_kind event_kind);
    notify_listener_handle(const notify_listener_handle&) = delete;
    notify_listener_handle& operator=(const notify_listener_handle&) = delete;
    virtual ~notify_listener_handle() = default;

    // The holder lets go: the monitor drops its reference, which may destroy this
    // handle. Does nothing the second time, or once the monitor has gone.
    void unsubscribe();

    notify_monitor* monitor;
    counted_ptr<notify_entry> entry;  // may be empty
    std::string nick;
    message_kind kind;
};

// What the client model raises to the application for every firing entry. The
// application leaves a handle in it when it opens a popup.
struct notify_match_record {
    notify_entry* entry = nullptr;
    const notify_match* match = nullptr;
    message_kind kind = 0;
    counted_ptr<notify_listener_handle> handle;
};

class notify_listener {
public:
    // Once per firing entry; a handle for what the listener keeps showing, or empty.
    virtual counted_ptr<notify_listener_handle> matched(notify_entry& entry, const notify_match& match,
                                                        message_kind kind) = 0;

protected:
    ~notify_listener() = default;
};

class notify_monitor final : public observable<notify_listener>, public session_performer, public chat_target_observer {
public:
    // Matches go unannounced for senders the ignore list drops.
    notify_monitor(session_manager& manager, notify_list& list, const ignore_list& ignores);
    // Detaches every kept handle, so that a holder's later unsubscribe does nothing.
    ~notify_monitor();

    void notify_observer(notify_listener* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // session_manager_observer: the session's windows go with it.
    void session_removed(session& s) override;

    // session_observer
    void target_added(chat_target& target) override;
    void target_removed(chat_target& target) override;
    void message_received(session& s, irc_message& message) override;

    // chat_target_observer
    void message_added(chat_target& target, irc_message& message, void* hint) override;
    bool can_release(chat_target&) override { return true; }

    // A received PRIVMSG, NOTICE, JOIN, PART or QUIT of that session.
    void check(session& s, const irc_message& message);
    // Whether a kept handle covers the event: the same server, nick, channel (or
    // the handle's entry any channel) and kind.
    bool has_handle(const session& s, const hostmask& user, const std::string& channel, message_kind kind) const;
    // Drops the kept reference to that handle; nothing when it is not kept.
    void remove_handle(const notify_listener_handle* handle);

    const std::vector<counted_ptr<notify_listener_handle>>& handles() const { return handles_; }

private:
    // The targets of a session that had the quitting user as a member when its
    // QUIT arrived, before the deliveries took the user out of them one by one.
    struct quit_witnesses {
        const session* from = nullptr;
        std::uint32_t message_id = 0;
        std::vector<const chat_target*> targets;
    };

    bool had_user(const session& s, const chat_target* target, const std::string& nick,
                  const irc_message& message) const;
    bool fires(session& s, const notify_entry& entry, const std::string& nick, const irc_message& message) const;

    notify_list& list_;
    const ignore_list& ignores_;
    // A set: thousands of conversations leave it one by one (the end of a
    // session, a server forcing joins), each without a walk past the others.
    std::unordered_set<chat_target*> targets_;
    std::vector<counted_ptr<notify_listener_handle>> handles_;
    quit_witnesses quit_;
};
