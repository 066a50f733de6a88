#include "dialogs/control_enabling.h"

namespace {

// Not asked whether it is visible: a list whose drawing is held over a long
// change (WM_SETREDRAW) reads as hidden meanwhile.
bool can_take_focus(HWND window)
{
    return window && ::IsWindowEnabled(window);
}

bool holds_focus(HWND control)
{
    const HWND focus = ::GetFocus();
    return focus && (focus == control || ::IsChild(control, focus));
}

}  // namespace

void enable_dialog_control(HWND dialog, HWND control, bool enable, HWND fallback)
{
    if (!control) return;
    if (!enable && holds_focus(control)) {
        HWND next = can_take_focus(fallback) && fallback != control ? fallback : nullptr;
        if (!next) next = ::GetNextDlgTabItem(dialog, control, FALSE);
        if (next == control) next = nullptr;
        // Through the dialog manager, so that the default button follows the focus.
        if (next)
            ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
        else
            ::SetFocus(dialog);
    }
    ::EnableWindow(control, enable);
}

void enable_dialog_controls(HWND dialog, std::initializer_list<int> ids, bool enable, HWND fallback)
{
    for (const int id : ids) enable_dialog_control(dialog, ::GetDlgItem(dialog, id), enable, fallback);
}
