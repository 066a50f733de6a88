/*
 * Edits one server entry as text members that DoDataExchange moves to and from the controls;
 * check_entry judges them on saving, and GetServer turns them back into an entry. While the name
 * is typed, OnNameChange copies it into the group box as long as group_follows_name_ is set. The
 * two group handlers set or clear that flag from what the user does in the box, and copying_name_
 * keeps the dialog's own writes from counting as the user's.
 */
#include "dialogs/edit_server_dialog.h"

#include <set>
#include <string>

#include "dialogs/dialog_messages.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/server_fields.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

constinit const fw::message_entry CEditServerDialog::message_entries[] = {
    fw::on_control<&CEditServerDialog::OnNameChange>(EN_CHANGE, IDC_SERVER_ENTRY_NAME),
    fw::on_control<&CEditServerDialog::OnGroupEditChange>(CBN_EDITCHANGE, IDC_SERVER_ENTRY_GROUP),
    fw::on_control<&CEditServerDialog::OnGroupSelChange>(CBN_SELCHANGE, IDC_SERVER_ENTRY_GROUP),
};
constinit const fw::message_map CEditServerDialog::messages{&CDialogBase::messages,
                                                            CEditServerDialog::message_entries};

CEditServerDialog::CEditServerDialog(const server* edited, CWnd* parent)
    : CDialogBase(IDD_EDIT_SERVER, parent), edited_(edited)
{
    title_.LoadString(IDS_NEW_SERVER);
    if (edited_) {
        address_ = to_cstring(edited_->host);
        group_ = to_cstring(edited_->server_group);
        name_ = to_cstring(edited_->server_name);
        ports_ = to_cstring(format_port_ranges(edited_->port_ranges));
        password_ = edited_->password_required ? 1 : 0;
    } else {
        ports_ = L"6667";
    }
    // True for a new server and also for a stored entry without a group; an entry that has one
    // keeps it when its name is edited.
    group_follows_name_ = group_.IsEmpty();
}

void CEditServerDialog::GetServer(server& entry) const
{
    entry.server_group = to_utf8(group_);
    entry.server_name = to_utf8(name_);
    entry.host = to_utf8(address_);
    // Parses the same text that check_entry has passed on saving, so this is meant to run after an
    // accepted dialog.
    entry.port_ranges = parse_port_ranges(to_utf8(ports_));
    entry.password_required = password_ == 1;
}

BOOL CEditServerDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    GotoDlgCtrl(edited_ ? group_box_.m_hWnd : name_edit_.m_hWnd);
    if (!edited_) SetWindowText(title_);
    return FALSE;
}

void CEditServerDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_SERVER_ENTRY_NAME, name_edit_);
    DDX_Control(dx, IDC_SERVER_ENTRY_GROUP, group_box_);
    // An empty group takes the name, even if the two were not linked before. This must happen
    // ahead of DDX_CBString, which then reads the filled box: the name "Home" with no group is
    // saved as group "Home".
    if (dx->m_bSaveAndValidate && group_box_.GetWindowTextLength() == 0) {
        CString name;
        name_edit_.GetWindowText(name);
        group_box_.SetWindowText(name);
    }
    DDX_Text(dx, IDC_SERVER_ADDRESS, address_);
    DDX_CBString(dx, IDC_SERVER_ENTRY_GROUP, group_);
    DDX_Text(dx, IDC_SERVER_ENTRY_NAME, name_);
    DDX_Text(dx, IDC_SERVER_PORTS, ports_);
    DDX_Check(dx, IDC_SERVER_PASSWORD, password_);

    if (dx->m_bSaveAndValidate) {
        check_entry(dx);
        return;
    }
    std::set<std::string> groups;
    for (const server& entry : get_dialog_shell().core().servers()) {
        // insert reports true only for a group not met before, so servers in groups A, B, A add A
        // and B once each.
        if (groups.insert(entry.server_group).second) group_box_.AddString(to_cstring(entry.server_group));
    }
}

void CEditServerDialog::check_entry(CDataExchange* dx) const
{
    using enum server_entry_problem;
    struct refusal {
        int control;
        UINT text;
    };
    // All four arguments are strings, so the compiler would not notice if their order, group,
    // name, address, ports, were mixed up.
    const auto problem = check_server_entry(to_utf8(group_), to_utf8(name_), to_utf8(address_), to_utf8(ports_));
    const refusal r = [problem]() -> refusal {
        // Pairs each problem with the control at fault and a message. The brace cases share one
        // text but name different controls. A control of 0 means that nothing is refused.
        switch (problem) {
        case none: return {0, 0};
        case empty_group: return {IDC_SERVER_ENTRY_GROUP, IDS_SERVER_GROUP_EMPTY};
        case group_has_separator: return {IDC_SERVER_ENTRY_GROUP, IDS_SERVER_GROUP_SEPARATOR};
        case empty_name: return {IDC_SERVER_ENTRY_NAME, IDS_SERVER_NAME_EMPTY};
        case name_has_star: return {IDC_SERVER_ENTRY_NAME, IDS_SERVER_NAME_STAR};
        case empty_address: return {IDC_SERVER_ADDRESS, IDS_SERVER_ADDRESS_EMPTY};
        case empty_ports: return {IDC_SERVER_PORTS, IDS_SERVER_PORTS_EMPTY};
        case group_has_brace: return {IDC_SERVER_ENTRY_GROUP, IDS_SERVER_FIELD_CHARACTERS};
        case name_has_brace: return {IDC_SERVER_ENTRY_NAME, IDS_SERVER_FIELD_CHARACTERS};
        case address_has_brace: return {IDC_SERVER_ADDRESS, IDS_SERVER_FIELD_CHARACTERS};
        case address_has_colon_or_blank: return {IDC_SERVER_ADDRESS, IDS_SERVER_ADDRESS_CHARACTERS};
        case no_port_range: return {IDC_SERVER_PORTS, IDS_SERVER_NO_PORT};
        case port_out_of_range: return {IDC_SERVER_PORTS, IDS_SERVER_PORT_RANGE};
        case range_reversed: return {IDC_SERVER_PORTS, IDS_SERVER_PORTS_REVERSED};
        }
        return {0, 0};
    }();
    if (r.control != 0) refuse(dx, r.control, r.text);
}

void CEditServerDialog::OnNameChange()
{
    // The group box has no window until DoDataExchange binds it; a change reported earlier is
    // ignored.
    if (!group_follows_name_ || !group_box_.m_hWnd) return;
    CString name;
    name_edit_.GetWindowText(name);
    // If the write is reported as an edit, OnGroupEditChange would see a filled box and end the
    // link: typing "Ho" would leave the group at "H".
    copying_name_ = true;
    group_box_.SetWindowText(name);
    copying_name_ = false;
}

void CEditServerDialog::OnGroupEditChange()
{
    if (copying_name_) return;
    // Clearing the group links it to the name again, so the next change of the name fills it.
    group_follows_name_ = group_box_.GetWindowTextLength() == 0;
}

void CEditServerDialog::OnGroupSelChange()
{
    // Goes by the selection, because the edit field may still show the previous text at this
    // point.
    group_follows_name_ = group_box_.GetCurSel() == CB_ERR;
}
