#pragma once

#include <cstdint>

#include "foundation/timer.h"

class session_manager;

// The flood-prevention tick ("FloodPreventionDelay", 500 ms by default): every
// time it fires, each session sends one queued message. Its owner registers it
// while flood prevention is on.
class flood_timer final : public timer {
public:
    flood_timer(timer_list& list, session_manager& sessions, std::uint32_t interval)
        : timer(list, interval), sessions_(&sessions)
    {
    }
    // A copy runs on its own: it registers itself and counts a whole interval from
    // now, so a holder can keep a copy of a temporary.
    flood_timer(const flood_timer& other) : timer(other), sessions_(other.sessions_)
    {
        restart();
        list().add(this);
    }
    flood_timer& operator=(const flood_timer&) = default;

    void on_timer() override;
    // A tick with every queue empty sends nothing.
    bool has_work() const override;

private:
    session_manager* sessions_;
};
