// Opening favourites on the fake link: joining at once, waiting for a session
// to register, connecting first, and the requests that wait meanwhile.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/favourite_opener.h"
#include "session_fixture.h"

namespace engine_test {
namespace {

using lines = std::vector<std::string>;

// Each test opens favourites for the identity Ann against three groups: the one holding Main, Big
// with three servers, and Solo with one. It then plays the server's side through core.fake, and
// checks the JOIN lines on the wire and the requests still in pending().
class favourite_opening : public session_fixture {
protected:
    void SetUp() override
    {
        core.identities.add(ann);
        core.server_entries = {main_server,
                               make_server("Big", "B1", "b1.test", 6667),
                               make_server("Big", "B2", "b2.test", 6667),
                               make_server("Big", "B3", "b3.test", 6667),
                               make_server("Solo", "Only", "only.test", 6667)};
        // Built last, when the identity and the server list it works with are already filled.
        opener.emplace(core.random, core.manager, core.identities, core.server_entries);
    }
    void TearDown() override { opener.reset(); }

    static favourite_entry favourite(const std::string& server_name, const std::string& channel,
                                     const std::string& group = "Net", const std::string& nick = "Ann")
    {
        return favourite_entry({group, server_name}, nick, channel, 0);
    }

    // Relies on a new session being appended at the back. The list must not be empty.
    session& newest() { return *core.manager.sessions().back(); }

    // Completes the link and feeds numeric 001, which registers the session. A failed ASSERT
    // leaves only this helper, so the calling test would run on.
    void register_session(session& s, const std::string& nick = "Ann")
    {
        core.fake.establish(s.server_connection());
        receive(s, ":irc.test 001 " + nick + " :Welcome\r\n");
        ASSERT_TRUE(s.registered());
    }

    // Collects the JOINs in the order they were sent. They add up over the session's life, so a
    // later check lists the earlier ones again.
    lines joins(const session& s)
    {
        lines found;
        for (const std::string& line : wire(s).sent_lines())
            if (line.starts_with("JOIN")) found.push_back(line);
        return found;
    }

    // Optional, so that a test can destroy the opener and build another while sessions exist.
    std::optional<favourite_opener> opener;
};

TEST_F(favourite_opening, ARegisteredSessionJoinsAtOnce)
{
    session& s = open_registered();
    opener->open(favourite("Main", "#a"));
    // "*" accepts any server of the group, so the session on Main serves it and no second one is
    // connected.
    opener->open(favourite("*", "#b"));
    EXPECT_EQ(joins(s), (lines{"JOIN #a", "JOIN #b"}));
    EXPECT_TRUE(opener->pending().empty());
    EXPECT_EQ(core.manager.sessions().size(), 1u);
}

TEST_F(favourite_opening, OneRequestWaitsForAConnectingSession)
{
    opener->open(favourite("Main", "#a"));
    ASSERT_EQ(core.manager.sessions().size(), 1u) << "no session: connects first";
    session& s = newest();
    // The same favourite again, while its session is still connecting: it neither adds a second
    // request nor starts a second connection.
    opener->open(favourite("Main", "#a"));
    EXPECT_EQ(opener->pending().size(), 1u);
    EXPECT_EQ(core.manager.sessions().size(), 1u);
    EXPECT_TRUE(joins(s).empty());

    register_session(s);
    EXPECT_EQ(joins(s), (lines{"JOIN #a"}));
    EXPECT_TRUE(opener->pending().empty());
}

TEST_F(favourite_opening, AnyServerAndTheNamedServerBothJoinAtRegistration)
{
    core.identities.add(make_identity("Bob", "Bob Example", "bob@example.org", false));
    session& s = open();  // connecting, started by someone else
    opener->open(favourite("Main", "#b"));
    opener->open(favourite("*", "#a"));
    // The session under way uses Ann's identity, so it cannot serve Bob, although the server is
    // the same.
    opener->open(favourite("Main", "#other", "Net", "Bob"));
    EXPECT_EQ(opener->pending().size(), 3u);
    EXPECT_EQ(core.manager.sessions().size(), 2u) << "Bob's favourite connects a session of his own";

    register_session(s);
    // "#b" was opened first but is joined second: the order of the pending requests counts, not
    // the order of opening.
    EXPECT_EQ(joins(s), (lines{"JOIN #a", "JOIN #b"})) << "in request order: \"*\" before \"Main\"";
    ASSERT_EQ(opener->pending().size(), 1u);
    EXPECT_EQ(opener->pending().begin()->nick_name, "Bob");
}

TEST_F(favourite_opening, WhatCannotBeOpenedLeavesNothingBehind)
{
    // Each case fails while the identity or the server is looked up, so no connection is even
    // attempted. "Only", for example, exists in Solo but is asked for in Net.
    const struct {
        const char* what;
        favourite_entry entry;
    } cases[] = {
        {"deleted identity", favourite("Main", "#a", "Net", "Zed")},
        {"server not in the list", favourite("Gone", "#a")},
        {"empty group", favourite("*", "#a", "Nowhere")},
        {"server of another group", favourite("Only", "#a")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opener->open(c.entry);
        EXPECT_TRUE(core.manager.sessions().empty());
        EXPECT_TRUE(core.fake.attempts.empty());
        EXPECT_TRUE(opener->pending().empty());
    }

    // Here identity and server are both found, and it is the connection itself that fails to
    // start.
    core.fake.refuse = true;
    opener->open(favourite("Main", "#a"));
    EXPECT_TRUE(opener->pending().empty()) << "a connection that does not start keeps no request";
    EXPECT_TRUE(core.manager.sessions().empty());
}

TEST_F(favourite_opening, RequestsOfASessionThatEndsWhileConnecting)
{
    const struct {
        const char* what;
        bool reconnect;
        bool quit;
        bool kept;
    } cases[] = {
        {"lost, reconnecting on", true, false, true},
        {"lost, reconnecting off", false, false, false},
        {"closed by the user", true, true, false},
    };
    // A request outlives its session's link only if the session will try again. Every case must
    // begin without sessions, so the loop at the end quits what is left, taking newest() afresh
    // each time because the list shrinks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core.manager.set_reconnect_enabled(c.reconnect);
        opener->open(favourite("*", "#a", "Solo"));
        session& s = newest();
        if (c.quit)
            s.quit(false);
        else
            core.fake.drop(s.server_connection(), 10054, "Connection reset by peer.");
        EXPECT_EQ(opener->pending().size(), c.kept ? 1u : 0u);
        if (c.kept) {
            // The next attempt waits the disconnect time-out.
            core.clock.advance(core.manager.interval() * 1000);
            core.clock.poll();
            // The reference taken before the drop is used again: reconnecting goes on with the
            // same session object.
            register_session(s);
            EXPECT_EQ(joins(s), (lines{"JOIN #a"}));
            EXPECT_TRUE(opener->pending().empty());
        }
        while (!core.manager.sessions().empty()) newest().quit(false);
        core.fake.poll();
    }
}

TEST_F(favourite_opening, ARenamedIdentityTakesItsRequestsAlong)
{
    opener->open(favourite("Main", "#a"));
    session& s = newest();
    identity renamed = ann;
    renamed.nick = "Anna";
    // Only Ann is in the list, so front() is her entry. The waiting request must follow the new
    // nick, or the registration as Anna would not find it.
    core.identities.modify(core.identities.entries().front(), renamed);
    ASSERT_EQ(opener->pending().size(), 1u);
    EXPECT_EQ(opener->pending().begin()->nick_name, "Anna");

    register_session(s, "Anna");
    EXPECT_EQ(joins(s), (lines{"JOIN #a"}));

    // A favourite under the new nick matches the registered session, so it is joined at once.
    opener->open(favourite("Main", "#c", "Net", "Anna"));
    EXPECT_EQ(joins(s), (lines{"JOIN #a", "JOIN #c"}));
}

TEST_F(favourite_opening, RemovingTheIdentityDropsItsRequests)
{
    opener->open(favourite("Main", "#a"));
    core.identities.remove(&core.identities.entries().front());
    EXPECT_TRUE(opener->pending().empty());
}

TEST_F(favourite_opening, AQuittingSessionIsPassedOver)
{
    session& old = open_registered();
    // After quit(true) the session stays in the list with its QUIT sent, which is why two sessions
    // are counted below. It still matches by server and nick, so it has to be skipped explicitly.
    old.quit(true);
    ASSERT_TRUE(old.quit_sent());
    opener->open(favourite("Main", "#a"));
    EXPECT_TRUE(joins(old).empty());
    ASSERT_EQ(core.manager.sessions().size(), 2u);
    EXPECT_EQ(opener->pending().size(), 1u);
    EXPECT_NE(&newest(), &old);
}

TEST_F(favourite_opening, AnyServerOfAGroupIsDrawnFromTheGenerator)
{
    // A copy of the generator foretells the draw without disturbing it. The 2 is the last index of
    // Big's three servers: if r is 1, the attempt must go to b2.test.
    mersenne_twister expected = core.random;
    const std::uint32_t r = expected.next(2);
    opener->open(favourite("*", "#a", "Big"));
    ASSERT_EQ(core.fake.attempts.size(), 1u);
    EXPECT_EQ(core.fake.attempts[0], "b" + std::to_string(r + 1) + ".test:6667");
    // Equal next numbers show that both generators stand at the same point, so opening drew
    // exactly once. The check itself advances core.random, hence the fresh copy for the second
    // half.
    EXPECT_EQ(core.random.next(mersenne_twister::raw), expected.next(mersenne_twister::raw));

    mersenne_twister untouched = core.random;
    opener->open(favourite("*", "#a", "Solo"));
    EXPECT_EQ(core.fake.attempts.back(), "only.test:6667");
    EXPECT_EQ(core.random.next(mersenne_twister::raw), untouched.next(mersenne_twister::raw))
        << "a group of one draws no number";
}

TEST_F(favourite_opening, SessionsOlderThanTheOpenerAreWatchedToo)
{
    // The fixture's opener must go first, so that the session starts while no opener exists to
    // notice it.
    opener.reset();
    session& s = open();
    opener.emplace(core.random, core.manager, core.identities, core.server_entries);
    opener->open(favourite("Main", "#a"));
    register_session(s);
    EXPECT_EQ(joins(s), (lines{"JOIN #a"}));
}

}  // namespace
}  // namespace engine_test
