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

    // Lets every further attempt fail after it started, until the session stops trying.
    void fail_every_attempt(session_log& log)
    {
        for (int guard = 0; guard < 100 && log.session_alive(); ++guard) {
            connection* c = log.session_alive() ? current_->server_connection() : nullptr;
            if (!c) break;
            core.fake.drop(c, 10061, "Connection refused.");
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

TEST_F(reconnection, AServerThatAcceptsAndClosesCannotKeepItTryingForever)
{
    session& s = open_registered();
    session_log log(s);
    const std::size_t before = core.fake.attempts.size();
    core.fake.drop(s.server_connection());
    for (int guard = 0; guard < 100 && s.server_connection(); ++guard) {
        core.fake.establish(s.server_connection());
        core.fake.drop(s.server_connection());
    }
    EXPECT_EQ(core.fake.attempts.size() - before, 8u);
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
}

TEST_F(reconnection, TheWelcomeEndsTheRotation)
{
    session& s = open_registered();
    core.fake.drop(s.server_connection());
    ASSERT_FALSE(s.rotation().empty());
    core.fake.establish(s.server_connection());
    EXPECT_FALSE(s.rotation().empty());
    receive(s, ":irc.test 001 Ann :Welcome\r\n");
    EXPECT_TRUE(s.rotation().empty());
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

TEST_F(reconnection, StartFailuresWalkTheRotationAtOnce)
{
    core.fake.refuse = true;
    EXPECT_FALSE(core.manager.connect(main_server, ann, ""));
    EXPECT_EQ(hosts_after(0), (std::vector<std::string>{"b", "c", "a", "b", "c", "a", "b", "c", "a"}));
    EXPECT_TRUE(core.manager.sessions().empty());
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

}  // namespace
}  // namespace engine_test
