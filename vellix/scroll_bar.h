#pragma once
// Reading the control's vertical scroll bar, where the view's position lives,
// and telling whether a change of its values shows.

#include <windows.h>

#include <cstdint>

namespace vellix {

// Range, page and position of the window's vertical scroll bar; all zeros when
// the window has no scroll bar information or the call fails.
SCROLLINFO read_vertical_scroll_bar(HWND window);

// The thumb of a vertical bar as drawn, in half pixels of its track, so that a
// change the system would draw a pixel apart never looks the same here.
struct thumb_place {
    bool shown = false; // the range is larger than the page
    std::int64_t top = 0;
    std::int64_t length = 0;

    friend bool operator==(const thumb_place&, const thumb_place&) = default;
};

// bar_length: the bar's whole length in pixels; arrow: the length of each of
// its two arrow buttons.
thumb_place place_thumb(const SCROLLINFO& info, std::int32_t bar_length, std::int32_t arrow);

} // namespace vellix
