#include "app/waiting_windows.h"

#include "irc/chat_target.h"

waiting_windows::making::making(waiting_windows& windows, chat_target& target, bool first_part)
    : windows_(windows), target_(target)
{
    windows_.making_ = &target_;
    windows_.first_part_due_ = first_part;
}

waiting_windows::making::~making()
{
    windows_.making_ = nullptr;
    windows_.first_part_due_ = false;
    // Made, or never to be made: a target left at the head of the queue would
    // keep every later window waiting behind it.
    windows_.queue_.remove(&target_);
}

bool waiting_windows::users_own_next() const
{
    const chat_target* next = queue_.next();
    return next && !queue_.opened_by_peer(*next);
}

bool waiting_windows::first_part_due(const chat_target& target)
{
    if (making_ != &target || !first_part_due_) return false;
    first_part_due_ = false;
    return true;
}

void waiting_windows::shown_early(const chat_target& target)
{
    if (half_made_ == &target) half_made_ = nullptr;
}

void waiting_windows::window_gone(const chat_target* target)
{
    if (target && half_made_ == target) half_made_ = nullptr;
}

waiting_windows::part waiting_windows::make_next(bool network_busy, window_maker& maker)
{
    // One part a pass, the next pass serving the sockets first; while they
    // keep bringing more than a pass takes, one in a while. The user's own
    // windows are made whole, and before a half-made one is shown.
    chat_target* next = queue_.next();
    const bool users_own = users_own_next();
    chat_target* showing = users_own ? nullptr : half_made_;
    if (!next && !showing) return part::none;
    if (!showing && !users_own && !maker.room_for_waiting_window()) {
        // The user's own windows took the places that were left.
        // Each held before the queue lets go of it, which might release it.
        for (chat_target* waiting : queue_.opened_by_peers()) {
            maker.hold_windowless(*waiting);
            queue_.remove(waiting);
        }
        return part::held_windowless;
    }
    const std::uint64_t start = maker.now();
    if (network_busy && (start < next_begin_ || !pace_.due(start))) return part::paced;

    part done = part::shown;
    if (showing) {
        half_made_ = nullptr;
        maker.show_window(*showing);
    } else {
        begun_ = start;
        {
            const making made(*this, *next, !users_own);
            maker.make_window(*next, users_own);
        }
        if (half_made_ == next) {
            pace_.took(start, maker.now());
            return part::made_hidden;
        }
        done = part::made_whole;
    }
    pace_.took(start, maker.now());
    next_begin_ = begun_ + busy_interval_ms;
    return done;
}
