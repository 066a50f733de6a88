#pragma once
// Millisecond timers polled from the idle pass: no window, no thread. A timer fires
// once; a periodic one restarts itself in on_timer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class timer_list;

class timer {
public:
    // Armed from now; not registered (the owner calls timer_list::add).
    timer(timer_list& list, std::uint32_t interval);
    // A copy starts unregistered, on the same list.
    timer(const timer&) = default;
    // Takes the other's interval and state; this timer keeps its own list and registration.
    timer& operator=(const timer& other);
    virtual ~timer();

    virtual void on_timer() = 0;
    // Whether its next firing would do anything: a loop that waits need not
    // wake for a timer that would not.
    virtual bool has_work() const { return true; }

    // Arms the timer again, one interval from now.
    void restart();

    timer_list& list() const { return *list_; }
    std::uint32_t interval() const { return interval_; }
    void set_interval(std::uint32_t interval) { interval_ = interval; }
    bool fired() const { return fired_; }
    std::uint32_t start() const { return start_; }

private:
    friend class timer_list;

    timer_list* list_;
    std::uint32_t interval_;
    bool fired_ = false;
    std::uint32_t start_;
};

class timer_list {
public:
    timer_list() = default;
    timer_list(const timer_list&) = delete;
    timer_list& operator=(const timer_list&) = delete;
    // Forgets the registered timers without calling any; the list must outlive them.
    virtual ~timer_list() = default;

    // The clock: milliseconds, wrapping at 2^32.
    virtual std::uint32_t now() const = 0;

    void add(timer* t);
    // Returns the number of timers still registered, or 0 if t was not registered.
    std::size_t remove(timer* t);
    bool contains(const timer* t) const;

    // Fires every armed timer whose interval has elapsed. An on_timer may add, remove
    // or destroy any timer, its own included.
    void poll();
    // Milliseconds from now until the first armed timer with work falls due
    // (0 for one overdue); none while no such timer is registered.
    std::optional<std::uint32_t> next_due() const;

private:
    std::vector<timer*> timers_;
    // The next index of every poll in progress, kept in step with removals.
    std::vector<std::size_t*> cursors_;
};

// A timer list on a clock the owner sets: for tests and for replaying time.
class manual_timer_list : public timer_list {
public:
    explicit manual_timer_list(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t now() const override { return now_; }
    void set_now(std::uint32_t now) { now_ = now; }
    void advance(std::uint32_t milliseconds) { now_ += milliseconds; }

private:
    std::uint32_t now_;
};
