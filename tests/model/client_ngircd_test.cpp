// The whole client against a real IRC server: a session registers, is killed by
// an operator, reconnects at once and registers again.

#include <gtest/gtest.h>

#include <chrono>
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

TEST(client_against_ngircd, IsKilledReconnectsAndRegistersAgain)
{
    test_support::ngircd_server ngircd;
    ASSERT_TRUE(ngircd.start()) << ngircd.failure();

    client_core core;
    stand_in_shell shell(core);
    server entry;
    entry.server_group = "Local";
    entry.server_name = "ngircd";
    entry.host = ngircd.host();
    entry.port_ranges = {{ngircd.port(), ngircd.port()}};
    core.servers().push_back(entry);

    identity tester;
    tester.nick = "qmtester";
    tester.name = "Quillmere Tester";
    tester.email = "qm@quillmere.test";
    ASSERT_TRUE(core.sessions().connect(entry, tester, ""));
    session& s = *core.sessions().sessions().back();
    session_events events;
    s.add_observer(&events);
    const auto idle = [&](auto condition) {
        return test_support::poll_until(core.sockets(), [&] {
            core.timers().poll();
            return condition();
        }, 15s);
    };

    ASSERT_TRUE(idle([&] { return events.registered_count == 1; })) << ngircd.log();
    ASSERT_TRUE(idle([&] { return shows(*s.get_server_target(false), ngircd.config().motd); }));
    chat_target* query = s.get_target("friend", true, false);
    ASSERT_NE(query, nullptr);

    operator_client op(ngircd.port());
    ASSERT_TRUE(op.send("NICK qmoper") && op.send("USER op 0 * :Operator"));
    ASSERT_TRUE(op.wait_for(" 001 "));
    ASSERT_TRUE(op.send("OPER " + ngircd.config().oper_name + " " + ngircd.config().oper_password));
    ASSERT_TRUE(op.wait_for(" 381 "));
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

}  // namespace
