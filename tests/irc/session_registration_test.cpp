// Connecting and registering: the registration lines, alternate nicks, the welcome.

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace engine_test {
namespace {

using registration = session_fixture;

// One row of the table: what goes into the session and the exact lines that must reach the wire,
// in order. The whole vector is compared, so an extra line fails as well as a missing one.
struct registration_case {
    const char* label;
    identity id;
    const char* password;
    std::vector<std::string> lines;
};

TEST_F(registration, SendsPassNickAndUserAsTheIdentitySays)
{
    const registration_case cases[] = {
        {"invisible, user from the e-mail", make_identity("Ann", "Ann Example", "ann@example.org", true), "",
         {"NICK Ann", "USER ann 8 * :Ann Example"}},
        {"nothing but a nick", make_identity("Ann", "", "", false), "", {"NICK Ann", "USER Ann 0 * :Ann"}},
        {"e-mail without at sign", make_identity("Ann", "A", "annexample", false), "",
         {"NICK Ann", "USER annexample 0 * :A"}},
        {"e-mail starting with the at sign", make_identity("Ann", "A", "@example.org", false), "",
         {"NICK Ann", "USER Ann 0 * :A"}},
        {"with a server password", make_identity("Ann", "A", "a@b", false), "s3cret",
         {"PASS s3cret", "NICK Ann", "USER a 0 * :A"}},
    };
    for (const registration_case& c : cases) {
        SCOPED_TRACE(c.label);
        session& s = open(c.id, c.password);
        core.fake.establish(s.server_connection());
        EXPECT_EQ(wire(s).sent_lines(), c.lines);
        s.quit(false);
    }
}

TEST_F(registration, ShowsItsProgressInTheServerTarget)
{
    session& s = open();
    ASSERT_NE(s.get_server_target(false), nullptr);
    // The whole history is compared, so one line and no more may be there before the link is up.
    EXPECT_EQ(history_texts(*s.get_server_target(false)), (std::vector<std::string>{"Connecting to Main"}));
    core.fake.establish(s.server_connection());
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Connected to Main");
    EXPECT_TRUE(s.is_connected());
    // A link is not yet a registration: that takes the server's 001, which this test does not
    // send.
    EXPECT_FALSE(s.registered());
}

TEST_F(registration, ObserversNeverSeeThePassword)
{
    session& s = open(ann, "s3cret");
    // Attached before the link is established, because PASS goes out at that moment.
    session_log log(s);
    core.fake.establish(s.server_connection());
    EXPECT_EQ(log.with_prefix("sent PASS"), (std::vector<std::string>{" ********"}));
    EXPECT_EQ(wire(s).sent_lines().front(), "PASS s3cret");
}

TEST_F(registration, RefusedNicksWalkTheAlternatesThenAskTheManager)
{
    struct rejection_counter : session_manager_observer {
        int calls = 0;
        void nickname_rejected(session&) override { ++calls; }
    } counter;
    // The counter is a local and the manager belongs to the fixture, so the counter is taken off
    // again before the test returns.
    core.manager.add_observer(&counter);

    session& s = open();
    core.fake.establish(s.server_connection());
    // Lets the comparison below skip the registration itself and see just the nicks sent after a
    // refusal.
    const std::size_t registration_lines = wire(s).sent_lines().size();

    receive(s, ":irc.test 433 * Ann :Nickname is already in use\r\n");
    receive(s, ":irc.test 433 * Ann_ :Nickname is already in use\r\n");
    EXPECT_EQ(counter.calls, 0);
    // Ann led to Ann_ and Ann_ to Ann2. With Ann2 refused the alternates are used up: nothing more
    // is sent and the observers are called instead, for the 432 below as well.
    receive(s, ":irc.test 433 * Ann2 :Nickname is already in use\r\n");
    EXPECT_EQ(counter.calls, 1);
    receive(s, ":irc.test 432 * x :Erroneous nickname\r\n");
    EXPECT_EQ(counter.calls, 2);

    const std::vector<std::string> lines = wire(s).sent_lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(registration_lines), lines.end()),
              (std::vector<std::string>{"NICK Ann_", "NICK Ann2"}));
    EXPECT_EQ(s.nick(), "Ann2");

    receive(s, ":irc.test 001 Ann2 :Welcome\r\n");
    // After the welcome a refusal is about a later change of nick, so it is shown in the server
    // window, with no alternate tried and no observer called.
    receive(s, ":irc.test 433 Ann2 Ann :Nickname is already in use\r\n");
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(wire(s).sent_lines().size(), lines.size());
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Nickname is already in use");
    core.manager.remove_observer(&counter);
}

TEST_F(registration, TheWelcomeDecidesTheNickAndIsAnnouncedOncePerConnection)
{
    session& s = open();
    session_log log(s);
    core.fake.establish(s.server_connection());
    receive(s, ":irc.test 001 Ann_ :Welcome\r\n");
    // A second 001 on the same link still changes the nick, but must not be announced as a new
    // registration.
    receive(s, ":irc.test 001 Ann__ :Welcome again\r\n");
    EXPECT_EQ(s.nick(), "Ann__");
    EXPECT_TRUE(s.registered());
    EXPECT_TRUE(s.get_server_target(false)->online());
    EXPECT_EQ(log.with_prefix("registered").size(), 1u);
}

TEST_F(registration, AfterALossTheWelcomeRejoinsChannelsAndGreetsQueries)
{
    core.manager.set_reconnect_enabled(true);
    session& s = open_registered();
    chat_target* tea = s.get_target("#tea", true, false);
    chat_target* bob = s.get_target("Bob", true, false);
    ASSERT_TRUE(tea && bob);
    // No JOIN arrives for this channel, so it is marked online by hand; otherwise the offline
    // check after the drop would prove nothing.
    tea->set_online(true);

    core.clock.advance(session::stable_connection);  // a link that lasted
    core.fake.drop(s.server_connection());
    EXPECT_FALSE(bob->online());
    EXPECT_FALSE(tea->online());
    EXPECT_EQ(history_texts(*bob), (std::vector<std::string>{"Disconnected from Main"}));
    // The replacement connection is already there once the drop has been handled, and it is the
    // one established next.
    ASSERT_NE(s.server_connection(), nullptr);

    core.fake.establish(s.server_connection());
    receive(s, ":irc.test 001 Ann :Welcome\r\n");
    EXPECT_TRUE(bob->online());
    EXPECT_EQ(history_texts(*bob).back(), "Back on Main");
    EXPECT_EQ(wire(s).sent_lines().back(), "JOIN #tea");
    EXPECT_FALSE(tea->online());  // until the server confirms the JOIN
}

TEST(detached_session, IsACaseMappingContextOnly)
{
    test_core core;
    session context(core);
    EXPECT_EQ(context.casemapping(), casemapping_rfc1459);
    EXPECT_EQ(context.server_connection(), nullptr);
    EXPECT_TRUE(context.prefix_modes().empty());
    // With no prefix modes known, even "o" has no symbol, and the question mark stands in for it.
    EXPECT_EQ(context.prefix_symbol("o"), '?');
    EXPECT_TRUE(core.manager.sessions().empty());
}

}  // namespace
}  // namespace engine_test
