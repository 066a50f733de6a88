// The whole client against a real IRC server: sessions register, are killed by
// an operator, reconnect at once and register again.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "foundation/timer.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/client_core.h"
#include "model/stand_ins.h"
#include "support/loopback.h"
#include "support/ngircd_server.h"
#include "support/poll_until.h"

namespace {

using namespace std::chrono_literals;

struct session_events : session_observer {
    int registered_count = 0;
    int disconnected_count = 0;
    void registered(session&) override { ++registered_count; }
    void disconnected(session&) override { ++disconnected_count; }
};

// The JOINs a session sends, and its registrations.
struct join_log : session_observer {
    int registered_count = 0;
    std::vector<std::string> joins;
    void registered(session&) override { ++registered_count; }
    void message_sent(session&, irc_message& m) override
    {
        if (m.kind == message_kinds::join) joins.push_back("JOIN " + m.params.front());
    }
};

bool shows(const chat_target& target, const std::string& part)
{
    for (const irc_message& m : target.history())
        if (m.text.find(part) != std::string::npos) return true;
    return false;
}

// An operator on a plain blocking socket: the test's second client.
class operator_client {
public:
    explicit operator_client(std::uint16_t port) : socket_(test_support::connect_loopback(port)) {}

    bool send(const std::string& line) { return test_support::send_all(socket_.get(), line + "\r\n"); }

    // Reads lines until one contains `part`.
    bool wait_for(const std::string& part)
    {
        std::string line;
        while (test_support::read_line(socket_.get(), pending_, line, 10s))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

private:
    socket_handle socket_;
    std::string pending_;
};

// ngircd, and the client with its stand-in shell (flood prevention on) and the
// server's entry in its server list.
class client_against_ngircd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ngircd.start()) << ngircd.failure();
        entry.server_group = "Local";
        entry.server_name = "ngircd";
        entry.host = ngircd.host();
        entry.port_ranges = {{ngircd.port(), ngircd.port()}};
        core.servers().push_back(entry);
    }

    // Runs the idle pass until the condition holds.
    bool idle(const std::function<bool()>& condition)
    {
        return test_support::poll_until(core.sockets(), [&] {
            core.timers().poll();
            return condition();
        }, 20s);
    }

    // Registers the second client under the nick and makes it an operator.
    bool log_in_operator(operator_client& op, const std::string& nick)
    {
        return op.send("NICK " + nick) && op.send("USER op 0 * :Operator") && op.wait_for(" 001 ") &&
               op.send("OPER " + ngircd.config().oper_name + " " + ngircd.config().oper_password) &&
               op.wait_for(" 381 ");
    }

    test_support::ngircd_server ngircd;
    client_core core;
    stand_in_shell shell{core};
    server entry;
};

TEST_F(client_against_ngircd, IsKilledReconnectsAndRegistersAgain)
{
    identity tester;
    tester.nick = "qmtester";
    tester.name = "Quillmere Tester";
    tester.email = "qm@quillmere.test";
    ASSERT_TRUE(core.sessions().connect(entry, tester, ""));
    session& s = *core.sessions().sessions().back();
    session_events events;
    s.add_observer(&events);

    ASSERT_TRUE(idle([&] { return events.registered_count == 1; })) << ngircd.log();
    ASSERT_TRUE(idle([&] { return shows(*s.get_server_target(false), ngircd.config().motd); }));
    chat_target* query = s.get_target("friend", true, false);
    ASSERT_NE(query, nullptr);

    operator_client op(ngircd.port());
    ASSERT_TRUE(log_in_operator(op, "qmoper"));
    ASSERT_TRUE(op.send("KILL qmtester :test is over"));

    ASSERT_TRUE(idle([&] { return events.disconnected_count == 1; })) << ngircd.log();
    const server_target& main = *s.get_server_target(false);
    EXPECT_TRUE(shows(main, "Disconnected from ngircd") || shows(main, "A network error occurred"));
    ASSERT_TRUE(idle([&] { return events.registered_count == 2; })) << ngircd.log();
    EXPECT_TRUE(shows(*query, "Reconnected to ngircd"));
    EXPECT_TRUE(query->online());
    EXPECT_EQ(s.nick(), "qmtester");
    EXPECT_EQ(core.sessions().sessions().size(), 1u);

    s.remove_observer(&events);
    s.quit(true);
    EXPECT_TRUE(idle([&] { return core.sessions().sessions().empty(); }));
}

TEST_F(client_against_ngircd, TypesItsScriptsThenJoinsAfterEveryRegistration)
{
    // Another client holds the nick Bob, and is the operator who kills the session later.
    operator_client holder(ngircd.port());
    ASSERT_TRUE(log_in_operator(holder, "Bob"));

    identity bob;
    bob.nick = "Bob";
    bob.name = "Bob Tester";
    bob.email = "bob@quillmere.test";
    bob.alternate_nicks = {"Bob_"};
    core.identities().add(bob);
    core.connection_scripts().add({"Local", "*"}, "Bob", "join #b\r\n/join #c", true);
    core.connection_scripts().add({"Local", "*"}, "Bob", "join #disabled", false);
    core.connection_scripts().add({"Local", "*"}, "bob", "join #lower", true);
    core.auto_join_list().add({"Local", "ngircd"}, "Bob", "#a");
    core.auto_join_list().add({"Local", "*"}, "Bob", "#a");

    ASSERT_TRUE(core.sessions().connect(entry, core.identity_entries().front(), ""));
    session& s = *core.sessions().sessions().back();
    join_log log;
    s.add_observer(&log);
    const auto joined = [&] {
        const char* const channels[] = {"#a", "#b", "#c"};
        return s.send_queue().empty() && std::all_of(std::begin(channels), std::end(channels),
                                                      [&](const char* name) { return s.has_target(name); });
    };

    ASSERT_TRUE(idle([&] { return log.registered_count == 1 && joined(); })) << ngircd.log();
    EXPECT_EQ(s.nick(), "Bob_");
    EXPECT_EQ(log.joins, (std::vector<std::string>{"JOIN #b", "JOIN #c", "JOIN #a", "JOIN #a"}));

    // After the reconnection the scripts run again; the session rejoins what it
    // holds, and the auto-join entries add nothing to that.
    log.joins.clear();
    ASSERT_TRUE(holder.send("KILL Bob_ :once more"));
    ASSERT_TRUE(idle([&] { return log.registered_count == 2 && s.send_queue().empty() && log.joins.size() >= 5; }))
        << ngircd.log();
    EXPECT_EQ(log.joins, (std::vector<std::string>{"JOIN #b", "JOIN #c", "JOIN #a", "JOIN #b", "JOIN #c"}));

    s.remove_observer(&log);
    s.quit(true);
    EXPECT_TRUE(idle([&] { return core.sessions().sessions().empty(); }));
}

}  // namespace
