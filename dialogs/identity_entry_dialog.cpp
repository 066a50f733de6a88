/*
 * Keeps server_ and nick_ in step with three pickers. Opening fills the groups and the identities
 * and then calls the selection handlers itself, because selecting a combo box item from code sends
 * no CBN_SELCHANGE. Choosing an identity replaces the nick and the server and then goes on through
 * the group handler, so the server pickers follow.
 */
#include "dialogs/identity_entry_dialog.h"

#include <commctrl.h>

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/resource_text.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/desktop_controls.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

constinit const fw::message_entry CIdentityEntryDialog::message_entries[] = {
    fw::on_control<&CIdentityEntryDialog::OnServerGroupSelChange>(CBN_SELCHANGE, IDC_SERVER_GROUP),
    fw::on_control<&CIdentityEntryDialog::OnServerNameSelChange>(CBN_SELCHANGE, IDC_SERVER_NAME),
    fw::on_control<&CIdentityEntryDialog::OnIdentitySelChange>(CBN_SELCHANGE, IDC_IDENTITY),
};
constinit const fw::message_map CIdentityEntryDialog::messages{&CDialogBase::messages,
                                                               CIdentityEntryDialog::message_entries};

CIdentityEntryDialog::CIdentityEntryDialog(UINT template_id, CWnd* parent, const std::optional<entry_start>& stored)
    : CDialogBase(template_id, parent), servers_(groups_, names_), is_new_(!stored)
{
    const entry_start start = stored ? *stored : new_entry_start(get_dialog_shell().core());
    server_ = start.server;
    nick_ = start.nick;
}

void CIdentityEntryDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_SERVER_NAME, names_);
    DDX_Control(dx, IDC_SERVER_GROUP, groups_);
    DDX_Control(dx, IDC_IDENTITY, identities_);
    // The check applies to saving only, as the pickers are still empty when the controls are first
    // bound. PrepareCtrl has to come before Fail, since it names the control that gets the focus.
    if (dx->m_bSaveAndValidate && identities_.GetCurSel() < 0) {
        dx->PrepareCtrl(IDC_IDENTITY);
        dx->Fail();
    }
}

BOOL CIdentityEntryDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    const HIMAGELIST icons = get_dialog_shell().images().small_icons();
    for (CComboBoxEx* picker : {&names_, &groups_, &identities_}) picker->SetImageList(icons);

    servers_.fill_groups(get_dialog_shell().core().servers(), server_.server_group);
    fill_identities();
    if (is_new_) SetWindowText(resource_text(new_title_id()));
    // Without a matching nick the first identity is shown; without any identity nothing is
    // selected, and saving fails.
    if (identities_.GetCurSel() < 0 && identities_.GetCount() > 0) identities_.SetCurSel(0);

    OnServerGroupSelChange();
    // An edited entry must skip this call, which would replace its stored server with the last one
    // the identity used.
    if (is_new_) OnIdentitySelChange();
    const HWND field = GetDlgItem(first_field());
    GotoDlgCtrl(field);
    // The dialog manager selects a field's whole text as it takes the focus:
    // one keystroke would replace a whole script. Its caret starts at the top.
    wchar_t kind[8] = {};
    ::GetClassNameW(field, kind, 8);
    if (lstrcmpiW(kind, WC_EDITW) == 0 && (::GetWindowLongW(field, GWL_STYLE) & ES_MULTILINE))
        ::SendMessageW(field, EM_SETSEL, 0, 0);
    // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its default
    // control.
    return FALSE;
}

void CIdentityEntryDialog::fill_identities()
{
    for (const identity& entry : get_dialog_shell().core().identity_entries()) {
        const int index = comboboxex_insert_item(&identities_, -1, icon_user, entry.nick);
        if (index < 0) continue;
        // OnIdentitySelChange reads this pointer back, so the identity must stay at its address
        // while the dialog is open.
        identities_.SetItemData(index, reinterpret_cast<DWORD_PTR>(&entry));
        // The test for an existing selection makes the first of several equal nicks win.
        if (entry.nick == nick_ && identities_.GetCurSel() < 0) identities_.SetCurSel(index);
    }
}

void CIdentityEntryDialog::OnServerGroupSelChange()
{
    servers_.group_chosen(get_dialog_shell().core().servers(), server_);
}

void CIdentityEntryDialog::OnServerNameSelChange()
{
    servers_.name_chosen(server_);
}

void CIdentityEntryDialog::OnIdentitySelChange()
{
    const int index = identities_.GetCurSel();
    // With no identity to choose, the server and nick from the constructor stay.
    if (index < 0) return;
    const auto* chosen = reinterpret_cast<const identity*>(identities_.GetItemData(index));
    nick_ = to_utf8(identities_.GetItemText(index));
    server_ = chosen->last_server_used;
    servers_.select_group_like(server_.server_group);
    OnServerGroupSelChange();
}
