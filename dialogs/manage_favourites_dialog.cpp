/*
 * Shows the favourite list as a tree and turns buttons, double clicks and drops into changes of
 * that list. Each item's data is the address of its node, which lets a selection be traced to a
 * node and a node be searched for among the items. The commands do not alter the tree: they call
 * the list, whose added, removed and modified callbacks insert and delete items. The root folder
 * has an item of its own but can be neither deleted nor edited.
 */
#include "dialogs/manage_favourites_dialog.h"

#include <iterator>

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/favourite_dialogs.h"
#include "dialogs/resource_text.h"
#include "dialogs/control_enabling.h"
#include "foundation/counted_ptr.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/message_map.h"
#include "res/dialogs_ids.h"

namespace {

// The cast is unchecked, so callers test is_folder first.
favourite_folder& as_folder(favourite_node& node)
{
    return static_cast<favourite_folder&>(node);
}

// The node's own counted pointer in its folder, so that it outlives an editor
// during which the list lets go of it; empty for the root.
counted_ptr<favourite_node> hold(const favourite_node& node)
{
    // A node knows its parent but not the pointer that holds it, so the parent's children are
    // searched by address. The copy returned adds a reference.
    if (const favourite_folder* folder = node.parent())
        for (const auto& child : folder->children())
            if (child.get() == &node) return child;
    return {};
}

}  // namespace

constinit const fw::message_entry CManageFavouritesDialog::message_entries[] = {
    fw::on_command<&CManageFavouritesDialog::OnNewFolder>(IDC_NEW_FOLDER),
    fw::on_command<&CManageFavouritesDialog::OnNew>(IDC_NEW),
    fw::on_command<&CManageFavouritesDialog::OnDelete>(IDC_DELETE),
    fw::on_command<&CManageFavouritesDialog::OnProperties>(IDC_PROPERTIES),
    fw::on_notify<&CManageFavouritesDialog::OnTreeSelChanged>(TVN_SELCHANGED, IDC_FAVOURITE_TREE),
    fw::on_notify<&CManageFavouritesDialog::OnTreeDblClk>(NM_DBLCLK, IDC_FAVOURITE_TREE),
};
// The link to the base map lets messages without a row above be looked up there.
constinit const fw::message_map CManageFavouritesDialog::messages{&CDialogBase::messages,
                                                                  CManageFavouritesDialog::message_entries};

CManageFavouritesDialog::CManageFavouritesDialog(CWnd* parent)
    : CDialogBase(IDD_MANAGE_FAVOURITES, parent), list_(get_dialog_shell().favourites())
{
    // Registration comes before the window exists, so a callback can arrive with no tree control
    // attached; added and removed return early in that case.
    list_.add_observer(this);
}

CManageFavouritesDialog::~CManageFavouritesDialog()
{
    list_.remove_observer(this);
}

void CManageFavouritesDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_FAVOURITE_TREE, tree_);
}

BOOL CManageFavouritesDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    tree_.SetImageList(get_dialog_shell().images().small_icons(), TVSIL_NORMAL);
    // Adding the root builds the whole tree, since added works through the content of folders. The
    // tree control must be attached by then, which the base call does through DoDataExchange.
    added(list_.root());
    UpdateButtons();
    return TRUE;
}

favourite_node* CManageFavouritesDialog::node_of(HTREEITEM item) const
{
    return item ? reinterpret_cast<favourite_node*>(tree_.GetItemData(item)) : nullptr;
}

favourite_node* CManageFavouritesDialog::selected_node() const
{
    return tree_.GetSafeHwnd() ? node_of(tree_.GetSelectedItem()) : nullptr;
}

bool CManageFavouritesDialog::expanded(HTREEITEM item) const
{
    return (tree_.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

HTREEITEM CManageFavouritesDialog::FindItem(HTREEITEM start, const favourite_node& node) const
{
    // The start item itself is not compared. From TVI_ROOT the search begins with the root
    // folder's item, which is a child of it.
    for (HTREEITEM item = tree_.GetChildItem(start); item; item = tree_.GetNextSiblingItem(item)) {
        const favourite_node* shown = node_of(item);
        if (shown == &node) return item;
        // The node behind each item passed is read here, so an item has to leave the tree before
        // its node is destroyed.
        if (shown && shown->is_folder())
            if (const HTREEITEM found = FindItem(item, node)) return found;
    }
    return nullptr;
}

void CManageFavouritesDialog::added(favourite_node& node)
{
    if (!tree_.GetSafeHwnd()) return;
    HTREEITEM parent_item = TVI_ROOT;
    HTREEITEM after = TVI_LAST;
    CString text;
    if (&node == &list_.root()) {
        text = resource_text(IDS_FAVOURITES);
    } else {
        const favourite_folder* folder = node.parent();
        parent_item = folder ? FindItem(TVI_ROOT, *folder) : nullptr;
        // A node whose folder has no item has no place in the tree.
        if (!parent_item) return;
        const auto& siblings = folder->children();
        // The item goes behind that of the preceding sibling, so the tree keeps the folder's
        // order. With children A, B and C, adding B finds A's item to insert after, while A itself
        // keeps TVI_FIRST.
        after = TVI_FIRST;
        for (auto at = siblings.begin(); at != siblings.end(); ++at) {
            if (at->get() != &node) continue;
            if (at != siblings.begin())
                if (const HTREEITEM previous = FindItem(parent_item, **std::prev(at))) after = previous;
            break;
        }
        text = to_cstring(node.name());
    }
    const int icon = node.is_folder() ? icon_folder : icon_channel;
    const HTREEITEM item = tree_.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text, icon,
                                            icon, 0, 0, reinterpret_cast<LPARAM>(&node), parent_item, after);
    if (!item) return;
    // The children look up this item as their parent, so it has to be inserted before them.
    if (node.is_folder())
        for (const auto& child : as_folder(node).children()) added(*child);
    // Each child has selected itself during the recursion. Selecting this item last leaves the
    // selection on the node that was added, which is the root after the first fill.
    tree_.SelectItem(item);
}

void CManageFavouritesDialog::removed(favourite_node& node)
{
    if (!tree_.GetSafeHwnd()) return;
    // Deleting an item takes the items below it along, so one call is enough for a folder.
    if (const HTREEITEM item = FindItem(TVI_ROOT, node)) tree_.DeleteItem(item);
    UpdateButtons();
}

void CManageFavouritesDialog::modified(favourite_node& node)
{
    // Taking the item out and inserting it again gives it the node's present name, position and
    // content, so a moved node needs no separate treatment.
    removed(node);
    added(node);
}

void CManageFavouritesDialog::UpdateButtons()
{
    if (!GetSafeHwnd()) return;
    const favourite_node* selected = tree_.GetCount() > 0 ? selected_node() : nullptr;
    // The root is the list itself, so Delete and Properties stay off for it as they do without a
    // selection.
    const bool editable = selected && selected != &list_.root();
    enable_dialog_controls(m_hWnd, {IDC_DELETE, IDC_PROPERTIES}, editable, tree_.GetSafeHwnd());
}

void CManageFavouritesDialog::OnTreeSelChanged(NMHDR*, LRESULT* result)
{
    UpdateButtons();
    *result = 0;
}

void CManageFavouritesDialog::OnTreeDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    const favourite_node* selected = selected_node();
    // A double click on a folder is left to the tree, which expands or collapses it because the
    // result is 0.
    if (!selected || selected->is_folder()) return;
    // Posting the command lets the tree finish with the double click before OnProperties opens a
    // modal editor.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PROPERTIES, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(IDC_PROPERTIES)));
}

void CManageFavouritesDialog::OnNewFolder()
{
    CEditFolderDialog editor(nullptr, this);
    if (editor.DoModal() != IDOK) return;
    // Chosen after the editor: the list may have changed while it was open.
    favourite_folder* into = &list_.root();
    const HTREEITEM item = tree_.GetSelectedItem();
    // Only a node below the root has a parent. A favourite or a collapsed folder gives its own
    // parent, so the new folder becomes its sibling; an expanded folder takes it inside. With the
    // root or nothing selected it goes into the root.
    if (favourite_node* selected = node_of(item); selected && selected->parent()) {
        if (!selected->is_folder() || !expanded(item))
            into = selected->parent();
        else
            into = &as_folder(*selected);
    }
    list_.add_folder(*into, editor.name());
}

void CManageFavouritesDialog::OnNew()
{
    CEditFavouriteDialog editor(nullptr, this);
    if (editor.DoModal() != IDOK) return;
    favourite_entry fresh;
    editor.GetFavourite(fresh);
    favourite_folder* into = &list_.root();
    // Unlike a new folder, a new favourite goes into the selected folder whether that is expanded
    // or not.
    if (favourite_node* selected = selected_node(); selected && selected->parent())
        into = selected->is_folder() ? &as_folder(*selected) : selected->parent();
    list_.add_favourite(*into, fresh.server(), fresh.nick_name, fresh.channel, fresh.type);
}

void CManageFavouritesDialog::OnDelete()
{
    favourite_node* selected = selected_node();
    if (!selected || selected == &list_.root()) return;
    if (selected->is_folder())
        list_.remove_folder(as_folder(*selected));
    else
        list_.remove_favourite(static_cast<favourite_entry&>(*selected));
}

void CManageFavouritesDialog::OnProperties()
{
    favourite_node* selected = selected_node();
    if (!selected || selected == &list_.root()) return;
    const counted_ptr<favourite_node> held = hold(*selected);
    // Nothing is held for a node that is no longer among its parent's children, and then there is
    // nothing to edit.
    if (!held) return;
    if (selected->is_folder()) {
        auto& folder = as_folder(*selected);
        CEditFolderDialog editor(&folder, this);
        // The held pointer keeps the object alive, not its place in the list. If the folder was
        // removed while the editor was open, the new name is dropped.
        if (editor.DoModal() != IDOK || !list_.contains(folder)) return;
        list_.rename_folder(folder, editor.name());
    } else {
        auto& favourite = static_cast<favourite_entry&>(*selected);
        CEditFavouriteDialog editor(&favourite, this);
        if (editor.DoModal() != IDOK || !list_.contains(favourite)) return;
        favourite_entry fresh;
        editor.GetFavourite(fresh);
        list_.modify_favourite(favourite, fresh.server(), fresh.nick_name, fresh.channel, fresh.type);
    }
}

void CManageFavouritesDialog::on_drop(HTREEITEM dragged, HTREEITEM target)
{
    favourite_node* moved = node_of(dragged);
    favourite_node* onto = node_of(target);
    if (!moved || !onto) return;
    // The folder test comes first because as_folder relies on it. For a favourite the flag is
    // false too; placing the node behind it is left to the list, which is given the target.
    const bool beside = onto->is_folder() && onto != &list_.root() && !expanded(target) &&
                        !as_folder(*onto).children().empty();
    list_.move(*moved, onto, beside);
}
