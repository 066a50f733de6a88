/*
 * Reads a window's vertical scroll bar and works out what of it is on screen. The SCROLLINFO
 * values feed both the visibility test and the thumb geometry, which touch no window. The redraw
 * guard changes the window's state for its own lifetime only.
 */
#include "vellix/scroll_bar.h"

#include <algorithm>

namespace vellix {

SCROLLINFO read_vertical_scroll_bar(HWND window)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (GetScrollInfo(window, SB_VERT, &info)) return info;
    SCROLLINFO none{};
    none.cbSize = sizeof none;
    return none;
}

bool bar_shown(const SCROLLINFO& info)
{
    // With a range of 0 to 99, a page of 100 gives 99 - 99 > 0, no bar; a page of 99 gives 1 > 0,
    // a bar.
    return std::int64_t{info.nMax} - std::max<std::int64_t>(std::int64_t{info.nPage} - 1, 0) > info.nMin;
}

undrawn_frame_change::undrawn_frame_change(HWND window)
    : window_(window), hidden_((GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0)
{
    // The default procedure's form, which draws nothing when it ends.
    if (hidden_) DefWindowProcW(window_, WM_SETREDRAW, FALSE, 0);
}

undrawn_frame_change::~undrawn_frame_change()
{
    // Turning redraw on sets WS_VISIBLE, so a window hidden from the start must be skipped or it
    // would become visible.
    if (hidden_ && IsWindow(window_)) DefWindowProcW(window_, WM_SETREDRAW, TRUE, 0);
}

bool paints_whole_frame(HWND window, HRGN region)
{
    if (region == reinterpret_cast<HRGN>(1)) return true;
    RECT box{};
    RECT frame{};
    if (!region || GetRgnBox(region, &box) != SIMPLEREGION || !GetWindowRect(window, &frame)) return false;
    return box.left <= frame.left && box.top <= frame.top && box.right >= frame.right && box.bottom >= frame.bottom;
}

thumb_place place_thumb(const SCROLLINFO& info, std::int32_t bar_length, std::int32_t arrow)
{
    const std::int64_t range = std::int64_t{info.nMax} - info.nMin + 1;
    const std::int64_t page = std::min<std::int64_t>(info.nPage, std::max<std::int64_t>(range, 0));
    thumb_place place;
    place.shown = range > page;
    // Past here range exceeds page, so neither divisor below is zero.
    if (!place.shown) return place;
    const std::int64_t track = 2 * std::max<std::int64_t>(std::int64_t{bar_length} - 2 * arrow, 0);
    place.length = page > 0 ? track * page / range : 0;
    const std::int64_t travel = std::clamp<std::int64_t>(std::int64_t{info.nPos} - info.nMin, 0, range - page);
    // Bar 100, arrows 17, range 100, page 25: track 132, length 33, and position 75 gives top 99,
    // the track's end.
    place.top = (track - place.length) * travel / (range - page);
    return place;
}

} // namespace vellix
