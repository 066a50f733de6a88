#pragma once
// CTextViewWnd: the window object on a text view control ("VellixW", or
// "Vellix" for text in the ANSI code page) that a dialog or a view made. The
// owner drives the control through it and reads which mouse button last went
// down in it; built with focus_on_right_click it also takes the keyboard focus
// on a right-button press, which the control does not do by itself.
//
// It owns no window: the dialog or view that made the control destroys it, and
// attaches the same object again to a control it re-creates. Default
// processing reaches the control's own procedure with the window's character
// set (the framework keeps the procedure per object), so text messages to an
// ANSI control stay narrow.

#include <windows.h>

#include "framework/wnd.h"

class CTextViewWnd : public CWnd {
public:
    explicit CTextViewWnd(bool focus_on_right_click) : focus_on_right_click(focus_on_right_click) {}

    const bool focus_on_right_click;
    // 0 before any press, 1 after a left-button press, 2 after a right-button
    // press; never reset, also not by attaching another control.
    int last_button = 0;

protected:
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnRButtonDown(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};
