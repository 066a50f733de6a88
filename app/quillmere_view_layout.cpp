// Where a chat view's controls stand, and the splitter of a channel view.

#include "app/quillmere_app.h"
#include "app/quillmere_view.h"

alignment_mode CQuillmereView::effective_alignment() const
{
    return effective(GetWindowSettings().alignment, get_app()->settings.FormatAlignment);
}

// Places the controls from one set of rectangles, for whichever of them exist. Without an output
// there is nothing to lay out yet.
void CQuillmereView::LayoutControls()
{
    if (!output.m_hWnd) return;
    RECT client{};
    GetClientRect(&client);
    const bool list_on_left = effective_alignment() == alignment_right;
    const chat_view_rects rects =
        chat_view_layout(kind_, SIZE{client.right, client.bottom}, line_height_, member_list_width_, list_on_left);
    output.MoveWindow(rects.output);
    if (member_list.m_hWnd) member_list.MoveWindow(rects.member_list);
    if (input.m_hWnd) {
        input.MoveWindow(rects.input);
        RECT text_area{};
        input.GetClientRect(&text_area);
        // The edit control's formatting rectangle is set to its whole new client area, so it must
        // be read after the move.
        input.SetRect(&text_area);
    }
    // Comes last, because the column takes its width from the list as just moved.
    FitMemberColumn();
}

void CQuillmereView::FitMemberColumn()
{
    if (kind_ != target_type::channel || !member_list.m_hWnd) return;
    fit_member_column(member_list.GetItemCount());
}

// One column fills the list's client width; an empty list gets width 0. The count is passed in, so
// show_member_changes can ask about a count the list has not been given yet.
int CQuillmereView::member_column_width(int count) const
{
    RECT client{};
    member_list.GetClientRect(&client);
    return count == 0 ? 0 : client.right;
}

bool CQuillmereView::member_column_fits(int count) const
{
    return member_list.GetColumnWidth(0) == member_column_width(count);
}

void CQuillmereView::fit_member_column(int count)
{
    // Even an unchanged width has the list lay out its header and scroll bars anew.
    const int width = member_column_width(count);
    if (member_list.GetColumnWidth(0) != width) member_list.SetColumnWidth(0, width);
}

// Gives the output and the member list in the view's client coordinates, ordered by where they
// stand. On false, left and right are not filled in and must not be used.
bool CQuillmereView::splitter_controls(RECT& left, RECT& right) const
{
    if (kind_ != target_type::channel || !output.m_hWnd || !member_list.m_hWnd) return false;
    RECT output_rect{};
    RECT list_rect{};
    output.GetWindowRect(&output_rect);
    member_list.GetWindowRect(&list_rect);
    ScreenToClient(&output_rect);
    ScreenToClient(&list_rect);
    const bool list_on_left = effective_alignment() == alignment_right;
    left = list_on_left ? list_rect : output_rect;
    right = list_on_left ? output_rect : list_rect;
    return true;
}

bool CQuillmereView::UpdateCursor()
{
    POINT screen{};
    if (!GetCursorPos(&screen)) return false;
    const HWND under = WindowFromPoint(screen);
    // Another window may cover the view at this point; the cursor is then not the view's to set.
    if (under != m_hWnd && !::IsChild(m_hWnd, under)) return false;
    RECT left{};
    RECT right{};
    POINT cursor = screen;
    ScreenToClient(&cursor);
    if (splitter_controls(left, right) && in_splitter_zone(cursor, left, right)) {
        // With the capture, mouse moves over the child controls reach OnMouseMove here. A capture
        // already held in this thread is left alone.
        if (!GetCapture()) SetCapture();
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        return true;
    }
    return UpdateLinkCursor(screen);
}

LRESULT CQuillmereView::OnSetCursor(WPARAM, LPARAM)
{
    return UpdateCursor() ? TRUE : Default();
}

// Inside the splitter zone this only takes the capture; the controls move once the pointer has
// left the zone with the left button down. The right button restores the default width, and with
// neither button down the capture is released.
LRESULT CQuillmereView::OnMouseMove(WPARAM wparam, LPARAM lparam)
{
    RECT left{};
    RECT right{};
    if (!splitter_controls(left, right)) return Default();
    const POINT point = fw::point_from(lparam);
    if (in_splitter_zone(point, left, right)) {
        if (!GetCapture()) SetCapture();
        return 0;
    }
    // Outside the zone, moves matter only while this view holds the capture.
    if (GetCapture() != m_hWnd) return Default();

    if (wparam & MK_LBUTTON) {
        RECT client{};
        GetClientRect(&client);
        const bool list_on_left = effective_alignment() == alignment_right;
        member_list_width_ = dragged_member_list_width(point.x, client.right, list_on_left);
        // The shared edge, from the side the list stands on: in a client 800 wide with a list of
        // 150, it is 150 with the list on the left and 650 with it on the right.
        const int edge = list_on_left ? member_list_width_ : client.right - member_list_width_;
        left.right = edge;
        right.left = edge;
        const CWnd& left_control = list_on_left ? static_cast<const CWnd&>(member_list) : output;
        const CWnd& right_control = list_on_left ? static_cast<const CWnd&>(output) : member_list;
        left_control.MoveWindow(left);
        right_control.MoveWindow(right);
        // The list has a new width, so its column must follow.
        FitMemberColumn();
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    } else if (wparam & MK_RBUTTON) {
        member_list_width_ = default_member_list_width;
        LayoutControls();
    } else {
        ReleaseCapture();
    }
    return 0;
}
