/*
 * Captures what the member list shows as plain values, then compares two such captures and
 * invalidates an area that covers the difference. The scroll bar is compared apart from the rows,
 * so a moved thumb alone repaints the frame and leaves the client area be. Row contents come from
 * member_rows and the channel, but pixel positions are asked of the control during the comparison,
 * so the control must already be in the state of the second sight by then.
 */
#include "app/member_list_sight.h"

#include <algorithm>

#include "framework/gdi_objects.h"
#include "framework/list_ctrl.h"

namespace {

constexpr int operator_image = 12;
constexpr int voice_image = 13;

bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The border and scroll bar, not the rows: the part of the window outside its
// client area, in client coordinates.
void redraw_frame(const CListCtrl& list)
{
    RECT window{};
    RECT client{};
    list.GetWindowRect(&window);
    list.ScreenToClient(&window);
    list.GetClientRect(&client);
    const fw::unique_gdi<HRGN> frame(CreateRectRgnIndirect(&window));
    const fw::unique_gdi<HRGN> inside(CreateRectRgnIndirect(&client));
    // The difference is written back into frame itself. If either region cannot be made, the whole
    // window is invalidated instead.
    if (!frame || !inside || CombineRgn(frame.get(), frame.get(), inside.get(), RGN_DIFF) == ERROR) {
        list.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
    }
    list.RedrawWindow(nullptr, frame.get(), RDW_FRAME | RDW_INVALIDATE);
}

}  // namespace

int member_image(const channel_member& member)
{
    // Operator status wins: a member with both statuses shows image 12, not 13.
    if (member.is_op()) return operator_image;
    return member.is_voice() ? voice_image : plain_member_image;
}

member_list_sight look_at_member_list(const CListCtrl& list, const member_rows& rows, const channel& room, int top,
                                      int selected, int per_page)
{
    member_list_sight sight;
    list.GetClientRect(&sight.client);
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    if (GetScrollBarInfo(list.m_hWnd, OBJID_VSCROLL, &bar) && !(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE)) {
        // These are screen coordinates, so two bars compare equal only if the window has not moved
        // between the sights.
        sight.bar = bar.rcScrollBar;
        sight.thumb_top = bar.xyThumbTop;
        sight.thumb_bottom = bar.xyThumbBottom;
    }
    sight.top = std::max(top, 0);
    sight.per_page = per_page >= 0 ? per_page : list.GetCountPerPage();
    // One more than a page, for the row cut by the bottom edge: of 100 rows with 20 to a page, top
    // 0 gives 21 and top 95 gives 5. A top at or past the end gives zero or less, and a sight
    // without rows.
    const int in_sight = std::min(rows.size() - sight.top, sight.per_page + 1);
    if (in_sight <= 0) return sight;
    sight.rows.reserve(static_cast<std::size_t>(in_sight));
    // Row by row: inside a change the channel's order already holds what the
    // rows do not yet.
    for (int row = sight.top; row < sight.top + in_sight; ++row) {
        const member_position member = rows.at(row, room);
        if (member == room.members().end()) break;
        sight.rows.push_back({member->display_nick(), member_image(*member), row == selected});
    }
    return sight;
}

void redraw_member_list_changes(const CListCtrl& list, const member_list_sight& before, const member_list_sight& after)
{
    if (!same_rect(before.client, after.client) || before.per_page != after.per_page) {
        list.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
    }
    if (!same_rect(before.bar, after.bar) || before.thumb_top != after.thumb_top ||
        before.thumb_bottom != after.thumb_bottom)
        redraw_frame(list);

    // Row i in sight is drawn at the same place whichever row is the top one:
    // the first and the last that differ bound what is repainted, rows gone
    // from the end included.
    const std::size_t shorter = std::min(before.rows.size(), after.rows.size());
    const std::size_t longer = std::max(before.rows.size(), after.rows.size());
    std::size_t first = 0;
    while (first < shorter && before.rows[first] == after.rows[first]) ++first;
    if (first == longer) return;
    std::size_t end = longer;
    // Equal tails are trimmed only when the counts agree: a b c d against a x c d gives first 1
    // and end 2. When a b c becomes a b, end stays 3, so the vacated place is erased.
    if (before.rows.size() == after.rows.size())
        while (end > first + 1 && before.rows[end - 1] == after.rows[end - 1]) --end;
    RECT top_row{};
    if (after.rows.empty() || !list.GetItemRect(after.top, &top_row, LVIR_BOUNDS)) {
        list.RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
        return;
    }
    // One measured height serves for all rows: with the top row at 20 and a height of 16, first 1
    // and end 2 repaint 36 to 52.
    const LONG height = top_row.bottom - top_row.top;
    RECT changed = after.client;
    changed.top = std::max<LONG>(after.client.top, top_row.top + static_cast<LONG>(first) * height);
    changed.bottom = std::min<LONG>(after.client.bottom, top_row.top + static_cast<LONG>(end) * height);
    if (changed.bottom > changed.top) list.RedrawWindow(&changed, nullptr, RDW_ERASE | RDW_INVALIDATE);
}
