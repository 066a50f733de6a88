#include "framework/unseen_changes.h"

namespace fw {

unseen_changes::unseen_changes(HWND window)
    : window_(window), hidden_(window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0)
{
    if (!hidden_) return;
    // A frame waiting to be drawn counts too.
    had_update_ = GetUpdateRect(window_, nullptr, FALSE) != FALSE;
    // The default procedure's form of WM_SETREDRAW: a control's own (a list
    // view's) would draw its scroll bars at once when drawing comes back.
    DefWindowProcW(window_, WM_SETREDRAW, FALSE, 0);
}

unseen_changes::~unseen_changes()
{
    if (!hidden_ || !IsWindow(window_)) return;
    DefWindowProcW(window_, WM_SETREDRAW, TRUE, 0);
    if (had_update_) {
        RedrawWindow(window_, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
    }
    // Coming back into sight leaves the frame due for drawing, the scroll bars
    // with it, at the next paint of anything: only what changed is.
    RedrawWindow(window_, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
}

}  // namespace fw
