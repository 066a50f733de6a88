#pragma once
// fw::drawing_held: holds off a control's drawing (WM_SETREDRAW) for its
// lifetime and repaints the control afterwards, so that many changes in a row
// draw once.

#include <windows.h>

namespace fw {

class drawing_held {
public:
    explicit drawing_held(HWND window) : window_(window) { SendMessageW(window_, WM_SETREDRAW, FALSE, 0); }
    drawing_held(const drawing_held&) = delete;
    drawing_held& operator=(const drawing_held&) = delete;
    ~drawing_held()
    {
        SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(window_, nullptr, TRUE);
    }

private:
    HWND window_;
};

}  // namespace fw
