/*
 * Holds three dialogs for the favourites: one edits an entry, one names a folder and one picks a
 * folder from a tree. The entry editor works on a copy, favourite_, which its selection handlers
 * update at once while the channel follows on saving; picking an identity also moves the server
 * choice, by way of OnGroupChanged. The folder picker observes the favourites list while it
 * exists, so its tree follows folders that are added, changed or removed meanwhile. Each tree item
 * carries the address of its folder, and chosen_ is read back from the selected item.
 */
#include "dialogs/favourite_dialogs.h"

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/resource_text.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/desktop_controls.h"
#include "framework/message_map.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace {

// Gives the editor a full entry in either case, so the code after it need not ask whether the
// favourite is new.
favourite_entry working_copy(const favourite_entry* favourite)
{
    if (favourite) return *favourite;
    const entry_start start = new_entry_start(get_dialog_shell().core());
    return favourite_entry({start.server.server_group, "*"}, start.nick, {}, 0);
}

}  // namespace

constinit const fw::message_entry CEditFavouriteDialog::message_entries[] = {
    fw::on_control<&CEditFavouriteDialog::OnIdentityChanged>(CBN_SELCHANGE, IDC_IDENTITY),
    fw::on_control<&CEditFavouriteDialog::OnGroupChanged>(CBN_SELCHANGE, IDC_SERVER_GROUP),
    fw::on_control<&CEditFavouriteDialog::OnServerChanged>(CBN_SELCHANGE, IDC_SERVER_NAME),
};
constinit const fw::message_map CEditFavouriteDialog::messages{&CDialogBase::messages,
                                                               CEditFavouriteDialog::message_entries};

CEditFavouriteDialog::CEditFavouriteDialog(const favourite_entry* favourite, CWnd* parent)
    : CDialogBase(IDD_EDIT_FAVOURITE, parent), new_(favourite == nullptr), favourite_(working_copy(favourite))
{
    channel_ = to_cstring(favourite_.channel);
}

// Copies just these five fields, so anything else in out keeps its value. The type passes through
// from the working copy, as no control here changes it.
void CEditFavouriteDialog::GetFavourite(favourite_entry& out) const
{
    out.server_group = favourite_.server_group;
    out.server_name = favourite_.server_name;
    out.nick_name = favourite_.nick_name;
    out.channel = favourite_.channel;
    out.type = favourite_.type;
}

BOOL CEditFavouriteDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    dialog_shell& shell = get_dialog_shell();
    const HIMAGELIST icons = shell.images().small_icons();
    for (const CComboBoxEx* box : {&identities_, &groups_, &servers_}) box->SetImageList(icons);

    picker_.fill_groups(shell.core().servers(), favourite_.server_group);
    int chosen = -1;
    for (const identity& id : shell.core().identity_entries()) {
        const int index = comboboxex_insert_item(&identities_, -1, icon_user, id.nick);
        if (index < 0) continue;
        // The item points at the core's own identity, which OnIdentityChanged reads later, so that
        // object has to stay in place while the dialog is open.
        identities_.SetItemData(index, reinterpret_cast<DWORD_PTR>(&id));
        if (chosen < 0 && id.nick == favourite_.nick_name) chosen = index;
    }
    identities_.SetCurSel(chosen >= 0 ? chosen : 0);
    if (new_) SetWindowText(resource_text(IDS_NEW_FAVOURITE));

    // Called by hand because setting a combo box selection from code sends no CBN_SELCHANGE.
    OnGroupChanged();
    // Only for a new entry, which takes its nickname and server group from the selected identity.
    // For a stored favourite this would replace the saved server with the identity's last used
    // group.
    if (new_) OnIdentityChanged();
    GotoDlgCtrl(GetDlgItem(IDC_CHANNEL));
    return FALSE;
}

void CEditFavouriteDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_IDENTITY, identities_);
    DDX_Control(dx, IDC_SERVER_GROUP, groups_);
    DDX_Control(dx, IDC_SERVER_NAME, servers_);
    DDX_Text(dx, IDC_CHANNEL, channel_);
    DDV_MaxChars(dx, channel_, max_channel_length);
    if (!dx->m_bSaveAndValidate) return;
    if (channel_.IsEmpty()) {
        dx->PrepareEditCtrl(IDC_CHANNEL);
        dx->Fail();
    }
    // Without identities there is nobody to join as.
    if (identities_.GetCurSel() < 0) {
        dx->PrepareCtrl(IDC_IDENTITY);
        dx->Fail();
    }
    // Only the channel is left to store here: the nickname and the server were put into favourite_
    // when they were selected.
    favourite_.channel = to_utf8(channel_);
}

void CEditFavouriteDialog::set_server(const server_id& server)
{
    favourite_.server_group = server.server_group;
    favourite_.server_name = server.server_name;
}

void CEditFavouriteDialog::OnIdentityChanged()
{
    const int index = identities_.GetCurSel();
    if (index < 0) return;
    const auto* chosen = reinterpret_cast<const identity*>(identities_.GetItemData(index));
    favourite_.nick_name = chosen->nick;
    // Stored before OnGroupChanged runs, since that starts from the server in favourite_.
    set_server({chosen->last_server_used.server_group, "*"});
    picker_.select_group_like(favourite_.server_group);
    OnGroupChanged();
}

void CEditFavouriteDialog::OnGroupChanged()
{
    // A local copy goes through the picker and is then written back whole, so favourite_ takes
    // whatever group and name the picker leaves in it.
    server_id server = favourite_.server();
    picker_.group_chosen(get_dialog_shell().core().servers(), server);
    set_server(server);
}

void CEditFavouriteDialog::OnServerChanged()
{
    server_id server = favourite_.server();
    picker_.name_chosen(server);
    set_server(server);
}

// The folder is read here and its pointer is not kept; the caller takes the new name from name()
// and applies it.
CEditFolderDialog::CEditFolderDialog(const favourite_folder* folder, CWnd* parent)
    : CDialogBase(IDD_EDIT_FOLDER, parent), new_(folder == nullptr)
{
    if (folder) m_name = to_cstring(folder->name());
}

std::string CEditFolderDialog::name() const
{
    return to_utf8(m_name);
}

BOOL CEditFolderDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    if (new_) SetWindowText(resource_text(IDS_NEW_FOLDER));
    return TRUE;
}

void CEditFolderDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_FOLDER_NAME, m_name);
    if (dx->m_bSaveAndValidate && m_name.IsEmpty()) {
        dx->PrepareEditCtrl(IDC_FOLDER_NAME);
        dx->Fail();
    }
}

constinit const fw::message_entry CSelectFolderDialog::message_entries[] = {
    fw::on_notify<&CSelectFolderDialog::OnSelChanged>(TVN_SELCHANGED, IDC_FOLDER_TREE),
};
constinit const fw::message_map CSelectFolderDialog::messages{&CTargetBoundDialog::messages,
                                                              CSelectFolderDialog::message_entries};

// chosen_ starts at the root, so it points at a folder even before there is a tree. Registering
// this early means that notifications can come while the tree has no window, which the observer
// methods test for.
CSelectFolderDialog::CSelectFolderDialog(chat_target& target, CWnd* parent)
    : CTargetBoundDialog(target, IDD_SELECT_FOLDER, parent),
      list_(get_dialog_shell().favourites()),
      chosen_(&list_.root())
{
    list_.add_observer(this);
}

// Without this the list would go on notifying a destroyed dialog.
CSelectFolderDialog::~CSelectFolderDialog()
{
    list_.remove_observer(this);
}

BOOL CSelectFolderDialog::OnInitDialog()
{
    CTargetBoundDialog::OnInitDialog();
    tree_.SetImageList(get_dialog_shell().images().small_icons(), TVSIL_NORMAL);
    // Adding the root fills the whole tree, because added works down through the children.
    added(list_.root());
    update_chosen();
    return TRUE;
}

void CSelectFolderDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_FOLDER_TREE, tree_);
}

void CSelectFolderDialog::OnSelChanged(NMHDR*, LRESULT* result)
{
    update_chosen();
    *result = 0;
}

// Falls back to the root when nothing is selected or the tree has no window. The cast holds
// because added creates items for folders only.
void CSelectFolderDialog::update_chosen()
{
    const HTREEITEM selected = tree_.m_hWnd ? tree_.GetSelectedItem() : nullptr;
    chosen_ = selected ? reinterpret_cast<favourite_folder*>(tree_.GetItemData(selected)) : &list_.root();
}

// Inserts a folder with everything below it; other nodes are ignored. Each call selects its item
// after its children have been handled, so for a root holding A, which holds B, the selection goes
// B, A, root and ends at the root. A folder added while the dialog is open ends up selected in the
// same way.
void CSelectFolderDialog::added(favourite_node& node)
{
    if (!node.is_folder() || !tree_.m_hWnd) return;
    auto& folder = static_cast<favourite_folder&>(node);
    HTREEITEM parent_item = TVI_ROOT;
    HTREEITEM after = TVI_LAST;
    CString text;
    if (&folder == &list_.root()) {
        text = resource_text(IDS_FAVOURITES);
    } else {
        const favourite_folder* parent = folder.parent();
        parent_item = parent ? find_item(*parent) : nullptr;
        // A parent without an item has nothing to hang the folder on; the folder comes in with the
        // parent when that is inserted.
        if (!parent_item) return;
        // Behind the nearest folder before it: favourites have no items.
        const auto& siblings = parent->children();
        // Stays TVI_FIRST if no folder comes before this one. Among the siblings favourite, Work,
        // favourite, New, the folder New goes behind Work.
        after = TVI_FIRST;
        for (auto at = siblings.begin(); at != siblings.end() && at->get() != &folder; ++at)
            if ((*at)->is_folder())
                if (const HTREEITEM item = find_from(tree_.GetChildItem(parent_item), **at)) after = item;
        text = to_cstring(folder.name());
    }
    const HTREEITEM item = tree_.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text,
                                            icon_folder, icon_folder, 0, 0, reinterpret_cast<LPARAM>(&folder),
                                            parent_item, after);
    if (!item) return;
    // The children look up this folder's item as their parent, so it has to be in the tree before
    // them.
    for (const auto& child : folder.children()) added(*child);
    tree_.SelectItem(item);
}

// Deleting an item takes its subtree along. chosen_ is read again afterwards, as it may have
// pointed at the removed folder or one inside it. A node without an item, such as a favourite,
// changes nothing.
void CSelectFolderDialog::removed(favourite_node& node)
{
    if (!tree_.m_hWnd) return;
    if (const HTREEITEM item = find_item(node)) {
        tree_.DeleteItem(item);
        update_chosen();
    }
}

// Rebuilds the folder's items, which brings in a new name and a new place among its siblings
// alike.
void CSelectFolderDialog::modified(favourite_node& node)
{
    removed(node);
    added(node);
}

HTREEITEM CSelectFolderDialog::find_item(const favourite_node& node) const
{
    return find_from(tree_.GetRootItem(), node);
}

// Searches depth first: an item, then what lies below it, then its next sibling. A null first, as
// for an item without children, finds nothing. The match relies on a folder and its favourite_node
// part having the same address.
HTREEITEM CSelectFolderDialog::find_from(HTREEITEM first, const favourite_node& node) const
{
    for (HTREEITEM item = first; item; item = tree_.GetNextSiblingItem(item)) {
        if (tree_.GetItemData(item) == reinterpret_cast<DWORD_PTR>(&node)) return item;
        if (const HTREEITEM found = find_from(tree_.GetChildItem(item), node)) return found;
    }
    return nullptr;
}
