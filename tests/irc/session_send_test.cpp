// Outgoing messages: the flood-prevention queue and what never waits in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/lib/vecarray.h"
#include "irc/flood_timer.h"
#include "session_fixture.h"

namespace engine_test {
namespace {

// Sends messages through a registered session on a fake network and checks which of them wait in
// the send queue and which reach the wire at once. A typical test opens a session, sends messages
// built here, steps the settable clock, then compares the connection's lines with the events a
// session_log gathered. Clock, manager and network are shared through core, and a queued line
// leaves only once the clock has been both advanced and polled. Several tests end or cut the
// connection to see what becomes of lines still waiting.
irc_message make(message_kind kind, std::vector<std::string> params, std::string text = {})
{
    irc_message m(0, message_origin::local);
    m.kind = kind;
    m.params = std::move(params);
    m.text = std::move(text);
    return m;
}

// Lines reach the wire only through serialize, which keeps line breaks and NULs
// of their fields off it: nothing outside the session writes raw bytes.
template <typename S>
concept writes_raw_lines = requires(S& s, const std::string& line) { s.send_raw(line); };
// Checked at compile time: a send_raw that this code could call with a string breaks the build. A
// private one leaves the concept false, since access counts in the check.
static_assert(!writes_raw_lines<session>);

class sending : public session_fixture {
protected:
    // Both steps matter: the option makes user lines queue, and the timer lets them out once it is
    // on the clock.
    void SetUp() override
    {
        core.manager.set_flood_prevention(true);
        core.clock.add(&tick);
    }

    // Polls after each half second instead of jumping the whole span, so that every tick falls due
    // by itself and a test can tell one line per tick from a burst.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            core.clock.advance(500);
            core.clock.poll();
        }
    }

    // What went on the wire after the registration.
    std::vector<std::string> wire_after_welcome(const session& s)
    {
        // Needs a live connection that has sent at least two lines: the registration's NICK and
        // USER, which are cut off here. With a password there would be a PASS as well, and the
        // count would be wrong.
        std::vector<std::string> lines = core.fake.of(s.server_connection()).sent_lines();
        lines.erase(lines.begin(), lines.begin() + 2);
        return lines;
    }

    // The interval equals the step in ticks(), so ticks(1) lets one line go.
    flood_timer tick{core.clock, core.manager, 500};
};

// The fixture's own timer is taken off the clock first, so only the stored one can move the queue.
// It is made 300 ms in, and the next step of 500 ms brings the clock to 800, one full interval
// later: "one" leaves there and "two" a step after.
TEST_F(sending, ACopiedFloodTimerTicksOnItsOwn)
{
    session& s = open_registered();
    core.clock.remove(&tick);
    lib::vecarray<flood_timer, 1> holder;
    core.clock.advance(300);
    holder.push_back(flood_timer(core.clock, core.manager, 500));
    for (const char* text : {"one", "two"}) {
        irc_message line = make(message_kinds::privmsg, {"#tea"}, text);
        s.send(line);
    }
    ticks(1);
    EXPECT_EQ(wire_after_welcome(s), (std::vector<std::string>{"PRIVMSG #tea :one"}));
    ticks(1);
    EXPECT_EQ(wire_after_welcome(s).size(), 2u);
}

TEST_F(sending, QueuedTextLeavesOnePerTickAndIsAnnouncedWhenItLeaves)
{
    session& s = open_registered();
    session_log log(s);
    EXPECT_FALSE(tick.has_work()) << "a waiting loop need not wake for an empty queue";
    for (int i = 1; i <= 5; ++i) {
        irc_message line = make(message_kinds::privmsg, {"#tea"}, "line " + std::to_string(i));
        s.send(line);
    }
    EXPECT_TRUE(tick.has_work());
    EXPECT_TRUE(wire_after_welcome(s).empty());
    // Queueing is not sending: observers hear of a line when it leaves, so the log has no event
    // yet.
    EXPECT_TRUE(log.with_prefix("sent").empty());

    ticks(1);
    EXPECT_EQ(wire_after_welcome(s), (std::vector<std::string>{"PRIVMSG #tea :line 1"}));
    // with_prefix returns what follows the prefix, so with the trailing blank included the result
    // is the bare line and can be compared with the wire.
    EXPECT_EQ(log.with_prefix("sent "), (std::vector<std::string>{"PRIVMSG #tea :line 1"}));
    // One tick has passed already, and four more empty the queue of five.
    ticks(4);
    EXPECT_EQ(wire_after_welcome(s).size(), 5u);
    EXPECT_EQ(wire_after_welcome(s).back(), "PRIVMSG #tea :line 5");
    EXPECT_EQ(log.with_prefix("sent ").size(), 5u);
    EXPECT_FALSE(tick.has_work());
}

TEST_F(sending, PartAndQuitOvertakeTheQueue)
{
    session& s = open_registered();
    // Opens the channel's window, so that the quit below has a conversation to close besides the
    // server's own.
    s.get_target("#tea", true, false);
    for (int i = 1; i <= 3; ++i) {
        irc_message line = make(message_kinds::privmsg, {"#tea"}, "line " + std::to_string(i));
        s.send(line);
    }
    // The PART names another channel, so the three lines for #tea stay queued behind it.
    irc_message part = make(message_kinds::part, {"#other"});
    s.send(part);
    EXPECT_EQ(wire_after_welcome(s), (std::vector<std::string>{"PART #other"}));

    // Attached late, yet its events begin with both windows: a new log first lists the
    // conversations that are already open.
    session_log log(s);
    irc_message quit = make(message_kinds::quit, {}, "bye");
    s.send(quit);
    EXPECT_EQ(wire_after_welcome(s).back(), "QUIT :bye");
    EXPECT_EQ(wire(s).sent_at_once, wire(s).sent.size()) << "handed to the socket, not left for the next pass";
    // The goodbye goes before the windows close: closing a thousand takes a while.
    EXPECT_EQ(log.events, (std::vector<std::string>{"target_added Main", "target_added #tea", "quitting",
                                                    "sent QUIT :bye", "target_removed #tea", "target_removed Main"}));
    EXPECT_TRUE(s.send_queue().empty());  // the channel's lines went with it
    // Three ticks would have been enough for the three queued lines. The wire still holds just the
    // PART and the QUIT.
    ticks(3);
    EXPECT_EQ(wire_after_welcome(s).size(), 2u);
}

TEST_F(sending, WhileGoodbyesComeFirstEverySessionsQuitLeavesBeforeAnyOfItsConversationsClose)
{
    session& a = open_registered();
    session& b = open_registered();
    session& gone = open_registered();
    target_log tea(*a.get_target("#tea", true, false));
    b.get_target("Bob", true, false);
    gone.get_target("#gone", true, false);
    session_log log_a(a);
    session_log log_b(b);
    {
        // The guard needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, and each QUIT would then close its session's conversations at once.
        const session_manager::goodbyes_first goodbyes(core.manager);
        for (session* s : {&a, &b, &gone}) {
            irc_message quit = make(message_kinds::quit, {}, "bye");
            s->send(quit);
            EXPECT_EQ(wire_after_welcome(*s).back(), "QUIT :bye");
            EXPECT_EQ(wire(*s).sent_at_once, wire(*s).sent.size());
        }
        // A server that answers at once ends its session inside the scope.
        core.fake.drop(gone.server_connection());
        core.fake.poll();
    }
    // Three sessions were opened, and the dropped one has left the manager's list.
    EXPECT_EQ(core.manager.sessions().size(), 2u);
    // The others keep their conversations, and read on, until their servers close.
    EXPECT_TRUE(log_a.with_prefix("target_removed").empty());
    EXPECT_TRUE(log_b.with_prefix("target_removed").empty());
    receive(a, ":Bob!b@h PRIVMSG #tea :after your goodbye\r\n");
    EXPECT_EQ(tea.texts, (std::vector<std::string>{"after your goodbye"}));
    // Nothing new opens on the way out.
    receive(b, ":Carl!c@h PRIVMSG Ann :hello\r\n:Ann!a@h JOIN #late\r\n");
    EXPECT_EQ(b.find_target("Carl"), nullptr);
    EXPECT_EQ(b.find_target("#late"), nullptr);
    EXPECT_EQ(log_b.with_prefix("target_added "), (std::vector<std::string>{"Main", "Bob"}));

    // The conversations close before the connection's end is told to them.
    core.fake.drop(a.server_connection());
    core.fake.poll();
    EXPECT_EQ(log_a.with_prefix("target_removed "), (std::vector<std::string>{"#tea", "Main"}));
    // Compares positions in the event list. If the window had never closed, the first search would
    // give the end, which is less than nothing, and the check would fail.
    const auto closed = std::find(log_a.events.begin(), log_a.events.end(), "target_removed Main");
    EXPECT_LT(closed, std::find(log_a.events.begin(), log_a.events.end(), "disconnected"));
    EXPECT_EQ(tea.texts, (std::vector<std::string>{"after your goodbye"}));
    // A server that never closes: the end's deadline quits the session at once.
    b.quit(false);
    EXPECT_EQ(log_b.with_prefix("target_removed "), (std::vector<std::string>{"Bob", "Main"}));
    EXPECT_TRUE(core.manager.sessions().empty());
    // Outside the scope a QUIT closes them at once again.
    open_registered().get_target("#now", true, false);
    // The list was empty just before, so its last entry is the session opened on the line above.
    session& now = *core.manager.sessions().back();
    session_log log_now(now);
    irc_message quit = make(message_kinds::quit, {}, "bye");
    now.send(quit);
    EXPECT_EQ(log_now.with_prefix("target_removed "), (std::vector<std::string>{"#now", "Main"}));
}

TEST_F(sending, AnswersToTheServerNeverWaitBehindUserLines)
{
    session& s = open_registered();
    irc_message line = make(message_kinds::privmsg, {"#tea"}, "waiting");
    s.send(line);
    // One PING carries a single token, which comes back as it is. The other has two parameters,
    // and the answer swaps them: "a b" becomes "b a".
    receive(s, "PING :token\r\n:irc.test PING a b\r\n");
    EXPECT_EQ(wire_after_welcome(s), (std::vector<std::string>{"PONG :token", "PONG b a"}));
    s.set_nick("Annie", true);
    EXPECT_EQ(wire_after_welcome(s).back(), "NICK Annie");
    // No tick has passed, so the user's line is still queued while two PONGs and a NICK have gone
    // out.
    EXPECT_EQ(s.send_queue().size(), 1u);
}

TEST_F(sending, NoPrefixGoesOnTheWire)
{
    // With the option off the line goes out inside send, so this test needs no ticks.
    core.manager.set_flood_prevention(false);
    session& s = open_registered();
    session_log log(s);
    irc_message line = make(message_kinds::privmsg, {"#tea"}, "hi");
    line.prefix = "Ann";
    s.send(line);
    EXPECT_EQ(wire_after_welcome(s), (std::vector<std::string>{"PRIVMSG #tea :hi"}));
    // The announcement keeps the prefix that the wire leaves out, so observers still see who
    // spoke.
    EXPECT_EQ(log.with_prefix("sent "), (std::vector<std::string>{":Ann PRIVMSG #tea :hi"}));
}

TEST_F(sending, LinesThatCannotLeaveAreNotAnnounced)
{
    session& s = open_registered();
    irc_message line = make(message_kinds::privmsg, {"bob"}, "queued");
    s.send(line);
    session_log log(s);
    connection* lost = s.server_connection();
    core.fake.drop(lost);  // reconnection is off
    // The tick would have let the queued line out had the connection lived. The NICK below takes
    // the other path, the one that skips the queue, and must stay unannounced too.
    ticks(1);
    EXPECT_TRUE(s.send_queue().empty());
    EXPECT_TRUE(log.with_prefix("sent").empty());
    irc_message nick = make(message_kinds::nick, {"Other"});
    s.send(nick);
    EXPECT_TRUE(log.with_prefix("sent").empty());
}

// What is typed while no line can go out is told at once where it was typed,
// with why, in the form the user would type it again; nothing is sent.
TEST_F(sending, ALineThatCannotGoOutIsShownAsNotSentWithWhy)
{
    // One row per state in which a line cannot go out: how to get there, what is typed, and the
    // text the window must then show.
    struct unsent_case {
        const char* what;
        // Brings the session to the state; returns the window typed in.
        std::function<chat_target&(session&)> arrange;
        const char* typed;
        const char* shown;
    };
    // Builds the step that cuts the link. The flags are captured by copy because the returned
    // function runs after this one has ended.
    const auto lost = [this](bool reconnect, bool refuse) {
        return [=, this](session& s) -> chat_target& {
            core.manager.set_reconnect_enabled(reconnect);
            // Refusal covers the drop alone: the reconnection is tried during that call and fails
            // there, which leaves the session waiting for its next attempt.
            core.fake.refuse = refuse;
            // A link that lasted: the reconnection tries at once.
            core.clock.advance(session::stable_connection);
            core.fake.drop(s.server_connection());
            core.fake.refuse = false;
            chat_target* tea = s.find_target("#tea");
            return tea ? *tea : *s.get_server_target(false);
        };
    };
    // The shown text keeps the form that can be typed again: plain words stay plain in a channel
    // window, "/me" stays, and a lower-case join turns into JOIN. The password has four characters
    // but is shown as eight stars, so its length does not show either.
    const unsent_case cases[] = {
        {"waiting for the next attempt", lost(true, true), "hello", "Unsent (waiting) hello"},
        {"an action while waiting", lost(true, true), "/me waves", "Unsent (waiting) /me waves"},
        {"given up", lost(false, false), "join #tea", "Unsent (no connection to Main) JOIN #tea"},
        {"a password while given up", lost(false, false), "/msg NickServ IDENTIFY pw23",
         "Unsent (no connection to Main) PRIVMSG NickServ :IDENTIFY ********"},
        {"connecting",
         [this](session& s) -> chat_target& {
             // Ends the session it was given and returns a window of a new one that has not been
             // connected yet.
             s.quit(false);
             return *open().get_server_target(false);
         },
         "PRIVMSG bob :hi", "Unsent (connecting) PRIVMSG bob :hi"},
        {"welcomed again, the channel not yet",
         [this, lost](session& s) -> chat_target& {
             // Here the reconnection is accepted and welcomed, but the server never confirms the
             // JOIN, so the window exists without the channel being joined.
             lost(true, false)(s);
             core.fake.establish(s.server_connection());
             receive(s, ":irc.test 001 Ann :Welcome\r\n");
             return *s.find_target("#tea");
         },
         "hello", "Unsent (not in #tea) hello"},
    };
    for (const unsent_case& t : cases) {
        SCOPED_TRACE(t.what);
        session& s = open_registered();
        joined(s, "#tea");
        chat_target& window = t.arrange(s);
        // Taken from the window, not from s: the connecting row has ended s and typed into another
        // session.
        session& typed_in = window.session();
        session_log log(typed_in);
        window.process_input(t.typed, false);
        ASSERT_FALSE(window.history().empty());
        EXPECT_EQ(window.history().back().text, t.shown);
        EXPECT_EQ(window.history().back().origin, message_origin::received);
        ticks(3);
        // The log may hold lines the session sends by itself, so just PRIVMSG is ruled out. The
        // empty queue below covers the typed JOIN.
        for (const std::string& sent : log.with_prefix("sent ")) EXPECT_EQ(sent.find("PRIVMSG"), std::string::npos);
        EXPECT_TRUE(typed_in.send_queue().empty());
        while (!core.manager.sessions().empty()) core.manager.sessions().front()->quit(false);
    }
}

TEST_F(sending, LinesWaitingWhenTheConnectionEndsAreToldAndNeverSentLater)
{
    core.manager.set_reconnect_enabled(true);
    session& s = open_registered();
    channel& tea = joined(s, "#tea");
    for (const char* text : {"one", "two", "three"}) tea.process_input(text, false);
    // Advanced but not polled, so no flood tick runs and all three lines are still queued when the
    // link drops. The time passed makes the link count as a lasting one, so a new connection is
    // there at once for the lines below.
    core.clock.advance(session::stable_connection);
    core.fake.drop(s.server_connection());

    std::vector<std::string> told;
    for (const irc_message& m : tea.history())
        if (m.text.starts_with("Unsent")) told.push_back(m.text);
    EXPECT_EQ(told, (std::vector<std::string>{"Unsent (ended) one", "Unsent (ended) two", "Unsent (ended) three"}));

    core.fake.establish(s.server_connection());
    receive(s, ":irc.test 001 Ann :Welcome\r\n");
    // More ticks than there were lines: had any survived the reconnection, it would have left by
    // now.
    ticks(5);
    for (const std::string& line : wire(s).sent_lines()) EXPECT_FALSE(line.starts_with("PRIVMSG")) << line;
}

// Five lines are queued and two remain, in their old order. The window is opened as #Tea and the
// lines say #tea, so the match ignores case. The notice to the same channel stays, for only the
// channel's PRIVMSG lines go.
TEST_F(sending, RemovingAChannelDropsOnlyItsQueuedText)
{
    session& s = open_registered();
    chat_target* tea = s.get_target("#Tea", true, false);
    for (int i = 0; i < 3; ++i) {
        irc_message line = make(message_kinds::privmsg, {"#tea"}, "to the channel");
        s.send(line);
    }
    irc_message notice = make(message_kinds::notice, {"#tea"}, "a notice");
    s.send(notice);
    irc_message elsewhere = make(message_kinds::privmsg, {"#coffee"}, "elsewhere");
    s.send(elsewhere);

    s.remove_target(*tea);
    ASSERT_EQ(s.send_queue().size(), 2u);
    EXPECT_EQ(s.send_queue()[0].kind, message_kinds::notice);
    EXPECT_EQ(s.send_queue()[1].text, "elsewhere");
}

// The NICK leaves without a tick, but the session goes by its old nick as long as the server has
// not confirmed the new one.
TEST_F(sending, SetNickWithoutStoringWaitsForTheServer)
{
    session& s = open_registered();
    s.set_nick("Robert", false);
    EXPECT_EQ(s.nick(), "Ann");
    EXPECT_EQ(wire_after_welcome(s).back(), "NICK Robert");
}

}  // namespace
}  // namespace engine_test
