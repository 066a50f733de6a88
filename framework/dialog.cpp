#include "framework/dialog.h"

#include "framework/module_state.h"
#include "framework/ui_hooks.h"
#include "framework/win_thread.h"

constinit const fw::message_entry CDialog::message_entries[] = {
    fw::on_message<&CDialog::HandleInitDialog>(WM_INITDIALOG),
    fw::on_command<&CDialog::OnOkCommand>(IDOK),
    fw::on_command<&CDialog::OnCancelCommand>(IDCANCEL),
};
constinit const fw::message_map CDialog::messages{&CWnd::messages, CDialog::message_entries};

namespace fw {

const DLGTEMPLATE* load_dialog_template(const wchar_t* name)
{
    const HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    const HRSRC resource = FindResourceW(module, name, RT_DIALOG);
    if (!resource) return nullptr;
    const HGLOBAL loaded = LoadResource(module, resource);
    return loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

HWND safe_owner(CWnd* parent)
{
    HWND window = parent ? parent->GetSafeHwnd() : nullptr;
    if (!window) {
        CWnd* main = AfxGetMainWnd();
        window = main ? main->GetSafeHwnd() : nullptr;
    }
    if (!window) return nullptr;
    window = GetAncestor(window, GA_ROOT);
    return window ? GetLastActivePopup(window) : nullptr;
}

INT_PTR CALLBACK default_dialog_procedure(HWND, UINT message, WPARAM, LPARAM) noexcept
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

} // namespace fw

CDialog::CDialog(UINT template_id, CWnd* parent)
    : m_nIDHelp(template_id), m_lpszTemplateName(MAKEINTRESOURCEW(template_id)), m_pParentWnd(parent)
{
}

CDialog::CDialog(const wchar_t* template_name, CWnd* parent)
    : m_lpszTemplateName(template_name), m_pParentWnd(parent)
{
}

bool CDialog::create_from(const DLGTEMPLATE* dialog_template, HWND owner)
{
    if (!dialog_template || m_hWnd) return false;
    bool attached = false;
    HWND window = nullptr;
    {
        fw::creation_hook hook(*this);
        window = CreateDialogIndirectParamW(AfxGetInstanceHandle(), dialog_template, owner,
                                            fw::default_dialog_procedure, 0);
        attached = hook.attached();
    }
    // A creation that failed before the window existed still ends in one
    // PostNcDestroy, as for every other window.
    if (!window && !attached) PostNcDestroy();
    return window != nullptr;
}

BOOL CDialog::Create(UINT template_id, CWnd* parent) { return Create(MAKEINTRESOURCEW(template_id), parent); }

BOOL CDialog::Create(const wchar_t* template_name, CWnd* parent)
{
    m_lpszTemplateName = template_name;
    if (IS_INTRESOURCE(template_name)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(template_name));
    return CreateIndirect(fw::load_dialog_template(template_name), parent);
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialog_template, CWnd* parent)
{
    m_pParentWnd = parent;
    HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->GetSafeHwnd() : nullptr;
    }
    if (!dialog_template) {
        PostNcDestroy();
        return FALSE;
    }
    return create_from(dialog_template, owner);
}

INT_PTR CDialog::DoModal()
{
    const DLGTEMPLATE* dialog_template = fw::load_dialog_template(m_lpszTemplateName);
    if (!dialog_template || m_hWnd) return -1;

    const HWND owner = fw::safe_owner(m_pParentWnd);
    HWND disabled_owner = nullptr;
    if (owner && owner != ::GetDesktopWindow() && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        disabled_owner = owner;
    }

    in_modal_loop_ = true;
    modal_ended_ = false;
    modal_result_ = -1;

    if (create_from(dialog_template, owner) && !modal_ended_) {
        const UINT template_id = IS_INTRESOURCE(m_lpszTemplateName)
                                     ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(m_lpszTemplateName))
                                     : 0;
        if (const auto& hook = fw::current_ui_hooks().modal_dialog) {
            const INT_PTR result = hook(*this, template_id);
            if (!modal_ended_) {
                modal_result_ = result;
                modal_ended_ = true;
            }
        } else {
            ShowWindow(SW_SHOWNORMAL);
            MSG message{};
            while (!modal_ended_ && m_hWnd) {
                if (!fw::pump_message(message)) {
                    PostQuitMessage(static_cast<int>(message.wParam));
                    modal_result_ = -1;
                    break;
                }
            }
        }
    }

    // The owner comes back before the dialog goes, so that activation returns to it.
    if (m_hWnd) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (disabled_owner && ::IsWindow(disabled_owner)) ::EnableWindow(disabled_owner, TRUE);
    if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd && ::IsWindow(owner)) ::SetActiveWindow(owner);
    if (m_hWnd) DestroyWindow();
    in_modal_loop_ = false;
    return modal_result_;
}

void CDialog::EndDialog(int result)
{
    if (in_modal_loop_) {
        modal_result_ = result;
        modal_ended_ = true;
        return;
    }
    // Not the system's EndDialog: that enables whatever owns the dialog now,
    // which a modeless dialog never disabled.
    if (m_hWnd) ShowWindow(SW_HIDE);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* message)
{
    if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return FALSE;
    if (message->hwnd != m_hWnd && !::IsChild(m_hWnd, message->hwnd)) return FALSE;
    return ::IsDialogMessageW(m_hWnd, message);
}
