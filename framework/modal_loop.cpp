#include "framework/modal_loop.h"

#include "framework/dialog.h"
#include "framework/ui_hooks.h"
#include "framework/win_thread.h"
#include "framework/wnd.h"

namespace fw {

void modal_loop::end(INT_PTR result) noexcept
{
    result_ = result;
    ended_ = true;
}

INT_PTR modal_loop::run(CWnd& window, CWnd* parent, UINT template_id, const modal_window_steps& steps)
{
    const HWND owner = safe_owner(parent);
    HWND disabled_owner = nullptr;
    if (owner && owner != ::GetDesktopWindow() && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        disabled_owner = owner;
    }

    running_ = true;
    ended_ = false;
    result_ = -1;

    if (steps.create(owner) && !ended_) {
        const auto own_end = [&]() -> std::optional<INT_PTR> {
            return steps.own_end ? steps.own_end() : std::nullopt;
        };
        if (const auto& hook = current_ui_hooks().modal_dialog) {
            const INT_PTR result = hook(window, template_id);
            if (!ended_) end(own_end().value_or(result));
        } else {
            if (steps.show_before_loop) window.ShowWindow(SW_SHOWNORMAL);
            MSG message{};
            while (!ended_ && window.m_hWnd) {
                if (const std::optional<INT_PTR> result = own_end()) {
                    result_ = *result;
                    break;
                }
                if (!pump_message(message)) {
                    PostQuitMessage(static_cast<int>(message.wParam));
                    result_ = -1;
                    break;
                }
            }
        }
    }

    // The owner comes back before the window goes, so that activation returns to it.
    if (window.m_hWnd)
        window.SetWindowPos(nullptr, 0, 0, 0, 0,
                            SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (disabled_owner && ::IsWindow(disabled_owner)) ::EnableWindow(disabled_owner, TRUE);
    if (owner && window.m_hWnd && ::GetActiveWindow() == window.m_hWnd && ::IsWindow(owner))
        ::SetActiveWindow(owner);
    if (window.m_hWnd) window.DestroyWindow();
    running_ = false;
    return result_;
}

} // namespace fw
