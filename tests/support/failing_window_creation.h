#pragma once
// For its lifetime, every window the calling thread makes after the first
// `allowed` fails, as CreateWindowEx does once a process has used up its
// window-manager objects: the windows a dialog makes for its controls and the
// system's own helper windows included.

#include <windows.h>

namespace test_support {

class failing_window_creation {
public:
    explicit failing_window_creation(int allowed)
    {
        allowed_ = allowed;
        attempts_ = 0;
        hook_ = SetWindowsHookExW(WH_CBT, &failing_window_creation::hook, nullptr, GetCurrentThreadId());
    }
    ~failing_window_creation() { UnhookWindowsHookEx(hook_); }
    failing_window_creation(const failing_window_creation&) = delete;
    failing_window_creation& operator=(const failing_window_creation&) = delete;

    bool installed() const { return hook_ != nullptr; }
    // The windows asked for so far, made or not.
    static int attempts() { return attempts_; }

private:
    static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam)
    {
        // A non-zero answer to the creation notice makes the creation fail.
        if (code == HCBT_CREATEWND && attempts_++ >= allowed_) return 1;
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static inline int allowed_ = 0;
    static inline int attempts_ = 0;
    HHOOK hook_ = nullptr;
};

}  // namespace test_support
