// Moving the view: the scroll bar, the wheel, the navigation keys and markers
// all end in scroll_to, which repaints at once.
#include "vellix/text_view.h"

#include "vellix/line_placement.h"
#include "vellix/scroll_bar.h"
#include "vellix/scroll_steps.h"

namespace vellix {

// The position goes through the scroll bar and is not kept here, so a caller may pass a value
// outside the range. UpdateWindow paints before it returns, and painting sends messages to the
// parent, so other code may run inside this call; still_current() is therefore asked last.
template <typename CharT>
bool text_view<CharT>::scroll_to(std::int64_t position)
{
    // The scroll bar keeps the position within its range and page. Drawn at
    // once, it shows its values after this, unless it was stale before: then
    // the paint decides, as the call may draw only what it changed.
    const bool bar_was_drawn = current_thumb() == drawn_thumb;
    // Callers add and subtract in 64 bits, so a step from a position near the 32-bit limit cannot
    // wrap before it is narrowed here.
    SetScrollPos(hwnd, SB_VERT, clamp_to_int32(position), TRUE);
    if (bar_was_drawn) drawn_thumb = current_thumb();
    // UpdateWindow sends WM_PAINT only when there is an update region, so the invalidation has to
    // come first.
    invalidate();
    UpdateWindow(hwnd);
    return still_current();
}

template <typename CharT>
void text_view<CharT>::vertical_scroll(int code, int thumb)
{
    // Without lines there is no first visible line to measure a step from.
    if (lines.empty()) return;
    const SCROLLINFO info = read_vertical_scroll_bar(hwnd);
    const std::int64_t position = info.nPos;
    std::int64_t next = position;
    switch (code) {
    case SB_LINEUP: next = position - line_up_distance(lines, first_visible_line()); break;
    case SB_LINEDOWN: next = position + line_down_distance(lines, first_visible_line()); break;
    case SB_PAGEUP: next = position - page_height(); break;
    case SB_PAGEDOWN: next = position + page_height(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The message carries only 16 bits of the thumb position: 70000 would arrive as 4464. The
        // 32-bit nTrackPos is read as well, and thumb_position gets both.
        SCROLLINFO track{};
        track.cbSize = sizeof track;
        track.fMask = SIF_TRACKPOS;
        const std::int32_t track_position = GetScrollInfo(hwnd, SB_VERT, &track) ? track.nTrackPos : 0;
        next = thumb_position(static_cast<std::uint16_t>(thumb), track_position);
        break;
    }
    case SB_TOP: next = info.nMin; break;
    // This may lie past the last reachable position. With a range of 0 to 999 and a page of 200
    // the scroll bar stops at 800.
    case SB_BOTTOM: next = info.nMax; break;
    // Codes without a case, such as SB_ENDSCROLL, keep the position and lead to a repaint in
    // place.
    default: break;
    }
    scroll_to(next);
}

template <typename CharT>
void text_view<CharT>::on_mouse_wheel(int delta)
{
    UINT setting = 3;
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &setting, 0)) setting = 3;
    scroll_by_wheel(delta, setting);
}

template <typename CharT>
void text_view<CharT>::scroll_by_wheel(int delta, UINT setting)
{
    // Zero means that the user has switched wheel scrolling off, so nothing is repainted either.
    if (setting == 0) return;
    const bool towards_end = delta < 0;
    const std::int64_t position = read_vertical_scroll_bar(hwnd).nPos;
    std::int64_t distance = 0;
    // WHEEL_PAGESCROLL is the largest UINT, not a number of lines, so it is tested before the
    // setting is used as a count. The page is the same whatever the size of delta.
    if (setting == WHEEL_PAGESCROLL) {
        distance = page_height();
    } else if (!lines.empty()) {
        const std::uint32_t count = wheel_line_count(delta, setting, lines.size());
        distance = static_cast<std::int64_t>(wheel_distance(lines, first_visible_line(), count, towards_end));
    }
    // The distance is unsigned in meaning and the direction is applied here: from 300, a distance
    // of 48 leads to 348 for a negative delta and to 252 otherwise.
    scroll_to(towards_end ? position + distance : position - distance);
}

template <typename CharT>
void text_view<CharT>::on_key_down(UINT key)
{
    const SCROLLINFO info = read_vertical_scroll_bar(hwnd);
    const std::int64_t position = info.nPos;
    switch (key) {
    // Near the start this goes below zero, as 50 less a page of 200 gives -150, and the scroll bar
    // brings it back into range.
    case VK_PRIOR: scroll_to(position - page_height()); break;
    case VK_NEXT: scroll_to(position + page_height()); break;
    case VK_END: scroll_to(info.nMax); break;
    case VK_HOME: scroll_to(0); break;
    default: break;
    }
}

template bool text_view<char>::scroll_to(std::int64_t);
template bool text_view<wchar_t>::scroll_to(std::int64_t);
template void text_view<char>::vertical_scroll(int, int);
template void text_view<wchar_t>::vertical_scroll(int, int);
template void text_view<char>::on_mouse_wheel(int);
template void text_view<wchar_t>::on_mouse_wheel(int);
template void text_view<char>::scroll_by_wheel(int, UINT);
template void text_view<wchar_t>::scroll_by_wheel(int, UINT);
template void text_view<char>::on_key_down(UINT);
template void text_view<wchar_t>::on_key_down(UINT);

} // namespace vellix
