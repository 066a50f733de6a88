// Where received lines go: private and channel text, CTCP requests and their
// rationed answers, notices, quits, joins, user modes, and the ignore decision.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "irc/flood_timer.h"
#include "session_fixture.h"

namespace engine_test {
namespace {

class routing : public session_fixture {
protected:
    // Returns the lines on the wire that begin with start, in the order they were sent. Lines
    // still waiting in the send queue are not among them.
    std::vector<std::string> sent_with(session& s, const std::string& start)
    {
        std::vector<std::string> found;
        for (const std::string& line : wire(s).sent_lines())
            if (line.starts_with(start)) found.push_back(line);
        return found;
    }

    // Stores an entry that names a nick and leaves user and host open, so "pest" also covers
    // pest!p@h. The open parts are what a later nick change can fill in.
    void ignore(const std::string& nick)
    {
        hostmask mask(casemapping_rfc1459);
        mask.nick = nick;
        core.ignores.add({"Net", "*"}, mask);
    }
};

TEST_F(routing, APrivateMessageOpensAnIncomingQueryWithoutTakingTheFocus)
{
    session& s = open_registered();
    channel& c = joined(s, "#a", "Ann");
    // Gives the focus a known owner, so the check below can tell whether the new query took it.
    c.activate();
    receive(s, ":Bob!bob@home PRIVMSG Ann :psst\r\n");
    auto* bob = dynamic_cast<query*>(s.find_target("bob"));
    ASSERT_NE(bob, nullptr);
    EXPECT_TRUE(bob->incoming());
    EXPECT_EQ(bob->partner().to_string(), "Bob!bob@home");
    EXPECT_EQ(history_texts(*bob), (std::vector<std::string>{"psst"}));
    EXPECT_EQ(core.manager.last_activated(), &c);

    // The literal is split after \x01 because a hex escape takes in as many hex digits as follow,
    // and the A of ACTION is one. The sender is spelled "bob" this time and must land in the same
    // query, making two lines there.
    receive(s, ":bob!bob@home PRIVMSG ann :\x01" "ACTION waves\x01\r\n");
    EXPECT_EQ(bob->history().size(), 2u);
}

TEST_F(routing, APrivateMessageWithoutASenderNickOpensNoQuery)
{
    // No prefix, an empty one, and one of status symbols alone.
    for (const char* line : {"PRIVMSG Ann :from nowhere\r\n", ": PRIVMSG Ann :from nowhere\r\n",
                             ":@+ PRIVMSG Ann :from nowhere\r\n"}) {
        SCOPED_TRACE(line);
        session& s = open_registered();
        session_log log(s);
        receive(s, line);
        // The same line again: a window opened for a nameless sender would show up in the log or
        // among the targets, and both texts must end in the server window.
        receive(s, line);
        EXPECT_EQ(log.with_prefix("target_added "), (std::vector<std::string>{"Main"}));
        std::vector<chat_target*> targets;
        s.collect_targets(targets);
        EXPECT_EQ(targets.size(), 1u) << "the server target alone";
        const std::vector<std::string> shown = history_texts(*s.get_server_target(false));
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "from nowhere"), 2);
        s.quit(false);
    }
}

TEST_F(routing, ChannelTextGoesToHeldChannelsOnly)
{
    session& s = open_registered();
    channel& c = joined(s, "#a", "Ann Bob");
    const std::size_t shown = s.get_server_target(false)->history().size();
    // Three lines in one read: "#A" finds the held "#a", the text for "#zzz" is dropped without
    // opening a window, and a PRIVMSG with no parameters must do no harm. The server window's
    // count shows that neither of the last two spills over into it.
    receive(s, ":Bob!b@h PRIVMSG #A :hello\r\n:Bob!b@h PRIVMSG #zzz :lost\r\n:Bob!b@h PRIVMSG\r\n");
    EXPECT_EQ(history_texts(c).back(), "hello");
    EXPECT_EQ(s.get_server_target(false)->history().size(), shown);
    EXPECT_EQ(s.find_target("#zzz"), nullptr);
}

TEST_F(routing, CtcpRequestsAreShownAndAnsweredToTheSender)
{
    // The VERSION answer is put together from these three, joined by colons, so they are set
    // before the first request arrives.
    client_name = "Quillmere";
    client_version = "1.2";
    client_environment = "Wine";
    struct ctcp_case {
        const char* request;  // PRIVMSG text after the target
        const char* target;
        const char* answer;   // the NOTICE line, or "" for none; "TIME" checks the form
    };
    // The command is matched in either case, but a ping is echoed as it was written, "ping 12 34"
    // included. A PING with no argument gets no answer. A request sent to "#a" is still answered
    // to Bob and not to the channel.
    const ctcp_case cases[] = {
        {"\x01VERSION\x01", "Ann", "NOTICE Bob :\x01VERSION Quillmere:1.2:Wine\x01"},
        {"\x01vErSiOn\x01", "Ann", "NOTICE Bob :\x01VERSION Quillmere:1.2:Wine\x01"},
        {"\x01VERSION\x01", "#a", "NOTICE Bob :\x01VERSION Quillmere:1.2:Wine\x01"},
        {"\x01" "CLIENTINFO\x01", "Ann", "NOTICE Bob :\x01" "CLIENTINFO VERSION TIME PING CLIENTINFO\x01"},
        {"\x01ping 12 34\x01", "Ann", "NOTICE Bob :\x01ping 12 34\x01"},
        {"\x01PING\x01", "Ann", ""},
        {"\x01" "FINGER\x01", "Ann", ""},
        {"\x01" "DCC SEND f 1 2 3\x01", "Ann", ""},
        {"\x01" "ERRMSG x\x01", "Ann", ""},
        {"\x01" "FOO bar\x01", "Ann", ""},
        {"\x01TIME\x01", "Ann", "TIME"},
    };
    for (const ctcp_case& c : cases) {
        SCOPED_TRACE(c.request);
        session& s = open_registered();
        channel& chan = joined(s, "#a", "Ann Bob");
        // Drops the lines of registering and joining, so that what is left on the wire is the
        // answer alone.
        wire(s).sent.clear();
        receive(s, std::string(":Bob!b@h PRIVMSG ") + c.target + " :" + c.request + "\r\n");
        EXPECT_EQ(s.get_server_target(false)->history().back().text, c.request);
        // The JOIN from the setup is still the channel's last line, which shows that the request
        // was not added after it.
        EXPECT_EQ(chan.history().back().command, "JOIN") << "never shown in a channel";
        EXPECT_EQ(s.find_target("Bob"), nullptr) << "never opens a query";

        const std::vector<std::string> sent = wire(s).sent_lines();
        // The text depends on the current time, so only its frame and length are checked.
        if (std::string(c.answer) == "TIME") {
            ASSERT_EQ(sent.size(), 1u);
            // "\x01TIME " and the 24 characters of asctime, without its line feed.
            EXPECT_TRUE(sent[0].starts_with("NOTICE Bob :\x01TIME ")) << sent[0];
            // The frame up to the space after TIME is 18 characters, then come 24 for the date and
            // 1 for the closing \x01, which makes 43.
            EXPECT_EQ(sent[0].size(), std::string("NOTICE Bob :\x01TIME ").size() + 24 + 1);
            EXPECT_EQ(sent[0].back(), '\x01');
        } else if (*c.answer) {
            EXPECT_EQ(sent, (std::vector<std::string>{c.answer}));
        } else {
            EXPECT_TRUE(sent.empty());
        }
        s.quit(false);
    }
}

TEST_F(routing, NothingFromAnIgnoredSenderShowsOrIsAnswered)
{
    ignore("pest");
    session& s = open_registered();
    channel& c = joined(s, "#a", "Ann pest");
    wire(s).sent.clear();
    const std::size_t shown = s.get_server_target(false)->history().size();
    std::vector<bool> seen_ignored;
    session_log log(s);
    // The question is put from inside the callback, while the line is being handled, because the
    // answer belongs to the current line.
    log.on_received = [&](session& from, irc_message&) { seen_ignored.push_back(from.line_ignored()); };
    // Reset after the setup, so that lines received before this point do not count.
    core.ignore_checks = 0;

    receive(s, ":pest!p@h PRIVMSG Ann :\x01VERSION\x01\r\n"
               ":PEST!p@h PRIVMSG #a :spam\r\n"
               ":pest!p@h PRIVMSG Ann :psst\r\n"
               ":pest!p@h NOTICE #a :noise\r\n"
               ":pest!p@h JOIN #a\r\n");
    EXPECT_TRUE(wire(s).sent_lines().empty());
    EXPECT_EQ(s.get_server_target(false)->history().size(), shown);
    EXPECT_EQ(s.find_target("pest"), nullptr);
    EXPECT_EQ(c.history().back().command, "JOIN") << "only text and notices are ignored";
    // The two are the JOIN from the setup and the ignored sender's own JOIN; the spam and the
    // notice have left no trace.
    EXPECT_EQ(c.history().size(), 2u);
    EXPECT_EQ(seen_ignored, (std::vector<bool>{true, true, true, true, false}));
    // Both the routing and the observer above want the answer for each line, yet the four messages
    // and notices cost four checks. The JOIN costs none.
    EXPECT_EQ(core.ignore_checks, 4) << "one decision per line";
    EXPECT_FALSE(s.line_ignored());
}

TEST_F(routing, ANickChangeTeachesTheStoredListsTheAddress)
{
    ignore("bob");
    session& s = open_registered();
    receive(s, ":bob!bobby@home.example NICK :robert\r\n");
    // The entry held a nick and nothing else. The prefix of the NICK line supplies user and host,
    // while the nick stays "bob", not the new "robert".
    const hostmask& learned = core.ignores.entries().front().user;
    EXPECT_EQ(learned.to_string(), "bob!bobby@home.example");
}

// Turns flood prevention on and drives the send queue by a timer on the test's clock, so that
// queued lines leave when a test pumps and not before.
class ctcp_flood : public routing {
protected:
    void SetUp() override
    {
        core.manager.set_flood_prevention(true);
        core.clock.add(&tick);
    }
    // Runs before the members are destroyed, so the clock lets go of the timer while it still
    // exists.
    void TearDown() override { core.clock.remove(&tick); }

    // Moves the clock by the timer's own interval and polls after each step, which gives the queue
    // one turn per tick. One long advance with a single poll would not be the same thing.
    void pump(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            core.clock.advance(500);
            core.clock.poll();
        }
    }

    // Built from the fixture's clock and manager, which belong to a base class and so exist before
    // this member and outlive it.
    flood_timer tick{core.clock, core.manager, 500};
};

TEST_F(ctcp_flood, ABurstOfRequestsGetsAFewAnswersAndEveryRequestIsShown)
{
    session& s = open_registered();
    channel& c = joined(s, "#a", "Ann");
    wire(s).sent.clear();
    const std::size_t shown = s.get_server_target(false)->history().size();

    std::string burst;
    // The clock stands still for the whole burst, so all 500 requests fall within Bob's interval
    // and 499 of them go unanswered.
    for (int i = 0; i < 500; ++i) burst += ":Bob!b@h PRIVMSG Ann :\x01VERSION\x01\r\n";
    receive(s, burst);
    EXPECT_EQ(s.get_server_target(false)->history().size(), shown + 500);
    EXPECT_EQ(s.send_queue().size(), 1u) << "one answer per sender at a time";

    std::string crowd;
    // The remainder makes 50 senders with ten requests each. Rationing by sender alone would let
    // 50 answers through, so here the bound on the queue has to hold.
    for (int i = 0; i < 500; ++i) crowd += ":u" + std::to_string(i % 50) + "!x@h PRIVMSG Ann :\x01PING 1\x01\r\n";
    receive(s, crowd);
    EXPECT_LE(s.send_queue().size(), ctcp_reply_limiter::max_queued);

    // A PART typed meanwhile still leaves at once.
    c.process_input("/part #a", false);
    // The wire was cleared and no tick has run since, so the PART standing alone shows two things:
    // the answers are still queued, and the PART was not placed behind them.
    EXPECT_EQ(wire(s).sent_lines(), (std::vector<std::string>{"PART #a"}));

    // 100 ticks of 500 move the clock by 50000, enough to drain the queue. The requests all came
    // at one instant, hence within one window, and so the total may not exceed one window's
    // ration.
    pump(100);
    const std::size_t answers = sent_with(s, "NOTICE").size();
    EXPECT_GE(answers, 1u);
    EXPECT_LE(answers, ctcp_reply_limiter::max_per_window);

    // Later requests are answered again.
    receive(s, ":Bob!b@h PRIVMSG Ann :\x01VERSION\x01\r\n");
    // Bob's interval of 5000 has long passed, so his request is admitted, and one tick is enough
    // to send it because the queue is empty.
    pump(1);
    EXPECT_EQ(sent_with(s, "NOTICE").size(), answers + 1);
}

// The arguments are the sender, the time now and the number of lines already queued. Each check
// below is meant to hit one limit at a time: the sender's interval, the queue, then the window.
TEST(ctcp_reply_limiter_test, RationsBySenderWindowAndQueue)
{
    ctcp_reply_limiter limiter;
    // The counter wraps 4096 after this, so start + 4999 is 903. Elapsed time has to come from
    // unsigned subtraction, which still gives 4999; comparing the two times directly would go
    // wrong.
    const std::uint32_t start = 0xFFFFF000;  // the clock wraps during the test
    EXPECT_TRUE(limiter.admit("bob", start, 0));
    EXPECT_FALSE(limiter.admit("bob", start + 4999, 0));
    EXPECT_TRUE(limiter.admit("carol", start, 0));
    // Dan is new and the window has room, since Bob at 5000 and ten more names are still to come;
    // the full queue is what refuses him.
    EXPECT_FALSE(limiter.admit("dan", start, ctcp_reply_limiter::max_queued));
    // Exactly 5000 is enough where 4999 was not. The refusal in between did not restart the
    // interval, or Bob would have to wait longer.
    EXPECT_TRUE(limiter.admit("bob", start + 5000, 0));
    // How many of these ten get in is left open; together with Bob they must fill the window, so
    // that Eve is refused although she has not asked before.
    for (int i = 0; i < 10; ++i) limiter.admit("u" + std::to_string(i), start + 5000, 0);
    EXPECT_FALSE(limiter.admit("eve", start + 5001, 0)) << "the window is full";
    // This is 4999 after Eve's refusal but 5000 after the window began, so a refused request must
    // not count as her last answer.
    EXPECT_TRUE(limiter.admit("eve", start + 10000, 0));
    // A thousand further names, each 5000 after the one before, must leave the limiter able to
    // admit Bob again at the end.
    for (std::uint32_t i = 0; i < 1000; ++i) limiter.admit("n" + std::to_string(i), start + 20000 + i * 5000, 0);
    EXPECT_TRUE(limiter.admit("bob", start + 20000 + 1000 * 5000, 0));
}

TEST_F(routing, NoticesReachTheSendersWindowsAndTheActiveOne)
{
    session& s = open_registered();
    channel& a = joined(s, "#a", "Ann Bob");
    channel& b = joined(s, "#b", "Ann Bob");
    channel& other = joined(s, "#c", "Ann");
    chat_target* query = s.get_target("Bob", true, false);
    // Bob is not in #c, so the notice can reach it for one reason only: it is the active window.
    other.activate();

    receive(s, ":Bob!b@h NOTICE Ann :note\r\n");
    for (const chat_target* t : std::vector<const chat_target*>{&a, &b, query, &other})
        EXPECT_EQ(history_texts(*t).back(), "note") << t->bare_name();
    EXPECT_NE(history_texts(*s.get_server_target(false)).back(), "note");

    // From nobody known: the active window of this connection only.
    receive(s, ":irc.test NOTICE Ann :server says\r\n");
    EXPECT_EQ(history_texts(other).back(), "server says");
    EXPECT_NE(history_texts(a).back(), "server says");

    // While a window of another connection is active, or none: this one's
    // server window, not every window the server made it hold.
    session& second = open_registered();
    // The casts give both elements one type, as the list needs; a bare null pointer next to a
    // window pointer would not compile.
    for (chat_target* active : {static_cast<chat_target*>(second.get_server_target(false)),
                                static_cast<chat_target*>(nullptr)}) {
        // Each round has its own text, so a line left over from the first cannot satisfy the
        // second.
        const std::string text = active ? "while elsewhere" : "while nowhere";
        if (active)
            active->activate();
        else
            core.manager.set_last_activated(nullptr);
        receive(s, ":irc.test NOTICE Ann :" + text + "\r\n");
        EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), text);
        for (const chat_target* t : std::vector<const chat_target*>{&a, &b, query, &other})
            EXPECT_NE(history_texts(*t).back(), text) << t->bare_name();
    }
}

TEST_F(routing, QuitsGoWhereTheUserWasAndOurOwnEndsTheSession)
{
    session& s = open_registered();
    channel& a = joined(s, "#a", "Ann Bob");
    channel& b = joined(s, "#b", "Ann");
    chat_target* query = s.get_target("Bob", true, false);
    receive(s, ":Bob!b@h QUIT :gone\r\n");
    EXPECT_EQ(history_texts(a).back(), "gone");
    EXPECT_EQ(history_texts(*query).back(), "gone");
    EXPECT_NE(history_texts(b).back(), "gone");

    session_log log(s);
    // Taken while the session is still there. Our own QUIT ends it, after which s can no longer be
    // used to reach the connection.
    const fake_connection& link = wire(s);
    // Both lines come in one read, so handling has to stop in the middle of the data once the
    // session has ended. Going on would answer the PING.
    receive(s, ":Ann!ann@home QUIT :bye\r\n:irc.test PING :after\r\n");
    EXPECT_FALSE(log.session_alive());
    EXPECT_TRUE(core.manager.sessions().empty());
    EXPECT_FALSE(link.sent_lines().back().starts_with("PONG")) << "nothing is read after the end";
}

TEST_F(routing, AJoinTheUserAskedForComesToTheFrontAndOneTheServerMadeStaysBehind)
{
    session& s = open_registered();
    server_target& typing = *s.get_server_target(true);
    // The rows run in order on one session and build on each other: #a from the first row is
    // already held in the third, and #b is asked for in the fourth and no longer in the fifth. A
    // request is matched without regard to case ("#A" by "#a") or order, and one typed as a raw
    // line counts too.
    const struct {
        const char* asked;  // typed in the server window before the JOINs arrive; null for none
        std::vector<std::string> joins;
        bool activates;
    } cases[] = {
        {"/join #A", {"#a"}, true},
        {nullptr, {"#trap"}, false},
        {nullptr, {"#a"}, false},  // already held and online
        {"/join #b,#c key", {"#c", "#b"}, true},
        {nullptr, {"#b"}, false},  // asked once, answered once
        {"/quote JOIN :#d", {"#d"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked ? c.asked : "forced");
        if (c.asked) typing.process_input(c.asked, false);
        for (const std::string& name : c.joins) {
            // Brought back to the front before each JOIN, so a change of the active window can
            // only come from the line that follows.
            typing.activate();
            // Has to be read before the line arrives, because afterwards the window exists either
            // way. Whether a window is incoming is settled when it is opened, so it is checked for
            // new ones only.
            const bool held = s.has_target(name);
            receive(s, ":Ann!ann@home JOIN :" + name + "\r\n");
            chat_target* joined = s.find_target(name);
            ASSERT_NE(joined, nullptr) << name;
            EXPECT_EQ(core.manager.last_activated(), c.activates ? joined : &typing) << name;
            if (!held) {
                EXPECT_EQ(joined->incoming(), !c.activates) << name;
            }
        }
    }
}

TEST_F(routing, AJoinAfterReconnectingShowsItAndLeavesTheActiveWindow)
{
    core.manager.set_reconnect_enabled(true);
    session& s = open_registered();
    // This join is the user's and brings #a to the front. The request is used up by it, so the
    // JOIN that the session sends for itself after reconnecting must not do so again.
    s.get_server_target(true)->process_input("/join #a", false);
    receive(s, ":Ann!ann@home JOIN :#a\r\n");
    chat_target* a = s.find_target("#a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(core.manager.last_activated(), a);

    core.clock.advance(session::stable_connection);  // a link that lasted
    core.fake.drop(s.server_connection());
    EXPECT_FALSE(a->online());
    core.fake.establish(s.server_connection());
    receive(s, ":irc.test 001 Ann :Welcome back\r\n");
    EXPECT_EQ(wire(s).sent_lines().back(), "JOIN #a");
    // The channel was still the active window; moving away first is what lets the last check
    // notice if the rejoin takes the focus.
    s.get_server_target(false)->activate();
    receive(s, ":Ann!ann@home JOIN #a\r\n");
    EXPECT_TRUE(a->online());
    const std::vector<std::string> shown = history_texts(*a);
    // Pins the order: the greeting came with the welcome, and the JOIN was shown after it.
    EXPECT_EQ(shown[shown.size() - 2], "Back on Main");
    EXPECT_EQ(a->history().back().command, "JOIN");
    EXPECT_EQ(core.manager.last_activated(), s.get_server_target(false));
}

TEST_F(routing, UserModesGoWhereTheUserIs)
{
    session& s = open_registered();
    channel& a = joined(s, "#a", "Ann Bob");
    channel& b = joined(s, "#b", "Ann");
    chat_target* query = s.get_target("Bob", true, false);
    // The second line carries no change of mode and must leave nothing behind, which the single
    // line in the query confirms.
    receive(s, ":irc.test MODE Bob +i\r\n:irc.test MODE Bob\r\n");
    EXPECT_EQ(a.history().back().command, "MODE");
    EXPECT_EQ(query->history().back().command, "MODE");
    EXPECT_NE(b.history().back().command, "MODE");
    EXPECT_EQ(query->history().size(), 1u);

    // The user's own, which every channel holds: one window, as a server line.
    const auto own_mode = [](const chat_target& t, const std::string& change) {
        return !t.history().empty() && t.history().back().params == std::vector<std::string>{"Ann", change};
    };
    b.activate();
    receive(s, ":irc.test MODE Ann +iw\r\n");
    EXPECT_TRUE(own_mode(b, "+iw"));
    EXPECT_FALSE(own_mode(a, "+iw"));
    session& second = open_registered();
    // With the other connection's window in front, this session has no active window of its own
    // and falls back to its server window.
    second.get_server_target(false)->activate();
    receive(s, ":irc.test MODE Ann -w\r\n");
    EXPECT_TRUE(own_mode(*s.get_server_target(false), "-w"));
    EXPECT_FALSE(own_mode(a, "-w"));
    EXPECT_FALSE(own_mode(b, "-w"));
}

TEST_F(routing, TheSessionKnowsWhichChannelsHoldANickAsMembersComeAndGo)
{
    session& s = open_registered();
    // Joined out of the map's order: the answer comes in the map's order.
    joined(s, "#c", "Ann Zed[");
    joined(s, "#a", "Ann Bob Carl");
    joined(s, "#b", "Ann @Bob");
    const auto names = [&](const std::string& who) {
        std::vector<std::string> found;
        for (const channel* c : s.channels_with(who)) found.push_back(c->bare_name());
        return found;
    };
    using names_list = std::vector<std::string>;
    struct step {
        const char* lines;
        const char* who;
        names_list expected;
    };
    // One session goes through all the rows, so each starts from the members the rows before left
    // behind. Lines may be empty, and then the row just asks. The address after the nick plays no
    // part in the lookup. Dave joins #b twice and is still found there after one PART; the second
    // takes him out. The last two rows turn on the mapping: under ascii "zed{" no longer finds
    // "Zed[", but "ZED[" does.
    const step steps[] = {
        {"", "bob!b@elsewhere", {"#a", "#b"}},
        {"", "BOB", {"#a", "#b"}},
        {"", "zed{", {"#c"}},  // one name under rfc1459
        {":Dave!d@h JOIN #c\r\n", "dave", {"#c"}},
        {":Dave!d@h JOIN #b\r\n:Dave!d@h JOIN #b\r\n", "dave", {"#b", "#c"}},  // twice in #b, once in the answer
        {":Dave!d@h PART #b\r\n", "dave", {"#b", "#c"}},
        {":Dave!d@h PART #b\r\n", "dave", {"#c"}},
        {":Bob!b@h PART #a :bye\r\n", "bob", {"#b"}},
        {":irc.test KICK #b Bob :out\r\n", "bob", {}},
        {":Carl!c@h NICK :Karl\r\n", "carl", {}},
        {"", "karl", {"#a"}},
        {":Dave!d@h QUIT :bye\r\n", "dave", {}},
        {":Ann!ann@home PART #c\r\n", "ann", {"#a", "#b"}},
        {"", "zed[", {}},  // a channel that goes takes its members along
        {":irc.test KICK #b Ann :out\r\n", "ann", {"#a"}},
        {":irc.test 353 Ann = #a :Ann Ned\r\n:irc.test 366 Ann #a :End\r\n", "karl", {}},  // a new list replaces the old
        {"", "ned", {"#a"}},
        {":Ann!ann@home JOIN #d\r\n:irc.test 353 Ann = #d :Ann Zed[\r\n:irc.test 366 Ann #d :End\r\n", "ZED{", {"#d"}},
        {":irc.test 005 Ann CASEMAPPING=ascii :are supported\r\n", "zed{", {}},
        {"", "ZED[", {"#d"}},
    };
    for (const step& st : steps) {
        SCOPED_TRACE(std::string(st.lines) + " / " + st.who);
        if (*st.lines) receive(s, st.lines);
        EXPECT_EQ(names(st.who), st.expected);
        // The yes-or-no question must agree with the list. The mapping is read anew for each row,
        // since one of them changes it.
        EXPECT_EQ(s.is_on_any_channel(hostmask(st.who, s.casemapping())), !st.expected.empty());
    }
}

// Another spelling of nick that is the same name under cm: every letter in the
// other case and, where cm pairs them, every bracket, bar and caret swapped.
std::string other_spelling(casemapping cm, const std::string& nick)
{
    std::string spelled = nick;
    for (char& ch : spelled) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        else if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        else if (cm != casemapping_ascii) {
            // Partners stand side by side at an even and the following odd place, so flipping the
            // lowest bit of the index leads from either to the other: "[" at 0 becomes "{" at 1,
            // and "}" at 3 becomes "]" at 2.
            static constexpr std::string_view pairs = "[{]}\\|^~";
            const std::size_t at = pairs.find(ch);
            // The caret and the tilde are one character under rfc1459 but stay apart under the
            // strict form, so there they are left as they are.
            const bool caret = ch == '^' || ch == '~';
            if (at != std::string_view::npos && (!caret || cm == casemapping_rfc1459)) ch = pairs[at ^ 1];
        }
    }
    // Checks the helper against the code's own comparison, so that a wrong spelling shows up here
    // and not as a puzzling failure further on.
    EXPECT_TRUE(names_equal(cm, nick, spelled));
    return spelled;
}

// Members learned under one case mapping, in one channel or in many, are found
// under the mapping the server announces later (once or twice): by the channel
// their PART or KICK names, and by the session's index of who is where for a
// NICK or QUIT, which name them in the new mapping's spelling.
TEST_F(routing, MembersLearnedUnderOneCaseMappingLeaveRenameAndQuitUnderTheNext)
{
    // Indexed by the casemapping value, so the order has to be that of the enum. A mismatch would
    // announce the wrong mapping, and the assertion after the announcements would stop the test.
    const char* const mapping_names[] = {"ascii", "rfc1459", "strict-rfc1459"};
    struct path_case {
        std::vector<casemapping> mappings;  // the first in force as the members are learned
        int channels;
    };
    const path_case cases[] = {
        {{casemapping_ascii, casemapping_rfc1459}, 1},
        {{casemapping_ascii, casemapping_rfc1459}, 25},
        {{casemapping_rfc1459, casemapping_ascii}, 25},
        {{casemapping_ascii, casemapping_strict_rfc1459}, 5},
        {{casemapping_strict_rfc1459, casemapping_rfc1459}, 5},
        {{casemapping_rfc1459, casemapping_strict_rfc1459}, 1},
        {{casemapping_ascii, casemapping_rfc1459, casemapping_ascii}, 5},
        {{casemapping_rfc1459, casemapping_ascii, casemapping_strict_rfc1459}, 25},
    };
    const auto announce = [this](session& s, const char* name) {
        receive(s, std::string(":irc.test 005 Ann CASEMAPPING=") + name + " :are supported\r\n");
    };
    for (const path_case& c : cases) {
        std::string trace = std::to_string(c.channels) + " channels:";
        for (const casemapping cm : c.mappings) trace += std::string(" ") + mapping_names[cm];
        SCOPED_TRACE(trace);
        session& s = open_registered();
        // Announced before any join, so the members below are learned under the first mapping.
        announce(s, mapping_names[c.mappings.front()]);
        std::vector<std::string> channel_names;
        for (int i = 0; i < c.channels; ++i) {
            channel_names.push_back("#c" + std::to_string(i));
            // Apart from Ann, each nick carries characters whose folding depends on the mapping:
            // brackets, a caret, a bar, a tilde or a brace.
            joined(s, channel_names.back(), "Ann [Cy] Dee^ Ed| Flo~ Gil{");
        }
        for (std::size_t i = 1; i < c.mappings.size(); ++i) announce(s, mapping_names[c.mappings[i]]);
        const casemapping cm = c.mappings.back();
        ASSERT_EQ(s.casemapping(), cm);
        // Spells a nick as the server might now send it. Under rfc1459 "[Cy]" becomes "{cY}",
        // under ascii "[cY]".
        const auto as_now = [cm](const std::string& nick) { return other_spelling(cm, nick); };

        // PART and KICK name #c0 and must touch that channel alone. NICK and QUIT name no channel,
        // so the session has to find all of the user's channels by itself.
        receive(s, ":" + as_now("[Cy]") + "!c@h PART #c0\r\n");
        receive(s, ":irc.test KICK #c0 " + as_now("Gil{") + " :out\r\n");
        receive(s, ":" + as_now("Dee^") + "!d@h NICK Dana\r\n");
        receive(s, ":" + as_now("Ed|") + "!e@h QUIT :gone\r\n");

        const auto where = [&](const std::string& who) {
            std::vector<std::string> found;
            for (const channel* held : s.channels_with(who)) found.push_back(held->bare_name());
            return found;
        };
        std::vector<std::string> all = channel_names;
        // The session answers in name order and not in order of joining: with 25 channels "#c10"
        // comes before "#c2".
        std::sort(all.begin(), all.end(), [cm](const std::string& a, const std::string& b) { return name_less(cm, a, b); });
        std::vector<std::string> but_first = all;
        std::erase(but_first, "#c0");
        EXPECT_EQ(where(as_now("[Cy]")), but_first);
        EXPECT_EQ(where(as_now("Gil{")), but_first);
        EXPECT_EQ(where("DANA"), all);
        EXPECT_EQ(where(as_now("Dee^")), std::vector<std::string>{});
        EXPECT_EQ(where(as_now("Ed|")), std::vector<std::string>{});
        EXPECT_FALSE(s.is_on_any_channel(hostmask(as_now("Ed|"), cm)));
        // Nobody touched Flo~, so this shows that a member left alone is still found everywhere
        // after the change of mapping.
        EXPECT_EQ(where(as_now("Flo~")), all);
        for (const std::string& name : channel_names) {
            SCOPED_TRACE(name);
            const auto* held = dynamic_cast<const channel*>(s.find_target(name));
            ASSERT_NE(held, nullptr);
            std::vector<std::string> nicks = member_nicks(*held);
            // Plain character order, whatever the mapping: "[" comes after the capitals, which
            // puts "[Cy]" last in the expected list. The nicks keep the spelling they were learned
            // in, not the one the later lines used.
            std::sort(nicks.begin(), nicks.end());
            EXPECT_EQ(nicks, (name == "#c0" ? std::vector<std::string>{"Ann", "Dana", "Flo~"}
                                            : std::vector<std::string>{"Ann", "Dana", "Flo~", "Gil{", "[Cy]"}));
        }
        s.quit(false);
    }
}

// What the session remembers by a name besides the members: the channels the
// user asked to leave, and whom the CTCP answers went to lately, are found in
// the spelling of the mapping announced since.
TEST_F(routing, WhatTheSessionKeepsByANameIsFoundUnderTheMappingAnnouncedSince)
{
    session& s = open_registered();
    receive(s, ":irc.test 005 Ann CASEMAPPING=ascii :are supported\r\n");
    channel& c = joined(s, "#{tea}", "Ann Bob");
    // Reads the flag while the channel is being destroyed, as that is the last moment to ask, and
    // takes itself off the channel there.
    struct leaving_watch final : chat_target_observer {
        void destroying(chat_target& t) override
        {
            as_asked = t.left_as_asked();
            t.remove_observer(this);
        }
        bool as_asked = false;
    } watch;
    c.add_observer(&watch);
    // The request to leave is remembered under ascii, where "#{tea}" and "#[TEA]" are two names.
    // They become one with the announcement below, just as "{Bob}" and "[bob]" do.
    c.process_input("/part #{tea}", false);
    receive(s, ":{Bob}!b@h PRIVMSG Ann :\x01VERSION\x01\r\n");
    receive(s, ":irc.test 005 Ann CASEMAPPING=rfc1459 :are supported\r\n");
    receive(s, ":[bob]!b@h PRIVMSG Ann :\x01VERSION\x01\r\n");
    // Expected to destroy the channel, so c must not be used from here on; the check below looks
    // it up by name instead.
    receive(s, ":Ann!a@h PART #[TEA]\r\n");

    if (chat_target* left = s.find_target("#{tea}")) {
        // A channel that survived would outlive the local observer and still point to it, so it is
        // detached before the failure is recorded.
        left->remove_observer(&watch);
        ADD_FAILURE() << "the channel stays";
    }
    EXPECT_TRUE(watch.as_asked) << "the user's own part";
    EXPECT_EQ(sent_with(s, "NOTICE").size(), 1u) << "one sender, answered once within the interval";
}

}  // namespace
}  // namespace engine_test
