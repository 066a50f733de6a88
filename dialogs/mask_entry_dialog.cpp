/*
 * Does the work shared by the mask editors. It fills the server pickers as the dialog opens,
 * passes each choice on to them together with the record, and on saving turns the name and mask
 * texts into the record's mask. The record belongs to the derived editor and is reached through
 * record_server() and record_mask(); the server is left to the selection handlers and takes no
 * part in the data exchange.
 */
#include "dialogs/mask_entry_dialog.h"

#include "dialogs/dialog_shell.h"
#include "dialogs/resource_text.h"
#include "dialogs/user_mask.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

constinit const fw::message_entry CMaskEntryDialog::message_entries[] = {
    fw::on_control<&CMaskEntryDialog::OnServerGroupSelChange>(CBN_SELCHANGE, IDC_SERVER_GROUP),
    fw::on_control<&CMaskEntryDialog::OnServerNameSelChange>(CBN_SELCHANGE, IDC_SERVER_NAME),
};
constinit const fw::message_map CMaskEntryDialog::messages{&CDialogBase::messages, CMaskEntryDialog::message_entries};

CMaskEntryDialog::CMaskEntryDialog(UINT template_id, CWnd* parent, UINT everyone_question)
    : CDialogBase(template_id, parent), servers_(groups_, names_), everyone_question_(everyone_question)
{
}

BOOL CMaskEntryDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    servers_.fill_groups(get_dialog_shell().core().servers(), record_server().server_group);
    if (const UINT title = title_id()) SetWindowText(resource_text(title));
    // Windows sends no CBN_SELCHANGE for a selection made by code, so the handler is called by
    // hand for the group the dialog opens with.
    OnServerGroupSelChange();
    return TRUE;
}

void CMaskEntryDialog::OnServerGroupSelChange()
{
    servers_.group_chosen(get_dialog_shell().core().servers(), record_server());
}

void CMaskEntryDialog::OnServerNameSelChange()
{
    servers_.name_chosen(record_server());
}

void CMaskEntryDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_SERVER_NAME, names_);
    DDX_Control(dx, IDC_SERVER_GROUP, groups_);
    DDX_Text(dx, IDC_USER_NAME, user_name_);
    DDV_MaxChars(dx, user_name_, 32);
    DDX_Text(dx, IDC_MASK, mask_text_);
    if (!dx->m_bSaveAndValidate) return;

    // Stored before the question is asked: after a No the record holds the refused mask until the
    // next save replaces it.
    record_mask() = user_mask_from_fields(to_utf8(user_name_), to_utf8(mask_text_));
    if (everyone_question_ != 0 && matches_everyone(record_mask()) &&
        AfxMessageBox(everyone_question_, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        dx->PrepareEditCtrl(IDC_MASK);
        dx->Fail();
    }
}
