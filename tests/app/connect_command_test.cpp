// Connect (Ctrl+N) and Join (Ctrl+J) through the main window's commands, with
// the dialogs they ask through answered by the test.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/quillmere_doc.h"
#include "framework/cmd_target.h"
#include "framework/wnd.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "support/loopback.h"
#include "support/scripted_peer.h"

namespace {

using namespace app_test;

// Drives the Connect and Join commands through a started program and checks which questions they
// ask and what becomes of the sessions. The application class here overrides the four points where
// a command would open a dialog: each override notes its name in one shared list, fills in the
// test's prepared values and returns the test's yes or no. Message boxes take another path,
// through answer_box and boxes, so they never show up in that list. The fixture starts the
// program, empties its servers and offers a peer on the loopback address, whose script has to be
// set before the peer is started. A command has run when it returns, but network results arrive
// only while messages are pumped.
class connect_app : public test_app {
public:
    std::vector<std::string> asked;
    bool accept = true;
    identity new_identity;
    server new_server;
    std::size_t chosen_server = 0;
    std::string channel = "#new";

protected:
    bool edit_new_identity(identity& values) override
    {
        asked.push_back("identity");
        // Filled in even when the answer is no, so only the return value carries the cancel.
        values = new_identity;
        return accept;
    }
    bool edit_new_server(server& values) override
    {
        asked.push_back("server");
        values = new_server;
        return accept;
    }
    // Leaves the identity pointer as the caller set it and points the server into the program's
    // own list, not at a copy. The index is used even for a refused dialog, so chosen_server must
    // be in range whenever this can be asked.
    bool choose_connection(const server_id&, const identity*&, const server*& server) override
    {
        asked.push_back("connect");
        server = &core().servers()[chosen_server];
        return accept;
    }
    bool ask_channel_to_join(session&, std::string& name) override
    {
        asked.push_back("join");
        name = channel;
        return accept;
    }
};

class ConnectCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a program that did not start.
        ASSERT_TRUE(app.start());
        app.core().servers().clear();
        app.new_identity.nick = "Ann";
        // The port range holds just the peer's own port, so there is no other port of this server
        // to try.
        app.new_server = {"Test", "Peer", "127.0.0.1", false, {{peer.port(), peer.port()}}};
        app.answer_box = [](const shown_box&) { return IDYES; };
    }
    // SendMessage returns only after the handler has run, so dialogs asked and sessions made can
    // be checked on the next line without pumping.
    void command(UINT id) { app.m_pMainWnd->SendMessage(WM_COMMAND, id); }
    std::size_t sessions() { return app.core().sessions().sessions().size(); }
    bool enabled(UINT id) { return command_update(app, id).enabled; }

    // Members are destroyed in reverse order: the program goes first, while its peer and its
    // profile folder still exist.
    scoped_profile profile;
    test_support::scripted_peer peer;
    connect_app app;
};

TEST_F(ConnectCommand, EmptyListsAskForAnIdentityThenWhetherToMakeAServerThenForTheServerAndConnect)
{
    peer.expect("NICK Ann");
    peer.start();
    // SetUp clears the servers only; that there is no identity either is a precondition checked
    // here.
    ASSERT_TRUE(app.core().identities().empty());
    command(ID_FILE_NEW);
    EXPECT_EQ(app.asked, (std::vector<std::string>{"identity", "server"}));
    // The single box is the question whether to make a server. It went through answer_box, which
    // is why the list above goes from the identity straight to the server.
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    ASSERT_EQ(app.core().servers().size(), 1u);
    EXPECT_EQ(app.core().identities().entries().front().last_server_used.server_name, "Peer");
    // Both files are read while the program still runs, so the command itself must have saved
    // them, not the shutdown.
    EXPECT_NE(read_file(profile.data_folder() + L"servers.dat").find("Peer"), std::string::npos);
    EXPECT_NE(read_file(profile.data_folder() + L"identities.xml").find("Peer"), std::string::npos);
    EXPECT_EQ(sessions(), 1u);
    EXPECT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
}

TEST_F(ConnectCommand, EachAnswerThatCancelsEndsTheCommandWithoutAConnection)
{
    app.accept = false;
    command(ID_FILE_NEW);
    // The cancelled identity ends the command before any box. The count of one box further down
    // covers both commands, so it also shows that this one raised none.
    EXPECT_EQ(app.asked, (std::vector<std::string>{"identity"}));

    app.accept = true;
    app.answer_box = [](const shown_box&) { return IDNO; };
    command(ID_FILE_NEW);
    EXPECT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.core().servers().empty()) << "No to the question";
    EXPECT_EQ(sessions(), 0u);

    // While the program starts, the class library's own Connect does nothing.
    app.answer_box = [](const shown_box&) { return IDYES; };
    // The list still holds what the two commands before asked; without clearing it, the check for
    // no question could not hold.
    app.asked.clear();
    app.starting = true;
    command(ID_FILE_NEW);
    app.starting = false;
    EXPECT_TRUE(app.asked.empty());
    EXPECT_EQ(sessions(), 0u);
}

TEST_F(ConnectCommand, OneOfEachConnectsAtOnceAndAChoiceAsksTheConnectDialog)
{
    app.core().identities().add(app.new_identity);
    app.core().servers().push_back(app.new_server);
    // With one identity and one server there is nothing to choose. The peer is not started in this
    // test: a session counts from the moment the command makes it, welcomed or not.
    command(ID_FILE_NEW);
    EXPECT_TRUE(app.asked.empty());
    EXPECT_EQ(sessions(), 1u);

    // Of another network: a server of the first one's group would go on in its connection.
    server second = app.new_server;
    second.server_group = "Else";
    second.server_name = "Other";
    app.core().servers().push_back(second);
    // Two servers now make a choice necessary. Refusing it must leave the first session as the
    // only one.
    app.accept = false;
    command(ID_FILE_NEW);
    EXPECT_EQ(app.asked, (std::vector<std::string>{"connect"}));
    EXPECT_EQ(sessions(), 1u);

    app.accept = true;
    app.chosen_server = 1;
    command(ID_FILE_NEW);
    EXPECT_EQ(sessions(), 2u);
    // A new session is appended, so the last one in the list belongs to this command.
    EXPECT_EQ(app.core().sessions().sessions().back()->server().server_name, "Other");
    EXPECT_EQ(app.core().identities().entries().front().last_server_used.server_name, "Other");
}

TEST_F(ConnectCommand, AConnectionThatCannotStartShowsTheNetworkError)
{
    app.core().identities().add(app.new_identity);
    // The system refuses a connection to a multicast address before anything is sent.
    server nowhere = app.new_server;
    nowhere.host = "224.0.0.1";
    app.core().servers().push_back(nowhere);
    // Reconnection on, the session waits to try again and nothing is shown yet.
    app.core().sessions().set_reconnect_enabled(true);
    command(ID_FILE_NEW);
    EXPECT_EQ(sessions(), 1u);
    EXPECT_TRUE(app.boxes.empty());
    // Takes the waiting session away, so that the second half counts from zero and finds no
    // earlier session to go on in.
    app.core().sessions().remove_session(*app.core().sessions().sessions().front());

    // With reconnection off there is no later attempt to wait for: the error is shown at once and
    // the session is not kept.
    app.core().sessions().set_reconnect_enabled(false);
    command(ID_FILE_NEW);
    EXPECT_EQ(sessions(), 0u);
    ASSERT_EQ(app.boxes.size(), 1u);
    // MB_OK is 0, so a box with only an OK button has just the icon in its type.
    EXPECT_EQ(app.boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_FALSE(app.boxes[0].text.empty());
}

TEST_F(ConnectCommand, ToTheServerOfAConnectionThatLostItsLinkGoesOnInThatConnection)
{
    // The peer takes one client: after the loss every attempt is refused.
    peer.expect("USER").send_line(":irc.test 001 Ann :Welcome").close();
    peer.start();
    app.core().identities().add(app.new_identity);
    app.core().servers().push_back(app.new_server);
    app.core().sessions().set_reconnect_enabled(true);
    command(ID_FILE_NEW);
    ASSERT_EQ(sessions(), 1u);
    session& s = *app.core().sessions().sessions().front();
    // Three things together mean waiting for the next attempt: the script has run to its end, the
    // session has no connection, and its rotation has servers to try.
    ASSERT_TRUE(pump_until(app, [&] { return peer.done() && !s.server_connection() && !s.rotation().empty(); }))
        << peer.failure();

    command(ID_FILE_NEW);
    EXPECT_EQ(sessions(), 1u) << "no second connection with windows of its own";
    // Checked before any more pumping, so the refusal this attempt will meet has not been handled
    // yet.
    EXPECT_NE(s.server_connection(), nullptr) << "at once, not at the next attempt";
    EXPECT_EQ(s.get_server_target(false)->history().back().text, "Connecting to Peer...");
}

// Group Pair = {one, two}: connected to one with #pair, one lost, and the
// reconnection moved on to two, which refused (the session waits for its next
// attempt) or took the connection and has not welcomed yet (an attempt under
// way). Whatever the user then chooses of the group, by Connect or the recent
// servers, goes on in that session and its windows, to the server chosen.
TEST_F(ConnectCommand, AChoiceOfTheGroupDuringItsReconnectionGoesOnInTheSameSessionAndWindows)
{
    // The script runs anew for each client. The eight rounds below connect to one at least once
    // each, and the four that choose one connect to it again.
    peer.to_every_client().expect("USER").send_line(":irc.test 001 Ann :Welcome").send_line(":Ann!a@here JOIN #pair");
    peer.start();
    std::uint16_t silent_port = 0;
    // Nothing accepts or answers on this socket, yet the system completes connections to it: the
    // attempt on two is connected but never welcomed. The handle has to live as long as the
    // rounds.
    const socket_handle silent = test_support::listen_loopback(silent_port);
    ASSERT_TRUE(silent);
    // Nobody listens on this port, so an attempt on two is refused.
    const std::uint16_t refusing_port = test_support::free_loopback_port();
    app.core().identities().add(app.new_identity);
    app.core().sessions().set_reconnect_enabled(true);
    app.core().sessions().set_reconnect_any_server(true);

    const char* const names[] = {"one", "two"};
    for (const bool two_silent : {false, true}) {
        for (const bool by_recent_list : {false, true}) {
            for (const std::size_t chosen : {std::size_t{0}, std::size_t{1}}) {
                SCOPED_TRACE(std::string(two_silent ? "an attempt on two under way" : "waiting after two refused") +
                             (by_recent_list ? ", the recent servers: " : ", Connect: ") + names[chosen]);
                app.core().servers() = {loopback_server("Pair", "one", peer.port()),
                                        loopback_server("Pair", "two", two_silent ? silent_port : refusing_port)};
                app.chosen_server = 0;
                command(ID_FILE_NEW);
                ASSERT_EQ(sessions(), 1u);
                session& s = *app.core().sessions().sessions().front();
                // Waits for the document of #pair as well as the welcome, because the pointers
                // taken next are compared after the reconnection.
                ASSERT_TRUE(pump_until(app, [&] {
                    const chat_target* pair = s.find_target("#pair");
                    return s.registered() && pair && app.FindDocument(*pair);
                })) << peer.failure();
                server_target& server_window = *s.get_server_target(false);
                chat_target& pair = *s.find_target("#pair");
                CQuillmereDoc* const server_document = app.FindDocument(server_window);
                CQuillmereDoc* const pair_document = app.FindDocument(pair);

                // The link lasted no time: the reconnection waits the disconnect
                // time-out, shortened here, before it moves on to two.
                app.core().sessions().set_interval(2);
                // The test reports the loss itself; the peer's script closes nothing.
                s.closed(s.server_connection());
                ASSERT_TRUE(pump_until(app, [&] {
                    return server_window.bare_name() == "two" &&
                           (two_silent ? s.is_connected() : !s.server_connection() && !s.rotation().empty());
                }));
                // The long interval keeps a timed attempt out of the checks that follow, so a
                // connection found there comes from the user's choice.
                app.core().sessions().set_interval(120);
                // Null when two refused; compared only in the rounds where an attempt is under
                // way.
                connection* const attempt = s.server_connection();

                if (by_recent_list) {
                    const std::wstring entry = std::wstring(L"Ann on Pair - ") + (chosen == 0 ? L"one" : L"two");
                    EXPECT_EQ(app.OpenDocumentFile(entry.c_str()), server_document);
                } else {
                    app.chosen_server = chosen;
                    command(ID_FILE_NEW);
                }
                EXPECT_EQ(sessions(), 1u);
                EXPECT_EQ(s.server().server_name, names[chosen]);
                ASSERT_NE(s.server_connection(), nullptr) << "at once, not at the next attempt";
                // Choosing the server already being tried must not start over: the connection
                // object stays the same.
                if (two_silent && chosen == 1) {
                    EXPECT_EQ(s.server_connection(), attempt) << "the attempt goes on";
                }
                EXPECT_EQ(app.FindDocument(server_window), server_document);
                EXPECT_EQ(app.FindDocument(pair), pair_document);
                // Only one ever sends a welcome, so only this choice can be followed to
                // registration and the joining of #pair again.
                if (chosen == 0) {
                    EXPECT_TRUE(pump_until(app, [&] { return s.registered(); }));
                    EXPECT_EQ(s.find_target("#pair"), &pair);
                    EXPECT_EQ(app.FindDocument(pair), pair_document);
                    EXPECT_EQ(sessions(), 1u);
                }
                // The next round expects exactly one session, so this one must be gone first.
                s.quit(false);
                ASSERT_TRUE(pump_until(app, [&] { return sessions() == 0; }));
            }
        }
    }
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(ConnectCommand, JoinAsksForAChannelOfTheLastActivatedWindowsSessionAndSendsOneJoin)
{
    EXPECT_FALSE(enabled(ID_JOIN_CHANNEL));
    // Sent although the command is disabled: the handler must also cope by itself with no window
    // activated.
    command(ID_JOIN_CHANNEL);
    EXPECT_TRUE(app.asked.empty()) << "no window was activated";

    peer.expect("USER").send_line(":irc.test 001 Ann :Welcome").expect("JOIN #new");
    peer.start();
    app.core().identities().add(app.new_identity);
    app.core().servers().push_back(app.new_server);
    command(ID_FILE_NEW);
    ASSERT_EQ(sessions(), 1u);
    session& s = *app.core().sessions().sessions().front();
    ASSERT_TRUE(pump_until(app, [&] { return s.registered(); }));
    app.core().sessions().set_last_activated(s.get_server_target(false));
    EXPECT_TRUE(enabled(ID_JOIN_CHANNEL));
    EXPECT_FALSE(enabled(ID_ADD_TO_FAVOURITES));

    // An accepted but empty name sends nothing. Both commands ask, which gives two entries in the
    // list but one JOIN at the peer.
    app.channel.clear();
    command(ID_JOIN_CHANNEL);
    app.channel = "#new";
    command(ID_JOIN_CHANNEL);
    EXPECT_EQ(app.asked, (std::vector<std::string>{"join", "join"}));
    EXPECT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
    const std::vector<std::string> lines = peer.received_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "JOIN #new"), 1);
}

}  // namespace
