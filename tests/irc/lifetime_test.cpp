// Sessions and targets that end inside their own calls and notifications. The
// sanitizer build runs these natively; under Wine they run many times over.

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace engine_test {
namespace {

constexpr int rounds = 25;

using lifetime = session_fixture;

// After deliver() both s and main are gone, so the checks go only through the logs and the
// manager. The logs must be attached before the call.
TEST_F(lifetime, AQuitWhileDisconnectedEndsTheSessionAndTheCallerSurvives)
{
    for (int round = 0; round < rounds; ++round) {
        session& s = open();
        core.fake.drop(s.server_connection());  // reconnection is off: the server target stays alone
        server_target* main = s.get_server_target(false);
        ASSERT_NE(main, nullptr);
        session_log log(s);
        target_log window(*main);

        irc_message quit(0, message_origin::local);
        quit.kind = message_kinds::quit;
        main->deliver(quit);  // the server window's own call ends its session

        EXPECT_FALSE(log.session_alive());
        // Ending the session from inside its own call must announce the quit once, not twice.
        EXPECT_EQ(log.with_prefix("quitting").size(), 1u);
        EXPECT_EQ(window.events.back(), "destroying");
        EXPECT_TRUE(core.manager.sessions().empty());
    }
}

// Unsubscribing inside message_added leaves Bob's target free to go while deliver() is still
// running on it, so the release has to wait. The second log is asked can_release first and then
// told destroying.
TEST_F(lifetime, ATargetReleasedInsideItsOwnNotificationGoesAfterwards)
{
    for (int round = 0; round < rounds; ++round) {
        session& s = open_registered();
        chat_target* bob = s.get_target("Bob", true, false);
        auto window = std::make_unique<target_log>(*bob, false);
        target_log logger(*bob, true);
        // The window closes when a message arrives: inside message_added of that message.
        window->on_added = [&](chat_target&, irc_message&) { window->unsubscribe(); };

        irc_message m(0, message_origin::received);
        m.prefix = "Bob!b@h";
        m.kind = message_kinds::privmsg;
        m.params = {"Ann"};
        m.text = "bye";
        bob->deliver(m);

        EXPECT_EQ(s.find_target("Bob"), nullptr);
        EXPECT_EQ(logger.events, (std::vector<std::string>{"can_release", "destroying"}));
        // Only the target went away; the session still lives and is ended here before the next
        // round opens another.
        s.quit(false);
    }
}

TEST_F(lifetime, ASessionEndedInsideItsReceiveLoopReadsNoFurther)
{
    struct give_up_on_refusal : session_manager_observer {
        void nickname_rejected(session& s) override { s.quit(false); }
    } giver;
    core.manager.add_observer(&giver);
    // With no other nick to try, the 433 leads straight to nickname_rejected() and so to the quit.
    ann.alternate_nicks.clear();
    for (int round = 0; round < rounds; ++round) {
        session& s = open();
        connection* c = s.server_connection();
        core.fake.establish(c);
        session_log log(s);
        // All three lines come in one piece, so PING and 001 are still waiting when the first line
        // ends the session.
        core.fake.receive(c, ":irc.test 433 * Ann :in use\r\nPING :after\r\n:irc.test 001 Ann :late\r\n");
        EXPECT_FALSE(log.session_alive());
        EXPECT_EQ(log.with_prefix("received "), (std::vector<std::string>{"433"}));
        for (const std::string& line : core.fake.of(c).sent_lines()) EXPECT_NE(line, "PONG :after");
    }
    // giver lives in this function, while the manager belongs to the fixture and outlives it.
    core.manager.remove_observer(&giver);
}

TEST_F(lifetime, ASessionRemovedByAnObserverOfItsMessagesSurvivesTheNotification)
{
    // Hears everything and never lets go: it must hear nothing after the removal.
    struct bystander : session_observer {
        int received = 0;
        void message_received(session&, irc_message&) override { ++received; }
    };
    for (int round = 0; round < rounds; ++round) {
        session& s = open_registered();
        // The log is attached before the bystander, so it ends the session while the bystander is
        // still to be told. The bystander's count stays 0 even for that first notice.
        session_log quitter(s);
        bystander after;
        s.add_observer(&after);
        quitter.on_received = [](session& ended, irc_message&) { ended.quit(false); };
        receive(s, ":irc.test NOTICE Ann :one\r\n:irc.test NOTICE Ann :two\r\n");
        EXPECT_FALSE(quitter.session_alive());
        EXPECT_EQ(quitter.with_prefix("received "), (std::vector<std::string>{"NOTICE"}));
        EXPECT_EQ(after.received, 0);
    }
}

TEST_F(lifetime, TheManagerEndsItsSessionsOldestFirst)
{
    struct order : session_manager_observer {
        std::vector<int> removed;
        void session_removed(session& s) override { removed.push_back(s.id()); }
    } witness;
    // A core of its own, so the test can destroy it and watch. witness is declared earlier and
    // therefore outlives it.
    auto own = std::make_unique<test_core>();
    own->manager.add_observer(&witness);
    ASSERT_TRUE(own->manager.connect(main_server, ann, ""));
    ASSERT_TRUE(own->manager.connect(main_server, ann, ""));
    // The ids are taken now because reset() destroys the sessions.
    const int first = own->manager.sessions().front()->id();
    const int second = own->manager.sessions().back()->id();
    own.reset();
    EXPECT_EQ(witness.removed, (std::vector<int>{first, second}));
}

}  // namespace
}  // namespace engine_test
