#pragma once
// Reading the control's vertical scroll bar, where the view's position lives,
// and telling whether a change of its values shows.

#include <windows.h>

#include <cstdint>

namespace vellix {

// Range, page and position of the window's vertical scroll bar; all zeros when
// the window has no scroll bar information or the call fails.
SCROLLINFO read_vertical_scroll_bar(HWND window);

// Whether the window system shows a bar of these values (set without
// SIF_DISABLENOSCROLL).
bool bar_shown(const SCROLLINFO& info);

// While it lives, a visible window counts as hidden to the window system, so
// that a change of its frame (a scroll bar coming or going) is not drawn at
// once; the owner invalidates the frame afterwards.
class undrawn_frame_change {
public:
    explicit undrawn_frame_change(HWND window);
    undrawn_frame_change(const undrawn_frame_change&) = delete;
    undrawn_frame_change& operator=(const undrawn_frame_change&) = delete;
    ~undrawn_frame_change();

private:
    HWND window_;
    bool hidden_;
};

// The thumb of a vertical bar as drawn, in half pixels of its track, so that a
// change the system would draw a pixel apart never looks the same here.
struct thumb_place {
    bool shown = false; // the range is larger than the page
    std::int64_t top = 0;
    std::int64_t length = 0;

    friend bool operator==(const thumb_place&, const thumb_place&) = default;
};

// A place no bar has: what the screen shows of the bar is not known, and the
// next paint draws it whatever its values.
inline constexpr thumb_place unknown_thumb_place{true, -1, -1};

// Whether a WM_NCPAINT of this region (its wParam) draws the whole frame.
bool paints_whole_frame(HWND window, HRGN region);

// bar_length: the bar's whole length in pixels; arrow: the length of each of
// its two arrow buttons.
thumb_place place_thumb(const SCROLLINFO& info, std::int32_t bar_length, std::int32_t arrow);

} // namespace vellix
