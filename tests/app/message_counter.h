#pragma once
// Counts what reaches one window procedure while it lives (one at a time).

#include <windows.h>

namespace app_test {

class message_counter {
public:
    // Counts every message the window receives.
    static constexpr UINT every_message = ~0u;

    message_counter(HWND window, UINT counted) : window_(window)
    {
        counted_ = counted;
        count_ = 0;
        last_wparam_ = 0;
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&message_counter::procedure)));
    }
    ~message_counter() { SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_)); }
    message_counter(const message_counter&) = delete;
    message_counter& operator=(const message_counter&) = delete;
    int count() const { return count_; }
    // The wParam of the last one counted.
    WPARAM last_wparam() const { return last_wparam_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (counted_ == every_message || message == counted_) {
            ++count_;
            last_wparam_ = wparam;
        }
        return CallWindowProcW(previous_, window, message, wparam, lparam);
    }

    HWND window_;
    static inline WNDPROC previous_ = nullptr;
    static inline UINT counted_ = 0;
    static inline int count_ = 0;
    static inline WPARAM last_wparam_ = 0;
};

}  // namespace app_test
