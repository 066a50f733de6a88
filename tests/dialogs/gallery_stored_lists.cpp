// The gallery's pictures of the stored-list managers and their editors, each
// manager filled and each editor open on a stored entry, as the user meets them.

#include <windows.h>
#include <commctrl.h>

#include "dialog_gallery.h"
#include "dialogs/auto_join_dialogs.h"
#include "dialogs/auto_mode_dialogs.h"
#include "dialogs/connection_script_dialogs.h"
#include "dialogs/ignore_dialogs.h"
#include "dialogs/notify_dialogs.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace dialog_gallery {

namespace {

// Fills the core's ignore, notify, auto-mode, auto-join and script lists once, then opens each
// manager and editor on them. Every entry calls the filling first and passes on what it returns or
// the lists behind it. List managers then get their first row selected, and tree managers are
// unfolded and get their first leaf selected. Editors take a pointer into the stored list, or null
// for a new entry, so the lists must stay unchanged while such a dialog is open. Masks are built
// here with "*" for the parts a caller leaves out: mask("carl") is carl!*@*.
hostmask mask(const char* nick, const char* user = "*", const char* host = "*")
{
    hostmask m(casemapping_rfc1459);
    m.nick = nick;
    m.user = user;
    m.host = host;
    return m;
}

// Enough servers, identities and entries to fill every list; once per run.
client_core& filled(dialog_test::environment& env)
{
    client_core& core = env.shell.core();
    // The ignore list stands for all of them: once it has an entry the rest is taken as filled,
    // and nothing is added twice. An entry put there earlier by other code would leave the other
    // lists unfilled.
    if (!core.ignore_list().empty()) return core;
    using dialog_test::add_identity;
    using dialog_test::add_server;
    // Servers come first, then the identities that name them, then the entries that name both.
    add_server(core, "Libera", "irc.libera.example");
    add_server(core, "Libera", "eu.libera.example");
    add_server(core, "OFTC", "irc.oftc.example");
    add_identity(core, "Ann", {"Libera", "irc.libera.example"}, true);
    add_identity(core, "Bea", {"OFTC", "irc.oftc.example"}, false);

    core.ignore_list().add({"Libera", "irc.libera.example"}, mask("spammer"));
    // Two parts of this mask carry wildcards or fixed text of their own: *!~bot@*.flood.example.
    core.ignore_list().add({"Libera", "*"}, mask("*", "~bot", "*.flood.example"));
    core.ignore_list().add({"OFTC", "irc.oftc.example"}, mask("troll", "*", "cloaked/troll"));

    // One object serves for both notifications. Server group and events are set once and carry
    // over, so dora's entry is also for Libera and for join and part.
    notify_entry friend_entry;
    friend_entry.server = {"Libera", "*"};
    friend_entry.user = mask("carl");
    friend_entry.channel = "*";
    // The events are bit flags, so one entry can ask for several.
    friend_entry.event = notify_event_join | notify_event_part;
    friend_entry.action = notify_action_sound;
    friend_entry.data = "C:\\Windows\\Media\\chimes.wav";
    core.notify_list().add_entry(friend_entry);
    friend_entry.user = mask("dora", "dora", "home.example");
    friend_entry.channel = "#tea";
    friend_entry.action = notify_action_popup;
    // Cleared because the popup entry would otherwise take over the sound path of the entry before
    // it.
    friend_entry.data.clear();
    core.notify_list().add_entry(friend_entry);

    // The editors look entries up by type in this list, so it needs at least one op and one
    // ban-kick entry. The single ban-kick entry is the one its editor shows.
    auto_mode_list& modes = core.auto_mode_list();
    modes.add({"Libera", "irc.libera.example"}, mask("carl"), "#tea", auto_mode_type::op, "");
    modes.add({"Libera", "*"}, mask("dora", "dora", "home.example"), "*", auto_mode_type::op, "");
    modes.add({"OFTC", "*"}, mask("vera"), "#coffee", auto_mode_type::voice, "");
    modes.add({"Libera", "*"}, mask("*", "*", "*.flood.example"), "#tea", auto_mode_type::ban_kick,
              "Flooding is not welcome here");

    auto_join_list& joins = core.auto_join_list();
    // Two channels share a server and nick, while the others differ in one or both, so the tree
    // has both shared and separate branches.
    joins.add({"Libera", "irc.libera.example"}, "Ann", "#tea");
    joins.add({"Libera", "irc.libera.example"}, "Ann", "#coffee");
    joins.add({"OFTC", "*"}, "Ann", "#help");
    joins.add({"OFTC", "irc.oftc.example"}, "Bea", "#quillmere");

    connection_script_list& scripts = core.connection_scripts();
    // Two commands separated by CR LF, so the script is one of several lines.
    scripts.add({"Libera", "irc.libera.example"}, "Ann", "/msg NickServ identify\r\n/mode Ann +i", true);
    scripts.add({"Libera", "*"}, "Ann", "/join #tea", false);
    scripts.add({"OFTC", "irc.oftc.example"}, "Bea", "/away Reading", true);
    return core;
}

// Opens every item below `parent`, depth first. Each level is a loop over siblings and each step
// down a recursive call, so the depth of the recursion is the depth of the tree; a leaf ends it
// because it has no first child.
void expand_all(HWND tree, HTREEITEM parent)
{
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
        // Expanded before its children are read, so that children inserted during the expansion
        // would be visited too.
        TreeView_Expand(tree, item, TVE_EXPAND);
        expand_all(tree, item);
    }
}

// A tree manager with every item shown and its first entry selected.
shot expanded(shot opened, int tree_id)
{
    // A dialog that did not open is passed through unchanged, and the caller need not check.
    if (!opened.window) return opened;
    const HWND tree = GetDlgItem(opened.window, tree_id);
    // TVI_ROOT is the invisible parent of the top-level items, so all of them are covered and not
    // just the first.
    expand_all(tree, TVI_ROOT);
    // Starts at the first top-level item and follows first children down until there are none,
    // which ends on an entry and not on one of the groups above it.
    HTREEITEM item = TreeView_GetRoot(tree);
    while (const HTREEITEM child = TreeView_GetChild(tree, item)) item = child;
    TreeView_SelectItem(tree, item);
    return opened;
}

// A list manager with its first row selected.
shot first_row_selected(shot opened)
{
    if (!opened.window) return opened;
    // The mask names the same two bits as the state, so other state bits of the row are left
    // alone.
    ListView_SetItemState(GetDlgItem(opened.window, IDC_ENTRY_LIST), 0, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    return opened;
}

// The first entry of that type, or the list's first entry if there is none. The reference points
// into the list and lasts only as long as that entry does; the list must not be empty, because
// front() has no meaning then.
const auto_mode_entry& first_of_type(client_core& core, std::int32_t type)
{
    for (const auto_mode_entry& entry : core.auto_mode_list().entries()) {
        if (entry.type == type) return entry;
    }
    return core.auto_mode_list().entries().front();
}

}  // namespace

std::vector<entry> stored_list_entries()
{
    using env_t = dialog_test::environment;
    // The entries run independently of each other and in any order, since each one makes sure the
    // lists are filled.
    return {
        {IDD_IGNORE_LIST, "ignore-list",
         [](env_t& env) {
             client_core& core = filled(env);
             return first_row_selected(
                 open_modeless<CIgnoreListDialog>(IDD_IGNORE_LIST, env, core.ignore_list(), &env.main()));
         }},
        {IDD_EDIT_IGNORE, "edit-ignore",
         [](env_t& env) {
             client_core& core = filled(env);
             // The address is that of the stored entry, so the editor opens on an existing one and
             // not on a copy made here.
             return open_modeless<CEditIgnoreDialog>(IDD_EDIT_IGNORE, env, core.ignore_list(),
                                                     &core.ignore_list().entries().back(), &env.main());
         }},
        {IDD_NOTIFY_LIST, "notify-list",
         [](env_t& env) {
             client_core& core = filled(env);
             return first_row_selected(
                 open_modeless<CNotifyListDialog>(IDD_NOTIFY_LIST, env, core.notify_list(), &env.main()));
         }},
        {IDD_EDIT_NOTIFY, "edit-notify",
         [](env_t& env) {
             client_core& core = filled(env);
             // The notify list holds its entries through smart pointers, so get() supplies the
             // plain pointer the dialog takes; the list remains the owner.
             return open_modeless<CEditNotifyDialog>(IDD_EDIT_NOTIFY, env, core.notify_list(),
                                                     core.notify_list().entries().front().get(), &env.main());
         }},
        {IDD_AUTO_MODE_LIST, "auto-op-list",
         [](env_t& env) {
             client_core& core = filled(env);
             // Op, voice and ban-kick entries are kept in one list, and the type passed here tells
             // the dialog which kind it is for.
             return first_row_selected(open_modeless<CAutoModeListDialog>(
                 IDD_AUTO_MODE_LIST, env, core.auto_mode_list(), auto_mode_type::op, &env.main()));
         }},
        {IDD_EDIT_AUTO_MODE, "edit-auto-op",
         [](env_t& env) {
             client_core& core = filled(env);
             return open_modeless<CEditAutoModeDialog>(IDD_EDIT_AUTO_MODE, env, core.auto_mode_list(),
                                                       auto_mode_type::op,
                                                       &first_of_type(core, auto_mode_type::op), &env.main());
         }},
        {IDD_EDIT_AUTO_BAN_KICK, "new-auto-ban-kick",
         [](env_t& env) {
             client_core& core = filled(env);
             // The same dialog class as for auto-op, with another template and type; null means
             // there is no entry to start from.
             return open_modeless<CEditAutoModeDialog>(IDD_EDIT_AUTO_BAN_KICK, env, core.auto_mode_list(),
                                                       auto_mode_type::ban_kick, nullptr, &env.main());
         }},
        {IDD_EDIT_AUTO_BAN_KICK, "edit-auto-ban-kick",
         [](env_t& env) {
             client_core& core = filled(env);
             return open_modeless<CEditAutoModeDialog>(IDD_EDIT_AUTO_BAN_KICK, env, core.auto_mode_list(),
                                                       auto_mode_type::ban_kick,
                                                       &first_of_type(core, auto_mode_type::ban_kick), &env.main());
         }},
        {IDD_MANAGE_AUTO_JOIN, "manage-auto-join",
         [](env_t& env) {
             // Called for its effect alone, as this dialog takes no list and must find the core's
             // already filled.
             filled(env);
             return expanded(open_modeless<CManageAutoJoinDialog>(IDD_MANAGE_AUTO_JOIN, env, &env.main()),
                             IDC_AUTO_JOIN_TREE);
         }},
        {IDD_EDIT_AUTO_JOIN, "edit-auto-join",
         [](env_t& env) {
             client_core& core = filled(env);
             return open_modeless<CEditAutoJoinDialog>(IDD_EDIT_AUTO_JOIN, env,
                                                       &core.auto_join_list().entries().front(), &env.main());
         }},
        {IDD_EDIT_CONNECTION_SCRIPT, "edit-connection-script",
         [](env_t& env) {
             client_core& core = filled(env);
             return open_modeless<CEditConnectionScriptDialog>(
                 IDD_EDIT_CONNECTION_SCRIPT, env, &core.connection_scripts().entries().front(), &env.main());
         }},
        {IDD_MANAGE_CONNECTION_SCRIPTS, "manage-connection-scripts",
         [](env_t& env) {
             filled(env);
             return expanded(
                 open_modeless<CManageConnectionScriptsDialog>(IDD_MANAGE_CONNECTION_SCRIPTS, env, &env.main()),
                 IDC_SCRIPT_TREE);
         }},
    };
}

}  // namespace dialog_gallery
