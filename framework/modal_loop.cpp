#include "framework/modal_loop.h"

#include "framework/dialog.h"
#include "framework/ui_hooks.h"
#include "framework/win_thread.h"
#include "framework/wnd.h"

namespace fw {

namespace {

BOOL CALLBACK collect_window(HWND window, LPARAM windows) noexcept
{
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

} // namespace

application_modal_state::application_modal_state(HWND owner)
{
    if (owner && owner != ::GetDesktopWindow() && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        disabled_.push_back(owner);
    }
    // A detached frame or a modeless dialog would otherwise let the user start
    // a second edit of what the modal window is editing.
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), collect_window, reinterpret_cast<LPARAM>(&windows));
    for (const HWND window : windows) {
        if (window == owner || !::IsWindowVisible(window) || !::IsWindowEnabled(window)) continue;
        ::EnableWindow(window, FALSE);
        disabled_.push_back(window);
    }
}

void application_modal_state::restore()
{
    for (const HWND window : disabled_)
        if (::IsWindow(window)) ::EnableWindow(window, TRUE);
    disabled_.clear();
}

void modal_loop::end(INT_PTR result) noexcept
{
    result_ = result;
    ended_ = true;
}

INT_PTR modal_loop::run(CWnd& window, CWnd* parent, UINT template_id, const modal_window_steps& steps)
{
    const HWND owner = safe_owner(parent);
    // Disabling the windows takes the keyboard from the one it was in; when
    // no other window took it meanwhile, it goes back there.
    const HWND focus = ::GetFocus();
    std::optional<application_modal_state> disabled;
    if (steps.disables_windows) disabled.emplace(owner);
    // The loop waits as the thread's own does, serving its wait handle, so
    // nothing need come at a pace of its own while a dialog is open; a test's
    // hook runs a loop the thread knows nothing of.
    const bool hooked = static_cast<bool>(current_ui_hooks().modal_dialog);
    std::optional<nested_loop> marked;
    std::optional<waiting_loop> waiting;
    if (hooked)
        marked.emplace();
    else
        waiting.emplace();

    running_ = true;
    ended_ = false;
    result_ = -1;

    if (steps.create(owner) && !ended_) {
        const auto own_end = [&]() -> std::optional<INT_PTR> {
            return steps.own_end ? steps.own_end() : std::nullopt;
        };
        if (hooked) {
            const INT_PTR result = current_ui_hooks().modal_dialog(window, template_id);
            if (!ended_) end(own_end().value_or(result));
        } else {
            if (steps.show_before_loop && !window.IsWindowVisible()) window.ShowWindow(SW_SHOWNORMAL);
            CWinThread* thread = AfxGetThread();
            MSG message{};
            while (!ended_ && window.m_hWnd) {
                if (const std::optional<INT_PTR> result = own_end()) {
                    result_ = *result;
                    break;
                }
                if (thread && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) thread->WaitForMessage();
                if (!pump_message(message)) {
                    PostQuitMessage(static_cast<int>(message.wParam));
                    result_ = -1;
                    break;
                }
                if (thread) thread->ServeHandleBetweenMessages();
            }
        }
    }

    // The owner comes back before the window goes, so that activation returns to it.
    if (window.m_hWnd)
        window.SetWindowPos(nullptr, 0, 0, 0, 0,
                            SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (disabled) disabled->restore();
    if (owner && window.m_hWnd && ::GetActiveWindow() == window.m_hWnd && ::IsWindow(owner))
        ::SetActiveWindow(owner);
    if (window.m_hWnd) window.DestroyWindow();
    if (!::GetFocus() && focus && ::IsWindow(focus) && ::GetActiveWindow() == ::GetAncestor(focus, GA_ROOT))
        ::SetFocus(focus);
    running_ = false;
    return result_;
}

} // namespace fw
