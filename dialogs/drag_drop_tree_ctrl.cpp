/*
 * Runs a drag inside a tree view as a two-state machine, idle or dragging. OnBeginDrag takes the
 * mouse capture, hides the cursor and starts a timer; mouse moves and timer ticks then go through
 * update_drag_position, which moves the image and records the target. Every way out passes through
 * stop_dragging, which undoes what the start acquired, and only the button's release goes on to
 * call the owner.
 */
#include "dialogs/drag_drop_tree_ctrl.h"

#include "framework/message_map.h"

constinit const fw::message_entry CDragDropTreeCtrl::message_entries[] = {
    fw::on_notify_reflect<&CDragDropTreeCtrl::OnBeginDrag>(TVN_BEGINDRAGW),
    fw::on_notify_reflect_ex<&CDragDropTreeCtrl::OnDeleteItem>(TVN_DELETEITEMW),
    fw::on_message<&CDragDropTreeCtrl::OnMouseMove>(WM_MOUSEMOVE),
    fw::on_message<&CDragDropTreeCtrl::OnLButtonUp>(WM_LBUTTONUP),
    fw::on_message<&CDragDropTreeCtrl::OnTimer>(WM_TIMER),
    fw::on_message<&CDragDropTreeCtrl::OnCaptureChanged>(WM_CAPTURECHANGED),
    fw::on_message<&CDragDropTreeCtrl::OnCancelMode>(WM_CANCELMODE),
    fw::on_message<&CDragDropTreeCtrl::OnKeyDown>(WM_KEYDOWN),
    fw::on_message<&CDragDropTreeCtrl::OnGetDlgCode>(WM_GETDLGCODE),
};
constinit const fw::message_map CDragDropTreeCtrl::messages{&CTreeCtrl::messages, CDragDropTreeCtrl::message_entries};

POINT CDragDropTreeCtrl::cursor_in_client() const
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    return cursor;
}

void CDragDropTreeCtrl::OnBeginDrag(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // A second start during a drag would hide the cursor twice, while stop_dragging shows it once.
    if (dragging_) return;
    const POINT at = cursor_in_client();
    dragging_ = true;
    dragged_ = reinterpret_cast<const NMTREEVIEWW*>(header)->itemNew.hItem;
    target_ = nullptr;
    drag_image_ = CreateDragImage(dragged_);

    CImageList::DragShowNolock(TRUE);
    drag_image_.BeginDrag(0, POINT{0, 0});
    CImageList::DragMove(at);
    CImageList::DragEnter(m_hWnd, at);

    ::ShowCursor(FALSE);
    // With the capture, moves and the button's release arrive even when the cursor is outside the
    // tree, which scrolling relies on.
    SetCapture();
    SetTimer(scroll_timer, scroll_period);
}

BOOL CDragDropTreeCtrl::OnDeleteItem(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // The owner must never hear of an item that is gone.
    const HTREEITEM going = reinterpret_cast<const NMTREEVIEWW*>(header)->itemOld.hItem;
    if (dragging_ && going == dragged_)
        stop_dragging();
    else if (dragging_ && going == target_)
        target_ = nullptr;
    return FALSE;  // the parent hears of it as well
}

void CDragDropTreeCtrl::update_drag_position()
{
    if (!dragging_) return;
    const POINT at = cursor_in_client();
    CImageList::DragMove(at);
    // Over empty space nothing changes, so a drop there goes to the item highlighted last.
    if (const HTREEITEM item = HitTest(at)) {
        // The drag image locks the window against drawing; it leaves while the highlight is
        // repainted and enters again afterwards.
        CImageList::DragLeave(m_hWnd);
        SelectDropTarget(item);
        target_ = item;
        CImageList::DragEnter(m_hWnd, at);
    }
}

LRESULT CDragDropTreeCtrl::OnMouseMove(WPARAM, LPARAM)
{
    update_drag_position();
    return Default();
}

LRESULT CDragDropTreeCtrl::OnLButtonUp(WPARAM, LPARAM)
{
    if (dragging_) {
        const HTREEITEM dragged = dragged_;
        const HTREEITEM target = target_;
        // Idle before the owner hears of it: the owner may rebuild the tree or
        // open a window of its own.
        stop_dragging();
        owner_.on_drop(dragged, target);
    }
    return Default();
}

LRESULT CDragDropTreeCtrl::OnTimer(WPARAM id, LPARAM)
{
    // The tree's own timers (label editing, tooltips) stay its own.
    if (id != scroll_timer || !dragging_) return Default();
    const POINT at = cursor_in_client();
    RECT client{};
    GetClientRect(&client);
    // With a client height of 200, y = -5 scrolls up, y = 201 scrolls down and y = 200 does
    // nothing.
    if (at.y < 0 || at.y > client.bottom) {
        // The image is hidden until UpdateWindow has painted the scrolled tree, or it would leave
        // traces behind.
        CImageList::DragShowNolock(FALSE);
        SendMessage(WM_VSCROLL, at.y < 0 ? SB_LINEUP : SB_LINEDOWN);
        Invalidate(TRUE);
        UpdateWindow();
        CImageList::DragShowNolock(TRUE);
    }
    update_drag_position();
    return 0;
}

LRESULT CDragDropTreeCtrl::OnCaptureChanged(WPARAM, LPARAM)
{
    stop_dragging();
    return Default();
}

LRESULT CDragDropTreeCtrl::OnCancelMode(WPARAM, LPARAM)
{
    stop_dragging();
    return Default();
}

LRESULT CDragDropTreeCtrl::OnKeyDown(WPARAM key, LPARAM)
{
    if (dragging_ && key == VK_ESCAPE) {
        stop_dragging();
        return 0;
    }
    return Default();
}

LRESULT CDragDropTreeCtrl::OnGetDlgCode(WPARAM, LPARAM)
{
    // During a drag Escape is the drag's, not the dialog's Cancel.
    return dragging_ ? DLGC_WANTALLKEYS : Default();
}

void CDragDropTreeCtrl::stop_dragging()
{
    // The check lets every handler call this freely: ShowCursor keeps a count, and an extra TRUE
    // would unbalance it.
    if (!dragging_) return;
    dragging_ = false;
    CImageList::DragLeave(m_hWnd);
    CImageList::EndDrag();
    drag_image_.DeleteImageList();
    ::ShowCursor(TRUE);
    KillTimer(scroll_timer);
    // After a capture loss another window may hold the capture, and that one must not be released.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    SelectDropTarget(nullptr);
    // Some tree views keep their drop item when asked for none: its look goes at least.
    if (const HTREEITEM kept = GetDropHilightItem()) SetItemState(kept, 0, TVIS_DROPHILITED);
}
