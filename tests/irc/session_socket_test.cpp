// Sessions over real sockets: the socket manager and a scripted loopback peer,
// under Wine. The session's logic is tested natively; here the wire decides.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine_harness.h"
#include "foundation/net/socket_manager.h"
#include "irc/flood_timer.h"
#include "irc/socket_manager_link.h"
#include "support/loopback.h"
#include "support/poll_until.h"
#include "support/scripted_peer.h"

namespace engine_test {
namespace {

using namespace std::chrono_literals;
using test_support::poll_until;
using test_support::scripted_peer;

// Runs sessions over real loopback connections against peers that follow a script, and checks the
// exact lines, time-outs and reconnection attempts that result. Two kinds of time are in play:
// bytes travel in real time while wait() serves the sockets, and the session's own timers move
// only when advance() steps the settable clock. Tests therefore alternate the two, waiting for the
// wire to catch up before they move the clock on. The derived fixtures turn reconnection on and
// add ways to count attempts and to show that nothing happens.
class over_sockets : public ::testing::Test {
protected:
    // A new session goes to the back of the manager's list, which is where it is picked up. The
    // check is an EXPECT because a fatal ASSERT can only be used in a function returning void.
    session& open(std::uint16_t port, const identity& id, const std::string& password = {})
    {
        EXPECT_TRUE(core.manager.connect(make_server("Net", "Peer", "127.0.0.1", port), id, password));
        return *core.manager.sessions().back();
    }

    // Returns false when the time runs out. The sockets are served from here, so a plain sleep in
    // a test would bring no progress.
    bool wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout = test_support::patience)
    {
        return poll_until(sockets, condition, timeout);
    }

    // The keep-alive and flood timers run on the settable clock.
    void advance(std::uint32_t ms)
    {
        // Advancing only sets the time; the timers that have fallen due run in the poll.
        core.clock.advance(ms);
        core.clock.poll();
    }

    status_texts texts;
    // The order of these members matters: the link refers to the sockets and the core to the link,
    // so each is built after what it uses and destroyed before it.
    socket_manager sockets;
    socket_manager_link link{sockets};
    test_core core{link};
    // The last argument lists the nicks to try in order: Ann, then Ann_, then Ann2.
    identity ann = make_identity("Ann", "Ann Example", "ann@example.org", true, {"Ann", "Ann_", "Ann2"});
};

TEST_F(over_sockets, RegistersWithTheExactLinesAndWalksTheAlternates)
{
    scripted_peer peer;
    // Each refusal is sent only after the nick it refuses has arrived, so the session has to walk
    // the list one step at a time.
    peer.expect("USER")
        .send_line(":peer.test 433 * Ann :Nickname is already in use")
        .expect("NICK Ann_")
        .send_line(":peer.test 433 * Ann_ :Nickname is already in use")
        .expect("NICK Ann2")
        .send_line(":peer.test 001 Ann2 :Welcome");
    peer.start();
    session& s = open(peer.port(), ann, "pw");

    ASSERT_TRUE(wait([&] { return s.registered(); })) << peer.failure();
    EXPECT_EQ(s.nick(), "Ann2");
    // PASS comes before NICK and USER, and a refused nick is followed by a new NICK alone, without
    // a second USER.
    EXPECT_EQ(peer.received_lines(), (std::vector<std::string>{"PASS pw", "NICK Ann", "USER ann 8 * :Ann Example",
                                                               "NICK Ann_", "NICK Ann2"}));
    const std::vector<std::string> shown = history_texts(*s.get_server_target(false));
    EXPECT_EQ(shown.front(), "Connecting to Peer");
    EXPECT_EQ(shown.back(), "Welcome");
}

TEST_F(over_sockets, KeepAlivePingsAndThenHangsUp)
{
    scripted_peer peer;
    // The script ends at the PING and never answers it, so the second minute below passes in
    // silence.
    peer.expect("USER").send_line(":peer.test 001 Ann :Welcome").expect("PING :");
    peer.start();
    session& s = open(peer.port(), ann);
    ASSERT_TRUE(wait([&] { return s.registered(); })) << peer.failure();

    advance(60'000);
    // The first minute's PING has to reach the peer before the clock moves again; otherwise the
    // two steps would not be told apart.
    ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
    advance(60'000);
    EXPECT_TRUE(wait([&] { return peer.client_closed(); }));
    EXPECT_TRUE(wait([&] { return s.server_connection() == nullptr; }));
    // Reconnection is off: there was no reconnection to give up.
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Disconnected from Peer");
}

TEST_F(over_sockets, AnswersServerPingsAheadOfQueuedTextAndLetsPartOvertake)
{
    core.manager.set_flood_prevention(true);
    flood_timer tick(core.clock, core.manager, 500);
    core.clock.add(&tick);

    scripted_peer peer;
    // The script fixes the order across both queues: the peer sends its PING once the PART has
    // arrived, and accepts the last text only after the PONG.
    peer.expect("USER")
        .send_line(":peer.test 001 Ann :Welcome")
        .expect("PART #b")
        .send_line("PING :queue-jumper")
        .expect("PONG :queue-jumper")
        .expect("PRIVMSG #a :three");
    peer.start();
    session& s = open(peer.port(), ann);
    ASSERT_TRUE(wait([&] { return s.registered(); })) << peer.failure();

    // All three are queued, since the clock does not move before the loop of ticks further down.
    for (const char* text : {"one", "two", "three"}) {
        irc_message line(0, message_origin::local);
        line.kind = message_kinds::privmsg;
        line.params = {"#a"};
        line.text = text;
        s.send(line);
    }
    irc_message part(0, message_origin::local);
    part.kind = message_kinds::part;
    part.params = {"#b"};
    s.send(part);

    // Four lines with no tick passed: NICK, USER, PART and PONG. The three texts are still
    // waiting.
    ASSERT_TRUE(wait([&] { return peer.received_lines().size() >= 4; })) << peer.failure();
    for (int i = 0; i < 3; ++i) {
        // Waits for the previous text to arrive before letting the next go. The counts needed are
        // 4, 5 and 6, and the last step brings the seventh line.
        ASSERT_TRUE(wait([&] { return peer.received_lines().size() >= 4u + static_cast<unsigned>(i); }));
        advance(500);
    }
    ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
    EXPECT_EQ(peer.received_lines(),
              (std::vector<std::string>{"NICK Ann", "USER ann 8 * :Ann Example", "PART #b", "PONG :queue-jumper",
                                        "PRIVMSG #a :one", "PRIVMSG #a :two", "PRIVMSG #a :three"}));
}

TEST_F(over_sockets, SixtyFourKilobytesWithoutALineEndAreDroppedToTheLineEnd)
{
    scripted_peer peer;
    // The 70,000 characters exceed 64 KB (65,536) with no line end. What follows them belongs to
    // the same line up to its CRLF, and the PING after that must be read as usual.
    peer.expect("USER")
        .send_line(":peer.test 001 Ann :Welcome")
        .send(std::string(70'000, 'x'))
        .send(" NOTICE Ann :the tail of the long line\r\nPING :alive\r\n")
        .expect("PONG :alive");
    peer.start();
    session& s = open(peer.port(), ann);
    ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
    EXPECT_TRUE(s.registered());
    const std::vector<std::string> shown = history_texts(*s.get_server_target(false));
    EXPECT_NE(std::find(shown.begin(), shown.end(), overlong_input_text), shown.end());
    // Were only the buffer thrown away, the rest of the line would look like a NOTICE of its own
    // and its text would appear here.
    for (const std::string& text : shown) EXPECT_EQ(text.find("tail"), std::string::npos) << text;
}

TEST_F(over_sockets, AServerThatPingsButNeverReadsIsCutOffAtTheOutputCap)
{
    std::uint16_t port = 0;
    socket_handle listening = test_support::listen_loopback(port, 1);
    ASSERT_TRUE(listening);
    // Written by the server thread and read by this one, hence atomic.
    std::atomic<bool> refused{false};
    std::atomic<std::size_t> pinged{0};
    // Welcomes, then sends PINGs and never reads again, until the client hangs up.
    std::thread server([&] {
        socket_handle client = test_support::accept_within(listening.get(), test_support::patience);
        std::string pending, line;
        // Reads up to the USER line, so the welcome is not sent before the registration is in.
        while (client && test_support::read_line(client.get(), pending, line, test_support::patience) && !line.starts_with("USER")) {
        }
        if (!client || !test_support::send_all(client.get(), ":peer.test 001 Ann :Welcome\r\n")) return;
        // One batch is 100 lines of 408 bytes (6 for the command, 400 of token, 2 for the line
        // end), 40,800 bytes in all. Each line calls for a PONG that nobody reads, so the client's
        // output piles up.
        const std::string pings = [] {
            std::string many;
            for (int i = 0; i < 100; ++i) many += "PING :" + std::string(400, 'p') + "\r\n";
            return many;
        }();
        while (pinged < (64u << 20) && test_support::send_all(client.get(), pings)) pinged += pings.size();
        // Set when the loop ends, whether a send failed or the 64 MiB bound was reached; the size
        // check at the end of the test tells the two apart. It stays false if no client came or
        // the welcome could not be sent.
        refused = true;
    });
    session& s = open(port, ann);
    // A longer limit than usual, since many megabytes may pass before the client hangs up.
    const bool cut_off = wait([&] { return refused.load(); }, 60s);
    listening.reset();
    // Joined before the assertion: an ASSERT that returned first would destroy a joinable thread,
    // which terminates the whole program.
    server.join();
    ASSERT_TRUE(cut_off) << pinged << " bytes of PINGs taken";
    const std::vector<std::string> shown = history_texts(*s.get_server_target(false));
    EXPECT_NE(std::find(shown.begin(), shown.end(), output_overflow_text), shown.end());
    // Half of the server thread's own bound, so a run that was never cut off fails here.
    EXPECT_LT(pinged.load(), std::size_t{32} << 20);
}

TEST_F(over_sockets, ChannelTrafficAndACtcpFloodOverTheWire)
{
    // Set before the flood arrives, because the answer to VERSION quotes all three.
    client_name = "Quillmere";
    client_version = "0.9";
    client_environment = "Wine";
    core.manager.set_flood_prevention(true);
    flood_timer tick(core.clock, core.manager, 500);
    core.clock.add(&tick);

    std::string flood;
    // Two hundred identical requests, for which the expected lines at the end hold a single
    // answer.
    for (int i = 0; i < 200; ++i) flood += ":Bob!b@h PRIVMSG Ann :\x01VERSION\x01\r\n";
    scripted_peer peer;
    peer.expect("USER")
        .send_line(":peer.test 001 Ann :Welcome")
        .send_line(":peer.test 005 Ann CASEMAPPING=rfc1459 PREFIX=(qaohv)~&@%+ :are supported")
        .expect("JOIN #t")
        .send_line(":Ann!a@h JOIN :#t")
        .send_line(":peer.test 353 Ann =#t :~Quinn %Dan Ann +Bob")
        .send_line(":peer.test 366 Ann #t :End of NAMES")
        .send(flood)
        .send_line("PING :after-the-flood")
        .expect("PONG :after-the-flood")
        .expect("PART #t")
        .expect("NOTICE Bob");
    peer.start();
    session& s = open(peer.port(), ann);
    // The welcome alone is not enough: the member prefixes are known only after the 005 line,
    // which arrives separately.
    ASSERT_TRUE(wait([&] { return s.registered() && s.prefix_modes() == "qaohv"; })) << peer.failure();
    s.get_server_target(false)->process_input("JOIN #t", false);
    advance(500);  // a JOIN waits for its tick
    ASSERT_TRUE(wait([&] {
        // Looked up as #T to show that the channel is found whatever the case. A null result just
        // means the JOIN has not come back yet.
        auto* t = static_cast<channel*>(s.find_target("#T"));
        return t && t->names_complete() && !t->members().empty();
    })) << peer.failure();
    const auto& t = static_cast<channel&>(*s.find_target("#t"));
    // Sorted by rank before name: ~, % and + in the order of the PREFIX line, then those without a
    // prefix. Bob therefore stands before Ann.
    EXPECT_EQ(member_nicks(t), (std::vector<std::string>{"~Quinn", "%Dan", "+Bob", "Ann"}));

    // The PING follows the flood on the same connection, so once its PONG is back all the requests
    // have been read.
    ASSERT_TRUE(wait([&] { return peer.received().find("PONG :after-the-flood") != std::string::npos; }))
        << peer.failure();
    // The answer to Bob is still queued as no tick has passed since, so the PART overtakes it and
    // the script expects them in that order.
    s.find_target("#t")->process_input("/part #t", false);
    // Up to 20 ticks, each with at most 200 ms of real time for the line to arrive. The loop ends
    // early once the script is through.
    for (int i = 0; i < 20 && !peer.done(); ++i) {
        advance(500);
        wait([&] { return peer.done(); }, 200ms);
    }
    ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
    EXPECT_TRUE(s.send_queue().empty()) << "so nothing leaves after the answer";

    const std::vector<std::string> lines = peer.received_lines();
    // Skips NICK and USER. The answer joins the three client values with colons:
    // Quillmere:0.9:Wine.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{"JOIN #t", "PONG :after-the-flood", "PART #t",
                                        "NOTICE Bob :\x01VERSION " + client_name + ":" + client_version + ":" +
                                            client_environment + "\x01"}));
    core.clock.remove(&tick);
}

// Three servers in one group, on ports where nothing listens, so that each attempt is refused.
class refused_rotation : public over_sockets {
protected:
    void SetUp() override
    {
        core.manager.set_reconnect_enabled(true);
        for (const char* name : {"A", "B", "C"}) {
            const std::uint16_t port = test_support::free_loopback_port();
            ASSERT_NE(port, 0);
            core.server_entries.push_back(make_server("Net", name, "127.0.0.1", port));
        }
    }

    // Refusals come from the socket manager's passes; the waits between attempts
    // pass on the settable clock.
    bool wait_until_abandoned(session& s, const session_log& log)
    {
        return wait(
            [&] {
                // The condition also moves the clock, but only between attempts: no connection,
                // and servers left to try. Moving it during an attempt could run that attempt into
                // a time-out. The interval is in seconds and the clock in milliseconds.
                if (!s.server_connection() && !s.rotation().empty()) advance(core.manager.interval() * 1000);
                return !log.with_prefix("connection_abandoned").empty();
            },
            30s);
    }

    // The servers the session tried, in order, from its "Connecting to" and
    // attempt lines.
    static std::vector<std::string> attempts(const chat_target& main)
    {
        std::vector<std::string> names;
        for (const std::string& text : history_texts(main)) {
            // "Connecting to " has 14 characters, and the name is what follows. An attempt line
            // such as "Attempt 1 of 2 on Peer" ends in the name, so the last word is taken, which
            // requires names without blanks.
            if (text.starts_with("Connecting to ")) names.push_back(text.substr(14));
            if (text.starts_with("Attempt ")) names.push_back(text.substr(text.rfind(' ') + 1));
        }
        return names;
    }
};

TEST_F(refused_rotation, TriesTheGroupRoundRobinThenAbandons)
{
    session_log* log = nullptr;
    // Attaches a session_log as soon as the manager adds the session, so that events during
    // connect itself are not missed.
    struct start_log : session_manager_observer {
        std::unique_ptr<session_log> log;
        void session_added(session& s) override { log = std::make_unique<session_log>(s); }
    } starter;
    core.manager.add_observer(&starter);
    const bool started = core.manager.connect(core.server_entries[1], ann, "");
    // The observer is a local object and the manager outlives it, so it is taken off before
    // anything can return from the test.
    core.manager.remove_observer(&starter);
    ASSERT_TRUE(started);  // the refusals arrive from the socket manager's passes
    log = starter.log.get();
    session& s = *core.manager.sessions().back();

    ASSERT_TRUE(wait_until_abandoned(s, *log));
    // Starts at entry 1, which is B, and wraps around: three servers with three attempts each make
    // nine.
    EXPECT_EQ(attempts(*s.get_server_target(false)),
              (std::vector<std::string>{"B", "C", "A", "B", "C", "A", "B", "C", "A"}));
    EXPECT_EQ(log->with_prefix("connection_abandoned").size(), 1u);
    const std::vector<std::string> shown = history_texts(*s.get_server_target(false));
    EXPECT_NE(shown[shown.size() - 2].find("(10061)"), std::string::npos);
    EXPECT_EQ(shown.back(), "Given up on A");
}

TEST_F(refused_rotation, LimitedToItsServerRetriesItOnly)
{
    // With other servers ruled out, the three tries all go to B, and the first connection counts
    // as one of them.
    core.manager.set_reconnect_any_server(false);
    core.manager.set_reconnect_retries(3);
    ASSERT_TRUE(core.manager.connect(core.server_entries[1], ann, ""));
    session& s = *core.manager.sessions().back();
    session_log log(s);
    ASSERT_TRUE(wait_until_abandoned(s, log));
    EXPECT_EQ(attempts(*s.get_server_target(false)), (std::vector<std::string>{"B", "B", "B"}));
}

// Default options (3 attempts, 120 s apart), one server: its link is lost and
// then every attempt is refused at once, or accepted and never welcomed. Each
// attempt counts once and the next one waits; nothing happens in between.
class attempts_over_sockets : public over_sockets {
protected:
    // Only reconnection is switched on; the number of attempts and the wait keep their defaults,
    // on which the 120-second steps below rely.
    void SetUp() override { core.manager.set_reconnect_enabled(true); }

    static std::vector<std::string> attempt_lines(session& s)
    {
        std::vector<std::string> lines;
        for (const std::string& text : history_texts(*s.get_server_target(false)))
            if (text.starts_with("Attempt ")) lines.push_back(text);
        return lines;
    }

    // The sockets are served a while and the link stays.
    void expect_quiet_while_connected(session& s)
    {
        // A condition that is never true makes wait() serve the sockets for the full 200 ms. Its
        // result is false by design and is ignored.
        wait([] { return false; }, 200ms);
        EXPECT_NE(s.server_connection(), nullptr);
    }

    // The sockets are served a while and the session tries nothing.
    void expect_quiet(session& s)
    {
        // Counts before and after, so it can be used at any point of a test, however many attempts
        // were made already.
        const std::size_t attempts = attempt_lines(s).size();
        wait([] { return false; }, 200ms);
        EXPECT_EQ(attempt_lines(s).size(), attempts);
        EXPECT_EQ(s.server_connection(), nullptr);
    }
};

TEST_F(attempts_over_sockets, EveryAttemptRefusedAtOnce)
{
    scripted_peer peer;
    // The peer welcomes and then closes, so this link was a real one and does not use up an
    // attempt. All three are still to come, each after its own 120 s.
    peer.expect("USER").send_line(":peer.test 001 Ann :Welcome").close();
    peer.start();
    session& s = open(peer.port(), ann);
    session_log log(s);
    ASSERT_TRUE(wait([&] { return !log.with_prefix("disconnected").empty(); })) << peer.failure();
    // The link lasted no time, so even the first attempt waits; the peer took
    // one client only.
    for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        expect_quiet(s);
        advance(120'000);
        ASSERT_TRUE(wait([&] { return attempt_lines(s).size() == attempt && s.server_connection() == nullptr; }));
    }
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
    const std::vector<std::string> shown = history_texts(*s.get_server_target(false));
    EXPECT_NE(shown[shown.size() - 2].find("(10061)"), std::string::npos);
    EXPECT_EQ(shown.back(), "Given up on Peer");
    // Five times the usual wait, to show that no timer is left once the session has given up.
    advance(600'000);
    expect_quiet(s);
}

TEST_F(attempts_over_sockets, ServerThatTalksAndNeverWelcomes)
{
    // It answers the keep-alive's PINGs but never welcomes: the attempt ends a
    // disconnect time-out after the connection all the same.
    scripted_peer talker;
    talker.expect("USER")
        .send_line(":peer.test NOTICE * :*** Looking up your hostname")
        .expect("PING")
        .send_line(":peer.test PONG peer.test :1")
        .expect("PING")
        .send_line(":peer.test PONG peer.test :2");
    talker.start();
    session& s = open(talker.port(), ann);
    ASSERT_TRUE(wait([&] { return talker.connected() && s.is_connected(); })) << talker.failure();

    advance(60'000);
    // The third line is the PING, after NICK and USER. The peer's PONG then arrives during the
    // quiet period that follows.
    ASSERT_TRUE(wait([&] { return talker.received_lines().size() >= 3; })) << talker.failure();
    expect_quiet_while_connected(s);
    advance(60'000);
    // The clock now stands 120 s after the connection. The answered PING has not put the end off.
    EXPECT_TRUE(wait([&] { return s.server_connection() == nullptr; })) << talker.failure();
    EXPECT_FALSE(s.registered());
}

TEST_F(attempts_over_sockets, ServerThatAcceptsAndNeverWelcomes)
{
    // It takes every connection, reads the registration and says nothing.
    scripted_peer silent;
    // The script is repeated for each client, so every reconnection meets the same silence.
    silent.expect("USER").to_every_client();
    silent.start();
    session& s = open(silent.port(), ann);
    session_log log(s);

    for (int connection = 1; connection <= 3; ++connection) {
        SCOPED_TRACE(connection);
        ASSERT_TRUE(wait([&] { return silent.clients() == connection && s.is_connected(); })) << silent.failure();
        // The keep-alive: a PING after 60 s of silence, the end after 60 s more.
        advance(60'000);
        advance(60'000);
        ASSERT_TRUE(wait([&] { return s.server_connection() == nullptr; }));
        // After the third connection the session has given up, so there is no next attempt to wait
        // for.
        if (connection == 3) break;
        expect_quiet(s);
        advance(120'000);
    }
    // The first connection was an attempt of its own: two more make three.
    EXPECT_EQ(attempt_lines(s), (std::vector<std::string>{"Attempt 1 of 2 on Peer", "Attempt 2 of 2 on Peer"}));
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Given up on Peer");
    advance(600'000);
    expect_quiet(s);
    // Seen from the peer as well: no further connection arrived in the ten minutes after the end.
    EXPECT_EQ(silent.clients(), 3);
}

}  // namespace
}  // namespace engine_test
