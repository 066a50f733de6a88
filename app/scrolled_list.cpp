#include "app/scrolled_list.h"

#include <algorithm>
#include <climits>

namespace {

// The list's own scroll range: fixed, so that setting it never shows a bar;
// only its page changes, which leaves a hidden bar hidden.
constexpr int held_range = 0x3FFFFFFF;

// Scrolling left or right by a line moves this many pixels.
constexpr int column_line = 16;

SCROLLBARINFO thumb_of(HWND bar)
{
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    GetScrollBarInfo(bar, OBJID_CLIENT, &info);
    return info;
}

bool same_thumb(const SCROLLBARINFO& a, const SCROLLBARINFO& b)
{
    return a.xyThumbTop == b.xyThumbTop && a.xyThumbBottom == b.xyThumbBottom &&
           a.dxyLineButton == b.dxyLineButton && a.rgstate[0] == b.rgstate[0];
}

SCROLLINFO bar_values(int total, int page, int position)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(total - 1, 0);
    info.nPage = static_cast<UINT>(std::max(page, 0));
    info.nPos = position;
    return info;
}

}  // namespace

BOOL CScrolledList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The frame lies under the list and its bars and shows only as their
    // sunken edge and the corner between the bars.
    if (!frame_.CreateEx(WS_EX_CLIENTEDGE, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, parent,
                         id + 1))
        return FALSE;
    if (!CListCtrl::Create(style | LVS_NOSCROLL | WS_CLIPSIBLINGS, rect, parent, id)) return FALSE;
    for (own_bar* own : {&vertical_, &horizontal_}) {
        const DWORD kind = own->direction == SB_VERT ? SBS_VERT : SBS_HORZ;
        if (!own->bar.Create(L"SCROLLBAR", nullptr, WS_CHILD | WS_CLIPSIBLINGS | kind, rect, parent,
                             id + (own->direction == SB_VERT ? 2 : 3)))
            return FALSE;
    }
    ::SetWindowPos(frame_.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Within its range the page is the room left to scroll: none yet.
    for (const int direction : {SB_VERT, SB_HORZ}) {
        SCROLLINFO held = bar_values(held_range + 1, held_range + 1, 0);
        ::SetScrollInfo(m_hWnd, direction, &held, FALSE);
    }
    return TRUE;
}

int CScrolledList::row_height() const
{
    RECT row{};
    if (GetItemCount() > 0 && GetItemRect(0, &row, LVIR_BOUNDS) && row.bottom > row.top) return row.bottom - row.top;
    // Without rows the list view tells its row height by its spacing.
    return std::max(1, static_cast<int>(HIWORD(SendMessage(LVM_GETITEMSPACING, TRUE))));
}

int CScrolledList::header_height() const
{
    RECT header{};
    const HWND window = GetHeader();
    if (!window || !::IsWindowVisible(window) || !::GetWindowRect(window, &header)) return 0;
    return header.bottom - header.top;
}

int CScrolledList::columns_width() const
{
    const HWND header = GetHeader();
    const int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    int right = 0;
    for (int column = 0; column < columns; ++column) {
        RECT item{};
        if (::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
            right = std::max(right, static_cast<int>(item.right));
    }
    return right;
}

void CScrolledList::bars_needed(bool& vertical, bool& horizontal) const
{
    const int edge = GetSystemMetrics(SM_CXEDGE);
    const int width = area_.right - area_.left - 2 * edge;
    const int height = area_.bottom - area_.top - 2 * edge - header_height();
    vertical = horizontal = false;
    // Not laid out yet.
    if (width <= 0 || height <= 0) return;
    const long long rows_height = static_cast<long long>(GetItemCount()) * row_height();
    const int columns = columns_width();
    // Each bar takes room from the other's direction: twice settles it.
    for (int round = 0; round < 2; ++round) {
        vertical = rows_height > height - (horizontal ? GetSystemMetrics(SM_CYHSCROLL) : 0);
        horizontal = columns > width - (vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    }
}

void CScrolledList::Place(const RECT& area)
{
    area_ = area;
    bool vertical = false;
    bool horizontal = false;
    bars_needed(vertical, horizontal);
    const int edge = GetSystemMetrics(SM_CXEDGE);
    const int left = area.left + edge;
    const int top = area.top + edge;
    const int right = std::max(left, static_cast<int>(area.right) - edge);
    const int bottom = std::max(top, static_cast<int>(area.bottom) - edge);
    const int bar_width = vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int bar_height = horizontal ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    const int list_right = std::max(left, right - bar_width);
    const int list_bottom = std::max(top, bottom - bar_height);

    // The list's WM_SIZE comes before the bars are where they belong.
    updating_ = true;
    HDWP positions = ::BeginDeferWindowPos(4);
    const auto put = [&](HWND window, int x, int y, int cx, int cy, UINT show) {
        if (positions) positions = ::DeferWindowPos(positions, window, nullptr, x, y, std::max(cx, 0), std::max(cy, 0),
                                                    SWP_NOZORDER | SWP_NOACTIVATE | show);
    };
    put(frame_.m_hWnd, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
    put(m_hWnd, left, top, list_right - left, list_bottom - top, 0);
    put(vertical_.bar.m_hWnd, list_right, top, bar_width, list_bottom - top, vertical ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    put(horizontal_.bar.m_hWnd, left, list_bottom, list_right - left, bar_height,
        horizontal ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    if (positions) ::EndDeferWindowPos(positions);
    vertical_.shown = vertical;
    horizontal_.shown = horizontal;
    updating_ = false;
    UpdateBars();
}

CScrolledList::extent CScrolledList::vertical_extent() const
{
    return {GetItemCount(), std::max(0, GetCountPerPage())};
}

CScrolledList::extent CScrolledList::horizontal_extent() const
{
    RECT client{};
    GetClientRect(&client);
    return {columns_width(), client.right - client.left};
}

void CScrolledList::hold_within(int direction, const extent& e) const
{
    // The list scrolls no further than its range less its page.
    const int farthest = std::clamp(e.total - e.page, 0, held_range);
    SCROLLINFO held{};
    held.cbSize = sizeof held;
    held.fMask = SIF_PAGE;
    held.nPage = static_cast<UINT>(held_range + 1 - farthest);
    ::SetScrollInfo(m_hWnd, direction, &held, FALSE);
}

void CScrolledList::follow(own_bar& own, const extent& e)
{
    const int position = ::GetScrollPos(m_hWnd, own.direction);
    if (own.total == e.total && own.page == e.page && own.position == position) return;
    const SCROLLINFO previous = bar_values(own.total, own.page, own.position);
    SCROLLINFO next = bar_values(e.total, e.page, position);
    own.total = e.total;
    own.page = e.page;
    own.position = position;
    const HWND bar = own.bar.m_hWnd;
    const SCROLLBARINFO before = thumb_of(bar);
    ::SetScrollInfo(bar, SB_CTL, &next, FALSE);
    // Set without drawing: a change that leaves the thumb where it stands is
    // already shown. One that moves it is set again so that the bar draws its
    // thumb and track (not its arrows) at once.
    if (!own.shown || same_thumb(before, thumb_of(bar))) return;
    SCROLLINFO back = previous;
    ::SetScrollInfo(bar, SB_CTL, &back, FALSE);
    ::SetScrollInfo(bar, SB_CTL, &next, TRUE);
    ++thumb_draws_;
}

void CScrolledList::UpdateBars()
{
    if (!m_hWnd || updating_) return;
    updating_ = true;
    bool vertical = false;
    bool horizontal = false;
    bars_needed(vertical, horizontal);
    if (vertical != vertical_.shown || horizontal != horizontal_.shown) {
        // A bar comes or goes: the list is laid out anew, which updates them.
        updating_ = false;
        Place(area_);
        return;
    }
    const extent rows = vertical_extent();
    const extent columns = horizontal_extent();
    hold_within(SB_VERT, rows);
    hold_within(SB_HORZ, columns);
    if (bars_held_) {
        updating_ = false;
        return;
    }
    follow(vertical_, rows);
    follow(horizontal_, columns);
    updating_ = false;
}

bool CScrolledList::OnBarScroll(HWND bar, int code)
{
    own_bar* own = bar == vertical_.bar.m_hWnd ? &vertical_ : bar == horizontal_.bar.m_hWnd ? &horizontal_ : nullptr;
    if (!own) return false;
    const bool rows = own->direction == SB_VERT;
    const extent e = rows ? vertical_extent() : horizontal_extent();
    const int line = rows ? 1 : column_line;
    const int page = std::max(line, rows ? e.page : e.page - column_line);
    const int now = ::GetScrollPos(m_hWnd, own->direction);
    int target = now;
    switch (code) {
    case SB_LINEUP: target = now - line; break;
    case SB_LINEDOWN: target = now + line; break;
    case SB_PAGEUP: target = now - page; break;
    case SB_PAGEDOWN: target = now + page; break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = e.total; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO track{};
        track.cbSize = sizeof track;
        track.fMask = SIF_TRACKPOS;
        if (::GetScrollInfo(bar, SB_CTL, &track)) target = track.nTrackPos;
        break;
    }
    default: return true;
    }
    target = std::clamp(target, 0, std::max(e.total - e.page, 0));
    if (target != now) {
        // The list scrolls rows by pixels.
        const long long distance = static_cast<long long>(target - now) * (rows ? row_height() : 1);
        const int by = static_cast<int>(std::clamp<long long>(distance, INT_MIN / 2, INT_MAX / 2));
        SendMessage(LVM_SCROLL, rows ? 0 : by, rows ? by : 0);
    }
    UpdateBars();
    return true;
}

LRESULT CScrolledList::WindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = CListCtrl::WindowProc(message, wparam, lparam);
    switch (message) {
    // What may scroll the list, change its rows or its columns: the bars follow.
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_TIMER:
    case WM_SIZE:
    case WM_SETFONT:
    case LVM_ENSUREVISIBLE:
    case LVM_SCROLL:
    case LVM_SETITEMCOUNT:
    case LVM_DELETEALLITEMS:
    case LVM_SETCOLUMNWIDTH:
    case LVM_INSERTCOLUMNW:
    case LVM_DELETECOLUMN:
        UpdateBars();
        break;
    case WM_NOTIFY:
        if (const auto* header = reinterpret_cast<const NMHDR*>(lparam);
            header && (header->code == HDN_ITEMCHANGEDW || header->code == HDN_ITEMCHANGEDA))
            UpdateBars();
        break;
    default: break;
    }
    return result;
}
