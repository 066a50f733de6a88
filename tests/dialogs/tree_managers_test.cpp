// The tree managers of the auto-join channels and the connection scripts:
// items that follow the list, the identity and server pickers of their
// editors, the start-up option and the disabled scripts.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/auto_join_dialogs.h"
#include "dialogs/connection_script_dialogs.h"
#include "dialogs/stored_list_managers.h"
#include "foundation/text_conversion.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/auto_join_list_file.h"
#include "model/auto_mode_list_file.h"
#include "client/client_core.h"
#include "model/connection_script_file.h"
#include "model/ignore_list_file.h"
#include "model/notify_list_file.h"
#include "res/dialogs_ids.h"
#include "stored_list_fixture.h"
#include "support/password_lines.h"
#include "support/scripted_peer.h"
#include "support/temp_folder.h"

namespace {

using namespace dialog_test;
using lines = std::vector<std::wstring>;

// Selects the first item that has no children (the first entry's item).
void select_first_entry(HWND manager, int tree_id)
{
    const HWND tree = GetDlgItem(manager, tree_id);
    // The walk takes first children only, so it ends at the lowest item of the first branch: a
    // channel in the auto-join tree, or a server in the script tree, which has one level fewer.
    HTREEITEM item = TreeView_GetRoot(tree);
    while (const HTREEITEM child = TreeView_GetChild(tree, item)) item = child;
    TreeView_SelectItem(tree, item);
}

// Fixture for both managers. joins and scripts refer to the lists that core owns, so a test
// changes the same data the dialogs show and edit.
class TreeManagers : public StoredListTest {
protected:
    auto_join_list& joins = core.auto_join_list();
    connection_script_list& scripts = core.connection_scripts();

    // Adds an entry and hands back the list's own element, found at the end because add appends.
    // Tests keep such references while they add more entries and later pass them to modify or
    // remove, so the list must not move its elements as it grows. EXPECT is used since ASSERT
    // cannot stand in a function that returns a value.
    const auto_join_entry& join(const std::string& nick, const std::string& server, const std::string& channel,
                                const std::string& group = "Net")
    {
        EXPECT_TRUE(joins.add({group, server}, nick, channel));
        return joins.entries().back();
    }

    const connection_script& script(const std::string& nick, const std::string& server, const std::string& text,
                                    bool enabled = true)
    {
        EXPECT_TRUE(scripts.add({"Net", server}, nick, text, enabled));
        return scripts.entries().back();
    }
};

TEST_F(TreeManagers, TheAutoJoinTreeFollowsEveryChangeOfTheList)
{
    // The handler runs while the manager is open, so the changes below reach a tree that already
    // exists. It starts from an empty list, which leaves Delete and Properties nothing to act on.
    answers.on(IDD_MANAGE_AUTO_JOIN, [&](HWND manager) {
        EXPECT_TRUE(tree_outline(manager, IDC_AUTO_JOIN_TREE).empty());
        EXPECT_FALSE(enabled(manager, IDC_DELETE));
        EXPECT_FALSE(enabled(manager, IDC_PROPERTIES));

        const auto_join_entry& a = join("Ann", "Peer", "#a");
        join("Ann", "Peer", "#b");
        const auto_join_entry& c = join("ann", "Peer", "#c");
        join("Ann", "*", "#any");
        // Nicks are grouped by exact spelling, so ann gets a root of its own beside Ann. Entries
        // of one nick share its group and server items: #a and #b sit under one Peer. An entry for
        // any server is a bare star here, unlike the picker's "* (Any)".
        EXPECT_EQ(tree_outline(manager, IDC_AUTO_JOIN_TREE),
                  (lines{L"Ann", L"  Net", L"    Peer", L"      #a", L"      #b", L"    *", L"      #any", L"ann",
                         L"  Net", L"    Peer", L"      #c"}));
        EXPECT_EQ(selected_tree_text(manager, IDC_AUTO_JOIN_TREE), L"");

        const auto off_on = [&](std::initializer_list<const wchar_t*> path) {
            EXPECT_TRUE(select_tree_item(manager, IDC_AUTO_JOIN_TREE, path));
            EXPECT_FALSE(enabled(manager, IDC_DELETE)) << path.size();
            EXPECT_FALSE(enabled(manager, IDC_PROPERTIES)) << path.size();
        };
        off_on({L"Ann"});
        off_on({L"Ann", L"Net"});
        off_on({L"Ann", L"Net", L"Peer"});
        EXPECT_TRUE(select_tree_item(manager, IDC_AUTO_JOIN_TREE, {L"Ann", L"Net", L"Peer", L"#b"}));
        EXPECT_TRUE(enabled(manager, IDC_DELETE));
        EXPECT_TRUE(enabled(manager, IDC_PROPERTIES));

        // A change moves the item to the end of its server and selects it.
        auto_join_entry renamed = a;
        renamed.channel = "#z";
        joins.modify(a, renamed);
        EXPECT_EQ(selected_tree_text(manager, IDC_AUTO_JOIN_TREE), L"#z");
        // The last channel of a nick takes its emptied server, group and nick along.
        joins.remove(c);
        EXPECT_EQ(tree_outline(manager, IDC_AUTO_JOIN_TREE),
                  (lines{L"Ann", L"  Net", L"    Peer", L"      #b", L"      #z", L"    *", L"      #any"}));
        // Delete asks nothing; the server keeps its other channel.
        EXPECT_TRUE(select_tree_item(manager, IDC_AUTO_JOIN_TREE, {L"Ann", L"Net", L"Peer", L"#b"}));
        click(manager, IDC_DELETE);
        EXPECT_EQ(tree_outline(manager, IDC_AUTO_JOIN_TREE),
                  (lines{L"Ann", L"  Net", L"    Peer", L"      #z", L"    *", L"      #any"}));
        return IDOK;
    });
    show_auto_join_manager(&env.main());
    // Four were added; c went through remove and #b through the Delete button, which leaves #z and
    // #any.
    EXPECT_EQ(joins.size(), 2U);
    EXPECT_TRUE(env.boxes.empty());
}

// Where a New starts: the identity of the session whose window was activated
// last (not the session's server, the identity's last one), else the default.
TEST_F(TreeManagers, ANewEntryStartsWithTheIdentityOfTheWindowLookedAtLast)
{
    // Abe is the default and was last on a1, Ann was last on a2. The different servers let the
    // checks tell which identity a New took its server from.
    add_identity(core, "Abe", {"Alpha", "a1"}, true);
    add_identity(core, "Ann", {"Alpha", "a2"}, false);
    struct opened {
        std::wstring title, identity, group, name;
        lines groups, names;
        int focus;
        std::wstring selected;  // in the manager's tree after the New
    };
    // Runs one New from a manager and returns what its editor showed. Both answers are registered
    // before show(), because the click on New opens the editor from inside the manager's handler.
    // show() returns once the manager has closed, so the handlers can write to seen, a local of
    // this call.
    const auto open_new = [&](UINT manager_id, UINT editor_id, int tree_id, int first_field, const wchar_t* typed,
                              const std::function<void()>& show) {
        opened seen{};
        answers.on(editor_id, [&](HWND editor) {
            // Read before anything is typed, so these are the starting values. selected is filled
            // later, when the manager has the new item.
            seen = {text_of(editor), choice(editor, IDC_IDENTITY), choice(editor, IDC_SERVER_GROUP),
                    choice(editor, IDC_SERVER_NAME), choices(editor, IDC_SERVER_GROUP),
                    choices(editor, IDC_SERVER_NAME), focused_control(editor), {}};
            type_text(editor, first_field, typed);
            click(editor, IDOK);
            return still_open;
        });
        answers.on(manager_id, [&](HWND manager) {
            click(manager, IDC_NEW);
            seen.selected = selected_tree_text(manager, tree_id);
            return IDOK;
        });
        show();
        return seen;
    };
    // Expects the same starting point in both managers. For scripts, name serves twice: as the
    // server the picker shows and as the label of the new tree item, since a script's item is
    // named after its server.
    const auto both = [&](const char* nick, const wchar_t* name) {
        SCOPED_TRACE(nick);
        const opened join_editor = open_new(IDD_MANAGE_AUTO_JOIN, IDD_EDIT_AUTO_JOIN, IDC_AUTO_JOIN_TREE,
                                            IDC_CHANNEL, L"#x", [&] { show_auto_join_manager(&env.main()); });
        EXPECT_EQ(join_editor.title, L"New Auto-Join");
        EXPECT_EQ(join_editor.identity, utf8_to_utf16(nick));
        EXPECT_EQ(join_editor.group, L"Alpha");
        EXPECT_EQ(join_editor.name, name);
        EXPECT_EQ(join_editor.groups, (lines{L"Alpha", L"Net"}));
        EXPECT_EQ(join_editor.names, (lines{L"a1", L"a2", L"* (Any)"}));
        EXPECT_EQ(join_editor.focus, IDC_CHANNEL);
        EXPECT_EQ(join_editor.selected, L"#x");

        const opened script_editor =
            open_new(IDD_MANAGE_CONNECTION_SCRIPTS, IDD_EDIT_CONNECTION_SCRIPT, IDC_SCRIPT_TREE, IDC_SCRIPT,
                     L"/mode +i", [&] { show_connection_scripts_manager(&env.main()); });
        EXPECT_EQ(script_editor.title, L"New Connection Script");
        EXPECT_EQ(script_editor.identity, utf8_to_utf16(nick));
        EXPECT_EQ(script_editor.name, name);
        EXPECT_EQ(script_editor.focus, IDC_SCRIPT);
        EXPECT_EQ(script_editor.selected, name);

        // The last entry is the one this call added. Its group, server and nick came from the
        // preset pickers, and just the channel from typing.
        const auto_join_entry& stored = joins.entries().back();
        EXPECT_EQ(stored.nick_name, nick);
        EXPECT_EQ(stored.server_group, "Alpha");
        EXPECT_EQ(utf8_to_utf16(stored.server_name), name);
        EXPECT_EQ(stored.channel, "#x");
        const connection_script& added = scripts.entries().back();
        EXPECT_EQ(added.nick_name, nick);
        EXPECT_EQ(utf8_to_utf16(added.server.server_name), name);
        EXPECT_TRUE(added.enabled);
    };

    both("Abe", L"a1");

    test_support::scripted_peer peer;
    session* s = join_tea(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();
    // Abe is still the default, so Ann can be preselected only because the window activated last
    // belongs to this session. The server shown is then a2, from Ann's identity.
    core.sessions().set_last_activated(s->find_target("#tea"));
    both("Ann", L"a2");
    // The session talks to peer, a local of this test, while core lives on in the fixture; closing
    // here ends the session before peer is destroyed.
    close_sessions(core);
    EXPECT_EQ(joins.size(), 2U);
    EXPECT_EQ(scripts.size(), 2U);
}

// What the pickers of an entry edited through Properties make of it.
TEST_F(TreeManagers, ThePickersOfAnEditedEntryNameOnlyServersThatExist)
{
    add_server(core, "Net", "irc*.net");
    add_identity(core, "Ann", {"Alpha", "a2"}, true);
    // Bea's last server names its group in lower case, which the pickers must still match with the
    // group Net.
    add_identity(core, "Bea", {"net", "Other"}, false);
    struct picker_case {
        const char* name;
        auto_join_entry stored;
        std::function<void(HWND)> act;
        const char* shown_group;
        const char* shown_name;
        auto_join_entry result;
    };
    // A stored name that is not on offer falls back. No server has the group Gone, so the first
    // group, Alpha, is shown; Alpha has no Other, so the name becomes "* (Any)" and OK stores
    // Alpha with a star. For Net and a1 the group stays and just the name falls back. irc*.net can
    // be picked, but OK stores it as a lone star. Choosing Bea moves both pickers to her last
    // server, Net and Other.
    const picker_case cases[] = {
        {"as stored", {"Net", "Other", "Ann", "#a"}, [](HWND) {}, "Net", "Other", {"Net", "Other", "Ann", "#a"}},
        {"a group no server has", {"Gone", "Other", "Ann", "#a"}, [](HWND) {}, "Alpha", "* (Any)",
         {"Alpha", "*", "Ann", "#a"}},
        {"a server the group lacks", {"Net", "a1", "Ann", "#a"}, [](HWND) {}, "Net", "* (Any)",
         {"Net", "*", "Ann", "#a"}},
        {"a server named with a star",
         {"Net", "Peer", "Ann", "#a"},
         [](HWND editor) { choose(editor, IDC_SERVER_NAME, L"irc*.net"); },
         "Net", "Peer", {"Net", "*", "Ann", "#a"}},
        {"another identity brings its last server, its group found in any case",
         {"Alpha", "a1", "Ann", "#a"},
         [](HWND editor) { choose(editor, IDC_IDENTITY, L"Bea"); },
         "Alpha", "a1", {"Net", "Other", "Bea", "#a"}},
        {"another group offers its servers",
         {"Alpha", "a1", "Ann", "#a"},
         [](HWND editor) {
             choose(editor, IDC_SERVER_GROUP, L"Net");
             EXPECT_EQ(choices(editor, IDC_SERVER_NAME), (lines{L"Peer", L"Other", L"irc*.net", L"* (Any)"}));
         },
         "Alpha", "a1", {"Net", "*", "Ann", "#a"}},
    };
    for (const picker_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own entry alone in the list, so select_first_entry and front() find
        // it. add_entry takes the record as it is, even when its group or server does not exist.
        joins.discard_all();
        ASSERT_TRUE(joins.add_entry(c.stored));
        std::wstring group, name, title;
        answers.on(IDD_EDIT_AUTO_JOIN, [&](HWND editor) {
            title = text_of(editor);
            group = choice(editor, IDC_SERVER_GROUP);
            name = choice(editor, IDC_SERVER_NAME);
            c.act(editor);
            click(editor, IDOK);
            return still_open;
        });
        answers.on(IDD_MANAGE_AUTO_JOIN, [](HWND manager) {
            select_first_entry(manager, IDC_AUTO_JOIN_TREE);
            double_click_row(manager, IDC_AUTO_JOIN_TREE, 0);
            // Pumped before IDOK ends the manager, so that whatever the double click posted is
            // handled while the dialog is still there.
            pump_messages();
            return IDOK;
        });
        show_auto_join_manager(&env.main());
        EXPECT_EQ(title, L"Edit Auto-Join");
        EXPECT_EQ(group, utf8_to_utf16(c.shown_group));
        EXPECT_EQ(name, utf8_to_utf16(c.shown_name));
        ASSERT_EQ(joins.size(), 1U);
        const auto_join_entry& now = joins.entries().front();
        EXPECT_EQ(now.server_group, c.result.server_group);
        EXPECT_EQ(now.server_name, c.result.server_name);
        EXPECT_EQ(now.nick_name, c.result.nick_name);
        EXPECT_EQ(now.channel, c.result.channel);
    }
}

// What keeps the editors open: nothing typed, or no identity to own the entry.
TEST_F(TreeManagers, AnEditorWithoutItsTextOrAnIdentityStaysOpenWithoutAWord)
{
    struct refusal {
        const char* name;
        UINT template_id;
        std::function<INT_PTR(CWnd*)> run;
        int text_field;
    };
    const refusal editors[] = {
        {"auto-join", IDD_EDIT_AUTO_JOIN,
         [](CWnd* parent) { return CEditAutoJoinDialog(nullptr, parent).DoModal(); }, IDC_CHANNEL},
        {"script", IDD_EDIT_CONNECTION_SCRIPT,
         [](CWnd* parent) { return CEditConnectionScriptDialog(nullptr, parent).DoModal(); }, IDC_SCRIPT},
    };
    for (const refusal& kind : editors) {
        SCOPED_TRACE(kind.name);
        std::vector<int> focus;
        // First round: the text is given, so the missing identity is the one reason for OK to
        // refuse.
        answers.on(kind.template_id, [&](HWND editor) {
            EXPECT_TRUE(choices(editor, IDC_IDENTITY).empty());
            type_text(editor, kind.text_field, L"#x");
            click(editor, IDOK);
            focus.push_back(focused_control(editor));
            return still_open;
        });
        // The value a handler returns becomes DoModal's result when its clicks have not ended the
        // dialog. Getting still_open back therefore shows that OK was refused.
        EXPECT_EQ(kind.run(&env.main()), still_open);

        add_identity(core, "Ann", {"Net", "Peer"}, true);
        answers.on(kind.template_id, [&](HWND editor) {
            type_text(editor, kind.text_field, L"");
            click(editor, IDOK);
            focus.push_back(focused_control(editor));
            return still_open;
        });
        EXPECT_EQ(kind.run(&env.main()), still_open);
        EXPECT_EQ(focus, (std::vector<int>{IDC_IDENTITY, kind.text_field}));
        EXPECT_TRUE(env.boxes.empty());
        // The next editor must again begin without an identity, and the one added above is the
        // only one.
        core.identities().remove(core.identities().entries().front());
    }
}

// The list loses the entry while its editor is open, and gains another that
// may take the freed place: the editor's OK writes to neither.
TEST_F(TreeManagers, AnEntryGoneWhileItsEditorIsOpenIsNotWrittenTo)
{
    add_identity(core, "Ann", {"Net", "Peer"}, true);
    // One row for each manager, so the same steps run on both lists. stored yields a question mark
    // unless the list holds exactly one entry, so an entry added by the late OK fails the check
    // too. last_item is a line of tree_outline, indented two spaces a level: six for a channel,
    // four for a server.
    struct gone_case {
        const char* name;
        UINT manager_id;
        UINT editor_id;
        int tree_id;
        int text_field;
        std::function<void()> replace;  // the entry goes, another comes
        std::function<void(CWnd*)> show;
        std::function<std::string()> stored;
        const wchar_t* last_item;
    };
    const gone_case cases[] = {
        {"auto-join", IDD_MANAGE_AUTO_JOIN, IDD_EDIT_AUTO_JOIN, IDC_AUTO_JOIN_TREE, IDC_CHANNEL,
         [&] {
             joins.remove(joins.entries().front());
             join("Ann", "Peer", "#keep");
         },
         [](CWnd* parent) { show_auto_join_manager(parent); },
         [&] { return joins.size() == 1 ? joins.entries().front().channel : std::string("?"); }, L"      #keep"},
        {"script", IDD_MANAGE_CONNECTION_SCRIPTS, IDD_EDIT_CONNECTION_SCRIPT, IDC_SCRIPT_TREE, IDC_SCRIPT,
         [&] {
             scripts.remove(scripts.entries().front());
             script("Ann", "Peer", "#keep");
         },
         [](CWnd* parent) { show_connection_scripts_manager(parent); },
         [&] { return scripts.size() == 1 ? scripts.entries().front().script : std::string("?"); }, L"    Peer"},
    };
    // One entry in each list, so select_first_entry opens exactly the one that replace removes.
    join("Ann", "Peer", "#gone");
    script("Ann", "Peer", "#gone");
    for (const gone_case& c : cases) {
        SCOPED_TRACE(c.name);
        lines tree_after;
        answers.on(c.editor_id, [&](HWND editor) {
            // Runs while the editor is open and the manager waits inside its click on Properties.
            // The text typed next differs from both #gone and #keep, so a write to either would
            // show.
            c.replace();
            type_text(editor, c.text_field, L"#mallory");
            click(editor, IDOK);
            return still_open;
        });
        answers.on(c.manager_id, [&](HWND manager) {
            select_first_entry(manager, c.tree_id);
            click(manager, IDC_PROPERTIES);
            tree_after = tree_outline(manager, c.tree_id);
            return IDOK;
        });
        c.show(&env.main());
        EXPECT_EQ(c.stored(), "#keep");
        ASSERT_FALSE(tree_after.empty());
        EXPECT_EQ(tree_after.back(), c.last_item);
    }
}

TEST_F(TreeManagers, CloseStoresTheStartUpOptionAndEscapeLeavesIt)
{
    // Starting from true makes the untick visible: Escape must leave true, Close must store false.
    env.shell.live.AutoJoinStartupConnect = true;
    answers.on(IDD_MANAGE_AUTO_JOIN, [](HWND manager) {
        EXPECT_TRUE(checked(manager, IDC_STARTUP_CONNECT));
        click(manager, IDC_STARTUP_CONNECT);
        SendMessageW(manager, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return still_open;
    });
    EXPECT_EQ(CManageAutoJoinDialog(&env.main()).DoModal(), IDCANCEL);
    EXPECT_TRUE(env.shell.saves.empty());
    EXPECT_TRUE(env.shell.live.AutoJoinStartupConnect);

    answers.on(IDD_MANAGE_AUTO_JOIN, [](HWND manager) {
        click(manager, IDC_STARTUP_CONNECT);
        click(manager, IDOK);
        return still_open;
    });
    EXPECT_EQ(CManageAutoJoinDialog(&env.main()).DoModal(), IDOK);
    ASSERT_EQ(env.shell.saves.size(), 1U);
    EXPECT_FALSE(env.shell.saves[0].AutoJoinStartupConnect);
    EXPECT_FALSE(env.shell.live.AutoJoinStartupConnect);
}

TEST_F(TreeManagers, TheScriptTreeMarksDisabledScriptsAndTellsApartTwoForOneServer)
{
    add_identity(core, "Ann", {"Net", "Peer"}, true);
    answers.on(IDD_MANAGE_CONNECTION_SCRIPTS, [&](HWND manager) {
        // The text starts with an empty line and an indented one. Its label further down begins at
        // /join #a, so blank lines are passed over and leading spaces dropped.
        const connection_script& first = script("Ann", "Peer", "\r\n  /join #a\r\n/mode Ann +i");
        script("Ann", "*", "/away");
        EXPECT_EQ(tree_outline(manager, IDC_SCRIPT_TREE), (lines{L"Ann", L"  Net", L"    Peer", L"    *"}));

        // Unticked and ticked again through Properties.
        for (const wchar_t* expected : {L"Peer (disabled)", L"Peer"}) {
            answers.on(IDD_EDIT_CONNECTION_SCRIPT, [](HWND editor) {
                click(editor, IDC_USE_SCRIPT);
                click(editor, IDOK);
                return still_open;
            });
            // The label depends on the pass. The first path fits while the script is enabled; in
            // the second pass it fails and the path with the mark is tried.
            EXPECT_TRUE(select_tree_item(manager, IDC_SCRIPT_TREE, {L"Ann", L"Net", L"Peer"}) ||
                        select_tree_item(manager, IDC_SCRIPT_TREE, {L"Ann", L"Net", L"Peer (disabled)"}));
            click(manager, IDC_PROPERTIES);
            EXPECT_EQ(selected_tree_text(manager, IDC_SCRIPT_TREE), expected);
        }

        // A second script for the same server: both items say how they begin,
        // without the password the line gives a service.
        const connection_script& second = script("Ann", "Peer", "/ns IDENTIFY secret\r\n/join #b");
        // Peer now stands after the star, because the changes through Properties moved its item to
        // the end. The star has a single script and keeps the bare label.
        EXPECT_EQ(tree_outline(manager, IDC_SCRIPT_TREE),
                  (lines{L"Ann", L"  Net", L"    *", L"    Peer: /join #a", L"    Peer: /ns IDENTIFY ********"}));
        // first still refers to its entry after two edits through Properties, so those changed it
        // in place. With one script left for Peer, the label no longer needs the line.
        scripts.remove(first);
        EXPECT_EQ(tree_outline(manager, IDC_SCRIPT_TREE), (lines{L"Ann", L"  Net", L"    *", L"    Peer"}));

        // The nick's last scripts take the group and the nick along.
        scripts.remove(second);
        EXPECT_TRUE(select_tree_item(manager, IDC_SCRIPT_TREE, {L"Ann", L"Net", L"*"}));
        click(manager, IDC_DELETE);
        EXPECT_TRUE(tree_outline(manager, IDC_SCRIPT_TREE).empty());
        EXPECT_FALSE(enabled(manager, IDC_DELETE));
        EXPECT_FALSE(enabled(manager, IDC_PROPERTIES));
        return IDOK;
    });
    show_connection_scripts_manager(&env.main());
    EXPECT_TRUE(scripts.empty());
}

// Each line of the table as the first of a script, the label's beginning: a
// password hidden, every other word as typed.
TEST_F(TreeManagers, AScriptLabelShowsItsLineAsEveryWindowWould)
{
    add_identity(core, "Ann", {"Net", "Peer"}, true);
    lines expected{L"Ann", L"  Net"};
    for (const auto& line : test_support::password_lines()) {
        // All the scripts are for one server, because a label shows its line just for a server
        // with several scripts. The second line of each must stay out of the label.
        script("Ann", "Peer", line.typed + "\r\n/join #after");
        // A label shows the first 40 characters of its line.
        const std::string shown = line.shown.size() > 40 ? line.shown.substr(0, 40) + "..." : line.shown;
        // The password is hidden before the cut: a shown line of 45 characters appears as its
        // first 40 and three dots, one of exactly 40 appears whole.
        expected.push_back(L"    Peer: " + utf8_to_utf16(shown));
    }
    answers.on(IDD_MANAGE_CONNECTION_SCRIPTS, [&](HWND manager) {
        EXPECT_EQ(tree_outline(manager, IDC_SCRIPT_TREE), expected);
        return IDOK;
    });
    show_connection_scripts_manager(&env.main());
}

// A dialog that gives the focus to an edit control normally selects all of its text, and the first
// key typed would then replace the whole script.
TEST_F(TreeManagers, TheScriptEditorOpensWithTheCaretAtTheStartNotTheScriptSelected)
{
    add_identity(core, "Ann", {"Net", "Peer"}, true);
    const connection_script& stored = script("Ann", "Peer", "/join #a\r\n/mode Ann +i");
    // Both start at 1, so the zeros expected below must have been written by EM_GETSEL.
    DWORD start = 1;
    DWORD end = 1;
    int focus = 0;
    answers.on(IDD_EDIT_CONNECTION_SCRIPT, [&](HWND editor) {
        focus = focused_control(editor);
        SendDlgItemMessageW(editor, IDC_SCRIPT, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                            reinterpret_cast<LPARAM>(&end));
        return IDCANCEL;
    });
    CEditConnectionScriptDialog(&stored, &env.main()).DoModal();
    EXPECT_EQ(focus, IDC_SCRIPT);
    EXPECT_EQ(start, 0U);
    EXPECT_EQ(end, 0U);
}

TEST_F(TreeManagers, AScriptIsStoredAsTyped)
{
    add_identity(core, "Ann", {"Net", "Peer"}, true);
    // Blank lines and the spaces around a command come back unchanged. A lone line break counts as
    // text, so OK accepts it, whereas an empty field keeps the editor open.
    const struct {
        const wchar_t* typed;
        const char* stored;
    } cases[] = {
        {L"/join #a\r\n\r\n  /msg x hi \r\n/mode Ann +i", "/join #a\r\n\r\n  /msg x hi \r\n/mode Ann +i"},
        {L"\r\n", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.typed));
        answers.on(IDD_EDIT_CONNECTION_SCRIPT, [&](HWND editor) {
            EXPECT_TRUE(checked(editor, IDC_USE_SCRIPT));
            type_text(editor, IDC_SCRIPT, c.typed);
            click(editor, IDOK);
            return still_open;
        });
        // GetScript is called after DoModal, when the window is gone, so the dialog object must
        // have kept the text and the tick from its OK.
        CEditConnectionScriptDialog editor(nullptr, &env.main());
        ASSERT_EQ(editor.DoModal(), IDOK);
        connection_script out;
        editor.GetScript(out);
        EXPECT_EQ(out.script, c.stored);
        EXPECT_TRUE(out.enabled);
    }
}

// The five managers' New reach their files in the data folder.
TEST_F(TreeManagers, WhatTheManagersAddIsInTheirFilesAndReadsBack)
{
    temp_folder folder;
    core.data_folder = utf16_to_utf8(folder.path());
    add_identity(core, "Ann", {"Net", "Peer"}, true);
    // Answers both dialogs for one New and then shows the manager. The editor's handler keeps its
    // own copy of fill, so it does not depend on the reference passed here.
    const auto add_new = [&](UINT manager_id, UINT editor_id, const std::function<void(HWND)>& fill,
                             const std::function<void(CWnd*)>& show) {
        answers.on(editor_id, [fill](HWND editor) {
            fill(editor);
            click(editor, IDOK);
            return still_open;
        });
        answers.on(manager_id, [](HWND manager) {
            click(manager, IDC_NEW);
            return IDOK;
        });
        show(&env.main());
    };
    add_new(IDD_MANAGE_AUTO_JOIN, IDD_EDIT_AUTO_JOIN, [](HWND e) { type_text(e, IDC_CHANNEL, L"#tea"); },
            [](CWnd* p) { show_auto_join_manager(p); });
    add_new(IDD_MANAGE_CONNECTION_SCRIPTS, IDD_EDIT_CONNECTION_SCRIPT,
            [](HWND e) { type_text(e, IDC_SCRIPT, L"/join #a\r\n/mode Ann +i\r\n/away"); },
            [](CWnd* p) { show_connection_scripts_manager(p); });
    add_new(IDD_IGNORE_LIST, IDD_EDIT_IGNORE, [](HWND e) { type_text(e, IDC_USER_NAME, L"bob"); },
            [](CWnd* p) { show_ignore_list(p); });
    add_new(IDD_NOTIFY_LIST, IDD_EDIT_NOTIFY, [](HWND e) { type_text(e, IDC_USER_NAME, L"carl"); },
            [](CWnd* p) { show_notify_list(p); });
    add_new(IDD_AUTO_MODE_LIST, IDD_EDIT_AUTO_BAN_KICK,
            [](HWND e) {
                type_text(e, IDC_USER_NAME, L"eve");
                type_text(e, IDC_KICK_REASON, L"flooding");
            },
            [](CWnd* p) { show_auto_mode_list(auto_mode_type::ban_kick, p); });
    // The folder name is taken away before the lists are emptied, so that the emptying is not
    // carried into the files; the path for reading comes from folder instead.
    core.data_folder.clear();

    joins.discard_all();
    scripts.discard_all();
    core.ignore_list().discard_all();
    core.notify_list().discard_all();
    core.auto_mode_list().discard_all();
    const std::string read_from = utf16_to_utf8(folder.path());
    EXPECT_EQ(load_auto_join_list(joins, read_from, {}, 0), list_load_result::loaded);
    EXPECT_EQ(load_connection_scripts(scripts, read_from, {}, 0), list_load_result::loaded);
    EXPECT_EQ(load_ignore_list(core.ignore_list(), read_from, {}, 0), list_load_result::loaded);
    EXPECT_EQ(load_notify_list(core.notify_list(), read_from, {}, 0), list_load_result::loaded);
    EXPECT_EQ(load_auto_mode_list(core.auto_mode_list(), read_from, {}, 0), list_load_result::loaded);

    ASSERT_EQ(joins.size(), 1U);
    const auto_join_entry& j = joins.entries().front();
    EXPECT_EQ(j.server_group + "/" + j.server_name + "/" + j.nick_name + "/" + j.channel, "Net/Peer/Ann/#tea");
    ASSERT_EQ(scripts.size(), 1U);
    // The file keeps the lines; every line reads back ending in CR LF.
    EXPECT_EQ(scripts.entries().front().script, "/join #a\r\n/mode Ann +i\r\n/away\r\n");
    ASSERT_EQ(core.ignore_list().size(), 1U);
    // A bare name typed in the editor is kept as a mask for any user and host: bob becomes
    // bob!*@*, and likewise carl below.
    EXPECT_EQ(core.ignore_list().entries().front().user.mask_text(), "bob!*@*");
    ASSERT_EQ(core.notify_list().size(), 1U);
    EXPECT_EQ(core.notify_list().entries().front()->user.mask_text(), "carl!*@*");
    ASSERT_EQ(core.auto_mode_list().size(), 1U);
    const auto_mode_entry& ban = core.auto_mode_list().entries().front();
    EXPECT_EQ(ban.type, auto_mode_type::ban_kick);
    EXPECT_EQ(ban.data, "flooding");
}

}  // namespace
