/*
 * Keeps a tree of entries below shared parent items and turns the buttons and double-clicks into
 * calls of the derived dialog's functions. Entries come in through add_item and go out through
 * entry_left or replace_item, which find an item by the entry's address in its item data.
 * OnProperties holds that address in edited_ while the editor runs; entry_left clears it, which is
 * how entry_still_edited notices that the entry has gone.
 */
#include "dialogs/tree_manager_dialog.h"

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/control_enabling.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "res/dialogs_ids.h"

// The tree's id is known only at run time, so its notifications are mapped for the whole id range
// and the handlers compare the id.
constinit const fw::message_entry CTreeManagerDialog::message_entries[] = {
    fw::on_command<&CTreeManagerDialog::OnNew>(IDC_NEW),
    fw::on_command<&CTreeManagerDialog::OnDelete>(IDC_DELETE),
    fw::on_command<&CTreeManagerDialog::OnProperties>(IDC_PROPERTIES),
    fw::on_notify_range<&CTreeManagerDialog::OnTreeSelChanged>(TVN_SELCHANGED, 0, 0xFFFF),
    fw::on_notify_range<&CTreeManagerDialog::OnTreeDblClk>(NM_DBLCLK, 0, 0xFFFF),
};
constinit const fw::message_map CTreeManagerDialog::messages{&CDialogBase::messages,
                                                             CTreeManagerDialog::message_entries};

CTreeManagerDialog::CTreeManagerDialog(UINT template_id, int tree_id, CWnd* parent)
    : CDialogBase(template_id, parent), tree_id_(tree_id)
{
}

void CTreeManagerDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, tree_id_, tree_);
}

BOOL CTreeManagerDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    tree_.SetImageList(get_dialog_shell().images().small_icons(), TVSIL_NORMAL);
    fill();
    UpdateButtons();
    return TRUE;
}

HTREEITEM CTreeManagerDialog::find_or_insert(HTREEITEM parent, const level& item)
{
    for (HTREEITEM child = tree_.GetChildItem(parent); child; child = tree_.GetNextSiblingItem(child)) {
        if (to_utf8(tree_.GetItemText(child)) == item.text) return child;
    }
    // No item data is set, so it stays 0 and selected_entry reads a parent as no entry.
    return tree_.InsertItem(to_cstring(item.text), item.icon, item.icon, parent, TVI_LAST);
}

HTREEITEM CTreeManagerDialog::add_item(std::span<const level> parents, const std::string& text, int icon,
                                       const void* entry)
{
    HTREEITEM parent = TVI_ROOT;
    // Each pass goes one level down, so the parents must come outermost first; with none, the
    // entry lands at the root.
    for (const level& item : parents) parent = find_or_insert(parent, item);
    const HTREEITEM added = tree_.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                             to_cstring(text), icon, icon, 0, 0, reinterpret_cast<LPARAM>(entry),
                                             parent, TVI_LAST);
    // The flag is off while OnInitDialog fills the tree, so filling selects nothing here.
    if (added && select_new_) tree_.SelectItem(added);
    return added;
}

HTREEITEM CTreeManagerDialog::find_entry_item(HTREEITEM parent, const void* entry) const
{
    for (HTREEITEM child = tree_.GetChildItem(parent); child; child = tree_.GetNextSiblingItem(child)) {
        if (reinterpret_cast<const void*>(tree_.GetItemData(child)) == entry) return child;
        if (const HTREEITEM found = find_entry_item(child, entry)) return found;
    }
    return nullptr;
}

HTREEITEM CTreeManagerDialog::remove_item(const void* entry)
{
    HTREEITEM item = find_entry_item(TVI_ROOT, entry);
    if (!item) return nullptr;
    // Asked before the deletion, because the item's handle is invalid afterwards.
    HTREEITEM parent = tree_.GetParentItem(item);
    tree_.DeleteItem(item);
    // Climbs as long as a deletion leaves the parent childless. Removing the only entry of a
    // nick's only group deletes the group, then the nick, and returns null.
    while (parent && !tree_.ItemHasChildren(parent)) {
        item = parent;
        parent = tree_.GetParentItem(item);
        tree_.DeleteItem(item);
    }
    return parent;
}

HTREEITEM CTreeManagerDialog::entry_left(const void* entry)
{
    // Cleared here and not in remove_item, because replace_item also calls that for an entry that
    // stays in the list.
    if (edited_ == entry) edited_ = nullptr;
    return remove_item(entry);
}

const void* CTreeManagerDialog::selected_entry() const
{
    const HTREEITEM selected = tree_.GetSelectedItem();
    return selected ? reinterpret_cast<const void*>(tree_.GetItemData(selected)) : nullptr;
}

void CTreeManagerDialog::UpdateButtons()
{
    if (!tree_.GetSafeHwnd()) return;
    const bool on_entry = tree_.GetCount() > 0 && selected_entry() != nullptr;
    enable_dialog_controls(m_hWnd, {IDC_PROPERTIES, IDC_DELETE}, on_entry, tree_.GetSafeHwnd());
}

void CTreeManagerDialog::OnTreeSelChanged(UINT id, NMHDR*, LRESULT*)
{
    if (static_cast<int>(id) == tree_id_) UpdateButtons();
}

void CTreeManagerDialog::OnTreeDblClk(UINT id, NMHDR*, LRESULT*)
{
    if (static_cast<int>(id) != tree_id_) return;
    // Posted, so the editor opens after the tree has finished with the double-click and not inside
    // its notification.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PROPERTIES, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(IDC_PROPERTIES)));
}

void CTreeManagerDialog::OnProperties()
{
    const void* entry = selected_entry();
    // A double-click on a parent item gets here too, although the button is disabled then.
    if (!entry) return;
    edited_ = entry;
    edit_item(entry);
    edited_ = nullptr;
}

void CTreeManagerDialog::OnDelete()
{
    if (const void* entry = selected_entry()) delete_item(entry);
}
