#pragma once
// Answers the modal dialogs a test's action opens, in the order they open:
// each step works the dialog's controls (clicking OK or Cancel ends it) or
// returns the result the dialog ends with. A dialog opened beyond the steps
// is cancelled. The templates opened are recorded.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "framework/ui_hooks.h"
#include "framework/wnd.h"

namespace dialog_test {

class modal_script {
public:
    using step = std::function<INT_PTR(CWnd& dialog)>;

    explicit modal_script(std::vector<step> steps = {}) : steps_(std::move(steps)), hooks_(answering()) {}

    // The template ids of the dialogs opened, in order.
    std::vector<UINT> opened;

private:
    fw::ui_hooks answering()
    {
        fw::ui_hooks hooks = fw::current_ui_hooks();
        hooks.modal_dialog = [this](CWnd& dialog, UINT template_id) -> INT_PTR {
            opened.push_back(template_id);
            dialog.ShowWindow(SW_SHOWNORMAL);  // as the real loop shows it
            const std::size_t index = opened.size() - 1;
            return index < steps_.size() && steps_[index] ? steps_[index](dialog) : IDCANCEL;
        };
        return hooks;
    }

    std::vector<step> steps_;
    fw::scoped_ui_hooks hooks_;
};

// The process's hooks with some handlers changed, for a scoped_ui_hooks.
inline fw::ui_hooks hooks_with(const std::function<void(fw::ui_hooks&)>& change)
{
    fw::ui_hooks hooks = fw::current_ui_hooks();
    change(hooks);
    return hooks;
}

}  // namespace dialog_test
