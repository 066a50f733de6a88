// The auto-mode performer in the whole client, against a scripted server that
// announces the rfc1459 case mapping.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "support/hostile_names.h"
#include "support/poll_until.h"
#include "support/scripted_peer.h"

namespace {

using test_support::scripted_peer;

// Every entry gets "*" as the server half of its scope, so it belongs to a whole server group. The
// default empty reason is what the row without a trailing parameter relies on.
auto_mode_entry auto_mode(const std::string& group, const std::string& mask_text, const std::string& channel,
                          std::int32_t type, const std::string& reason = {})
{
    return {{group, "*"}, read_stored_mask(mask_text), channel, type, reason};
}

// Registration as Ann (or, when Ann is taken, as the alternate Ann_) with the
// server's CASEMAPPING=rfc1459.
void register_ann(scripted_peer& peer, bool ann_taken = false)
{
    // Nothing is answered before the client's USER, so the replies below meet a session that is
    // already registering.
    peer.expect("USER");
    // The 433 refuses Ann, and the script goes on only once NICK Ann_ has come in. The welcome
    // below then confirms a nick that the client really asked for.
    if (ann_taken) peer.send_line(":peer.test 433 * Ann :in use").expect("NICK Ann_");
    const std::string nick = ann_taken ? "Ann_" : "Ann";
    // The 005 goes out ahead of the JOIN lines a test appends, so the rfc1459 mapping is announced
    // before the first name has to be compared.
    peer.send_line(":peer.test 001 " + nick + " :Welcome")
        .send_line(":peer.test 005 " + nick + " CASEMAPPING=rfc1459 :are supported");
}

// Each test writes its script before calling this, because the peer starts here. The result is
// null when the connection is refused; otherwise the session manager keeps ownership and the
// pointer is only borrowed.
session* connect_ann(client_core& core, scripted_peer& peer)
{
    peer.start();
    server entry;
    entry.server_group = "Net";
    entry.server_name = "Peer";
    entry.host = "127.0.0.1";
    entry.port_ranges = {{peer.port(), peer.port()}};
    identity ann;
    ann.nick = "Ann";
    ann.email = "ann@example.org";
    ann.alternate_nicks = {"Ann_"};
    if (!core.sessions().connect(entry, ann, "")) return nullptr;
    return core.sessions().sessions().back().get();
}

bool wait(client_core& core, const scripted_peer& peer)
{
    // Runs the client's sockets until the peer has finished its script. The peer's failure text,
    // printed by the callers, tells which step was missed.
    return test_support::poll_until(core.sockets(), [&] { return peer.done(); });
}

// Keeps the order of arrival and drops the lines of registration and the PONG, so a test can
// compare the result exactly and an empty list means that no mode or kick went out.
std::vector<std::string> modes_and_kicks(const scripted_peer& peer)
{
    std::vector<std::string> lines;
    for (const std::string& line : peer.received_lines())
        if (line.starts_with("MODE ") || line.starts_with("KICK ")) lines.push_back(line);
    return lines;
}

TEST(AutoModePerformer, JoinsGetWhatTheirEntriesSay)
{
    using namespace auto_mode_type;
    struct performer_case {
        const char* what;
        std::vector<auto_mode_entry> entries;
        std::vector<std::string> received;
        std::vector<std::string> sent;
        bool ann_taken = false;
    };
    // Replies repeat the channel and nick as the JOIN spelled them, not as the entry did: "#c{"
    // matches "#C[" and the answer names #C[. In the row about cut lines, the first host makes a
    // ban of 15 + 500 + 2 = 517 bytes, over the 512 an IRC line may have. The second host is
    // short, but the kick's reason gives 13 + 500 + 2 = 515 bytes, so the ban is held back with
    // it. Both joins still get their voice.
    const performer_case cases[] = {
        {"operator status", {auto_mode("Net", "bob", "#c", op)}, {":bob!b@h JOIN #c"}, {"MODE #c +o bob"}},
        {"a ban by nick bans the host, then kicks",
         {auto_mode("Net", "bob", "#c", ban_kick, "go away")},
         {":bob!b@h JOIN #c"},
         {"MODE #c +b *!*@h", "KICK #c bob :go away"}},
        {"no host: the nick is banned", {auto_mode("Net", "bob", "#c", ban_kick, "go away")}, {":bob JOIN #c"},
         {"MODE #c +b bob!*@*", "KICK #c bob :go away"}},
        {"no reason, no trailing parameter", {auto_mode("Net", "bob", "#c", ban_kick)}, {":bob!b@h JOIN :#c"},
         {"MODE #c +b *!*@h", "KICK #c bob"}},
        {"op and voice, in list order", {auto_mode("Net", "bob", "*", op), auto_mode("Net", "bob", "#c", voice)},
         {":Bob!b@h JOIN #c"}, {"MODE #c +o Bob", "MODE #c +v Bob"}},
        {"channel and nick under rfc1459", {auto_mode("Net", "b[b", "#c{", op)}, {":B{B!b@h JOIN #C["},
         {"MODE #C[ +o B{B"}},
        {"a type from a hand-edited file", {auto_mode("Net", "bob", "#c", 7)}, {":bob!b@h JOIN #c"}, {"MODE #c"}},
        {"a ban or a kick a server would cut sends neither",
         {auto_mode("Net", "bob", "#c", ban_kick, std::string(500, 'r')), auto_mode("Net", "bob", "#c", voice)},
         {":bob!b@" + std::string(500, 'h') + " JOIN #c", ":bob!b@h JOIN #c"},
         {"MODE #c +v bob", "MODE #c +v bob"}},
        {"the identity's nick", {auto_mode("Net", "*", "*", ban_kick)}, {":Ann!a@h JOIN #c"}, {}},
        {"the alternate nick in use", {auto_mode("Net", "*", "*", ban_kick)}, {":ann_!a@h JOIN #c"}, {}, true},
        {"another server group", {auto_mode("Other", "bob", "#c", op)}, {":bob!b@h JOIN #c"}, {}},
        {"other kinds",
         {auto_mode("Net", "bob", "*", op)},
         {":bob!b@h PART #c", ":bob!b@h NICK bobby", ":bobby!b@h NICK bob", ":bob!b@h PRIVMSG #c :JOIN #c"},
         {}},
        {"a channel with parameters after it", {auto_mode("Net", "bob", "*", op)}, {":bob!b@h JOIN :#c x"}, {}},
        {"no channel at all", {auto_mode("Net", "bob", "*", op)}, {":bob!b@h JOIN :c", ":bob!b@h JOIN"}, {}},
    };
    // Each row has a core and a peer of its own, so neither entries nor received lines carry over
    // to the next.
    for (const performer_case& c : cases) {
        SCOPED_TRACE(c.what);
        client_core core;
        for (const auto_mode_entry& e : c.entries) core.auto_mode_list().add_entry(e);
        scripted_peer peer;
        register_ann(peer, c.ann_taken);
        for (const std::string& line : c.received) peer.send_line(line);
        // The PONG answers a line sent after all the joins. Once it arrives, whatever the joins
        // caused has been sent before it, which makes the check for silence meaningful.
        peer.send_line("PING :sync").expect("PONG :sync");
        ASSERT_NE(connect_ann(core, peer), nullptr);
        ASSERT_TRUE(wait(core, peer)) << peer.failure();
        EXPECT_EQ(modes_and_kicks(peer), c.sent);
    }
}

TEST(AutoModePerformer, NamesNoCommandCouldCarrySendNothing)
{
    using namespace auto_mode_type;
    client_core core;
    // Matches every sender and channel, so that only the names themselves can keep a mode from
    // being sent.
    core.auto_mode_list().add_entry(auto_mode("Net", "*", "*", op));
    // Matches only a host with a comma, which is the last JOIN of the script.
    core.auto_mode_list().add_entry(auto_mode("Net", "*!*@*,*", "*", ban_kick));
    scripted_peer peer;
    register_ann(peer);
    // A channel's name comes whole in the text; a sender's nick ends at a blank,
    // a line break or a NUL, but may hold a comma.
    for (const auto& name : test_support::hostile_names()) peer.send_line(":bob!b@h JOIN :" + name.channel);
    peer.send_line(":a,b!b@h JOIN #c");
    // Senders read as carl, but named otherwise: a mode for carl would go to another.
    peer.send_line(":#carl!c@h JOIN #c");
    peer.send_line(":@carl!c@h JOIN #c");
    // A host with a comma: its ban mask would be a list.
    peer.send_line(":carl!c@h,x JOIN #c");
    peer.send_line("PING :sync").expect("PONG :sync");
    ASSERT_NE(connect_ann(core, peer), nullptr);
    ASSERT_TRUE(wait(core, peer)) << peer.failure();
    // The one line comes from carl with the host "h,x": his nick and channel are fine, so the
    // operator entry applies, while the ban and its kick are both dropped.
    EXPECT_EQ(modes_and_kicks(peer), std::vector<std::string>{"MODE #c +o carl"});
}

TEST(AutoModePerformer, RepeatedJoinsWaitingInTheQueueDoNotPileUp)
{
    client_core core;
    core.sessions().set_flood_prevention(true);  // and no tick: the queue waits for the test
    core.auto_mode_list().add_entry(auto_mode("Net", "bob", "#c", auto_mode_type::op));
    scripted_peer peer;
    register_ann(peer);
    // All thirty joins ask for the same MODE while the first one is still queued, so one line has
    // to remain.
    for (int i = 0; i < 30; ++i) peer.send_line(":bob!b@h JOIN #c");
    // The script stops at the MODE until the test releases the queue. The PONG gets through before
    // that, so it does not wait behind queued lines.
    peer.send_line("PING :first").expect("PONG :first").expect("MODE #c +o bob");
    peer.send_line(":bob!b@h JOIN #c").send_line("PING :second").expect("PONG :second");
    session* s = connect_ann(core, peer);
    ASSERT_NE(s, nullptr);
    const auto answered = [&](const std::string& pong) {
        const std::vector<std::string> lines = peer.received_lines();
        return std::find(lines.begin(), lines.end(), pong) != lines.end();
    };
    // Waiting for the peer to finish would never succeed here, since its script needs the MODE
    // that is still held in the queue. The received lines are searched for the first PONG instead.
    ASSERT_TRUE(test_support::poll_until(core.sockets(), [&] { return answered("PONG :first"); })) << peer.failure();
    ASSERT_EQ(s->send_queue().size(), 1u);
    EXPECT_EQ(s->send_queue().front().serialize(), "MODE #c +o bob\r\n");

    // Releases exactly one line. That lets the script go on to the last JOIN, which queues a new
    // MODE that is never sent, so the peer has still seen only one.
    s->send_next_queued();
    ASSERT_TRUE(wait(core, peer)) << peer.failure();
    EXPECT_EQ(modes_and_kicks(peer), std::vector<std::string>{"MODE #c +o bob"});
    EXPECT_EQ(s->send_queue().size(), 1u) << "a join after the line went is handled again";
}

}  // namespace
