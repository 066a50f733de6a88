#pragma once
// waiting_windows: the chat windows asked for while the network is served,
// and their making after the passes. A window costs more than a network pass
// may take, so one asked for during a pass waits in the queue (window_queue)
// and is made after a pass, one part a pass: a window the network opened is
// made hidden in one pass and shown in a later one, the sockets served in
// between; the user's own is made whole, in front, before a half-made one is
// shown. While the network stays busy a window is begun at most every
// busy_interval_ms, and each part is a slow step of the passes' shared pace.
//
// The windows themselves are the maker's: this class decides which part is
// due and keeps what lies between the parts, however a part ends.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/slow_step_pacer.h"
#include "app/window_queue.h"

class chat_target;

class window_maker {
public:
    virtual ~window_maker() = default;
    // Makes the target's window, through the core's request for it, which
    // asks first_part_due whether to make it hidden, and tells made_hidden
    // when it did. users_own: the user asked for it; it comes to the front.
    virtual void make_window(chat_target& target, bool users_own) = 0;
    // Shows the window made hidden for the target, behind the one in front.
    virtual void show_window(chat_target& target) = 0;
    // A window the network opened may still be made: the windows open stay
    // below the program's bound.
    virtual bool room_for_waiting_window() const = 0;
    // The target goes on without a window.
    virtual void hold_windowless(chat_target& target) = 0;
    // Milliseconds on the pace's clock.
    virtual std::uint64_t now() const = 0;
};

class waiting_windows {
public:
    // While the network stays busy, a window is begun at most this often.
    static constexpr std::uint64_t busy_interval_ms = 250;

    // What a pass did with the waiting windows.
    enum class part {
        none,             // nothing waits
        paced,            // one waits, not yet due while the network is busy
        held_windowless,  // those the network opened go on without a window: no room
        made_hidden,      // the first part of a window the network opened
        made_whole,       // the user's own, in front
        shown,            // the second part of a window the network opened
    };
    // The pass made a part of a window.
    static bool made(part done) { return done == part::made_hidden || done == part::made_whole || done == part::shown; }

    explicit waiting_windows(slow_step_pacer& pace) : pace_(pace) {}
    waiting_windows(const waiting_windows&) = delete;
    waiting_windows& operator=(const waiting_windows&) = delete;

    // A network pass under way while it lives, however it ends: windows asked
    // for meanwhile wait.
    class serving {
    public:
        explicit serving(waiting_windows& windows) : windows_(windows) { ++windows_.passes_; }
        serving(const serving&) = delete;
        serving& operator=(const serving&) = delete;
        ~serving() { --windows_.passes_; }

    private:
        waiting_windows& windows_;
    };
    // A window asked for now waits for the end of the pass.
    bool must_wait() const { return passes_ > 0; }

    // After a network pass: the next part due, made by the maker.
    part make_next(bool network_busy, window_maker& maker);

    // The queue. opened_by_peer: the network opened the target on its own.
    void push(chat_target& target, bool opened_by_peer) { queue_.push(target, opened_by_peer); }
    // The target no longer waits (its window is made, or never will be).
    void remove(chat_target* target) { queue_.remove(target); }
    bool contains(const chat_target& target) const { return queue_.contains(target); }
    bool opened_by_peer(const chat_target& target) const { return queue_.opened_by_peer(target); }
    std::vector<chat_target*> opened_by_peers() const { return queue_.opened_by_peers(); }
    std::size_t opened_by_peer_count() const { return queue_.opened_by_peer_count(); }
    // The targets in the queue, the half-made window not counted.
    std::size_t size() const { return queue_.size(); }
    // A window waits to be made or shown.
    bool any() const { return !queue_.empty() || half_made_; }
    // The next one to be made is the user's own.
    bool users_own_next() const;

    // Asked by the maker while it makes the target's window: whether it is to
    // be made hidden, the first of its two parts. Answered once.
    bool first_part_due(const chat_target& target);
    // The maker made the target's window hidden.
    void made_hidden(chat_target& target) { half_made_ = &target; }
    // The target's window is made and waits to be shown.
    bool half_made(const chat_target& target) const { return half_made_ == &target; }
    // The half-made window is shown now (the user asked for it), not in its turn.
    void shown_early(const chat_target& target);
    // The target's window closed: nothing of it waits to be shown.
    void window_gone(const chat_target* target);

private:
    // The making of one window: what it may make is known while it lasts,
    // and afterwards the target no longer waits, however the making ended.
    class making {
    public:
        making(waiting_windows& windows, chat_target& target, bool first_part);
        making(const making&) = delete;
        making& operator=(const making&) = delete;
        ~making();

    private:
        waiting_windows& windows_;
        chat_target& target_;
    };

    slow_step_pacer& pace_;
    window_queue queue_;
    int passes_ = 0;
    // The window being made, and whether its first part is still to be asked for.
    const chat_target* making_ = nullptr;
    bool first_part_due_ = false;
    // The target whose window was made hidden and waits to be shown.
    chat_target* half_made_ = nullptr;
    // When the window whose parts are made was begun; while the network
    // stays busy no window is begun before next_begin_.
    std::uint64_t begun_ = 0;
    std::uint64_t next_begin_ = 0;
};
