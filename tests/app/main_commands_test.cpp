// The main window's commands that reach the dialogs: each opens its own over
// the main window, and Connect and Join ask through theirs.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app_test_support.h"
#include "framework/ui_hooks.h"
#include "framework/wnd.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "support/scripted_peer.h"

namespace {

using namespace app_test;

// Sends menu commands to a started main window and checks which modal dialogs come up, by
// template, caption and owner. A command is sent synchronously while a hook stands in for the
// modal loop, so every dialog is recorded and answered before the send returns. The tests then
// compare the records, and for Connect and Join also the sessions and what a scripted server
// receives. The fixture starts the program before each test and ends it afterwards.
struct opened_dialog {
    UINT template_id;
    std::wstring caption;
    HWND owner;
};

class MainCommands : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.start());
        // Any box the commands raise is answered with Yes, so no test waits for a user. It is set
        // after start() and so does not cover the start-up itself.
        app.answer_box = [](const shown_box&) { return IDYES; };
    }
    void TearDown() override { app.end(); }

    // Runs the command. Every modal dialog it opens is recorded, then handed
    // to `answer` when set (which may press its buttons) or cancelled.
    std::vector<opened_dialog> run(UINT command, const std::function<void(CWnd&)>& answer = {})
    {
        std::vector<opened_dialog> opened;
        // Starts from a copy of the hooks in force, so that replacing modal_dialog leaves the
        // others as they were.
        fw::ui_hooks hooks = fw::current_ui_hooks();
        // Captures `opened` and `answer` by reference, so the hook must not outlive this call;
        // `answering` below is destroyed before `opened` is.
        hooks.modal_dialog = [&](CWnd& dialog, UINT template_id) -> INT_PTR {
            wchar_t caption[128]{};
            GetWindowTextW(dialog.GetSafeHwnd(), caption, 128);
            opened.push_back({template_id, caption, GetWindow(dialog.GetSafeHwnd(), GW_OWNER)});
            if (answer) answer(dialog);
            return IDCANCEL;
        };
        const fw::scoped_ui_hooks answering(std::move(hooks));
        app.m_pMainWnd->SendMessage(WM_COMMAND, command);
        return opened;
    }
    static std::vector<UINT> templates(const std::vector<opened_dialog>& opened)
    {
        std::vector<UINT> ids;
        for (const opened_dialog& d : opened) ids.push_back(d.template_id);
        return ids;
    }
    std::size_t sessions() { return app.core().sessions().sessions().size(); }

    scoped_profile profile;
    test_app app;
};

TEST_F(MainCommands, EachListCommandOpensItsDialogOverTheMainWindow)
{
    const struct {
        UINT command;
        UINT dialog;
    } cases[] = {
        {ID_MANAGE_IDENTITIES, IDD_MANAGE_IDENTITIES}, {ID_MANAGE_SERVERS, IDD_MANAGE_SERVERS},
        {ID_IGNORE_LIST, IDD_IGNORE_LIST},             {ID_NOTIFY_LIST, IDD_NOTIFY_LIST},
        {ID_AUTO_OP_LIST, IDD_AUTO_MODE_LIST},         {ID_AUTO_VOICE_LIST, IDD_AUTO_MODE_LIST},
        {ID_AUTO_BAN_KICK_LIST, IDD_AUTO_MODE_LIST},   {ID_MANAGE_FAVOURITES, IDD_MANAGE_FAVOURITES},
        {ID_MACROS, IDD_MANAGE_MACROS},                {ID_KEYWORDS, IDD_MANAGE_KEYWORDS},
    };
    // Three commands share IDD_AUTO_MODE_LIST, so the template cannot tell their dialogs apart.
    // The set drops equal captions, and a size of 3 means that all three differ.
    std::set<std::wstring> auto_mode_captions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::vector<opened_dialog> opened = run(c.command);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].template_id, c.dialog);
        EXPECT_EQ(opened[0].owner, app.m_pMainWnd->GetSafeHwnd());
        if (c.dialog == IDD_AUTO_MODE_LIST) auto_mode_captions.insert(opened[0].caption);
    }
    EXPECT_EQ(auto_mode_captions.size(), 3u) << "each auto-mode list is its own";
}

TEST_F(MainCommands, ConnectAndJoinAskThroughTheirDialogs)
{
    // The same command is run three times with more in place each time: no identity, then no
    // server, then two servers to choose from. The first two dialogs are cancelled, so no session
    // may exist yet.
    app.core().servers().clear();
    EXPECT_EQ(templates(run(ID_FILE_NEW)), (std::vector<UINT>{IDD_EDIT_IDENTITY})) << "no identity yet";

    identity ann;
    ann.nick = "Ann";
    app.core().set_default_identity(ann);
    app.core().identities().add(ann);
    EXPECT_EQ(templates(run(ID_FILE_NEW)), (std::vector<UINT>{IDD_EDIT_SERVER})) << "no server yet";
    EXPECT_EQ(sessions(), 0u);

    test_support::scripted_peer peer;
    peer.expect("USER").send_line(":irc.test 001 Ann :Welcome").expect("JOIN #new");
    peer.start();
    // Both servers use the peer's port, so whichever the tree lists first leads to the same peer.
    for (const char* name : {"Peer", "Other"})
        app.core().servers().push_back({"Test", name, "127.0.0.1", false, {{peer.port(), peer.port()}}});
    const auto pick_first_server = [](CWnd& dialog) {
        const HWND tree = dialog.GetDlgItem(IDC_SERVER_TREE);
        // The root is a group and its first child a server, which is what has to be selected
        // before OK.
        TreeView_SelectItem(tree, TreeView_GetChild(tree, TreeView_GetRoot(tree)));
        dialog.SendMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(templates(run(ID_FILE_NEW, pick_first_server)), (std::vector<UINT>{IDD_CONNECT}))
        << "a choice of servers";
    ASSERT_EQ(sessions(), 1u);
    session& s = *app.core().sessions().sessions().front();
    ASSERT_TRUE(pump_until(app, [&] { return s.registered(); })) << peer.failure();

    // Makes this session's server target the last activated before Join is run; its JOIN must
    // reach the same peer, whose script ends with it.
    app.core().sessions().set_last_activated(s.get_server_target(false));
    const std::vector<opened_dialog> join = run(ID_JOIN_CHANNEL, [](CWnd& dialog) {
        SetDlgItemTextW(dialog.GetSafeHwnd(), IDC_JOIN_CHANNEL_NAME, L"#new");
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(templates(join), (std::vector<UINT>{IDD_JOIN_CHANNEL}));
    EXPECT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
}

}  // namespace
