/*
 * Manages the program's server list through a tree of servers under their groups. The handlers
 * change core().servers() in place, save it and rebuild the tree, as no observer does it for them.
 * The tree's items lead back to elements of that contiguous list, so any change that moves
 * elements has to be followed by RefillTree before an item is resolved again. A server_id carries
 * the selection across, since it still names the server after sorting.
 */
#include "dialogs/manage_servers_dialog.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/edit_server_dialog.h"
#include "dialogs/server_order.h"
#include "dialogs/server_tree.h"
#include "dialogs/stored_list_managers.h"
#include "dialogs/control_enabling.h"
#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "irc/server_list_file.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace {

client_core& core()
{
    return get_dialog_shell().core();
}

}  // namespace

constinit const fw::message_entry CManageServersDialog::message_entries[] = {
    fw::on_command<&CManageServersDialog::OnNew>(IDC_NEW),
    fw::on_command<&CManageServersDialog::OnDelete>(IDC_DELETE),
    fw::on_command<&CManageServersDialog::OnProperties>(IDC_PROPERTIES),
    fw::on_command<&CManageServersDialog::OnReset>(IDC_RESET_SERVERS),
    fw::on_command<&CManageServersDialog::OnAutoJoin>(IDC_MANAGE_AUTO_JOIN),
    fw::on_command<&CManageServersDialog::OnConnectionScripts>(IDC_CONNECTION_SCRIPTS),
    fw::on_notify<&CManageServersDialog::OnTreeSelChanged>(TVN_SELCHANGEDW, IDC_SERVER_TREE),
    fw::on_notify<&CManageServersDialog::OnTreeDoubleClick>(NM_DBLCLK, IDC_SERVER_TREE),
};
constinit const fw::message_map CManageServersDialog::messages{&CDialogBase::messages,
                                                               CManageServersDialog::message_entries};

CManageServersDialog::CManageServersDialog(CWnd* parent) : CDialogBase(IDD_MANAGE_SERVERS, parent) {}

BOOL CManageServersDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    tree_.SetImageList(get_dialog_shell().images().small_icons(), TVSIL_NORMAL);
    return TRUE;
}

void CManageServersDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_SERVER_TREE, tree_);
    // Refilling replaces the control that was attached on the line before, so the order of the two
    // matters.
    if (!dx->m_bSaveAndValidate) RefillTree({});
}

void CManageServersDialog::RefillTree(const server_id& select)
{
    // The new control takes the old one's place in every way the user can
    // see: styles, position, font, tab position and focus.
    const DWORD style = tree_.GetStyle();
    // All these properties have to be read before DestroyWindow, after which there is no window to
    // ask.
    const DWORD ex_style = tree_.GetExStyle();
    RECT place{};
    tree_.GetWindowRect(&place);
    // GetWindowRect gives screen coordinates, but a child window is created in its parent's client
    // coordinates.
    ScreenToClient(&place);
    const HFONT font = tree_.GetFont();
    // A dialog tabs through its controls in z-order, so the window in front fixes the tab
    // position. Null means that the tree came first.
    const HWND before = ::GetWindow(tree_.m_hWnd, GW_HWNDPREV);
    const bool focused = ::GetFocus() == tree_.m_hWnd;

    tree_.DestroyWindow();
    // The same control id keeps the notifications of the new tree going to the handlers in the
    // message map. If creation fails, nothing below may use the handle.
    if (!tree_.CreateEx(ex_style, WC_TREEVIEWW, nullptr, style, place, this, IDC_SERVER_TREE)) return;
    tree_.SetFont(font, FALSE);
    ::SetWindowPos(tree_.m_hWnd, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    tree_.SetImageList(get_dialog_shell().images().small_icons(), TVSIL_NORMAL);

    // Selection changes during the fill would update the buttons against a half-built tree, so
    // OnTreeSelChanged ignores them and one update follows at the end.
    refilling_ = true;
    fill_server_tree(tree_, core().servers(), select);
    refilling_ = false;
    UpdateButtons();
    if (focused) tree_.SetFocus();
}

void CManageServersDialog::UpdateButtons()
{
    const HTREEITEM selected = tree_.GetSelectedItem();
    // Delete accepts a server or a whole group, so any selection will do. Properties needs a
    // server, and for a group server_of gives null.
    enable_dialog_control(m_hWnd, GetDlgItem(IDC_DELETE), selected != nullptr, tree_.GetSafeHwnd());
    enable_dialog_control(m_hWnd, GetDlgItem(IDC_PROPERTIES), server_of(tree_, selected) != nullptr,
                          tree_.GetSafeHwnd());
}

void CManageServersDialog::save()
{
    core().stored_files().save(servers_file_name,
                               [](const std::string& folder) { return save_server_list(core().servers(), folder); });
}

void CManageServersDialog::sort_save_and_show(const server_id& entry)
{
    // Sorting comes before the save and the refill, so the file and the tree show the same order.
    // It can move any server, which is why the entry is passed by its id and not by address.
    sort_servers(core().servers());
    save();
    RefillTree(entry);
}

void CManageServersDialog::OnNew()
{
    CEditServerDialog editor(nullptr, this);
    if (editor.DoModal() != IDOK) return;
    server entry;
    editor.GetServer(entry);
    // The id is taken first, because the move below leaves entry without its contents.
    const server_id id = entry.id();
    core().servers().push_back(std::move(entry));
    sort_save_and_show(id);
}

void CManageServersDialog::OnProperties()
{
    server* entry = selected_server(tree_);
    if (!entry) return;
    CEditServerDialog editor(entry, this);
    if (editor.DoModal() != IDOK) return;
    // The stored server is overwritten in place, and only after OK, so Cancel leaves it as it was.
    editor.GetServer(*entry);
    // After this call entry must not be used, since sorting can put another server at that
    // address.
    sort_save_and_show(entry->id());
}

void CManageServersDialog::OnDelete()
{
    const HTREEITEM selected = tree_.GetSelectedItem();
    if (!selected) return;
    server_list& servers = core().servers();
    if (const server* entry = server_of(tree_, selected)) {
        // The server lies inside the vector, so its distance from data() is its index: an entry at
        // data() + 2 erases the third server.
        servers.erase(servers.begin() + (entry - servers.data()));
    } else {
        // A group has no object of its own. Its item text is its name, converted to UTF-8 as the
        // servers store it, and removing each server that carries the name removes the group.
        const std::string group = to_utf8(tree_.GetItemText(selected));
        std::erase_if(servers, [&](const server& s) { return s.server_group == group; });
    }
    // Erasing keeps the remaining servers in order, so no sort is needed.
    save();
    RefillTree({});
}

void CManageServersDialog::OnReset()
{
    if (AfxMessageBox(IDS_RESET_SERVERS, MB_YESNO | MB_ICONWARNING) != IDYES) return;
    // The list shipped beside the program, never one in the current directory.
    const std::wstring program = fw::program_folder();
    const std::wstring shipped = program + L"\\" + to_wstring(servers_file_name);
    std::string content;
    // The shipped file is read in full before the saved file or the list is touched, so a failure
    // here changes nothing. The program folder is tested before the read, because an empty one
    // would turn the path into one at the root of the current drive.
    if (program.empty() || core().data_folder.empty() || !read_stored_file(shipped, content)) {
        AfxMessageBox(fw::format_message(IDS_RESET_SERVERS_FAILED, L"%1", shipped.c_str()), MB_OK | MB_ICONWARNING);
        return;
    }
    // A copy of the shipped file's bytes, written like every other save: when it
    // cannot be (the user is told why), the shipped list still holds while the
    // program runs.
    core().stored_files().save(servers_file_name, [&content](const std::string& folder) {
        return rewrite_stored_file(folder + servers_file_name, content);
    });
    // The list is rebuilt from the bytes in memory and not from the file just saved, so it does
    // not depend on that save.
    std::istringstream in(content);
    core().servers().clear();
    read_server_list(in, core().servers());
    RefillTree({});
}

void CManageServersDialog::OnAutoJoin()
{
    show_auto_join_manager(this);
}

void CManageServersDialog::OnConnectionScripts()
{
    show_connection_scripts_manager(this);
}

void CManageServersDialog::OnTreeSelChanged(NMHDR*, LRESULT*)
{
    if (!refilling_) UpdateButtons();
}

void CManageServersDialog::OnTreeDoubleClick(NMHDR*, LRESULT*)
{
    // Posting lets the tree finish with the double click first. The item needs no test here, since
    // OnProperties returns when no server is selected.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PROPERTIES, BN_CLICKED), 0);
}
