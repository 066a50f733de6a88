#include "framework/dialog.h"

#include "framework/module_state.h"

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

HWND parent_or_main_window(CWnd* parent)
{
    if (const HWND window = parent ? parent->GetSafeHwnd() : nullptr) return window;
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

HWND safe_owner(CWnd* parent)
{
    HWND window = parent_or_main_window(parent);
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
    // A template may hold list views, tree views and the other common controls,
    // whose classes exist only once registered.
    fw::init_common_controls();
    return fw::create_attached(*this, [&] {
        return CreateDialogIndirectParamW(AfxGetInstanceHandle(), dialog_template, owner,
                                          fw::default_dialog_procedure, 0);
    }) != nullptr;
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
    if (!dialog_template) {
        PostNcDestroy();
        return FALSE;
    }
    return create_from(dialog_template, fw::parent_or_main_window(parent));
}

INT_PTR CDialog::DoModal()
{
    const DLGTEMPLATE* dialog_template = fw::load_dialog_template(m_lpszTemplateName);
    if (!dialog_template || m_hWnd) return -1;
    const UINT template_id = IS_INTRESOURCE(m_lpszTemplateName)
                                 ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(m_lpszTemplateName))
                                 : 0;
    return modal_.run(*this, m_pParentWnd, template_id,
                      {.create = [&](HWND owner) { return create_from(dialog_template, owner); },
                       .show_before_loop = true});
}

void CDialog::EndDialog(int result)
{
    if (modal_.running()) {
        modal_.end(result);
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
