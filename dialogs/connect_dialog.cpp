/*
 * Fills a combo box with the stored identities and a tree with the servers, and turns what the
 * user picked back into pointers into the core's lists. Loading goes through DoDataExchange, which
 * also selects the identity and server to start with; afterwards the tree and combo handlers keep
 * OK in step with the two selections. On saving, the same exchange looks both choices up again, by
 * nick and by server id, and fails while either is missing.
 */
#include "dialogs/connect_dialog.h"

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/server_tree.h"
#include "dialogs/control_enabling.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/desktop_controls.h"
#include "irc/server_rotation.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace {

client_core& core()
{
    return get_dialog_shell().core();
}

}  // namespace

constinit const fw::message_entry CConnectDialog::message_entries[] = {
    fw::on_notify<&CConnectDialog::OnTreeSelChanged>(TVN_SELCHANGEDW, IDC_SERVER_TREE),
    fw::on_notify<&CConnectDialog::OnTreeDoubleClick>(NM_DBLCLK, IDC_SERVER_TREE),
    fw::on_control<&CConnectDialog::OnIdentityChange>(CBN_SELCHANGE, IDC_IDENTITY_BOX),
};
constinit const fw::message_map CConnectDialog::messages{&CDialogBase::messages, CConnectDialog::message_entries};

CConnectDialog::CConnectDialog(const server_id& preselect, CWnd* parent)
    : CDialogBase(IDD_CONNECT, parent), preselect_(preselect)
{
}

BOOL CConnectDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // Has to follow the base call: DoDataExchange is what attaches tree_ and identity_box_ to
    // their windows.
    const HIMAGELIST icons = get_dialog_shell().images().small_icons();
    tree_.SetImageList(icons, TVSIL_NORMAL);
    identity_box_.SetImageList(icons);
    return TRUE;
}

void CConnectDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_SERVER_TREE, tree_);
    DDX_Control(dx, IDC_IDENTITY_BOX, identity_box_);
    if (!dx->m_bSaveAndValidate) {
        // Comes first because it refreshes the default identity, from which the last server is
        // read next.
        fill_identities();
        const server_id& last = core().default_identity().last_server_used;
        fill_server_tree(tree_, core().servers(), last.server_group.empty() ? preselect_ : last);
        UpdateOK();
        return;
    }

    chosen_identity_ = shown_identity();
    if (!chosen_identity_) {
        dx->PrepareCtrl(IDC_IDENTITY_BOX);
        dx->Fail();
    }
    // The tree's entry serves for its id only. The pointer handed out is taken from the core's own
    // list, where the first entry with that id wins.
    const server* selected = selected_server(tree_);
    chosen_server_ = nullptr;
    for (server& entry : core().servers()) {
        if (selected && names_same_server(entry.id(), selected->id())) {
            chosen_server_ = &entry;
            break;
        }
    }
    if (!chosen_server_) {
        dx->PrepareCtrl(IDC_SERVER_TREE);
        dx->Fail();
    }
}

void CConnectDialog::fill_identities()
{
    identity_box_.ResetContent();
    // A copy, so that the comparison does not depend on the record that set_default_identity
    // rewrites inside the loop.
    const std::string default_nick = core().default_identity().nick;
    for (const identity& entry : core().identity_entries()) {
        const int item = comboboxex_insert_item(&identity_box_, -1, icon_user, entry.nick);
        if (entry.nick == default_nick) {
            // The record takes the stored identity's values as they are now.
            core().set_default_identity(entry);
            identity_box_.SetCurSel(item);
        }
    }
}

// Goes by the text shown, not by the item's index, so the box and the list need not agree in
// order; of two identities with one nick the first is returned.
const identity* CConnectDialog::shown_identity() const
{
    const int item = identity_box_.GetCurSel();
    if (item == CB_ERR) return nullptr;
    const std::string nick = to_utf8(identity_box_.GetItemText(item));
    for (const identity& entry : core().identity_entries()) {
        if (entry.nick == nick) return &entry;
    }
    return nullptr;
}

// Looks among the top-level items for the group of that name, passing over those that carry a
// server themselves, then among its children for the server. The search ends with the first
// matching group: if the server is not in it, the selection stays as it was.
void CConnectDialog::select_last_server(const identity& chosen)
{
    const server_id& last = chosen.last_server_used;
    if (last.server_group.empty()) return;
    for (HTREEITEM group = tree_.GetRootItem(); group; group = tree_.GetNextSiblingItem(group)) {
        if (server_of(tree_, group) || to_utf8(tree_.GetItemText(group)) != last.server_group) continue;
        for (HTREEITEM item = tree_.GetChildItem(group); item; item = tree_.GetNextSiblingItem(item)) {
            const server* entry = server_of(tree_, item);
            if (entry && entry->server_name == last.server_name) {
                tree_.SelectItem(item);
                tree_.SelectSetFirstVisible(item);
                return;
            }
        }
        return;
    }
}

void CConnectDialog::UpdateOK()
{
    // The tree is the fallback for the focus when OK goes grey while holding it.
    enable_dialog_control(m_hWnd, GetDlgItem(IDOK), selected_server(tree_) && shown_identity(), tree_.GetSafeHwnd());
}

void CConnectDialog::OnTreeSelChanged(NMHDR*, LRESULT*)
{
    UpdateOK();
}

void CConnectDialog::OnTreeDoubleClick(NMHDR*, LRESULT*)
{
    // A double-click on a group only opens or closes it.
    if (selected_server(tree_)) OnOK();
}

void CConnectDialog::OnIdentityChange()
{
    if (const identity* chosen = shown_identity()) select_last_server(*chosen);
    // Still needed after select_last_server: when the selection does not move, the tree sends no
    // change notification.
    UpdateOK();
}
