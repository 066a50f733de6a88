/*
 * Shows the identities in a list, and in a combo box that picks the default one, and applies the
 * user's changes to them. Both controls carry addresses of stored identities as item data, so New,
 * Delete and Properties end by refilling them through FillLists. Editing and deleting reach into
 * other files, so they run inside a stored_files::action whose scope closes before the refill. A
 * cancelled editor yields an empty optional, which stops the change before anything is touched.
 */
#include "dialogs/manage_identities_dialog.h"

#include <optional>
#include <vector>

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/edit_identity_dialog.h"
#include "dialogs/control_enabling.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "client/client_core.h"
#include "model/identity_file.h"
#include "res/dialogs_ids.h"

namespace {

client_core& core()
{
    return get_dialog_shell().core();
}

const identity* identity_at(const CListCtrl& list, int item)
{
    // FillLists put the address there. It must not be used once that identity has been removed.
    return reinterpret_cast<const identity*>(list.GetItemData(item));
}

bool is_selected(const CListCtrl& list, int item)
{
    return (list.GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

}  // namespace

constinit const fw::message_entry CManageIdentitiesDialog::message_entries[] = {
    fw::on_command<&CManageIdentitiesDialog::OnNew>(IDC_NEW),
    fw::on_command<&CManageIdentitiesDialog::OnDelete>(IDC_DELETE),
    fw::on_command<&CManageIdentitiesDialog::OnProperties>(IDC_PROPERTIES),
    fw::on_notify<&CManageIdentitiesDialog::OnListDoubleClick>(NM_DBLCLK, IDC_IDENTITY_LIST),
    fw::on_notify<&CManageIdentitiesDialog::OnListItemChanged>(LVN_ITEMCHANGED, IDC_IDENTITY_LIST),
    fw::on_control<&CManageIdentitiesDialog::OnDefaultIdentityChange>(CBN_SELCHANGE, IDC_DEFAULT_IDENTITY),
};
constinit const fw::message_map CManageIdentitiesDialog::messages{&CDialogBase::messages,
                                                                  CManageIdentitiesDialog::message_entries};

CManageIdentitiesDialog::CManageIdentitiesDialog(CWnd* parent) : CDialogBase(IDD_MANAGE_IDENTITIES, parent) {}

BOOL CManageIdentitiesDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The base call has already run DoDataExchange, so the list is attached and filled. Its items
    // hold icon indexes, which take effect once the image list is set.
    list_.SetImageList(get_dialog_shell().images().small_icons(), LVSIL_SMALL);
    ::EnableWindow(GetDlgItem(IDC_DELETE), FALSE);
    return TRUE;
}

void CManageIdentitiesDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_DEFAULT_IDENTITY, default_box_);
    DDX_Control(dx, IDC_IDENTITY_LIST, list_);
    // Filling needs both controls attached, and belongs to loading only. Nothing is read back when
    // saving, because each change has been applied as it was made.
    if (!dx->m_bSaveAndValidate) FillLists();
}

void CManageIdentitiesDialog::FillLists()
{
    // Both controls sort their items themselves.
    list_.DeleteAllItems();
    default_box_.ResetContent();
    const std::string& default_nick = core().default_identity().nick;
    // The loop takes references because the addresses become item data; a copy would leave
    // pointers to a dead local.
    for (const identity& stored : core().identity_entries()) {
        const CString nick = to_cstring(stored.nick);
        list_.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, list_.GetItemCount(), nick, 0, 0, icon_user,
                         reinterpret_cast<LPARAM>(&stored));
        // AddString returns the index at which the sorted box placed the nick, so the address
        // lands on the right item.
        default_box_.SetItemData(default_box_.AddString(nick), reinterpret_cast<DWORD_PTR>(&stored));
    }
    // The default is looked for after the last insertion, since each one can shift earlier
    // indexes: with "bob" added before "amy", bob moves from 0 to 1.
    for (int item = 0; item < default_box_.GetCount(); ++item) {
        if (reinterpret_cast<const identity*>(default_box_.GetItemData(item))->nick == default_nick) {
            // Setting the selection from code sends no CBN_SELCHANGE, so OnDefaultIdentityChange
            // does not run.
            default_box_.SetCurSel(item);
            break;
        }
    }
    UpdateButtons();
}

void CManageIdentitiesDialog::UpdateButtons()
{
    const UINT selected = list_.GetSelectedCount();
    // Delete works on several identities at once, while the editor takes just one.
    enable_dialog_control(m_hWnd, GetDlgItem(IDC_DELETE), selected >= 1, list_.GetSafeHwnd());
    enable_dialog_control(m_hWnd, GetDlgItem(IDC_PROPERTIES), selected == 1, list_.GetSafeHwnd());
}

std::optional<identity> CManageIdentitiesDialog::edited_values(const identity* stored)
{
    CEditIdentityDialog editor(stored, this);
    if (editor.DoModal() != IDOK) return std::nullopt;
    identity values;
    bool make_default = false;
    editor.GetIdentity(values, make_default);
    // The default first: the list's change rewrites identities.xml with it.
    if (make_default) core().set_default_identity(values);
    return values;
}

void CManageIdentitiesDialog::EditIdentity(const identity* stored)
{
    if (const std::optional<identity> values = edited_values(stored)) {
        {
            // A new nick carries the favourites, auto-join entries and scripts
            // along: their files and identities.xml are written together, or
            // none is and the change is taken back.
            const stored_files::action rename(core().stored_files());
            // The stored identity tells the list which entry to change, so its address must still
            // be good here; the lists are refilled only afterwards.
            core().identities().modify(*stored, *values);
        }
        // The action has ended by now, so the controls show its outcome, whether the change was
        // kept or taken back.
        FillLists();
    }
}

void CManageIdentitiesDialog::OnNew()
{
    if (const std::optional<identity> values = edited_values(nullptr)) {
        core().identities().add(*values);
        FillLists();
    }
}

void CManageIdentitiesDialog::OnProperties()
{
    for (int item = list_.GetItemCount() - 1; item >= 0; --item) {
        if (is_selected(list_, item)) {
            EditIdentity(identity_at(list_, item));
            // EditIdentity may have refilled the list, after which the item numbers of this loop
            // no longer apply.
            return;
        }
    }
}

void CManageIdentitiesDialog::OnDelete()
{
    // The identities are gathered before the question and the first removal, so the deletion does
    // not depend on what the control shows meanwhile.
    std::vector<const identity*> leaving;
    for (int item = list_.GetItemCount() - 1; item >= 0; --item)
        if (is_selected(list_, item)) leaving.push_back(identity_at(list_, item));
    // With nothing selected the first test ends the method before the question is asked.
    if (leaving.empty() || AfxMessageBox(IDS_DELETE_IDENTITY, MB_YESNO | MB_ICONWARNING) != IDYES) return;

    identity_list& identities = core().identities();
    {
        // Their favourites, auto-join entries and connection scripts go with
        // them: one action, so that every file it changes is written, or none
        // is and the identities are back.
        const stored_files::action deletion(core().stored_files());
        bool default_removed = false;
        for (const identity* stored : leaving) {
            // The nicks are compared before the removal, after which the stored identity must not
            // be read.
            if (stored->nick == core().default_identity().nick) default_removed = true;
            identities.remove(stored);
        }
        // A new default is needed only if the old one went and an identity is left. With amy as
        // default, then bob and cat, deleting amy and cat makes bob the default. If all of them
        // go, none is chosen here.
        if (default_removed && !identities.empty()) {
            const identity& first = identities.entries().front();
            core().set_default_identity(first);
            // The file names the new default.
            core().stored_files().save(identities_file_name,
                                       [&identities, nick = first.nick](const std::string& folder) {
                                           // The nick is captured by value and the list by
                                           // reference, so the callback writes the identities as
                                           // they are when it runs, with the default chosen above.
                                           return save_identities(identities, nick, folder);
                                       });
        }
    }
    FillLists();
}

void CManageIdentitiesDialog::OnListDoubleClick(NMHDR* header, LRESULT*)
{
    const int item = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    // A double click beside the items reports item -1 and edits nothing.
    if (item >= 0) EditIdentity(identity_at(list_, item));
}

void CManageIdentitiesDialog::OnListItemChanged(NMHDR*, LRESULT*)
{
    // The selection is counted afresh each time, so it does not matter how many of these
    // notifications one click causes.
    UpdateButtons();
}

void CManageIdentitiesDialog::OnDefaultIdentityChange()
{
    // The model's default changes now; identities.xml names it at its next save.
    const int chosen = default_box_.GetCurSel();
    // CB_ERR means that nothing is chosen, so there is no item data to read.
    if (chosen != CB_ERR)
        core().set_default_identity(*reinterpret_cast<const identity*>(default_box_.GetItemData(chosen)));
}
