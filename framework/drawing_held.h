#pragma once
// fw::drawing_held: holds off a window's drawing (WM_SETREDRAW) for its
// lifetime, so that many changes in a row draw once: the whole window
// afterwards, or what its owner chooses to draw.

#include <windows.h>

namespace fw {

class drawing_held {
public:
    enum class afterwards { redraw_whole, left_to_owner };

    explicit drawing_held(HWND window, afterwards then = afterwards::redraw_whole) : window_(window), then_(then)
    {
        SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
    }
    drawing_held(const drawing_held&) = delete;
    drawing_held& operator=(const drawing_held&) = delete;
    ~drawing_held()
    {
        SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
        if (then_ == afterwards::redraw_whole) InvalidateRect(window_, nullptr, TRUE);
    }

private:
    HWND window_;
    afterwards then_;
};

}  // namespace fw
