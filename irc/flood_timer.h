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
        : timer(list, interval), sessions_(sessions)
    {
    }

    void on_timer() override;

private:
    session_manager& sessions_;
};
