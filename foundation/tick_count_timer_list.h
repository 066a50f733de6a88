#pragma once

#include "foundation/timer.h"

// The program's timer list, on the system tick count.
class tick_count_timer_list : public timer_list {
public:
    std::uint32_t now() const override;
};
