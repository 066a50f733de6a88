/*
 * Edits auto-join entries and shows them as a tree that follows the list. The editor works on its
 * own copies of the fields and gives them out through GetEntry, while the manager changes the list
 * and lets the list's callbacks update the tree. The address of a stored entry is the key that
 * links it to its tree item.
 */
#include "dialogs/auto_join_dialogs.h"

#include <array>
#include <optional>

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "client/client_core.h"
#include "model/settings.h"
#include "res/dialogs_ids.h"

namespace {

// Without an entry the base dialog gets no starting values. The channel is not part of
// entry_start, so the constructor fills it in itself.
std::optional<entry_start> start_of(const auto_join_entry* entry)
{
    if (!entry) return std::nullopt;
    return entry_start{{entry->server_group, entry->server_name}, entry->nick_name};
}

}  // namespace

CEditAutoJoinDialog::CEditAutoJoinDialog(const auto_join_entry* entry, CWnd* parent)
    : CIdentityEntryDialog(IDD_EDIT_AUTO_JOIN, parent, start_of(entry))
{
    if (entry) {
        channel_ = entry->channel;
        channel_text_ = to_cstring(channel_);
    }
}

UINT CEditAutoJoinDialog::new_title_id() const
{
    return IDS_NEW_AUTO_JOIN;
}

int CEditAutoJoinDialog::first_field() const
{
    return IDC_CHANNEL;
}

void CEditAutoJoinDialog::DoDataExchange(CDataExchange* dx)
{
    CIdentityEntryDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_CHANNEL, channel_text_);
    // The limit counts characters before the conversion to UTF-8, so the stored channel can be
    // longer in bytes: 50 times "é" makes 100.
    DDV_MaxChars(dx, channel_text_, 50);
    if (!dx->m_bSaveAndValidate) return;
    channel_ = to_utf8(channel_text_);
    if (channel_.empty()) {
        // Fail leaves by an exception, so the control that is to get the focus must be prepared
        // first.
        dx->PrepareEditCtrl(IDC_CHANNEL);
        dx->Fail();
    }
}

void CEditAutoJoinDialog::GetEntry(auto_join_entry& out) const
{
    out.server_group = server_.server_group;
    out.server_name = server_.server_name;
    out.nick_name = nick_;
    out.channel = channel_;
}

CManageAutoJoinDialog::CManageAutoJoinDialog(CWnd* parent)
    : CTreeManagerDialog(IDD_MANAGE_AUTO_JOIN, IDC_AUTO_JOIN_TREE, parent),
      list_(get_dialog_shell().core().auto_join_list()),
      startup_connect_(get_dialog_shell().live_settings().AutoJoinStartupConnect ? 1 : 0)
{
    list_.add_observer(this);
}

CManageAutoJoinDialog::~CManageAutoJoinDialog()
{
    list_.remove_observer(this);
}

void CManageAutoJoinDialog::DoDataExchange(CDataExchange* dx)
{
    CTreeManagerDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_STARTUP_CONNECT, startup_connect_);
    if (!dx->m_bSaveAndValidate) return;
    dialog_shell& shell = get_dialog_shell();
    // The check box value is an int; 1 turns the option on, and 0 or the undetermined state 2
    // turns it off.
    shell.live_settings().AutoJoinStartupConnect = startup_connect_ == 1;
    shell.save_settings(shell.live_settings());
}

void CManageAutoJoinDialog::fill()
{
    for (const auto_join_entry& entry : list_.entries()) add_entry_item(entry);
}

void CManageAutoJoinDialog::add_entry_item(const auto_join_entry& entry)
{
    // The parents run from the outermost level inwards: nick "ann", group "Home", server "Main",
    // and then the channel "#tea" as the item below them.
    const std::array<level, 3> parents{{{entry.nick_name, icon_user},
                                        {entry.server_group, icon_folder},
                                        {entry.server_name, icon_server}}};
    add_item(parents, entry.channel, icon_channel, &entry);
}

void CManageAutoJoinDialog::added(auto_join_entry& entry)
{
    add_entry_item(entry);
}

void CManageAutoJoinDialog::changed(auto_join_entry& entry)
{
    // An edit may change the nick, group or server, and so the item's place in the tree; it is
    // therefore built again from the entry, not just relabelled.
    replace_item(&entry, [&] { add_entry_item(entry); });
}

void CManageAutoJoinDialog::OnNew()
{
    add_from_editor<CEditAutoJoinDialog>(list_, &CEditAutoJoinDialog::GetEntry);
}

void CManageAutoJoinDialog::edit_item(const void* entry)
{
    modify_from_editor(list_, *static_cast<const auto_join_entry*>(entry), &CEditAutoJoinDialog::GetEntry);
}

void CManageAutoJoinDialog::delete_item(const void* item)
{
    // Only the list is changed here; the tree item goes when the list calls removed.
    list_.remove(*static_cast<const auto_join_entry*>(item));
}
