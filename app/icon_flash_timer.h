#pragma once
// icon_flash_timer: makes a chat window's frame icon blink to say that new
// text arrived in the background. The frame shows the activity icon at once;
// each 500 ms tick swaps the frame's own icons and the activity icon, seven
// ticks in all, ending on the frame's own. The timer asks its owner to let go
// of it after the last tick; going away puts the frame's icons back unless the
// frame itself is being torn down.

#include <windows.h>

#include <functional>

#include "foundation/timer.h"

class icon_flash_timer final : public timer {
public:
    static constexpr std::uint32_t interval_ms = 500;
    static constexpr int last_tick = 6;

    // release is called once, from the last tick; it must destroy this timer.
    icon_flash_timer(timer_list& list, HWND frame, HICON large, HICON small, std::function<void()> release);
    icon_flash_timer(const icon_flash_timer&) = delete;
    icon_flash_timer& operator=(const icon_flash_timer&) = delete;
    ~icon_flash_timer() override;

    void on_timer() override;
    // The frame goes with its owner: leave its icons alone.
    void owner_gone() { owner_gone_ = true; }
    int ticks() const { return ticks_; }

private:
    void set_icons(HICON large, HICON small) const;

    HWND frame_;
    HICON large_;
    HICON small_;
    HICON previous_large_ = nullptr;
    HICON previous_small_ = nullptr;
    std::function<void()> release_;
    int ticks_ = 0;
    bool owner_gone_ = false;
};
