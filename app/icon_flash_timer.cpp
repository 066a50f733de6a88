/*
 * Swaps a frame's icons on a timer: construction installs the activity pair and keeps the pair it
 * replaced, ticks alternate them, and destruction restores the saved pair.
 */
#include "app/icon_flash_timer.h"

#include <utility>

icon_flash_timer::icon_flash_timer(timer_list& list, HWND frame, HICON large, HICON small, std::function<void()> release)
    : timer(list, interval_ms), frame_(frame), large_(large), small_(small), release_(std::move(release))
{
    // WM_SETICON returns the icon it replaces, which is saved for restoring.
    previous_large_ = reinterpret_cast<HICON>(SendMessageW(frame_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large_)));
    previous_small_ =
        reinterpret_cast<HICON>(SendMessageW(frame_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_)));
    list.add(this);
}

icon_flash_timer::~icon_flash_timer()
{
    if (!owner_gone_ && IsWindow(frame_)) set_icons(previous_large_, previous_small_);
}

void icon_flash_timer::set_icons(HICON large, HICON small) const
{
    SendMessageW(frame_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    SendMessageW(frame_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void icon_flash_timer::on_timer()
{
    // Ticks 0, 2, 4 and 6 show the frame's own icons; 1, 3 and 5 show the activity pair.
    if (ticks_ % 2 == 1)
        set_icons(large_, small_);
    else
        set_icons(previous_large_, previous_small_);
    restart();
    if (ticks_++ == last_tick) {
        // The owner destroys this timer, and release_ with it.
        const std::function<void()> release = release_;
        // No member may be touched after this call.
        release();
    }
}
