#include "app/finishing_window.h"

#include <commctrl.h>

#include <string>

#include "dialogs/dialog_base.h"
#include "dialogs/resource_text.h"
#include "foundation/desktop.h"
#include "foundation/template_text.h"
#include "framework/cstring_text.h"
#include "res/app_ids.h"

namespace {

constexpr int progress_steps = 1000;

class CFinishingDialog final : public CDialogBase {
public:
    CFinishingDialog() : CDialogBase(IDD_FINISHING, nullptr) {}

    BOOL OnInitDialog() override
    {
        CDialogBase::OnInitDialog();
        // Nothing owns it: the main window is hidden on the way out.
        ::SetWindowLongPtrW(GetSafeHwnd(), GWLP_HWNDPARENT, 0);
        ::SendDlgItemMessageW(GetSafeHwnd(), IDC_FINISHING_PROGRESS, PBM_SETRANGE32, 0, progress_steps);
        return FALSE;
    }
    // Escape and Alt+F4 change nothing: the end goes on either way, and the
    // window says so until it is over.
    void OnCancel() override {}
    void OnOK() override {}
};

}  // namespace

finishing_window::finishing_window(std::size_t lines) : first_(lines)
{
    auto* dialog = new CFinishingDialog;
    if (!dialog->CreateModeless(IDD_FINISHING, nullptr)) return;  // it deleted itself
    window_ = dialog->GetSafeHwnd();
    mark_instance_ending(window_);
    show_left(lines);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    UpdateWindow(window_);
}

finishing_window::~finishing_window()
{
    // The dialog deletes itself with its window.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

void finishing_window::show_left(std::size_t lines)
{
    if (!window_ || shown_ == lines) return;
    shown_ = lines;
    const std::string text = fill_template(resource_utf8(IDS_FINISHING), {{"%N%", std::to_string(lines)}});
    SetDlgItemTextW(window_, IDC_FINISHING_TEXT, to_cstring(text).GetString());
    const std::size_t done = first_ > lines ? first_ - lines : 0;
    const auto position = first_ ? static_cast<int>(done * progress_steps / first_) : progress_steps;
    SendDlgItemMessageW(window_, IDC_FINISHING_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void finishing_window::pump() const
{
    if (!window_ || !IsWindow(window_)) return;
    MSG message;
    while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) {
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
