/*
 * Connects the ignore list with its manager and its entry editor. The editor works on a copy, and
 * the list is changed only after IDOK. The manager then leaves its rows alone: they follow from
 * the list's notifications.
 */
#include "dialogs/ignore_dialogs.h"

#include "dialogs/dialog_shell.h"
#include "framework/cstring_text.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

CEditIgnoreDialog::CEditIgnoreDialog(ignore_list& list, const ignore_entry* edited, CWnd* parent)
    : CMaskEntryDialog(IDD_EDIT_IGNORE, parent, IDS_EVERYONE_IGNORED),
      is_new_(edited == nullptr),
      watch_(list, edited, [this] { entry_gone(); })
{
    if (edited) {
        record_ = *edited;
        user_name_ = to_cstring(edited->user.nick);
        mask_text_ = to_cstring(edited->user.mask_text());
    } else {
        // A new entry starts with a server but no mask.
        record_.server = new_entry_start(get_dialog_shell().core()).server;
    }
}

UINT CEditIgnoreDialog::title_id() const
{
    return is_new_ ? IDS_NEW_IGNORE_ENTRY : 0;
}

CIgnoreListDialog::CIgnoreListDialog(ignore_list& list, CWnd* parent)
    : CEntryListDialog<ignore_entry>(IDD_IGNORE_LIST, IDC_ENTRY_LIST, parent), list_(list)
{
    // The destructor undoes this; otherwise the list would go on notifying a dialog that no longer
    // exists.
    list_.add_observer(this);
}

CIgnoreListDialog::~CIgnoreListDialog()
{
    list_.remove_observer(this);
}

void CIgnoreListDialog::fill()
{
    insert_even_columns(IDS_IGNORE_COLUMNS, 4);
    for (const ignore_entry& entry : list_.entries()) add_row(entry);
}

std::vector<std::string> CIgnoreListDialog::row_texts(const ignore_entry& entry) const
{
    // The order of the texts must match the titles of the four columns made in fill.
    return {entry.user.nick, entry.user.mask_text(), entry.server.server_group, entry.server.server_name};
}

void CIgnoreListDialog::OnNew()
{
    CEditIgnoreDialog editor(list_, nullptr, this);
    if (editor.DoModal() != IDOK) return;
    ignore_entry record;
    editor.GetEntry(record);
    // An entry that already covers the mask takes it (changed) or stays as it is.
    list_.add_entry(record);
}

void CIgnoreListDialog::EditEntry(const ignore_entry& entry)
{
    CEditIgnoreDialog editor(list_, &entry, this);
    if (editor.DoModal() != IDOK) return;
    ignore_entry record;
    editor.GetEntry(record);
    // Here entry is the object stored in the list, and record holds the edited values.
    list_.modify(entry, record);
}
