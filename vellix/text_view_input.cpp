// Selection by the mouse, the parent's click and focus notifications, the
// selection messages and the copy to the clipboard.
#include "vellix/text_view.h"

#include "vellix/selection_range.h"

#include <type_traits>
#include <utility>

namespace vellix {
namespace {

constexpr UINT_PTR autoscroll_timer_id = 1;
// Ten steps a second while the button is held and the mouse rests outside.
constexpr UINT autoscroll_period_ms = 100;

// Right and bottom are exclusive: in a client area 100 wide, x from 0 to 99 is inside, while -1
// and 100, which a captured mouse can report, are not.
bool inside(POINT point, std::int32_t width, std::int32_t height)
{
    return point.x >= 0 && point.y >= 0 && point.x < width && point.y < height;
}

} // namespace

template <typename CharT>
void text_view<CharT>::on_left_button_down(POINT point)
{
    const bool tab_stop = (window_style() & WS_TABSTOP) != 0;
    if (tab_stop && GetFocus() != hwnd) {
        SetFocus(hwnd);
        // SetFocus runs on_set_focus, and through it the parent's handler, before it returns.
        if (!still_current()) return;
    }
    // Looked up after the focus change, since the parent may have altered the text or scrolled it
    // meanwhile. The anchor is set even if no drag starts, because a double click compares with
    // it.
    anchor = hit_test(point, true);

    // Only a selection that showed counts as removed: an empty one left
    // elsewhere (a removal collapses one where the text went) must not eat
    // the click.
    press_cleared_selection = selection_start != selection_end;
    selection_start = text.end();
    selection_end = text.end();

    // A tab-stop control starts a drag only if it really got the focus; one without WS_TABSTOP
    // drags without it.
    if (!tab_stop || GetFocus() == hwnd) {
        SetCapture(hwnd);
        captured = 1;
    }
    if (press_cleared_selection) invalidate();
}

template <typename CharT>
void text_view<CharT>::on_mouse_move(POINT point)
{
    // Without the capture the window only hears of moves over its client
    // area; with it, of moves anywhere.
    const bool over = !captured || inside(point, client_width, client_height);
    // A TrackMouseEvent request ends with the leave message it produces, so a new one is made at
    // each entry and not at each move.
    if (over && !mouse_over_client) track_mouse_leave(0);
    mouse_over_client = over;
    if (!captured) return;
    // Snapping lets a drag beyond the end of a line select up to that end instead of jumping to
    // the end of the text.
    select_between(anchor.index, hit_test(point, true).index);
    invalidate();

    if (!inside(point, client_width, client_height)) {
        // A mouse at rest sends no moves, so the timer keeps the scrolling going. It is started
        // once, and moves further outside leave it running.
        if (!autoscroll_timer) autoscroll_timer = SetTimer(hwnd, autoscroll_timer_id, autoscroll_period_ms, nullptr);
        // Steps at once as well, so the first scroll does not wait for the timer.
        autoscroll_step();
    } else {
        stop_autoscroll();
    }
}

template <typename CharT>
void text_view<CharT>::on_left_button_up(POINT point)
{
    // Read and cleared before the return below, so the flag covers one press only, whether or not
    // it began a drag.
    const bool may_click = !press_cleared_selection;
    press_cleared_selection = 0;
    if (!captured) return;
    // The drag is over before the parent hears of the click, so its handler runs with the capture
    // already released.
    end_drag();

    // A click is a release at the position of the press: down at index 5 and up at 5 is one, up at
    // 8 is a drag. A press that removed a visible selection is not reported.
    if (inside(point, client_width, client_height) && may_click && hit_test(point, true) == anchor) {
        if (!notify_parent(NM_CLICK, point)) return;
    }
    if (selection_start == selection_end) return;
    if ((window_style() & WS_TABSTOP) || GetFocus() == hwnd) return;

    // A control that never takes the focus could never be told to copy.
    copy();
    selection_start = text.end();
    selection_end = text.end();
    invalidate();
}

template <typename CharT>
void text_view<CharT>::on_left_button_double_click(POINT point)
{
    if (!inside(point, client_width, client_height)) return;
    // The second press of a double click arrives as its own message, not as a button-down, so
    // anchor still holds the place of the first press.
    const text_position under = hit_test(point, true);
    if (under == anchor && under.index < text.size()) {
        if (!notify_parent(NM_DBLCLK, point)) return;
    }
    // The point is looked up again because the parent may have changed the text during the
    // notification. With no character there, the range is empty and the selection goes.
    const text_range<CharT> word = word_range_at(point, nullptr);
    selection_start = word.first;
    selection_end = word.last;
    invalidate();
}

template <typename CharT>
void text_view<CharT>::on_timer(UINT_PTR id)
{
    if (id != autoscroll_timer_id) return;
    // A timer that outlived its drag stops here.
    if (!captured) {
        stop_autoscroll();
        return;
    }
    autoscroll_step();
}

template <typename CharT>
void text_view<CharT>::on_capture_changed(HWND gaining)
{
    // Needs no ReleaseCapture, as the capture has already gone. When end_drag released it,
    // captured is 0 and this returns.
    if (gaining == hwnd || !captured) return;
    captured = 0;
    stop_autoscroll();
}

template <typename CharT>
void text_view<CharT>::autoscroll_step()
{
    if (!captured) return;
    // The timer message carries no mouse position, so the cursor is read from the system and
    // converted to client coordinates.
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(hwnd, &cursor);
    // Only the height decides the scrolling: a mouse to the left or right of the window extends
    // the selection without moving the text. client_height is the first row outside.
    if (cursor.y < 0) {
        vertical_scroll(SB_LINEUP, 0);
    } else if (cursor.y >= client_height) {
        vertical_scroll(SB_LINEDOWN, 0);
    }
    // The repaint of the scroll may have reached a parent that ended the drag.
    if (!still_current() || !captured) return;
    // Looked up after the scroll, so the selection reaches into the line just brought into view.
    select_between(anchor.index, hit_test(cursor, true).index);
    invalidate();
}

template <typename CharT>
void text_view<CharT>::on_frame_mouse_move()
{
    // Frame moves keep coming while the mouse is there; only the first asks for the leave message.
    if (mouse_over_frame) return;
    track_mouse_leave(TME_NONCLIENT);
    mouse_over_frame = 1;
}

template <typename CharT>
void text_view<CharT>::on_mouse_leave()
{
    mouse_over_client = 0;
    // Another window may set its own cursor now. The value 0 matches neither 1 (arrow) nor 2
    // (I-beam), so the next refresh_cursor over the window sets the cursor afresh.
    forget_cursor();
}

template <typename CharT>
void text_view<CharT>::on_frame_mouse_leave()
{
    mouse_over_frame = 0;
    forget_cursor();
}

template <typename CharT>
void text_view<CharT>::track_mouse_leave(DWORD area)
{
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    // An area of 0 asks about the client area, TME_NONCLIENT about the frame.
    track.dwFlags = TME_LEAVE | area;
    track.hwndTrack = hwnd;
    TrackMouseEvent(&track);
}

template <typename CharT>
void text_view<CharT>::stop_autoscroll()
{
    if (!autoscroll_timer) return;
    // A timer that belongs to a window is stopped by its id; autoscroll_timer only records that it
    // runs.
    KillTimer(hwnd, autoscroll_timer_id);
    autoscroll_timer = 0;
}

template <typename CharT>
void text_view<CharT>::end_drag()
{
    // Cleared first: releasing the capture sends WM_CAPTURECHANGED here.
    captured = 0;
    stop_autoscroll();
    ReleaseCapture();
}

template <typename CharT>
void text_view<CharT>::select_between(std::uint32_t a, std::uint32_t b)
{
    // Puts the ends in order for a drag backwards: anchor 9 and mouse 4 select from 4 to 9. The
    // anchor itself stays where it was.
    if (b < a) std::swap(a, b);
    selection_start = position_at(a);
    selection_end = position_at(b);
}

template <typename CharT>
bool text_view<CharT>::notify_parent(int code, POINT point)
{
    // The record can live on the stack because SendMessageA returns only after the parent has
    // handled it; the parent must not keep the pointer.
    vx_click click{};
    click.hdr.hwndFrom = hwnd;
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    click.hdr.code = static_cast<UINT>(code);
    click.x = point.x;
    click.y = point.y;
    SendMessageA(GetParent(hwnd), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    return still_current();
}

template <typename CharT>
bool text_view<CharT>::send_focus_command(WORD code)
{
    // WM_COMMAND carries the id in the low word and the code in the high word, so only 16 bits of
    // the id travel.
    const WORD id = LOWORD(GetWindowLongA(hwnd, GWL_ID));
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
    return still_current();
}

template <typename CharT>
void text_view<CharT>::on_set_focus()
{
    // Set before the parent is told, so whatever it calls back into finds the new state.
    focused = 1;
    if (!send_focus_command(EN_SETFOCUS)) return;
    if (selection_start != selection_end) invalidate();
}

template <typename CharT>
void text_view<CharT>::on_kill_focus()
{
    focused = 0;
    // A drag cannot outlive the focus. It ends before the parent is told, as the window may be
    // gone afterwards.
    if (captured) end_drag();
    if (!send_focus_command(EN_KILLFOCUS)) return;
    if (selection_start != selection_end) invalidate();
}

template <typename CharT>
bool text_view<CharT>::on_set_cursor(HWND under_cursor, UINT hit_code)
{
    if (under_cursor != hwnd || hit_code != HTCLIENT) {
        // Over the frame the cursor is set elsewhere, so the remembered shape no longer holds.
        forget_cursor();
        return false;
    }
    update_cursor();
    return true;
}

template <typename CharT>
LRESULT text_view<CharT>::get_selection(DWORD* start, DWORD* end) const
{
    const selection_report report = report_selection(selection_start.index, selection_end.index, text.size());
    if (start) *start = report.start;
    if (end) *end = report.end;
    // The pointers, either of which may be null, receive the full values even when these do not
    // fit the packed result and -1 is returned.
    return report.fits_in_words() ? static_cast<LRESULT>(report.packed()) : -1;
}

template <typename CharT>
void text_view<CharT>::set_selection(int first, int last)
{
    const selection_request request = request_selection(first, last, text.size());
    // A request that does not move the anchor leaves the start of a later drag extension as it
    // was.
    if (request.moves_anchor) anchor = position_at(request.anchor);
    selection_start = position_at(request.start);
    selection_end = position_at(request.end);
    invalidate();
}

template <typename CharT>
void text_view<CharT>::copy() const
{
    // Leaves the clipboard as it is when nothing is selected, and keeps the unsigned subtraction
    // below from wrapping.
    if (selection_start.index >= selection_end.index) return;
    if (!OpenClipboard(hwnd)) return;
    // Closes the clipboard on every return below; left open, it would be blocked for other
    // programs.
    struct clipboard_closer {
        ~clipboard_closer() { CloseClipboard(); }
    } const closer;
    // Also makes this window the clipboard's owner, which placing data requires.
    EmptyClipboard();

    const std::size_t count = selection_end.index - selection_start.index;
    // One more character for the terminator: 5 characters of wchar_t take 12 bytes. The clipboard
    // requires a movable block.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (count + 1) * sizeof(CharT));
    if (!block) return;
    auto* const out = static_cast<CharT*>(GlobalLock(block));
    if (!out) {
        GlobalFree(block);
        return;
    }
    *copy_to_buffer(selection_start, selection_end, out) = CharT{};
    // The block must be unlocked before it is handed over.
    GlobalUnlock(block);
    constexpr UINT format = std::is_same_v<CharT, char> ? CF_TEXT : CF_UNICODETEXT;
    // On success the system owns the block and it must not be freed here; on failure it is still
    // ours.
    if (!SetClipboardData(format, block)) GlobalFree(block);
}

// The private helpers defined above have no lines here, since the members that call them
// instantiate them. A call from another source file would need an explicit pair.
template void text_view<char>::on_left_button_down(POINT);
template void text_view<wchar_t>::on_left_button_down(POINT);
template void text_view<char>::on_mouse_move(POINT);
template void text_view<wchar_t>::on_mouse_move(POINT);
template void text_view<char>::on_left_button_up(POINT);
template void text_view<wchar_t>::on_left_button_up(POINT);
template void text_view<char>::on_left_button_double_click(POINT);
template void text_view<wchar_t>::on_left_button_double_click(POINT);
template void text_view<char>::on_timer(UINT_PTR);
template void text_view<wchar_t>::on_timer(UINT_PTR);
template void text_view<char>::on_capture_changed(HWND);
template void text_view<wchar_t>::on_capture_changed(HWND);
template void text_view<char>::on_frame_mouse_move();
template void text_view<wchar_t>::on_frame_mouse_move();
template void text_view<char>::on_mouse_leave();
template void text_view<wchar_t>::on_mouse_leave();
template void text_view<char>::on_frame_mouse_leave();
template void text_view<wchar_t>::on_frame_mouse_leave();
template void text_view<char>::on_set_focus();
template void text_view<wchar_t>::on_set_focus();
template void text_view<char>::on_kill_focus();
template void text_view<wchar_t>::on_kill_focus();
template bool text_view<char>::on_set_cursor(HWND, UINT);
template bool text_view<wchar_t>::on_set_cursor(HWND, UINT);
template LRESULT text_view<char>::get_selection(DWORD*, DWORD*) const;
template LRESULT text_view<wchar_t>::get_selection(DWORD*, DWORD*) const;
template void text_view<char>::set_selection(int, int);
template void text_view<wchar_t>::set_selection(int, int);
template void text_view<char>::copy() const;
template void text_view<wchar_t>::copy() const;

} // namespace vellix
