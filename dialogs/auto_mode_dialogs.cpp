/*
 * Edits and lists the auto-op, auto-voice and auto-ban/kick entries, which share one list and are
 * told apart by their type. Each manager window shows one type and skips callbacks for the others.
 * The editor fills a working record, which its caller passes to the list after IDOK; the window's
 * rows then follow from the list's callbacks.
 */
#include "dialogs/auto_mode_dialogs.h"

#include "dialogs/dialog_shell.h"
#include "dialogs/resource_text.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace {

// The strings of the three types come in that order.
UINT string_of_type(UINT first, std::int32_t type)
{
    // Type 2 gives first + 2, so the three resource ids of a group must stay consecutive and in
    // the order of the types.
    return first + static_cast<UINT>(type);
}

}  // namespace

// watch_ is the last member declared, so it is destroyed first and cannot call entry_gone on a
// dialog whose other members have gone.
CEditAutoModeDialog::CEditAutoModeDialog(auto_mode_list& list, std::int32_t type, const auto_mode_entry* entry,
                                         CWnd* parent)
    : CMaskEntryDialog(type == auto_mode_type::ban_kick ? IDD_EDIT_AUTO_BAN_KICK : IDD_EDIT_AUTO_MODE, parent,
                       string_of_type(IDS_EVERYONE_AUTO_OP, type)),
      type_(type),
      is_new_(entry == nullptr),
      watch_(list, entry, [this] { entry_gone(); })
{
    if (entry) {
        record_ = *entry;
    } else {
        record_.server = new_entry_start(get_dialog_shell().core()).server;
        // The type must be set on a new record, since the list windows choose their rows by it.
        record_.type = type;
    }
    user_name_ = to_cstring(record_.user.nick);
    mask_text_ = to_cstring(record_.user.mask_text());
    channel_ = to_cstring(record_.channel);
    kick_reason_ = to_cstring(record_.data);
}

UINT CEditAutoModeDialog::title_id() const
{
    return string_of_type(is_new_ ? IDS_NEW_AUTO_OP : IDS_EDIT_AUTO_OP, type_);
}

void CEditAutoModeDialog::DoDataExchange(CDataExchange* dx)
{
    CMaskEntryDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_CHANNEL, channel_);
    const bool bans = type_ == auto_mode_type::ban_kick;
    // Only the ban/kick template has this field, so the exchange is left out for the other types.
    if (bans) DDX_Text(dx, IDC_KICK_REASON, kick_reason_);
    if (!dx->m_bSaveAndValidate) return;
    record_.channel = to_utf8(channel_);
    // For op and voice entries the data is emptied, whatever text the record came with.
    record_.data = bans ? to_utf8(kick_reason_) : std::string();
}

CAutoModeListDialog::CAutoModeListDialog(auto_mode_list& list, std::int32_t type, CWnd* parent)
    : CEntryListDialog<auto_mode_entry>(IDD_AUTO_MODE_LIST, IDC_ENTRY_LIST, parent), list_(list), type_(type)
{
    list_.add_observer(this);
}

CAutoModeListDialog::~CAutoModeListDialog()
{
    list_.remove_observer(this);
}

void CAutoModeListDialog::fill()
{
    SetWindowText(resource_text(string_of_type(IDS_AUTO_OP_LIST, type_)));
    // The five columns must match the five texts of row_texts in number and order.
    insert_even_columns(IDS_AUTO_MODE_COLUMNS, 5);
    for (const auto_mode_entry& entry : list_.entries()) {
        if (entry.type == type_) add_row(entry);
    }
}

void CAutoModeListDialog::added(auto_mode_entry& entry)
{
    if (entry.type == type_) add_row(entry);
}

void CAutoModeListDialog::changed(auto_mode_entry& entry)
{
    if (entry.type == type_) rebuild_row(entry);
}

void CAutoModeListDialog::removed(auto_mode_entry& entry)
{
    if (entry.type == type_) remove_row(entry);
}

std::vector<std::string> CAutoModeListDialog::row_texts(const auto_mode_entry& entry) const
{
    return {entry.user.nick, entry.user.mask_text(), entry.server.server_group, entry.server.server_name,
            entry.channel};
}

void CAutoModeListDialog::OnNew()
{
    CEditAutoModeDialog editor(list_, type_, nullptr, this);
    if (editor.DoModal() != IDOK) return;
    auto_mode_entry record;
    editor.GetEntry(record);
    // An entry of the type that already covers the mask takes it (changed) or stays as it is.
    list_.add_entry(record);
}

void CAutoModeListDialog::EditEntry(const auto_mode_entry& entry)
{
    CEditAutoModeDialog editor(list_, type_, &entry, this);
    if (editor.DoModal() != IDOK) return;
    auto_mode_entry record;
    editor.GetEntry(record);
    // The list can change while the modal editor runs its message loop, and entry refers to the
    // stored object, so it must still be in the list at this point.
    list_.modify(entry, record);
}
