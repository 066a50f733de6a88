/*
 * Creates dialogs from templates and carries them through initialisation, keyboard handling and
 * closing. Modal and modeless dialogs share create_from, which makes a modeless window attached to
 * the object; DoModal adds the loop in modal_ around it. WM_INITDIALOG arrives at
 * HandleInitDialog, which runs OnInitDialog and then places the dialog if it has not moved. OK and
 * Cancel lead to EndDialog, which asks modal_ whether a loop is running and either ends it or
 * hides the window.
 */
#include "framework/dialog.h"

#include "framework/module_state.h"

#include <commctrl.h>

#include <algorithm>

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
    // The pointer refers to the module's own resource data: it needs no release and stays valid
    // while the module is loaded.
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
    // The parent may be a child window, while an owner has to be top-level, so this climbs to the
    // root first. GetLastActivePopup gives back the window itself when it has no popup.
    window = GetAncestor(window, GA_ROOT);
    return window ? GetLastActivePopup(window) : nullptr;
}

POINT centred_dialog_origin(const RECT& dialog, const RECT& owner, const RECT& work_area, int step)
{
    const LONG width = dialog.right - dialog.left;
    const LONG height = dialog.bottom - dialog.top;
    // For an owner from 100 to 500 and a step of 30, a dialog 200 wide opens at 200, its centred
    // place; one 400 wide would centre at 100 and is pushed to 130.
    LONG x = std::max(owner.left + (owner.right - owner.left - width) / 2, owner.left + step);
    LONG y = std::max(owner.top + (owner.bottom - owner.top - height) / 2, owner.top + step);
    // The far edge is applied before the near one, so the near one prevails: a dialog 1000 wide in
    // a work area from 0 to 800 gets -200 first, then 0.
    x = std::max(std::min(x, work_area.right - width), work_area.left);
    y = std::max(std::min(y, work_area.bottom - height), work_area.top);
    return {x, y};
}

int cascade_step()
{
    return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFIXEDFRAME);
}

void centre_on_owner(HWND window)
{
    RECT placed{};
    if (!window || !GetWindowRect(window, &placed)) return;
    const HWND owner = GetWindow(window, GW_OWNER);
    const bool over_owner = owner && IsWindowVisible(owner) && !IsIconic(owner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(over_owner ? owner : window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    // Without a visible owner the work area takes its place and the step is 0, which gives plain
    // centring.
    RECT around = monitor.rcWork;
    if (over_owner) GetWindowRect(owner, &around);
    const POINT origin = centred_dialog_origin(placed, around, monitor.rcWork, over_owner ? cascade_step() : 0);
    if (origin.x == placed.left && origin.y == placed.top) return;
    SetWindowPos(window, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void place_unplaced_dialog(HWND dialog, const RECT& before)
{
    RECT now{};
    // OnInitDialog may have destroyed the dialog.
    if (!IsWindow(dialog) || !GetWindowRect(dialog, &now)) return;
    const auto style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
    if (style & (WS_CHILD | DS_CENTER)) return;
    // Only the corner is compared, so a dialog that OnInitDialog resized in place is still
    // centred, using its new size.
    if (now.left != before.left || now.top != before.top) return;
    centre_on_owner(dialog);
}

namespace {

// Returning TRUE continues the enumeration; FALSE stops it at the first open combo box.
// EnumChildWindows also visits nested children, so a box inside a child page is found.
BOOL CALLBACK find_dropped_combo(HWND window, LPARAM found) noexcept
{
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, 16) == 0 || lstrcmpiW(name, WC_COMBOBOXW) != 0) return TRUE;
    if (!SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

} // namespace

bool close_open_drop_down(HWND dialog, const MSG& message)
{
    if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE || !dialog) return false;
    HWND combo = nullptr;
    EnumChildWindows(dialog, find_dropped_combo, reinterpret_cast<LPARAM>(&combo));
    if (!combo) return false;
    const HWND focus = GetFocus();
    if (focus == combo || IsChild(combo, focus)) return false;
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    return true;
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
    // An object that already has a window is refused, as it can hold one handle at a time.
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
    // Ids travel as pointer values below 65536; a template given by a real name leaves m_nIDHelp
    // as it was.
    if (IS_INTRESOURCE(template_name)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(template_name));
    return CreateIndirect(fw::load_dialog_template(template_name), parent);
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialog_template, CWnd* parent)
{
    m_pParentWnd = parent;
    if (!dialog_template) {
        // No window was made, so no WM_NCDESTROY will come to trigger this call. If an override
        // deletes the object here, its members are gone, so nothing may touch them before the
        // return.
        PostNcDestroy();
        return FALSE;
    }
    return create_from(dialog_template, fw::parent_or_main_window(parent));
}

INT_PTR CDialog::DoModal()
{
    const DLGTEMPLATE* dialog_template = fw::load_dialog_template(m_lpszTemplateName);
    // A missing template or an existing window gives -1 before any loop starts.
    if (!dialog_template || m_hWnd) return -1;
    const UINT template_id = IS_INTRESOURCE(m_lpszTemplateName)
                                 ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(m_lpszTemplateName))
                                 : 0;
    return modal_.run(*this, m_pParentWnd, template_id,
                      {.create = [&](HWND owner) { return create_from(dialog_template, owner); },
                       .show_before_loop = true,
                       .disables_windows = modal_disables_windows_});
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

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // Measured before OnInitDialog, so that a move made there shows as a difference and is
    // respected.
    RECT before{};
    GetWindowRect(&before);
    const BOOL result = OnInitDialog();
    fw::place_unplaced_dialog(m_hWnd, before);
    // OnInitDialog's own answer is passed back, since it decides whether the system sets the
    // initial focus.
    return result;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A refused field keeps the dialog open, with the focus already on its control.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* message)
{
    // Mouse, paint and other messages take the normal route; the dialog claims keyboard input
    // alone.
    if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return FALSE;
    // Keys meant for another window, such as a second modeless dialog, are left to it.
    if (message->hwnd != m_hWnd && !::IsChild(m_hWnd, message->hwnd)) return FALSE;
    // Must precede IsDialogMessageW, which would turn the same Escape into IDCANCEL.
    if (fw::close_open_drop_down(m_hWnd, *message)) return TRUE;
    return ::IsDialogMessageW(m_hWnd, message);
}
