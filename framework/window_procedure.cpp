// The framework's window procedure, the thread's hook (window creation, the
// windows kept on top) and the deferred deletion of window objects.

#include "framework/standard_ids.h"
#include "framework/thread_state.h"
#include "framework/ui_hooks.h"
#include "framework/win_thread.h"
#include "framework/wnd.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

// Internals of CWnd that the procedure and the hook share.
struct window_internals {
    static bool attach_created(CWnd& wnd, HWND window)
    {
        if (!wnd.Attach(window)) return false;
        wnd.owns_window_ = true;
        wnd.PreSubclassWindow();
        wnd.install_procedure(!IsWindowUnicode(window));
        return true;
    }

    static void begin(CWnd& wnd) { ++wnd.dispatch_depth_; }

    // Ends one dispatch; deletes the object when a deletion waited for it.
    static void end(CWnd& wnd)
    {
        if (--wnd.dispatch_depth_ == 0 && wnd.delete_pending_) {
            wnd.delete_pending_ = false;
            wnd.deleting_ = true;
            delete &wnd;
        }
    }

    // The object lets go of its window whatever the previous procedure does: a
    // stale entry in the handle map would hand a reused HWND to a dead object.
    static LRESULT on_nc_destroy(CWnd& wnd, WPARAM wparam, LPARAM lparam)
    {
        LRESULT result = 0;
        try {
            result = wnd.DefWindowProc(WM_NCDESTROY, wparam, lparam);
        } catch (...) {
            fw::report_exception(L"WM_NCDESTROY");
        }
        wnd.restore_procedure();
        wnd.Detach();
        // The end of the main window is the end of the thread's message loop.
        fw::thread_state& state = fw::current_thread_state();
        if (state.active_window == &wnd) state.active_window = nullptr;
        if (state.main_window == &wnd) {
            state.main_window = nullptr;
            PostQuitMessage(0);
        }
        wnd.PostNcDestroy();
        return result;
    }
};

namespace fw {

namespace {

LRESULT system_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return IsWindowUnicode(window) ? DefWindowProcW(window, message, wparam, lparam)
                                   : DefWindowProcA(window, message, wparam, lparam);
}

// The processing a message gets when its handler failed: the window's own
// default, so that painting, destruction and the like still complete.
LRESULT fallback_result(dispatch_frame& frame, HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    try {
        if (frame.wnd && frame.wnd->m_hWnd == window) return frame.wnd->DefWindowProc(message, wparam, lparam);
        if (message == WM_NCDESTROY) return 0;
        return system_default(window, message, wparam, lparam);
    } catch (...) {
        report_exception(L"default processing");
        return 0;
    }
}

// Windows the system creates for itself while an application window is being
// made: the input-method windows and message-only helpers (Wine creates an "IME"
// window and OLE's thread window during a thread's first window creations).
bool is_system_helper_window(HWND window, const CREATESTRUCTW* create)
{
    if (create && create->hwndParent == HWND_MESSAGE) return true;
    wchar_t name[32] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return _wcsicmp(name, L"IME") == 0 || _wcsicmp(name, L"MSCTFIME UI") == 0 ||
           _wcsicmp(name, L"OleMainThreadWndClass") == 0;
}

bool is_kept_on_top(const thread_state& state, HWND window)
{
    return std::find(state.kept_on_top.begin(), state.kept_on_top.end(), window) != state.kept_on_top.end();
}

void post_restack(thread_state& state)
{
    const HWND to = state.kept_on_top.back();
    if (PostMessageW(to, WM_RESTACKONTOP, 0, 0)) state.restack_posted_to = to;
}

// Before the keyboard goes to `window`: the windows kept on top are raised
// again once it has (posted, as the window the keyboard goes to is raised
// after the hook), unless it goes into one of them or a window one owns.
void keyboard_going_to(thread_state& state, HWND window)
{
    if (state.kept_on_top.empty() || state.restack_posted_to || !window) return;
    for (HWND top = GetAncestor(window, GA_ROOT); top; top = GetWindow(top, GW_OWNER))
        if (is_kept_on_top(state, top)) return;
    post_restack(state);
}

void restack_kept_windows(thread_state& state)
{
    state.restack_posted_to = nullptr;
    // The system takes a move of the window already first among those on top
    // of all for no move at all, and the screen would keep it below: out of
    // them and back in, it is raised on the screen too.
    const std::vector<HWND> windows = state.kept_on_top;
    for (const HWND window : windows) {
        if (!IsWindowVisible(window)) continue;
        constexpr UINT in_place = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, in_place);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, in_place);
    }
}

void forget_kept_on_top(thread_state& state, HWND window)
{
    if (!is_kept_on_top(state, window)) return;
    std::erase(state.kept_on_top, window);
    if (state.restack_posted_to != window) return;
    // The raise it held would be lost with it.
    state.restack_posted_to = nullptr;
    if (!state.kept_on_top.empty()) post_restack(state);
}

LRESULT CALLBACK cbt_hook_procedure(int code, WPARAM wparam, LPARAM lparam) noexcept
{
    thread_state& state = current_thread_state();
    if (code == HCBT_CREATEWND && state.window_being_created) {
        const HWND window = reinterpret_cast<HWND>(wparam);
        const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lparam);
        if (!is_system_helper_window(window, create ? create->lpcs : nullptr)) {
            CWnd* wnd = std::exchange(state.window_being_created, nullptr);
            call_guarded([&] { return window_internals::attach_created(*wnd, window); }, false,
                         L"window creation");
        }
    }
    if (code == HCBT_ACTIVATE || code == HCBT_SETFOCUS) keyboard_going_to(state, reinterpret_cast<HWND>(wparam));
    return CallNextHookEx(state.cbt_hook, code, wparam, lparam);
}

void install_cbt_hook(thread_state& state)
{
    if (!state.cbt_hook)
        state.cbt_hook = SetWindowsHookExW(WH_CBT, cbt_hook_procedure, nullptr, GetCurrentThreadId());
}

// The system's menus and window drags run their loops inside the default
// processing of a message, and say so to the window.
void note_system_loop(UINT message)
{
    if (message == WM_ENTERMENULOOP || message == WM_ENTERSIZEMOVE) nested_loop_began();
    if (message == WM_EXITMENULOOP || message == WM_EXITSIZEMOVE) nested_loop_ended();
}

} // namespace

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    thread_state& state = current_thread_state();
    const auto found = state.handle_map.find(window);
    if (found == state.handle_map.end()) {
        // A window whose object let go of it without restoring its procedure.
        return system_default(window, message, wparam, lparam);
    }
    CWnd& wnd = *found->second;
    note_system_loop(message);
    if (message == WM_RESTACKONTOP) {
        restack_kept_windows(state);
        return 0;
    }
    if (message == WM_NCDESTROY) forget_kept_on_top(state, window);

    dispatch_frame frame;
    frame.wnd = &wnd;
    frame.message = MSG{window, message, wparam, lparam, 0, {}};
    frame.outer = state.innermost_dispatch;
    state.innermost_dispatch = &frame;
    window_internals::begin(wnd);

    LRESULT result = 0;
    try {
        result = message == WM_NCDESTROY ? window_internals::on_nc_destroy(wnd, wparam, lparam)
                                         : wnd.WindowProc(message, wparam, lparam);
    } catch (...) {
        report_exception(L"message handler");
        result = fallback_result(frame, window, message, wparam, lparam);
    }

    state.innermost_dispatch = frame.outer;
    if (frame.wnd) {
        try {
            window_internals::end(wnd);
        } catch (...) {
            report_exception(L"window object destructor");
        }
    }
    return result;
}

creation_hook::creation_hook(CWnd& wnd) : wnd_(wnd)
{
    thread_state& state = current_thread_state();
    install_cbt_hook(state);
    outer_ = std::exchange(state.window_being_created, &wnd);
}

creation_hook::~creation_hook()
{
    thread_state& state = current_thread_state();
    state.window_being_created = outer_;
}

bool creation_hook::attached() const
{
    return current_thread_state().window_being_created != &wnd_;
}

void keep_on_top(CWnd& wnd)
{
    thread_state& state = current_thread_state();
    install_cbt_hook(state);
    if (wnd.m_hWnd && !is_kept_on_top(state, wnd.m_hWnd)) state.kept_on_top.push_back(wnd.m_hWnd);
}

dispatch_guard::dispatch_guard(CWnd& wnd)
{
    thread_state& state = current_thread_state();
    frame_.wnd = &wnd;
    // The message being dispatched stays the current one. It was not sent to
    // this object's window, so Default() passes over the guard.
    if (state.innermost_dispatch) frame_.message = state.innermost_dispatch->message;
    frame_.outer = state.innermost_dispatch;
    state.innermost_dispatch = &frame_;
    window_internals::begin(wnd);
}

dispatch_guard::~dispatch_guard()
{
    current_thread_state().innermost_dispatch = frame_.outer;
    if (!frame_.wnd) return;
    try {
        window_internals::end(*frame_.wnd);
    } catch (...) {
        report_exception(L"window object destructor");
    }
}

} // namespace fw

void CWnd::operator delete(CWnd* wnd, std::destroying_delete_t)
{
    if (wnd->dispatch_depth_ > 0 && !wnd->deleting_) {
        wnd->delete_pending_ = true;
        return;
    }
    void* block = dynamic_cast<void*>(wnd);
    wnd->~CWnd();
    ::operator delete(block);
}

CWnd::~CWnd()
{
    // A dispatch still running for this object (it is a member of an object
    // deleted meanwhile) must not touch it once the handler returns.
    for (fw::dispatch_frame* frame = fw::current_thread_state().innermost_dispatch; frame; frame = frame->outer)
        if (frame->wnd == this) frame->wnd = nullptr;

    if (m_hWnd) {
        const bool owned = owns_window_;
        const HWND window = UnsubclassWindow();
        if (owned && IsWindow(window)) ::DestroyWindow(window);
    }
    fw::thread_state& state = fw::current_thread_state();
    if (state.main_window == this) state.main_window = nullptr;
    if (state.active_window == this) state.active_window = nullptr;
    if (state.window_being_created == this) state.window_being_created = nullptr;
}

bool CWnd::install_procedure(bool ansi)
{
    const auto ours = reinterpret_cast<LONG_PTR>(&fw::window_procedure);
    const LONG_PTR current = ansi ? GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) : GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC);
    if (current == ours) return true;
    const LONG_PTR previous =
        ansi ? SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, ours) : SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, ours);
    if (!previous) return false;
    previous_proc_ = reinterpret_cast<WNDPROC>(previous);
    return true;
}

void CWnd::restore_procedure()
{
    if (!m_hWnd || !previous_proc_) return;
    const bool ansi = !IsWindowUnicode(m_hWnd);
    const auto ours = reinterpret_cast<LONG_PTR>(&fw::window_procedure);
    const LONG_PTR current = ansi ? GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) : GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC);
    if (current != ours) {
        // Someone subclassed the window after us; taking our procedure out would
        // cut them off, so the window keeps it and falls back to the default.
        fw::report_warning(L"window unsubclassed while another procedure sits on top of the framework's");
        return;
    }
    const auto previous = reinterpret_cast<LONG_PTR>(previous_proc_);
    if (ansi)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, previous);
    else
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, previous);
}

const MSG* CWnd::GetCurrentMessage()
{
    const fw::dispatch_frame* frame = fw::current_thread_state().innermost_dispatch;
    return frame ? &frame->message : nullptr;
}

LRESULT CWnd::Default()
{
    for (const fw::dispatch_frame* frame = fw::current_thread_state().innermost_dispatch; frame; frame = frame->outer) {
        if (frame->wnd == this && frame->message.hwnd == m_hWnd)
            return DefWindowProc(frame->message.message, frame->message.wParam, frame->message.lParam);
    }
    return 0;
}
