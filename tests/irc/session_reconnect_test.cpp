// Loss of the connection, the server rotation, giving up, and the SERVER command.

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace engine_test {
namespace {

std::vector<std::string> names(const server_rotation& rotation)
{
    std::vector<std::string> result;
    for (const rotation_entry& e : rotation.entries())
        result.push_back(e.entry.server_name + "/" + std::to_string(e.attempts));
    return result;
}

TEST(server_rotation_build, StartsAfterTheCurrentServerOfItsGroup)
{
    const server_list servers = {make_server("Net", "A", "a", 1), make_server("Other", "X", "x", 1),
                                 make_server("Net", "B", "b", 1), make_server("Net", "C", "c", 1)};
    const server b = servers[2];

    server_rotation group = server_rotation::build(b, nullptr, servers, true);
    EXPECT_EQ(names(group), (std::vector<std::string>{"A/0", "B/1", "C/0"}));
    EXPECT_EQ(group.cursor(), 2u);

    server_rotation same = server_rotation::build(b, nullptr, servers, false);
    EXPECT_EQ(names(same), (std::vector<std::string>{"B/1"}));

    const server stray = make_server("Lonely", "L", "l", 1);
    EXPECT_EQ(names(server_rotation::build(stray, nullptr, servers, true)), (std::vector<std::string>{"L/0"}));

    const server extra = make_server("Net", "*", "new.host", 7000);
    server_rotation with_extra = server_rotation::build(b, &extra, servers, true);
    EXPECT_EQ(names(with_extra), (std::vector<std::string>{"*/0"}));  // "*" names every server of the group
    const server other_extra = make_server("Net", "new.host", "new.host", 7000);
    with_extra = server_rotation::build(b, &other_extra, servers, true);
    EXPECT_EQ(names(with_extra), (std::vector<std::string>{"new.host/0", "A/0", "B/1", "C/0"}));
    EXPECT_EQ(with_extra.cursor(), 0u);
}

class reconnection : public session_fixture {
protected:
    void SetUp() override
    {
        core.manager.set_reconnect_enabled(true);
        core.server_entries = {make_server("Net", "A", "a.test", 6667), make_server("Net", "B", "b.test", 6667),
                               make_server("Net", "C", "c.test", 6667)};
        main_server = core.server_entries[1];
    }

    // The pause after a round through the rotation passes; false when the session
    // is not waiting.
    bool wait_out_pause(const session& s)
    {
        if (s.server_connection() || s.rotation().empty()) return false;
        core.clock.advance(session::reconnect_pause);
        core.clock.poll();
        return true;
    }

    // Lets every further attempt fail after it started, until the session stops trying.
    void fail_every_attempt(session_log& log)
    {
        for (int guard = 0; guard < 100 && log.session_alive(); ++guard) {
            if (connection* c = current_->server_connection())
                core.fake.drop(c, 10061, "Connection refused.");
            else if (!wait_out_pause(*current_))
                break;
        }
    }

    std::vector<std::string> hosts_after(std::size_t first) const
    {
        std::vector<std::string> hosts;
        for (std::size_t i = first; i < core.fake.attempts.size(); ++i) {
            const std::string& a = core.fake.attempts[i];
            hosts.push_back(a.substr(0, a.find('.')));
        }
        return hosts;
    }

    session* current_ = nullptr;
};

TEST_F(reconnection, TriesTheGroupRoundRobinThenGivesUp)
{
    session& s = open_registered();
    current_ = &s;
    chat_target* bob = s.get_target("Bob", true, false);
    ASSERT_NE(bob, nullptr);
    session_log log(s);
    const std::size_t before = core.fake.attempts.size();

    core.fake.drop(s.server_connection());
    fail_every_attempt(log);

    EXPECT_EQ(hosts_after(before), (std::vector<std::string>{"c", "a", "b", "c", "a", "b", "c", "a"}));
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
    EXPECT_EQ(log.with_prefix("target_removed"), (std::vector<std::string>{" Bob"}));
    EXPECT_TRUE(log.session_alive());  // the server window stays
    ASSERT_NE(s.get_server_target(false), nullptr);
    EXPECT_EQ(s.get_server_target(false)->bare_name(), "A");
    EXPECT_TRUE(s.rotation().empty());
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Network error: Connection refused. (10061)");
}

TEST_F(reconnection, LimitedToTheCurrentServerRetriesIt)
{
    core.manager.set_reconnect_any_server(false);
    for (std::uint32_t retries : {3u, 1u, 0u}) {
        SCOPED_TRACE(retries);
        core.manager.set_reconnect_retries(retries);
        session& s = open_registered();
        current_ = &s;
        session_log log(s);
        const std::size_t before = core.fake.attempts.size();
        core.fake.drop(s.server_connection());
        fail_every_attempt(log);
        const std::size_t expected = retries > 1 ? retries - 1 : 0;
        EXPECT_EQ(hosts_after(before), std::vector<std::string>(expected, "b"));
        EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
        s.quit(false);
    }
}

TEST_F(reconnection, EachRoundThroughTheServersEndsInAPause)
{
    session& s = open_registered();
    current_ = &s;
    session_log log(s);
    const std::size_t before = core.fake.attempts.size();
    core.fake.drop(s.server_connection());
    for (int i = 0; i < 3; ++i) core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    EXPECT_EQ(hosts_after(before), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(s.server_connection(), nullptr);
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Every server has been tried; trying again in 10 seconds.");

    core.clock.advance(session::reconnect_pause - 1);
    core.clock.poll();
    EXPECT_EQ(core.fake.attempts.size() - before, 3u);
    core.clock.advance(1);
    core.clock.poll();
    EXPECT_EQ(hosts_after(before).back(), "c");

    // A SERVER command during a pause starts anew, and the pause is forgotten.
    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    ASSERT_EQ(s.server_connection(), nullptr);
    s.change_server("elsewhere.test:7000");
    EXPECT_EQ(core.fake.attempts.back(), "elsewhere.test:7000");
    const std::size_t attempts = core.fake.attempts.size();
    core.clock.advance(session::reconnect_pause);
    core.clock.poll();
    EXPECT_EQ(core.fake.attempts.size(), attempts);
}

TEST_F(reconnection, AServerThatAcceptsAndClosesCannotKeepItTryingForever)
{
    core.manager.set_flood_prevention(true);
    for (const bool welcomes : {false, true}) {
        SCOPED_TRACE(welcomes);
        session& s = open_registered();
        current_ = &s;
        joined(s, "#tea");
        joined(s, "#cake");
        session_log log(s);
        const std::size_t before = core.fake.attempts.size();
        core.fake.drop(s.server_connection());
        for (int guard = 0; guard < 100 && log.with_prefix("connection_abandoned").empty(); ++guard) {
            if (!s.server_connection()) {
                ASSERT_TRUE(wait_out_pause(s));
                continue;
            }
            core.fake.establish(s.server_connection());
            if (welcomes) {
                receive(s, ":irc.test 001 Ann :Welcome\r\n");
                // The rejoins of one welcome replace those of the last.
                EXPECT_LE(s.send_queue().size(), 2u);
            }
            core.clock.advance(session::stable_connection - 1);
            core.fake.drop(s.server_connection());
        }
        EXPECT_EQ(core.fake.attempts.size() - before, 8u);
        EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
        s.quit(false);
    }
}

TEST_F(reconnection, OnlyAWelcomedLinkThatLastedEndsTheRotation)
{
    session& s = open_registered();
    core.fake.drop(s.server_connection());
    ASSERT_FALSE(s.rotation().empty());
    core.fake.establish(s.server_connection());
    receive(s, ":irc.test 001 Ann :Welcome\r\n");
    core.clock.advance(session::stable_connection);
    core.fake.drop(s.server_connection());
    ASSERT_FALSE(s.rotation().empty());
    // A fresh rotation: only the server just lost has an attempt on it.
    int attempts = 0;
    for (const rotation_entry& e : s.rotation().front().entries()) attempts += e.attempts;
    EXPECT_EQ(attempts, 2);
}

TEST_F(reconnection, OffALossEndsInAbandonment)
{
    core.manager.set_reconnect_enabled(false);
    session& s = open_registered();
    s.get_target("#tea", true, false);
    s.get_target("Bob", true, false);
    session_log log(s);
    core.fake.drop(s.server_connection());
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"target_added B", "target_added #tea", "target_added Bob", "disconnected",
                                        "connection_abandoned", "target_removed #tea", "target_removed Bob"}));
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Disconnected from B");
    EXPECT_FALSE(s.get_server_target(false)->online());
}

TEST_F(reconnection, StartFailuresWalkEachRoundAtOnce)
{
    core.fake.refuse = true;
    ASSERT_TRUE(core.manager.connect(main_server, ann, ""));
    session& s = *core.manager.sessions().back();
    session_log log(s);
    EXPECT_EQ(hosts_after(0), (std::vector<std::string>{"b", "c", "a", "b"}));
    while (wait_out_pause(s)) {
    }
    EXPECT_EQ(hosts_after(0), (std::vector<std::string>{"b", "c", "a", "b", "c", "a", "b", "c", "a"}));
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);

    // Many servers and retries, every start refused: a loop, however long the rotation.
    std::vector<server> many;
    for (int i = 0; i < 10; ++i) many.push_back(make_server("Big", "S" + std::to_string(i), "s.test", 6667));
    core.server_entries = many;
    core.manager.set_reconnect_retries(1000);
    const std::size_t before = core.fake.attempts.size();
    ASSERT_TRUE(core.manager.connect(many[0], ann, ""));
    session& big = *core.manager.sessions().back();
    session_log big_log(big);
    while (wait_out_pause(big)) {
    }
    EXPECT_EQ(core.fake.attempts.size() - before, 10'000u);
    EXPECT_EQ(big_log.with_prefix("connection_abandoned").size(), 1u);
}

TEST_F(reconnection, ServerCommandPicksItsTarget)
{
    struct server_case {
        const char* argument;
        const char* attempt;
        const char* name;
    };
    const server_case cases[] = {
        {"elsewhere.test:7000", "elsewhere.test:7000", "elsewhere.test"},
        {"elsewhere.test", "elsewhere.test:6667", "elsewhere.test"},
        {"c.test:6697", "c.test:6697", "C"},
        {"", "c.test:6667", "C"},
    };
    for (const server_case& c : cases) {
        SCOPED_TRACE(c.argument);
        session& s = open_registered();
        s.change_server(c.argument);
        EXPECT_EQ(core.fake.attempts.back(), c.attempt);
        EXPECT_EQ(s.server().server_group, "Net");
        EXPECT_EQ(s.get_server_target(false)->bare_name(), c.name);
        s.quit(false);
    }
    core.manager.set_reconnect_any_server(false);
    session& s = open_registered();
    s.change_server("");
    EXPECT_EQ(core.fake.attempts.back(), "b.test:6667");
}

TEST_F(reconnection, ServerCommandRefusesPortsThatDoNotExist)
{
    session& s = open_registered();
    connection* in_use = s.server_connection();
    const std::size_t attempts = core.fake.attempts.size();
    for (const char* argument : {"elsewhere.test:70000", "c.test:65536", "c.test:0", "c.test:-6667", "c.test:x"}) {
        SCOPED_TRACE(argument);
        s.change_server(argument);
        EXPECT_EQ(core.fake.attempts.size(), attempts);
        EXPECT_EQ(s.server_connection(), in_use);
        const std::string port = std::string(argument).substr(std::string(argument).find(':') + 1);
        EXPECT_EQ(history_texts(*s.get_server_target(false)).back(),
                  "There is no port " + port + ": ports go from 1 to 65535.");
    }
    s.change_server("elsewhere.test:65535");
    EXPECT_EQ(core.fake.attempts.back(), "elsewhere.test:65535");
}

}  // namespace
}  // namespace engine_test
