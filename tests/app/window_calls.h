#pragma once
// Counts what reaches this thread's window procedures while it lives (one at a
// time): the messages sent to them and the posted ones taken from the queue;
// with a window given, only those for it and its descendants.

#include <windows.h>

namespace app_test {

class window_calls {
public:
    explicit window_calls(HWND within = nullptr)
    {
        within_ = within;
        count_ = 0;
        sent_ = SetWindowsHookExW(WH_CALLWNDPROC, &window_calls::sent, nullptr, GetCurrentThreadId());
        posted_ = SetWindowsHookExW(WH_GETMESSAGE, &window_calls::posted, nullptr, GetCurrentThreadId());
    }
    ~window_calls()
    {
        UnhookWindowsHookEx(sent_);
        UnhookWindowsHookEx(posted_);
        within_ = nullptr;
    }
    window_calls(const window_calls&) = delete;
    window_calls& operator=(const window_calls&) = delete;
    long count() const { return count_; }

private:
    static void note(HWND window)
    {
        if (!within_ || (window && (window == within_ || IsChild(within_, window)))) ++count_;
    }
    static LRESULT CALLBACK sent(int code, WPARAM wparam, LPARAM lparam)
    {
        if (code == HC_ACTION) note(reinterpret_cast<const CWPSTRUCT*>(lparam)->hwnd);
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
    static LRESULT CALLBACK posted(int code, WPARAM wparam, LPARAM lparam)
    {
        if (code == HC_ACTION) note(reinterpret_cast<const MSG*>(lparam)->hwnd);
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static inline HWND within_ = nullptr;
    static inline long count_ = 0;
    HHOOK sent_ = nullptr;
    HHOOK posted_ = nullptr;
};

}  // namespace app_test
