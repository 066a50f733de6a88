// Loss of the connection, the server rotation, giving up, and the SERVER command.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "session_fixture.h"

namespace engine_test {
namespace {

// Takes a session through lost links, failed attempts, waits and giving up, and checks which
// servers it tries, when, and what its windows say. The first test builds the rotation alone; the
// others run whole sessions on the fake link, where drop ends a connection, establish completes
// one and the attempts list records every start. Time moves only when a test advances the clock,
// and a wait that has run out takes effect at the next poll. The strings made here, such as "B/1",
// give an entry's server and the attempts already counted on it.
std::vector<std::string> names(const server_rotation& rotation)
{
    std::vector<std::string> result;
    for (const rotation_entry& e : rotation.entries())
        result.push_back(e.entry.server_name + "/" + std::to_string(e.attempts));
    return result;
}

TEST(server_rotation_build, StartsAfterTheCurrentServerOfItsGroup)
{
    // X stands between the servers of "Net" to show that the rotation takes its servers by group
    // and keeps their order in the list.
    const server_list servers = {make_server("Net", "A", "a", 1), make_server("Other", "X", "x", 1),
                                 make_server("Net", "B", "b", 1), make_server("Net", "C", "c", 1)};
    const server b = servers[2];
    // Not in the list, so its rotation can only hold the server itself.
    const server stray = make_server("Lonely", "L", "l", 1);
    const server extra = make_server("Net", "*", "new.host", 7000);
    const server other_extra = make_server("Net", "new.host", "new.host", 7000);

    // One call of build and the rotation it must give; a null extra means that no other server was
    // named.
    struct build_case {
        const server* current;
        const server* extra;
        bool any_server;
        bool current_tried;
        std::vector<std::string> entries;
        // Index of the entry to be tried next: after B at 1 it is 2, which is C.
        std::size_t cursor;
        // Three for each entry, less the attempts already counted: A/0, B/1, C/0 gives 9 - 1 = 8.
        // With a fourth server named in addition it is 4 * 3 = 12.
        std::int64_t allowed;  // with 3 retries
    };
    const build_case cases[] = {
        // A working link lost: no attempt on any server yet.
        {&b, nullptr, true, false, {"A/0", "B/0", "C/0"}, 2, 9},
        // A failed attempt of its own: it counts on its server.
        {&b, nullptr, true, true, {"A/0", "B/1", "C/0"}, 2, 8},
        {&b, nullptr, false, false, {"B/0"}, 0, 3},
        {&b, nullptr, false, true, {"B/1"}, 0, 2},
        {&b, &b, false, false, {"B/0"}, 0, 3},  // named again: still one server's retries
        {&stray, nullptr, true, false, {"L/0"}, 0, 3},
        {&stray, nullptr, true, true, {"L/1"}, 0, 2},
        {&b, &extra, true, false, {"*/0"}, 0, 3},  // "*" names every server of the group
        {&b, &other_extra, true, false, {"new.host/0", "A/0", "B/0", "C/0"}, 0, 12},
    };
    for (const build_case& c : cases) {
        SCOPED_TRACE(c.current->server_name + (c.extra ? " + " + c.extra->server_name : "") + " any " +
                     std::to_string(c.any_server) + " tried " + std::to_string(c.current_tried));
        const server_rotation rotation = server_rotation::build(*c.current, c.extra, servers, c.any_server, c.current_tried);
        EXPECT_EQ(names(rotation), c.entries);
        EXPECT_EQ(rotation.cursor(), c.cursor);
        EXPECT_EQ(rotation.attempts_allowed(3), c.allowed);
        // Zero even where an entry starts at 1: the attempt brought in lowers what is allowed but
        // is not one the rotation made.
        EXPECT_EQ(rotation.attempts_made(), 0);
    }
}

// Fixture with reconnection on and three servers in one group. The user's server is B, the middle
// one, so a rotation that goes on after it gives c, a, b and cannot be mistaken for one that
// starts at the top of the list.
class reconnection : public session_fixture {
protected:
    void SetUp() override
    {
        core.manager.set_reconnect_enabled(true);
        core.server_entries = {make_server("Net", "A", "a.test", 6667), make_server("Net", "B", "b.test", 6667),
                               make_server("Net", "C", "c.test", 6667)};
        main_server = core.server_entries[1];
    }

    // The plain wait between attempts in milliseconds: 120 s gives 120'000. The longer waits after
    // repeated short links are not covered by it.
    std::uint32_t delay() const { return core.manager.interval() * 1000; }

    // Connected, welcomed, and lasting: its loss is that of a working link.
    session& open_registered()
    {
        // The base version is named in full because this method hides it; an unqualified call
        // would recurse.
        session& s = session_fixture::open_registered();
        core.clock.advance(session::stable_connection);
        return s;
    }

    // Passes time a second at a time until the session starts an attempt; the
    // milliseconds waited, or none when it gave up or waited for nothing.
    std::optional<std::uint32_t> wait_for_attempt(const session& s, const session_log& log)
    {
        const std::uint32_t from = core.clock.now();
        // An attempt started inside the drop itself is already there, so the result is then 0.
        while (!s.server_connection()) {
            // The limit of two hours lies above the longest wait used, 3600 s, and ends the loop
            // when no attempt would ever come.
            if (!log.with_prefix("connection_abandoned").empty() || core.clock.now() - from > 7'200'000)
                return std::nullopt;
            // Steps of one second make the result a multiple of 1000, exact for waits of whole
            // seconds.
            core.clock.advance(1000);
            core.clock.poll();
        }
        return core.clock.now() - from;
    }

    // The wait before the next attempt passes; false when the session is not waiting.
    bool wait_out_delay(const session& s)
    {
        // Without a connection but with a rotation, the session is between two attempts; an empty
        // rotation means it has stopped trying.
        if (s.server_connection() || s.rotation().empty()) return false;
        core.clock.advance(delay());
        core.clock.poll();
        // Says that a wait was passed, not that the attempt after it started: that one may be
        // refused at once.
        return true;
    }

    // Lets every further attempt fail after it started, until the session stops trying.
    void fail_every_attempt(session_log& log)
    {
        // Each turn either fails a running attempt or passes one wait, so nine attempts take 17
        // turns and the bound of 100 only stops a session that would go on without end.
        for (int guard = 0; guard < 100 && log.session_alive(); ++guard) {
            if (connection* c = current_->server_connection())
                core.fake.drop(c, 10061, "Connection refused.");
            else if (!wait_out_delay(*current_))
                break;
        }
    }

    std::vector<std::string> hosts_after(std::size_t first) const
    {
        std::vector<std::string> hosts;
        for (std::size_t i = first; i < core.fake.attempts.size(); ++i) {
            const std::string& a = core.fake.attempts[i];
            // Keeps the host up to its first dot, so "c.test:6667" becomes "c".
            hosts.push_back(a.substr(0, a.find('.')));
        }
        return hosts;
    }

    // The server target's lines from the one at `first` on.
    static std::vector<std::string> lines_after(const session& s, std::size_t first)
    {
        // The getter is not const, so the constness is cast away for the call; the history is only
        // read.
        const std::vector<std::string> all = history_texts(*const_cast<session&>(s).get_server_target(false));
        // The start is limited to the number of lines, so a history shorter than `first` gives an
        // empty result instead of an invalid range.
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end());
    }

    // Registered on B only, in #tea where Bob spoke, and in a private chat Bob opened.
    session& open_talking(channel*& tea, chat_target*& bob)
    {
        // Stays off for the rest of the test, so B is the one server tried and three retries mean
        // three attempts.
        core.manager.set_reconnect_any_server(false);
        session& s = open_registered();
        tea = &joined(s, "#tea");
        receive(s, ":Bob!bob@home PRIVMSG #tea :scones?\r\n:Bob!bob@home PRIVMSG Ann :hello\r\n");
        // The private message has opened the chat, so the target is looked up here and not
        // created.
        bob = s.find_target("Bob");
        return s;
    }

    // The session fail_every_attempt works on. It must be set before that call, which follows the
    // pointer without a check.
    session* current_ = nullptr;
};

TEST_F(reconnection, TriesTheGroupRoundRobinThenGivesUp)
{
    session& s = open_registered();
    current_ = &s;
    chat_target* bob = s.get_target("Bob", true, false);
    ASSERT_NE(bob, nullptr);
    session_log log(s);
    // Counted before the loss, because the first attempt starts inside the drop and has to be
    // among those compared.
    const std::size_t before = core.fake.attempts.size();

    core.fake.drop(s.server_connection());
    fail_every_attempt(log);

    // The link lost was no attempt: every server has all its retries.
    EXPECT_EQ(hosts_after(before), (std::vector<std::string>{"c", "a", "b", "c", "a", "b", "c", "a", "b"}));
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
    // The prefix is given without its space, which is why the name begins with one.
    EXPECT_EQ(log.with_prefix("target_removed"), (std::vector<std::string>{" Bob"}));
    EXPECT_TRUE(log.session_alive());  // the server window stays
    ASSERT_NE(s.get_server_target(false), nullptr);
    // The window carries the name of the server tried last, here B again after the third round.
    EXPECT_EQ(s.get_server_target(false)->bare_name(), "B");
    EXPECT_TRUE(s.rotation().empty());
    const std::vector<std::string> shown = history_texts(*s.get_server_target(false));
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()),
              (std::vector<std::string>{"Attempt 9 of 9 on B", "Network error: Connection refused. (10061)",
                                        "Given up on B"}));
}

TEST_F(reconnection, LimitedToTheCurrentServerRetriesIt)
{
    core.manager.set_reconnect_any_server(false);
    // Zero retries still give one attempt, hence the maximum with 1 below.
    for (std::uint32_t retries : {3u, 1u, 0u}) {
        SCOPED_TRACE(retries);
        core.manager.set_reconnect_retries(retries);
        session& s = open_registered();
        current_ = &s;
        session_log log(s);
        const std::size_t before = core.fake.attempts.size();
        core.fake.drop(s.server_connection());
        fail_every_attempt(log);
        EXPECT_EQ(hosts_after(before), std::vector<std::string>(std::max(retries, 1u), "b"));
        EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
        // Ends this session so that the next number of retries is tested on a fresh one.
        s.quit(false);
    }
}

// With the options' defaults (3 attempts, 120 s): the first attempt at once, the
// others 120 s after the one before failed, the windows kept with their lines
// until the last one fails, and a line for each step in the server window.
TEST_F(reconnection, AttemptsAfterTheFirstWaitTheDisconnectTimeoutAndTheWindowsStay)
{
    ASSERT_EQ(core.manager.interval(), 120u);
    ASSERT_EQ(core.manager.reconnect_retries(), 3u);
    channel* tea_channel = nullptr;
    chat_target* bob = nullptr;
    session& s = open_talking(tea_channel, bob);
    ASSERT_NE(bob, nullptr);
    channel& tea = *tea_channel;
    session_log log(s);
    const std::size_t attempts = core.fake.attempts.size();
    // The number of lines before the loss; the comparison further down covers only what the
    // reconnection added.
    const std::size_t lines = history_texts(*s.get_server_target(false)).size();

    core.fake.drop(s.server_connection());
    ASSERT_EQ(core.fake.attempts.size(), attempts + 1) << "the first attempt follows at once";
    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    // 119 steps of one second: the wait of 120 s has one second left when the loop ends, and that
    // second starts the attempt.
    for (std::uint32_t waited = 0; waited < 119'000; waited += 1000) {
        core.clock.advance(1000);
        core.clock.poll();
    }
    EXPECT_EQ(core.fake.attempts.size(), attempts + 1) << "nothing before the time-out";
    core.clock.advance(1000);
    core.clock.poll();
    ASSERT_EQ(core.fake.attempts.size(), attempts + 2);
    core.fake.drop(s.server_connection(), 10060, "Connection timed out.");
    core.clock.advance(120'000);
    core.clock.poll();
    ASSERT_EQ(core.fake.attempts.size(), attempts + 3);

    EXPECT_TRUE(log.with_prefix("connection_abandoned").empty());
    EXPECT_TRUE(s.has_target("#tea"));
    EXPECT_EQ(s.find_target("Bob"), bob);
    // The channel is told of the loss only; attempts and errors go to the server window. The empty
    // first text is the line for joining.
    EXPECT_EQ(history_texts(tea), (std::vector<std::string>{"", "scones?", "Disconnected from B"}));

    // The third failure is the last one allowed, so the session gives up at once without another
    // wait.
    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    EXPECT_EQ(lines_after(s, lines),
              (std::vector<std::string>{"Disconnected from B", "Attempt 1 of 3 on B",
                                        "Network error: Connection refused. (10061)", "Next in 120 s",
                                        "Attempt 2 of 3 on B", "Network error: Connection timed out. (10060)",
                                        "Next in 120 s", "Attempt 3 of 3 on B",
                                        "Network error: Connection refused. (10061)", "Given up on B"}));
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
    EXPECT_FALSE(s.has_target("#tea"));
    EXPECT_FALSE(s.has_target("Bob"));
    // Five times the usual wait, so an attempt still planned would have come.
    core.clock.advance(600'000);
    core.clock.poll();
    EXPECT_EQ(core.fake.attempts.size(), attempts + 3) << "no attempt after giving up";
}

TEST_F(reconnection, AnOutageThatEndsInTimeIsRiddenOutInTheSameWindows)
{
    channel* tea = nullptr;
    chat_target* bob = nullptr;
    session& s = open_talking(tea, bob);
    ASSERT_NE(bob, nullptr);
    session_log log(s);

    // The first drop is the loss, which starts attempt 1 at once; the two after it fail attempts 1
    // and 2, leaving the third to succeed.
    core.fake.drop(s.server_connection());
    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    ASSERT_TRUE(wait_out_delay(s));
    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    ASSERT_TRUE(wait_out_delay(s));
    core.fake.establish(s.server_connection());
    receive(s, ":irc.test 001 Ann :Welcome back\r\n");

    // Used after both returns: the same target pointers must be found, the channel joined again,
    // and nothing abandoned or removed.
    const auto expect_back_in_the_same_windows = [&] {
        EXPECT_EQ(wire(s).sent_lines().back(), "JOIN #tea");
        EXPECT_EQ(s.find_target("#tea"), tea);
        EXPECT_EQ(s.find_target("Bob"), bob);
        // The private chat went offline with the link and must be online again, though nobody
        // rejoins it as they do a channel.
        EXPECT_TRUE(bob->online());
        EXPECT_TRUE(log.with_prefix("connection_abandoned").empty());
        EXPECT_TRUE(log.with_prefix("target_removed").empty());
    };
    expect_back_in_the_same_windows();
    EXPECT_EQ(history_texts(*bob), (std::vector<std::string>{"hello", "Disconnected from B", "Back on B"}));

    // Welcomed at its last attempt, the link ended the reconnection: lost 13 s
    // later, it has every attempt again, after a wait, in the same windows.
    EXPECT_TRUE(s.rotation().empty());
    core.clock.advance(13'000);
    core.fake.drop(s.server_connection());
    ASSERT_TRUE(log.with_prefix("connection_abandoned").empty());
    ASSERT_FALSE(s.rotation().empty());
    EXPECT_EQ(s.rotation().front().attempts_allowed(3), 3);
    // The link was too short to count as a working one, so the first attempt waits too instead of
    // following at once.
    EXPECT_EQ(wait_for_attempt(s, log), delay());
    core.fake.establish(s.server_connection());
    receive(s, ":irc.test 001 Ann :Welcome back\r\n");
    expect_back_in_the_same_windows();
    const std::vector<std::string> shown = history_texts(*s.get_server_target(false));
    // Here "Next in 120 s" comes before attempt 1, unlike after the loss of a lasting link, and
    // the attempts are counted from 1 again.
    EXPECT_EQ(std::vector<std::string>(shown.end() - 5, shown.end()),
              (std::vector<std::string>{"Disconnected from B", "Next in 120 s", "Attempt 1 of 3 on B", "Back on B",
                                        "Welcome back"}));
}

TEST_F(reconnection, AConnectionClosedBeforeTheWelcomeIsAFailedAttempt)
{
    core.manager.set_flood_prevention(true);
    session& s = open_registered();
    current_ = &s;
    joined(s, "#tea");
    session_log log(s);
    const std::size_t before = core.fake.attempts.size();
    core.fake.drop(s.server_connection());
    // Runs until the session gives up; the bound keeps a session that goes on for ever from
    // hanging the test.
    for (int guard = 0; guard < 100 && log.with_prefix("connection_abandoned").empty(); ++guard) {
        if (!s.server_connection()) {
            ASSERT_TRUE(wait_out_delay(s));
            continue;
        }
        core.fake.establish(s.server_connection());
        // A line from the server other than 001 is no welcome, so the session is not registered by
        // it.
        receive(s, ":irc.test 020 * :Please wait while we process your connection.\r\n");
        // The connection even lasts as long as a stable one. Without the welcome it still counts
        // as failed, so time alone does not restore the retries.
        core.clock.advance(session::stable_connection);
        core.fake.drop(s.server_connection());
    }
    // Three attempts on each of three servers, the same number as when every connection is
    // refused.
    EXPECT_EQ(core.fake.attempts.size() - before, 9u);
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
    EXPECT_FALSE(s.has_target("#tea"));
}

// A server that welcomes and closes again and again is reconnected every time,
// never given up, but each return waits longer: the disconnect time-out after
// the first short link, doubled after each further one, up to five minutes. A
// link that lasts ends the pacing.
TEST_F(reconnection, AServerThatWelcomesAndClosesIsReconnectedAtAGrowingPace)
{
    ASSERT_EQ(delay(), 120'000u);
    // One server that keeps closing: how long each link holds, how often it happens, and the wait
    // expected before each return.
    struct flap_case {
        const char* what;
        std::uint32_t interval;  // seconds: the disconnect time-out
        std::uint32_t hold;      // ms from the welcome to the close
        int rounds;
        std::vector<std::uint32_t> waits;  // seconds before each return
    };
    // The wait doubles up to 300 s: 120, 240, then 300 instead of 480; from 30 it goes 30, 60,
    // 120, 240, 300. The limit only holds back the doubling: a time-out of 3600 s is above it and
    // is neither shortened nor doubled.
    const flap_case cases[] = {
        {"half a second, twenty times", 120, 500, 20,
         {120, 240, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300}},
        {"five seconds, with the shortest time-out", 30, 5000, 8, {30, 60, 120, 240, 300, 300, 300, 300}},
        {"a time-out longer than the longest wait", 3600, 500, 3, {3600, 3600, 3600}},
    };
    for (const flap_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the session opens, so that all its waits follow from the time-out of this
        // case.
        core.manager.set_interval(c.interval);
        // The base version, without the jump to a stable link, so that the first loss already
        // counts as that of a short one.
        session& s = session_fixture::open_registered();
        joined(s, "#tea");
        session_log log(s);
        std::vector<std::uint32_t> waits;
        for (int round = 0; round < c.rounds; ++round) {
            // Each round needs its own welcome: the link made at the end of the round before is
            // only connected, and losing it like that would be a failed attempt.
            receive(s, ":irc.test 001 Ann :Welcome back\r\n");
            core.clock.advance(c.hold);
            core.clock.poll();
            // Time is measured from here, and wait_for_attempt stops as soon as the next
            // connection has started.
            core.fake.drop(s.server_connection());
            const std::optional<std::uint32_t> waited = wait_for_attempt(s, log);
            ASSERT_TRUE(waited.has_value()) << "round " << round;
            waits.push_back(*waited / 1000);
            core.fake.establish(s.server_connection());
        }
        EXPECT_EQ(waits, c.waits);
        EXPECT_TRUE(log.with_prefix("connection_abandoned").empty());
        EXPECT_TRUE(s.has_target("#tea"));

        // Lasting, a link ends the pacing: its loss is retried at once, the next short one after the first wait.
        receive(s, ":irc.test 001 Ann :Welcome back\r\n");
        // Long enough to count as working, so the waits built up in the rounds above are
        // forgotten.
        core.clock.advance(session::stable_connection);
        core.fake.drop(s.server_connection());
        EXPECT_EQ(wait_for_attempt(s, log), 0u);
        core.fake.establish(s.server_connection());
        receive(s, ":irc.test 001 Ann :Welcome back\r\n");
        // Closed with no time passed since the welcome: a short link again, and the wait is the
        // first one, not a continuation of the doubling.
        core.fake.drop(s.server_connection());
        EXPECT_EQ(wait_for_attempt(s, log), c.interval * 1000);
        s.quit(false);
    }
}

TEST_F(reconnection, OffALossEndsInAbandonment)
{
    core.manager.set_reconnect_enabled(false);
    session& s = open_registered();
    s.get_target("#tea", true, false);
    s.get_target("Bob", true, false);
    session_log log(s);
    core.fake.drop(s.server_connection());
    // The log reports the targets that exist when it is attached, hence the three additions in
    // front. After the loss come the disconnection, the abandonment and then the removal of every
    // target but the server window.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"target_added B", "target_added #tea", "target_added Bob", "disconnected",
                                        "connection_abandoned", "target_removed #tea", "target_removed Bob"}));
    // No reconnection was made, so none is given up.
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Disconnected from B");
    // The window that stays has to show that it has no link.
    EXPECT_FALSE(s.get_server_target(false)->online());
}

TEST_F(reconnection, AStartThatFailsIsAnAttemptAndTheNextOneWaits)
{
    core.fake.refuse = true;
    // The start is refused, yet connect succeeds: with attempts left, the session is kept and
    // waits for the next one.
    ASSERT_TRUE(core.manager.connect(main_server, ann, ""));
    session& s = *core.manager.sessions().back();
    session_log log(s);
    EXPECT_EQ(hosts_after(0), (std::vector<std::string>{"b"}));
    // One millisecond short of the wait, so nothing may have been tried yet.
    core.clock.advance(delay() - 1);
    core.clock.poll();
    EXPECT_EQ(hosts_after(0), (std::vector<std::string>{"b"}));
    // Every attempt is refused while it starts, so the session is waiting again after each turn;
    // the loop ends when the rotation is empty.
    while (wait_out_delay(s)) {
    }
    // The user's own start on B counts, so eight more follow from C on, nine in all.
    EXPECT_EQ(hosts_after(0), (std::vector<std::string>{"b", "c", "a", "b", "c", "a", "b", "c", "a"}));
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);

    // Reconnection off, or no attempt left: the session is not kept.
    core.manager.set_reconnect_enabled(false);
    EXPECT_FALSE(core.manager.connect(main_server, ann, ""));
    core.manager.set_reconnect_enabled(true);
    core.manager.set_reconnect_any_server(false);
    // One retry on one server is used up by the start itself: 1 - 1 leaves none, so there is
    // nothing to wait for.
    core.manager.set_reconnect_retries(1);
    EXPECT_FALSE(core.manager.connect(main_server, ann, ""));
}

TEST_F(reconnection, AConnectionAskedForOrAServerCommandTakesThePlaceOfTheWait)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    core.fake.drop(s.server_connection());
    // Fails the attempt that followed the loss at once, which puts the session into its wait.
    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    ASSERT_EQ(s.server_connection(), nullptr);

    // The user connects again (the recent-server list): at once, in the same windows.
    std::size_t attempts = core.fake.attempts.size();
    ASSERT_TRUE(s.connect());
    EXPECT_EQ(core.fake.attempts.size(), attempts + 1);
    // The old wait would have ended here; a second attempt would mean that its timer was still
    // running beside the user's connection.
    core.clock.advance(delay());
    core.clock.poll();
    EXPECT_EQ(core.fake.attempts.size(), attempts + 1) << "the wait was forgotten";
    EXPECT_EQ(s.find_target("Bob"), bob);
    // It failing, the reconnection goes on where it was.
    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    ASSERT_TRUE(wait_out_delay(s));
    // One start by connect and one by the reconnection, which needed a full wait after the
    // failure.
    EXPECT_EQ(core.fake.attempts.size(), attempts + 2);

    core.fake.drop(s.server_connection(), 10061, "Connection refused.");
    // Given during a wait, the command connects at once and drops the timer, as the next lines
    // check by letting the delay pass.
    s.change_server("elsewhere.test:7000");
    EXPECT_EQ(core.fake.attempts.back(), "elsewhere.test:7000");
    attempts = core.fake.attempts.size();
    core.clock.advance(delay());
    core.clock.poll();
    EXPECT_EQ(core.fake.attempts.size(), attempts);
    EXPECT_EQ(s.find_target("Bob"), bob);
}

// The server window tells the reconnection's own attempts (numbered, and
// "back on" once connected) from the connections the user starts, which are
// announced as the first one was.
TEST_F(reconnection, TheServerWindowSaysWhoStartedEachConnection)
{
    // Something done to a registered session and the lines it must add to the server window, in
    // order.
    struct lines_case {
        const char* what;
        std::function<void(session&)> act;
        std::vector<std::string> lines;
    };
    const lines_case cases[] = {
        {"a loss, reconnected by itself",
         [this](session& s) {
             // The loss starts the first attempt itself, so the connection established next is
             // already the one to C.
             core.fake.drop(s.server_connection());
             core.fake.establish(s.server_connection());
         },
         {"Disconnected from B", "Attempt 1 of 9 on C", "Back on C"}},
        {"the SERVER command",
         [this](session& s) {
             // An empty argument means the next server of the group, C after B. As the user asked
             // for it, the lines carry no attempt number.
             s.change_server("");
             core.fake.establish(s.server_connection());
         },
         {"Disconnected from B", "Connecting to C", "Connected to C"}},
        {"the SERVER command refused: the reconnection takes over",
         [this](session& s) {
             s.change_server("");
             // The refused connection to C counts as one of its three attempts, so 9 - 1 = 8
             // remain, and the next server is A.
             core.fake.drop(s.server_connection(), 10061, "Connection refused.");
             EXPECT_TRUE(wait_out_delay(s));
         },
         {"Disconnected from B", "Connecting to C", "Network error: Connection refused. (10061)", "Next in 120 s",
          "Attempt 1 of 8 on A"}},
        {"Connect to B while the reconnection waits",
         [this](session& s) {
             core.fake.drop(s.server_connection());
             core.fake.drop(s.server_connection(), 10061, "Connection refused.");
             // Goes back to the server given, B, although the reconnection had moved on to C.
             EXPECT_TRUE(s.resume(main_server));
             core.fake.establish(s.server_connection());
         },
         {"Disconnected from B", "Attempt 1 of 9 on C", "Network error: Connection refused. (10061)", "Next in 120 s",
          "Connecting to B", "Connected to B"}},
        {"a loss with reconnection off",
         [this](session& s) {
             core.manager.set_reconnect_enabled(false);
             core.fake.drop(s.server_connection());
         },
         {"Disconnected from B"}},
    };
    for (const lines_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Switched on again for each case, since a case may have turned it off.
        core.manager.set_reconnect_enabled(true);
        session& s = open_registered();
        // The welcome and earlier lines are left out by counting them before the action.
        const std::size_t before = history_texts(*s.get_server_target(false)).size();
        c.act(s);
        EXPECT_EQ(lines_after(s, before), c.lines);
        s.quit(false);
    }
}

// Connect and the recent servers find a session by the server the user
// connected it to, wherever its reconnection has taken it, and, while it has no
// working link and may use any server of its group, by any server of that group.
TEST_F(reconnection, ASessionIsFoundByTheServerTheUserConnectedTo)
{
    // The last id has the right server name in the wrong group; it must match in no state.
    const server_id a{"Net", "A"}, b{"Net", "B"}, c{"Net", "C"}, any{"Net", "*"}, elsewhere{"Other", "B"};
    // The state a session is brought to and whether connects_to must accept each id.
    struct found_case {
        const char* state;
        bool waiting;  // on C after B was lost and C refused
        bool any_server;
        // In the same order as the ids in the loop below; the two lists must be changed together.
        std::vector<bool> found;  // A, B, C, any, elsewhere
    };
    // With a working link only B and "*" match. While it waits, the whole group does, if any
    // server may be used. With that switched off, A drops out, but B, chosen by the user, and C,
    // where the session stands, remain.
    const found_case cases[] = {
        {"registered on B", false, true, {false, true, false, true, false}},
        {"waiting on C", true, true, {true, true, true, true, false}},
        {"waiting on C, the group's other servers since switched off", true, false, {false, true, true, true, false}},
    };
    for (const found_case& f : cases) {
        SCOPED_TRACE(f.state);
        // Must be on while the link is lost, otherwise the session would retry B and not reach C;
        // the setting of the case is applied afterwards.
        core.manager.set_reconnect_any_server(true);
        session& s = open_registered();
        if (f.waiting) {
            core.fake.drop(s.server_connection());
            core.fake.drop(s.server_connection(), 10061, "Connection refused.");
            ASSERT_EQ(s.server().server_name, "C");
            ASSERT_EQ(s.server_connection(), nullptr);
        }
        core.manager.set_reconnect_any_server(f.any_server);
        std::vector<bool> found;
        for (const server_id& id : {a, b, c, any, elsewhere}) found.push_back(s.connects_to(id));
        EXPECT_EQ(found, f.found);
        s.quit(false);
    }
}

TEST_F(reconnection, ServerCommandPicksItsTarget)
{
    // The argument of the command, the address then tried, and the name the server window takes.
    struct server_case {
        const char* argument;
        const char* attempt;
        const char* name;
    };
    // A host without a port gets 6667. A host found in the list gives its name, C, but the port
    // typed wins over the stored one. An unlisted host is named after itself.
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
        // Also holds for a host that is not in the list: the session stays in its group.
        EXPECT_EQ(s.server().server_group, "Net");
        EXPECT_EQ(s.get_server_target(false)->bare_name(), c.name);
        s.quit(false);
    }
    core.manager.set_reconnect_any_server(false);
    session& s = open_registered();
    s.change_server("");
    // Limited to its current server, the empty command connects to B again instead of going on to
    // C.
    EXPECT_EQ(core.fake.attempts.back(), "b.test:6667");
}

TEST_F(reconnection, ServerCommandRefusesPortsThatDoNotExist)
{
    session& s = open_registered();
    connection* in_use = s.server_connection();
    const std::size_t attempts = core.fake.attempts.size();
    // The values next to the valid range, 0 and 65536, one far above it, a negative one and one
    // that is no number.
    for (const char* argument : {"elsewhere.test:70000", "c.test:65536", "c.test:0", "c.test:-6667", "c.test:x"}) {
        SCOPED_TRACE(argument);
        s.change_server(argument);
        EXPECT_EQ(core.fake.attempts.size(), attempts);
        // A refused argument must leave the running connection alone, so the port is checked
        // before anything is closed.
        EXPECT_EQ(s.server_connection(), in_use);
        // The message repeats the port as typed, so the text after the colon is compared and not a
        // number.
        const std::string port = std::string(argument).substr(std::string(argument).find(':') + 1);
        EXPECT_EQ(history_texts(*s.get_server_target(false)).back(),
                  "There is no port " + port + ": ports go from 1 to 65535.");
    }
    // The highest port there is: accepted, and so the link is given up for the new one.
    s.change_server("elsewhere.test:65535");
    EXPECT_EQ(core.fake.attempts.back(), "elsewhere.test:65535");
}

}  // namespace
}  // namespace engine_test
