// The Edit server and Manage servers dialogs against the real server list,
// servers.dat in the test's own folder, and a shipped servers.dat beside the
// test program for Reset.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "dialogs/edit_server_dialog.h"
#include "dialogs/manage_servers_dialog.h"
#include "framework/module_state.h"
#include "irc/server_list_file.h"
#include "res/dialogs_ids.h"
#include "stored_list_dialogs.h"

namespace {

using namespace dialog_test;

// Raw texts for the Edit server dialog's fields. The ports stay unparsed text, so a case can also
// hold input that names no valid port.
struct server_input {
    const wchar_t* group;
    const wchar_t* name;
    const wchar_t* address;
    const wchar_t* ports;
};

// The name first: while the group follows the name, typing the name fills it.
void fill(HWND dialog, const server_input& input)
{
    type_text(dialog, IDC_SERVER_ENTRY_NAME, input.name);
    // Typed key by key, because the combo box announces an edit only for typed text; this replaces
    // whatever group the name has just filled in.
    type_into_combo(dialog, IDC_SERVER_ENTRY_GROUP, input.group);
    type_text(dialog, IDC_SERVER_ADDRESS, input.address);
    type_text(dialog, IDC_SERVER_PORTS, input.ports);
}

class ServerDialogs : public StoredListDialogTest {
protected:
    server_list& servers() { return core().servers(); }

    // Loads the list back from the data folder into a fresh object, so a test compares what
    // reached the disk and not what the client core holds in memory.
    server_list saved()
    {
        server_list loaded;
        load_server_list(loaded, core().data_folder);
        return loaded;
    }
};

// Clicks OK on refused input and checks three things per case: the message shown, the control left
// with the focus, and that the dialog stays open.
TEST_F(ServerDialogs, EditRefusesWhatTheListCannotHoldWithItsMessageAndFocus)
{
    struct refusal_case {
        server_input input;
        UINT message;
        int focus;
    };
    // The first case leaves all four fields empty and expects the group's message, so the group is
    // checked ahead of the others. The ports fail in different ways: "abc" reads as port 0 and
    // 65536 is one past the highest port, so both are out of range; ",,," gives no range at all;
    // 9-5 ends below its start.
    const refusal_case cases[] = {
        {{L"", L"", L"", L""}, IDS_SERVER_GROUP_EMPTY, IDC_SERVER_ENTRY_GROUP},
        {{L"a - b", L"Hub", L"h", L"1"}, IDS_SERVER_GROUP_SEPARATOR, IDC_SERVER_ENTRY_GROUP},
        {{L"Net", L"", L"h", L"1"}, IDS_SERVER_NAME_EMPTY, IDC_SERVER_ENTRY_NAME},
        {{L"Net", L"a*b", L"h", L"1"}, IDS_SERVER_NAME_STAR, IDC_SERVER_ENTRY_NAME},
        {{L"Net", L"Hub", L"", L"1"}, IDS_SERVER_ADDRESS_EMPTY, IDC_SERVER_ADDRESS},
        {{L"Net", L"Hub", L"h", L""}, IDS_SERVER_PORTS_EMPTY, IDC_SERVER_PORTS},
        {{L"Net", L"Hub", L"h", L"abc"}, IDS_SERVER_PORT_RANGE, IDC_SERVER_PORTS},
        {{L"Net", L"Hub", L"h", L"9-5"}, IDS_SERVER_PORTS_REVERSED, IDC_SERVER_PORTS},
        {{L"Net", L"Hub", L"h", L",,,"}, IDS_SERVER_NO_PORT, IDC_SERVER_PORTS},
        {{L"Net", L"Hub", L"h", L"65536"}, IDS_SERVER_PORT_RANGE, IDC_SERVER_PORTS},
        {{L"N{et", L"Hub", L"h", L"1"}, IDS_SERVER_FIELD_CHARACTERS, IDC_SERVER_ENTRY_GROUP},
        {{L"Net", L"Hub}", L"h", L"1"}, IDS_SERVER_FIELD_CHARACTERS, IDC_SERVER_ENTRY_NAME},
        {{L"Net", L"Hub", L"h:1", L"1"}, IDS_SERVER_ADDRESS_CHARACTERS, IDC_SERVER_ADDRESS},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input.group << "|" << c.input.name << "|" << c.input.address << "|"
                                        << c.input.ports);
        // The fixture's record of message boxes lasts through the whole loop, so it is emptied for
        // the count below to cover this case alone.
        env.boxes.clear();
        // focused_control returns 0 when no control has the focus, so -1 can only mean that the
        // step did not run.
        int focus = -1;
        modal_steps steps;
        steps.then(IDD_EDIT_SERVER, [&](CDialog& d) -> INT_PTR {
            fill(d.m_hWnd, c.input);
            click(d.m_hWnd, IDOK);
            // The focus has to be read here, while the refused dialog is still open; after DoModal
            // there is no control left to ask.
            focus = focused_control(d.m_hWnd);
            // This value reaches DoModal only if OK did not end the dialog itself, so the IDCANCEL
            // expected below is the proof of the refusal.
            return IDCANCEL;
        });
        EXPECT_EQ(CEditServerDialog(nullptr, &env.main()).DoModal(), IDCANCEL);
        ASSERT_EQ(env.boxes.size(), 1u);
        EXPECT_EQ(env.boxes[0].text, resource_text(c.message));
        // MB_OK is zero, so the masked comparison also demands that the box has no icon.
        EXPECT_EQ(env.boxes[0].type & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_OK));
        EXPECT_EQ(focus, c.focus);
    }
}

// A null server pointer opens the dialog for a new entry. The step goes through the group's states
// in order: following the name, fixed by typing, then emptied.
TEST_F(ServerDialogs, ANewServersGroupFollowsItsNameUntilAGroupIsTyped)
{
    // Gives the group box exactly one group to offer, which the CB_GETCOUNT check in the step
    // relies on.
    servers().push_back(server_entry("Net", "Hub"));
    modal_steps steps;
    steps.then(IDD_EDIT_SERVER, [](CDialog& d) -> INT_PTR {
        const HWND dialog = d.m_hWnd;
        EXPECT_EQ(text_of(dialog), resource_text(IDS_NEW_SERVER));
        EXPECT_EQ(focused_control(dialog), IDC_SERVER_ENTRY_NAME);
        EXPECT_EQ(item_text(dialog, IDC_SERVER_PORTS), L"6667");
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_SERVER_ENTRY_GROUP, CB_GETCOUNT, 0, 0), 1);
        type_text(dialog, IDC_SERVER_ENTRY_NAME, L"Solo");
        EXPECT_EQ(item_text(dialog, IDC_SERVER_ENTRY_GROUP), L"Solo");
        // A group typed by hand ends the following, so the next change of the name to Solo2 must
        // leave Net in place.
        type_into_combo(dialog, IDC_SERVER_ENTRY_GROUP, L"Net");
        type_text(dialog, IDC_SERVER_ENTRY_NAME, L"Solo2");
        EXPECT_EQ(item_text(dialog, IDC_SERVER_ENTRY_GROUP), L"Net");
        // Emptied, the group follows again; an empty group at OK takes the name.
        type_into_combo(dialog, IDC_SERVER_ENTRY_GROUP, L"");
        type_text(dialog, IDC_SERVER_ADDRESS, L"irc.example.net");
        type_text(dialog, IDC_SERVER_PORTS, L"100-200,300");
        click(dialog, IDC_SERVER_PASSWORD);
        click(dialog, IDOK);
        // Not used when OK is accepted: the click has ended the dialog by then, and DoModal
        // returns IDOK.
        return IDCANCEL;
    });
    CEditServerDialog dialog(nullptr, &env.main());
    ASSERT_EQ(dialog.DoModal(), IDOK);
    server entry;
    dialog.GetServer(entry);
    // The name was not typed again after the group was emptied, so the group field is still blank
    // at OK and "Solo2" comes from the name at that moment. In the ports, 100-200 stays a range
    // and the single 300 becomes 300 to 300.
    server expected = server_entry("Solo2", "Solo2", "irc.example.net", {{100, 200}, {300, 300}});
    expected.password_required = true;
    EXPECT_TRUE(entry == expected);
}

// With a stored server the focus starts on the group instead of the name, and a new name leaves
// the group alone even though nobody typed in the group box.
TEST_F(ServerDialogs, AnExistingServerShowsItsFieldsAndKeepsItsGroup)
{
    server stored = server_entry("Net", "Hub", "irc.example.net", {{6667, 6667}, {100, 110}});
    stored.password_required = true;
    modal_steps steps;
    steps.then(IDD_EDIT_SERVER, [](CDialog& d) -> INT_PTR {
        const HWND dialog = d.m_hWnd;
        EXPECT_EQ(focused_control(dialog), IDC_SERVER_ENTRY_GROUP);
        EXPECT_EQ(item_text(dialog, IDC_SERVER_PORTS), L"6667,100-110");
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SERVER_PASSWORD), BST_CHECKED);
        type_text(dialog, IDC_SERVER_ENTRY_NAME, L"Hub2");
        EXPECT_EQ(item_text(dialog, IDC_SERVER_ENTRY_GROUP), L"Net");
        click(dialog, IDOK);
        return IDCANCEL;
    });
    CEditServerDialog dialog(&stored, &env.main());
    ASSERT_EQ(dialog.DoModal(), IDOK);
    server entry;
    dialog.GetServer(entry);
    // The name is the one field the step changed, so the comparison also shows that the ports and
    // the password flag survive the way into the controls and back.
    stored.server_name = "Hub2";
    EXPECT_TRUE(entry == stored);
}

// Builds the vector type that tree_labels returns. The call's parentheses also keep the commas of
// a braced list from splitting the arguments of EXPECT_EQ.
std::vector<std::wstring> labels(std::initializer_list<const wchar_t*> texts)
{
    return {texts.begin(), texts.end()};
}

// Looks the tree up anew on each call, so a step keeps no window handle across a click that may
// rebuild the tree.
HWND tree_of(CDialog& d)
{
    return GetDlgItem(d.m_hWnd, IDC_SERVER_TREE);
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Three dialogs run here, the two edit dialogs nested inside the step of the manager. modal_steps
// takes a step off its queue before running it, so a click within a step can start the next one.
TEST_F(ServerDialogs, NewAndPropertiesSortSaveAndShowTheEntry)
{
    servers() = {server_entry("net", "b"), server_entry("NET", "a"), server_entry("zed", "z")};
    modal_steps steps;
    steps.then(IDD_MANAGE_SERVERS, [&](CDialog& d) -> INT_PTR {
        // Case variants of a group are two groups.
        EXPECT_EQ(tree_labels(tree_of(d)), labels({L"net", L"net/b", L"NET", L"NET/a", L"zed", L"zed/z"}));
        EXPECT_EQ(selected_label(tree_of(d)), L"net");
        EXPECT_TRUE(enabled(d.m_hWnd, IDC_DELETE));
        EXPECT_FALSE(enabled(d.m_hWnd, IDC_PROPERTIES));

        // The click returns after the nested dialog's step has finished, so the tree can be
        // checked straight away.
        click(d.m_hWnd, IDC_NEW);
        EXPECT_EQ(tree_labels(tree_of(d)),
                  labels({L"Alpha", L"Alpha/One", L"net", L"net/b", L"NET", L"NET/a", L"zed", L"zed/z"}));
        EXPECT_EQ(selected_label(tree_of(d)), L"Alpha/One");
        EXPECT_TRUE(enabled(d.m_hWnd, IDC_PROPERTIES));

        // The group zed holds only z, so moving that server to Moved makes zed vanish from the
        // tree, and the new group is sorted in between Alpha and net.
        EXPECT_TRUE(select_label(tree_of(d), L"zed/z"));
        click(d.m_hWnd, IDC_PROPERTIES);
        EXPECT_EQ(tree_labels(tree_of(d)),
                  labels({L"Alpha", L"Alpha/One", L"Moved", L"Moved/z", L"net", L"net/b", L"NET", L"NET/a"}));
        EXPECT_EQ(selected_label(tree_of(d)), L"Moved/z");
        EXPECT_TRUE(enabled(d.m_hWnd, IDC_PROPERTIES));
        return IDOK;
    })
        .then(IDD_EDIT_SERVER, [](CDialog& d) -> INT_PTR {
            fill(d.m_hWnd, {L"Alpha", L"One", L"irc.alpha.net", L"6667,7000-7002"});
            click(d.m_hWnd, IDOK);
            return IDCANCEL;
        })
        .then(IDD_EDIT_SERVER, [](CDialog& d) -> INT_PTR {
            type_into_combo(d.m_hWnd, IDC_SERVER_ENTRY_GROUP, L"Moved");
            click(d.m_hWnd, IDOK);
            return IDCANCEL;
        });
    CManageServersDialog(&env.main()).DoModal();

    ASSERT_EQ(servers().size(), 4u);
    // The new entry went in last but stands first, so the stored list itself is sorted, not just
    // the tree. The ports text "6667,7000-7002" has become two ranges.
    EXPECT_TRUE(servers()[0] == server_entry("Alpha", "One", "irc.alpha.net", {{6667, 6667}, {7000, 7002}}));
    EXPECT_EQ(servers()[1].server_group, "Moved");
    EXPECT_TRUE(saved() == servers());
}

TEST_F(ServerDialogs, AutoJoinAndConnectionScriptsOpenTheirManagersOverTheDialog)
{
    // Filled in by the first step and captured by reference, so the two later steps compare their
    // owner with the real window and not with null.
    HWND manage = nullptr;
    const auto owned_by_manage = [&](CDialog& d) -> INT_PTR {
        EXPECT_EQ(GetWindow(d.m_hWnd, GW_OWNER), manage);
        return IDCANCEL;
    };
    modal_steps steps;
    steps.then(IDD_MANAGE_SERVERS, [&](CDialog& d) -> INT_PTR {
             manage = d.m_hWnd;
             click(d.m_hWnd, IDC_MANAGE_AUTO_JOIN);
             click(d.m_hWnd, IDC_CONNECTION_SCRIPTS);
             return IDOK;
         })
        .then(IDD_MANAGE_AUTO_JOIN, owned_by_manage)
        .then(IDD_MANAGE_CONNECTION_SCRIPTS, owned_by_manage);
    CManageServersDialog(&env.main()).DoModal();
}

TEST_F(ServerDialogs, DeletingAGroupTakesItsServersAndKeepsTheTreesPlace)
{
    servers() = {server_entry("Alpha", "a1"), server_entry("Net", "n1"), server_entry("Net", "n2"),
                 server_entry("Zed", "z1")};
    modal_steps steps;
    steps.then(IDD_MANAGE_SERVERS, [&](CDialog& d) -> INT_PTR {
        const HWND dialog = d.m_hWnd;
        // Tab order and font are noted before the first delete and compared after the last, so a
        // tree that is refilled or replaced in between must keep both.
        const std::vector<int> order = tab_order(dialog);
        const LRESULT font = SendDlgItemMessageW(dialog, IDC_NEW, WM_GETFONT, 0, 0);
        EXPECT_EQ(SendMessageW(tree_of(d), WM_GETFONT, 0, 0), font);

        // A double-click on a group edits nothing and opens nothing.
        EXPECT_TRUE(select_label(tree_of(d), L"Net"));
        // No step is queued for the Edit server dialog, so if this opened one, modal_steps would
        // fail the test.
        notify(dialog, IDC_SERVER_TREE, NM_DBLCLK);
        // Lets work that the notification may have posted run now, before the delete changes the
        // tree.
        pump_messages();

        // Deletes n1 and n2 along with their group. The selection lands on a group, Alpha, which
        // is why Delete stays enabled and Properties does not.
        click(dialog, IDC_DELETE);
        EXPECT_EQ(tree_labels(tree_of(d)), labels({L"Alpha", L"Alpha/a1", L"Zed", L"Zed/z1"}));
        EXPECT_EQ(selected_label(tree_of(d)), L"Alpha");
        EXPECT_TRUE(enabled(dialog, IDC_DELETE));
        EXPECT_FALSE(enabled(dialog, IDC_PROPERTIES));

        // z1 is the last server of Zed, so the group's own item has to disappear with it.
        EXPECT_TRUE(select_label(tree_of(d), L"Zed/z1"));
        click(dialog, IDC_DELETE);
        EXPECT_EQ(tree_labels(tree_of(d)), labels({L"Alpha", L"Alpha/a1"}));

        EXPECT_EQ(tab_order(dialog), order);
        EXPECT_EQ(SendMessageW(tree_of(d), WM_GETFONT, 0, 0), font);
        return IDOK;
    });
    CManageServersDialog(&env.main()).DoModal();
    EXPECT_TRUE(env.boxes.empty());
    ASSERT_EQ(servers().size(), 1u);
    EXPECT_TRUE(saved() == servers());
}

// servers.dat beside the test program, as the installer puts it beside Quillmere.
class shipped_server_list {
public:
    // Writes the content as the shipped list when the object is created. A failed write is
    // recorded as a test failure, but the test goes on.
    explicit shipped_server_list(const char* content) : path_(fw::program_folder() + L"\\servers.dat")
    {
        EXPECT_TRUE(rewrite_stored_file(path_, content));
    }
    // Removes the file at the end of the scope; the reset test needs this for its last part, where
    // no shipped list may exist.
    ~shipped_server_list() { DeleteFileW(path_.c_str()); }
    // A copy would delete the same file in its own destructor, while the first object still counts
    // on it.
    shipped_server_list(const shipped_server_list&) = delete;
    shipped_server_list& operator=(const shipped_server_list&) = delete;

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

TEST_F(ServerDialogs, ResetAsksThenTakesTheShippedListUnsorted)
{
    servers() = {server_entry("Mine", "m")};
    // Opens the manager anew for each reset. The confirmation is a message box and not a modal
    // step, so its answer comes from env.answer_box, which is set before the call.
    const auto reset = [&] {
        modal_steps steps;
        steps.then(IDD_MANAGE_SERVERS, [](CDialog& d) -> INT_PTR {
            click(d.m_hWnd, IDC_RESET_SERVERS);
            return IDOK;
        });
        CManageServersDialog(&env.main()).DoModal();
    };

    // Kept outside the block because the final message must name this path after the file itself
    // is gone.
    std::wstring shipped_path;
    {
        // Zed deliberately comes before Alpha to reveal any sorting, and the trailing * in the
        // second line is what sets password_required.
        const shipped_server_list shipped("{Zed}{Z}{irc.zed.net:6667}\r\n{Alpha}{A}{irc.alpha.net:6667-6669:*}\r\n");
        shipped_path = shipped.path();
        env.answer_box = [](const shown_box&) { return IDNO; };
        reset();
        ASSERT_EQ(env.boxes.size(), 1u);
        EXPECT_EQ(env.boxes[0].text, resource_text(IDS_RESET_SERVERS));
        EXPECT_EQ(env.boxes[0].type & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
        ASSERT_EQ(servers().size(), 1u);

        env.answer_box = [](const shown_box&) { return IDYES; };
        reset();
        ASSERT_EQ(servers().size(), 2u);
        // A sorted list would start with Alpha; Zed in front shows that the shipped order was
        // taken over as it is.
        EXPECT_EQ(servers()[0].server_group, "Zed");
        EXPECT_TRUE(servers()[1].password_required);
        EXPECT_EQ(saved(), servers());

        // A servers.dat this run could not read stays; the shipped list holds in memory.
        servers() = {server_entry("Mine", "m")};
        // Puts a list of one entry on disk, so the counts below can tell memory, with two entries,
        // from the file, which must still have one.
        ASSERT_TRUE(save_server_list(servers(), core().data_folder));
        core().stored_files().loaded(servers_file_name, list_load_result::unreadable);
        reset();
        EXPECT_EQ(servers().size(), 2u);
        EXPECT_EQ(saved().size(), 1u);
        EXPECT_EQ(env.shell.unsaved, std::vector<std::string>{"servers.dat held"});
        // Lifts the hold and saves, so memory and file both have two entries when the last part
        // begins.
        core().stored_files().loaded(servers_file_name, list_load_result::loaded);
        ASSERT_TRUE(save_server_list(servers(), core().data_folder));
    }

    // Without a shipped list: said so, and the list stays.
    env.boxes.clear();
    // The answer is still Yes from above, so the first box is the question and the second reports
    // the missing list.
    reset();
    ASSERT_EQ(env.boxes.size(), 2u);
    EXPECT_NE(env.boxes[1].text.find(shipped_path), std::wstring::npos);
    EXPECT_EQ(servers().size(), 2u);
    EXPECT_EQ(saved().size(), 2u);
}

TEST_F(ServerDialogs, AFailedSaveIsReportedAndKeepsTheChange)
{
    servers() = {server_entry("Net", "a"), server_entry("Net", "b")};
    // Points the client core at a subfolder that was never created, which makes the save after the
    // delete fail.
    core().data_folder += "missing\\";
    modal_steps steps;
    steps.then(IDD_MANAGE_SERVERS, [](CDialog& d) -> INT_PTR {
        EXPECT_TRUE(select_label(GetDlgItem(d.m_hWnd, IDC_SERVER_TREE), L"Net/a"));
        click(d.m_hWnd, IDC_DELETE);
        return IDOK;
    });
    CManageServersDialog(&env.main()).DoModal();
    // The application tells the user; the dialog itself shows nothing.
    EXPECT_TRUE(env.boxes.empty());
    EXPECT_EQ(env.shell.unsaved, std::vector<std::string>{"servers.dat failed"});
    // The delete is not rolled back when saving fails: a is gone from memory and b remains.
    ASSERT_EQ(servers().size(), 1u);
    EXPECT_EQ(servers()[0].server_name, "b");
}

}  // namespace
