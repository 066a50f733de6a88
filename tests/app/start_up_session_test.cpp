// What start-up sets up for the sessions: the chat logs in the configured
// folder, each window's own settings, and the connections made at start-up.

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "foundation/desktop.h"
#include "framework/wnd.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "irc/session_manager_observer.h"
#include "res/dialogs_ids.h"
#include "support/scripted_peer.h"

namespace {

using namespace app_test;
using test_support::scripted_peer;

// Asks for the file with no sharing at all, which Windows refuses while another handle to it is
// open. True therefore means that the program has closed its log; a file that does not exist gives
// false. The handle is closed at once so that the log can be opened again.
bool open_anywhere_else(const std::wstring& path)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Ann is in #Chat, which has a topic, and bob has said something there.
class InChannel : public testing::Test {
protected:
    // Starts the program and plays the join. Settings that should apply from start-up have to be
    // written before this is called.
    void start_and_join()
    {
        ASSERT_TRUE(app.start());
        // The PING at the end is a marker: lines are handled in order, so once its PONG arrives,
        // the join, the topic and bob's message have been dealt with, and peer.done() means the
        // channel is ready.
        peer.expect("USER")
            .send_line(":irc.test 001 Ann :Welcome")
            .send_line(":Ann!a@h JOIN #Chat")
            .send_line(":irc.test 332 Ann #Chat :a topic")
            .send_line(":bob!b@h PRIVMSG #Chat :hello there")
            .send_line("PING :sync")
            .expect("PONG");
        peer.start();
        session* s = connect_to(app, peer.port());
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
        channel = s->find_target("#Chat");
        ASSERT_NE(channel, nullptr);
    }

    scoped_profile profile;
    // Built from profile, so it has to be declared after it.
    const std::wstring logs = profile.root() + L"chat logs\\";
    scripted_peer peer;
    test_app app;
    chat_target* channel = nullptr;
};

class ChatLogs : public InChannel, public testing::WithParamInterface<bool> {};

TEST_P(ChatLogs, GoToTheConfiguredFolderWhileLoggingIsOnAndCloseSoonAfterTheirLines)
{
    const bool logging = GetParam();
    // The folder is stored without its final backslash, so the paths checked below also show that
    // the program adds the separator itself.
    write_setting(L"LogfileDirectory", logs.substr(0, logs.size() - 1).c_str());
    write_setting(L"Logging", DWORD{logging});
    start_and_join();

    // Both folders are expected with logging off too; what differs then is that no log appears in
    // them.
    EXPECT_TRUE(folder_exists(logs + L"channels"));
    EXPECT_TRUE(folder_exists(logs + L"users"));
    const std::wstring log = logs + L"channels\\#Chat (Test).txt";
    if (logging) {
        EXPECT_NE(read_file(log).find("hello there"), std::string::npos) << "whole on disk after the pass";
        // The log is closed by a later idle pass, so this keeps the program running until the file
        // can be opened exclusively.
        EXPECT_TRUE(pump_until(app, [&] { return open_anywhere_else(log); }))
            << "an idle pass a second after the log opened closes it";
    } else {
        EXPECT_EQ(folder_listing(logs + L"channels\\"), L"");
    }
    EXPECT_FALSE(file_exists(profile.data_folder() + L"logs")) << "not the default folder";
}

INSTANTIATE_TEST_SUITE_P(Logging, ChatLogs, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

TEST_F(InChannel, AWindowsSettingsGoByItsChannelNameAndServerGroupAndFollowARename)
{
    start_and_join();
    // Gives the old name a setting that the new one lacks, so that the copy below can be seen.
    app.window_settings_table.lookup(window_key("Test", "#old")).show_joins = option<bool>(false);

    window_settings& own = app.GetWindowSettings(*channel);
    // Comparing addresses shows that both ways lead to one entry, not to two equal ones. The
    // channel was joined as #Chat and the key says #chat, so case must not matter.
    EXPECT_EQ(&own, &app.window_settings_table.lookup(window_key("Test", "#chat")));
    EXPECT_TRUE(own.show_joins.empty());

    // The reference taken above is still used after the copy, so the settings have to arrive in
    // the existing entry.
    app.CopyWindowSettings(*channel, "#old");
    ASSERT_FALSE(own.show_joins.empty());
    EXPECT_FALSE(own.show_joins.front());
}

// Notes, as each session is added, whether the main window was showing.
class session_watch final : public session_manager_observer {
public:
    // Registers itself by address, so it has to be created before start-up to see the sessions
    // made there, and destroyed before the application.
    explicit session_watch(test_app& app) : app_(app) { app_.core().sessions().add_observer(this); }
    ~session_watch() { app_.core().sessions().remove_observer(this); }
    session_watch(const session_watch&) = delete;
    session_watch& operator=(const session_watch&) = delete;

    void session_added(session&) override
    {
        ++added;
        // Once false it stays false, so a single session added too early is enough. With no
        // session at all it stays true.
        shown_first = shown_first && app_.m_pMainWnd && app_.m_pMainWnd->IsWindowVisible() && !app_.starting;
    }

    int added = 0;
    bool shown_first = true;

private:
    test_app& app_;
};

// Ann's profile with one server, the line of servers.dat given, and an
// auto-join entry for its group, which start-up connects to when asked.
void write_start_up_connection(const scoped_profile& profile, const std::string& group,
                               const std::string& server_line, bool connect_at_start)
{
    // Everything is written before the application starts. The group passed in has to match the
    // first braces of the server line, or the auto-join entry would name a group without a server.
    const std::wstring data = profile.data_folder();
    create_directories_w(data);
    write_file(data + L"identities.xml",
               "<identities><identity><nick value=\"Ann\" /></identity><default value=\"Ann\" /></identities>");
    write_file(data + L"servers.dat", server_line + "\r\n");
    write_file(data + L"auto_join_list.xml",
               "<auto_join_list><entry><server_group value=\"" + group +
                   "\" /><server_name value=\"*\" /><nick_name value=\"Ann\" /><channel value=\"#c\" /></entry>"
                   "</auto_join_list>");
    write_setting(L"AutoJoinStartupConnect", DWORD{connect_at_start});
}

class StartUpConnections : public testing::TestWithParam<bool> {
protected:
    scoped_profile profile;
};

TEST_P(StartUpConnections, AreMadeAfterTheMainWindowShowsWhenAutoJoinStartupConnectIsSet)
{
    const bool wanted = GetParam();
    scripted_peer peer;
    peer.expect("USER");
    // The peer is started first because its port goes into the server line.
    peer.start();
    write_start_up_connection(profile, "Test", "{Test}{Peer}{127.0.0.1:" + std::to_string(peer.port()) + "}", wanted);

    test_app app;
    {
        // The inner block ends the watch while the application it observes still exists.
        const session_watch watch(app);
        ASSERT_TRUE(app.start());
        EXPECT_EQ(watch.added, wanted ? 1 : 0);
        EXPECT_TRUE(watch.shown_first);
    }
    // With the setting off nobody connects, so the peer's script would not finish and is not
    // waited for.
    if (wanted) {
        EXPECT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
    }
}

INSTANTIATE_TEST_SUITE_P(Setting, StartUpConnections, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

// Runs a step at every tick of a thread timer until it says it is done: from
// inside whatever loop runs the thread's messages then, as a user's keys reach it.
class step_in_loop {
public:
    explicit step_in_loop(std::function<bool()> step)
    {
        // The step is in place before the timer that calls it is set.
        current() = std::move(step);
        id_ = SetTimer(nullptr, 0, 20, tick);
    }
    ~step_in_loop()
    {
        KillTimer(nullptr, id_);
        current() = nullptr;
    }
    step_in_loop(const step_in_loop&) = delete;
    step_in_loop& operator=(const step_in_loop&) = delete;

private:
    // A timer procedure without a window gets no pointer to an object, so the step is kept in a
    // static. Only one step_in_loop can therefore be in use at a time.
    static std::function<bool()>& current()
    {
        static std::function<bool()> step;
        return step;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
    {
        // A finished step is dropped; the timer keeps ticking without effect until the destructor
        // stops it.
        if (current() && current()()) current() = nullptr;
    }

    UINT_PTR id_ = 0;
};

bool drawn(HWND window)
{
    // GetUpdateRect returns zero when no part of the window is waiting to be painted.
    return !GetUpdateRect(window, nullptr, FALSE);
}

// A start-up connection to a server that needs a password: its prompt is drawn
// in front with the keyboard, and what the user types there is sent.
TEST(StartUpPassword, ThePromptIsDrawnInFrontWithTheKeyboardAndItsAnswerIsSent)
{
    scoped_profile profile;
    scripted_peer peer;
    peer.expect("PASS").expect("USER");
    peer.start();
    write_start_up_connection(profile, "Net", "{Net}{Local}{127.0.0.1:" + std::to_string(peer.port()) + ":*}", true);

    struct sight {
        bool visible, in_front, keyboard, drawn;
    };
    // Filled in while the prompt is open and checked after start-up, when it is gone. Still empty
    // means that no prompt was found.
    std::optional<sight> seen;
    int ticks_shown = 0;
    // Set up before start() because the prompt runs its own message loop inside it, and the ticks
    // arrive there. Until the prompt exists, each tick returns false and the next one tries again.
    const step_in_loop user([&] {
        const HWND prompt = FindWindowW(L"#32770", L"Password for Local");
        if (!prompt) return false;
        const HWND edit = GetDlgItem(prompt, IDC_SERVER_PASSWORD);
        // A moment to be drawn in, as a user would give it.
        if (!(drawn(prompt) && drawn(edit)) && ++ticks_shown < 50) return false;
        // Reached once both windows are drawn, or at the fiftieth tick, about a second at 20 ms
        // each, so a prompt that stays undrawn is recorded as such instead of holding up the test.
        seen = sight{IsWindowVisible(prompt) != FALSE, GetActiveWindow() == prompt, GetFocus() == edit,
                     drawn(prompt) && drawn(edit)};
        if (GetFocus() == edit) {
            for (const wchar_t c : std::wstring(L"hunter2")) SendMessageW(edit, WM_CHAR, c, 1);
            // Posted, not sent: the dialog's loop turns Enter into its default button only for
            // messages it takes from the queue.
            PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        } else {
            // Without the keyboard focus the prompt is cancelled, so that start() can return and
            // the checks below report the failure.
            PostMessageW(prompt, WM_COMMAND, IDCANCEL, 0);
        }
        return true;
    });

    test_app app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(seen.has_value()) << "no prompt";
    EXPECT_TRUE(seen->visible);
    EXPECT_TRUE(seen->in_front);
    EXPECT_TRUE(seen->keyboard);
    EXPECT_TRUE(seen->drawn);
    EXPECT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
    const std::vector<std::string> lines = peer.received_lines();
    ASSERT_FALSE(lines.empty());
    // The password has to be the first line sent, ahead of USER.
    EXPECT_EQ(lines.front(), "PASS hunter2");
}

}  // namespace
