#pragma once
// CDragDropTreeCtrl: a tree view whose items the user drags onto one another.
// It draws the dragged item under the cursor, highlights the item the cursor
// is over, scrolls a line every 100 ms while the cursor is held above or below
// it, and tells its owner of each drop. What a drop means is the owner's.
//
// A drag ends without a drop when the control loses the mouse capture, is told
// to cancel its modes, the user presses Escape or the dragged item is deleted;
// a deleted target is forgotten.

#include <windows.h>
#include <commctrl.h>

#include "framework/gdi_objects.h"
#include "framework/tree_ctrl.h"

class tree_drop_target {
public:
    // target: the item highlighted last during the drag; the dragged item
    // itself when the cursor never left it, null when no item was ever under it.
    virtual void on_drop(HTREEITEM dragged, HTREEITEM target) = 0;

protected:
    ~tree_drop_target() = default;
};

class CDragDropTreeCtrl : public CTreeCtrl {
public:
    static constexpr UINT_PTR scroll_timer = 1;
    static constexpr UINT scroll_period = 100;

    explicit CDragDropTreeCtrl(tree_drop_target& owner) : owner_(owner) {}
    CDragDropTreeCtrl(const CDragDropTreeCtrl&) = delete;
    CDragDropTreeCtrl& operator=(const CDragDropTreeCtrl&) = delete;

    bool dragging() const { return dragging_; }

protected:
    void OnBeginDrag(NMHDR* header, LRESULT* result);
    BOOL OnDeleteItem(NMHDR* header, LRESULT* result);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnCaptureChanged(WPARAM, LPARAM);
    LRESULT OnCancelMode(WPARAM, LPARAM);
    LRESULT OnKeyDown(WPARAM key, LPARAM);
    LRESULT OnGetDlgCode(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    POINT cursor_in_client() const;
    void update_drag_position();
    // Back to idle: image gone, cursor shown, capture and timer released,
    // highlight cleared. The state is idle before the capture goes, so the
    // capture change this causes finds no drag to cancel.
    void stop_dragging();

    tree_drop_target& owner_;
    bool dragging_ = false;
    HTREEITEM dragged_ = nullptr;
    HTREEITEM target_ = nullptr;
    CImageList drag_image_;
};
