#pragma once
// Enabling and disabling a dialog's controls. A control that goes grey while
// it holds the keyboard focus hands the focus on first: a disabled control
// takes no keys, so Enter and Escape would no longer reach the dialog.

#include <windows.h>

#include <initializer_list>

// Enables or disables `control` of `dialog`. Disabling the control that has
// the focus (or a part of it, such as a combo box's edit) moves the focus to
// `fallback` when that can take it, else to the next control in the tab order.
void enable_dialog_control(HWND dialog, HWND control, bool enable, HWND fallback = nullptr);
// The same for the controls of the ids given (those the dialog lacks are skipped).
void enable_dialog_controls(HWND dialog, std::initializer_list<int> ids, bool enable, HWND fallback = nullptr);
