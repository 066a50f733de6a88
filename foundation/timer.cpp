/*
 * Keeps plain pointers to registered timers and fires the due ones from poll, on the thread that
 * calls it. poll compares a timer's start and interval with now(), marks it fired and calls
 * on_timer; restart arms it again. The destructor unregisters the timer through its list.
 */
#include "foundation/timer.h"

#include <algorithm>

timer::timer(timer_list& list, std::uint32_t interval) : list_(&list), interval_(interval), start_(list.now()) {}

timer::~timer() { list_->remove(this); }

timer& timer::operator=(const timer& other)
{
    interval_ = other.interval_;
    fired_ = other.fired_;
    start_ = other.start_;
    return *this;
}

void timer::restart()
{
    fired_ = false;
    start_ = list_->now();
}

void timer_list::add(timer* t)
{
    if (!contains(t)) timers_.push_back(t);
}

std::size_t timer_list::remove(timer* t)
{
    const auto found = std::find(timers_.begin(), timers_.end(), t);
    if (found == timers_.end()) return 0;
    const auto index = static_cast<std::size_t>(found - timers_.begin());
    timers_.erase(found);
    // A poll in progress must not skip the timer that slides into the gap: with its next index at
    // 3, removing index 2 sets it back to 2.
    for (std::size_t* next : cursors_) {
        if (index < *next) --*next;
    }
    return timers_.size();
}

bool timer_list::contains(const timer* t) const
{
    return std::find(timers_.begin(), timers_.end(), t) != timers_.end();
}

void timer_list::poll()
{
    std::size_t next = 0;
    cursors_.push_back(&next);
    struct cursor_guard {
        std::vector<std::size_t*>& cursors;
        ~cursor_guard() { cursors.pop_back(); }
    } guard{cursors_};

    while (next < timers_.size()) {
        timer* t = timers_[next++];
        if (t->fired_) continue;
        // Unsigned subtraction stays right across the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        const std::uint32_t elapsed = now() - t->start_;
        if (elapsed >= t->interval_) {
            // Set before the call, so that a restart inside on_timer holds; t is not touched
            // afterwards, as on_timer may have destroyed it.
            t->fired_ = true;
            t->on_timer();
        }
    }
}

std::optional<std::uint32_t> timer_list::next_due() const
{
    std::optional<std::uint32_t> soonest;
    for (const timer* t : timers_) {
        if (t->fired_ || !t->has_work()) continue;
        const std::uint32_t elapsed = now() - t->start_;
        const std::uint32_t left = elapsed >= t->interval_ ? 0 : t->interval_ - elapsed;
        if (!soonest || left < *soonest) soonest = left;
    }
    return soonest;
}
