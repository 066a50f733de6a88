// Connections and listeners against a scripted loopback peer.

#include "foundation/net/connection.h"
#include "foundation/net/listener.h"
#include "foundation/net/socket_manager.h"
#include "foundation/net/socket_handle.h"
#include "socket_event_log.h"
#include "support/loopback.h"
#include "support/poll_until.h"
#include "support/scripted_peer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using test_support::poll_until;
using test_support::scripted_peer;

namespace {

// The value i * 7 % 251 is worked out first and the seed added after, so seed 0 gives 0, 7, 14 and
// so on, reaching 1 at index 36. The pattern repeats every 251 bytes, and neither 512 nor 520 is a
// multiple of that, so a lost, doubled or swapped piece shows in a comparison.
std::string pattern(std::size_t length, char seed = 0)
{
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
    return bytes;
}

std::vector<std::size_t> sizes(const std::deque<buffer>& queue)
{
    std::vector<std::size_t> result;
    for (const buffer& b : queue) result.push_back(b.size());
    return result;
}

// Gives each test its own manager and event log. Tests drive the manager through poll_until until
// a condition holds, or call the connection directly to look at its queue between steps.
class ConnectionTest : public ::testing::Test {
protected:
    // A failed connect is recorded but does not stop the test, so null can be returned. Otherwise
    // the connect may still be under way; tests that need it finished poll for is_connected.
    connection* connect_to(const scripted_peer& peer)
    {
        connection* c = manager.connect_address(INADDR_LOOPBACK, peer.port());
        EXPECT_NE(c, nullptr) << manager.last_error_text();
        return c;
    }

    socket_manager manager;
    socket_event_log log{manager};
};

TEST_F(ConnectionTest, LargeWritesArriveInChunksOfAtMost520InOrderFromFewReads)
{
    for (const std::size_t size : {std::size_t{1500}, std::size_t{60'000}}) {
        SCOPED_TRACE(size);
        log.events.clear();
        const std::uint64_t reads_before = manager.read_count();
        const std::string sent = pattern(size, static_cast<char>(size));
        scripted_peer peer;
        peer.send(sent);
        peer.start();
        connection* c = connect_to(peer);
        ASSERT_TRUE(poll_until(manager, [&] { return log.received_from(c).size() >= sent.size(); }));

        EXPECT_EQ(log.received_from(c), sent);
        std::vector<socket_event::kind> kinds;
        int chunks = 0;
        for (const socket_event& e : log.events) {
            if (e.c != c) continue;  // the earlier connection's end may be told meanwhile
            kinds.push_back(e.what);
            if (e.what != socket_event::received) continue;
            ++chunks;
            EXPECT_LE(e.data.size(), 520u);
        }
        // Even the small size needs three pieces: 1500 bytes at 520 each make 520, 520 and 460 at
        // best.
        EXPECT_GE(chunks, 3);
        // A read takes all that waits, up to 64 KiB: of 116 pieces, some came in one read.
        if (size > 10'000) {
            EXPECT_LT(manager.read_count() - reads_before, static_cast<std::uint64_t>(chunks));
        }
        ASSERT_GE(kinds.size(), 2u);
        EXPECT_EQ(kinds[0], socket_event::added);
        EXPECT_EQ(kinds[1], socket_event::connected);
    }
}

// 4000 bytes make at least eight pieces of 520 or fewer, so ending the connection at the second
// leaves others waiting, possibly from the same read. None of them may reach the observer, and
// both ways of ending must report closed exactly once.
TEST_F(ConnectionTest, HandingOnStopsWhenAnObserverClosesOrRemovesTheConnection)
{
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove);
        scripted_peer peer;
        peer.send(pattern(4000));
        peer.start();
        // The hook is in place before the first poll: the poll that finds the
        // connect done may read the peer's bytes too.
        connection* c = nullptr;
        int pieces = 0;
        log.on_received = [&](connection* from, const buffer&) {
            // The order matters: pieces of another connection are turned away before ++pieces
            // counts. Counting goes on after the second piece, so a later one would push the total
            // past 2.
            if (from != c || ++pieces != 2) return;
            if (remove)
                manager.remove(from);
            else
                from->close();
        };
        c = connect_to(peer);
        ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::closed, c); }));
        EXPECT_EQ(pieces, 2);
        EXPECT_EQ(log.count(socket_event::closed, c), 1);
        // The hook holds references to c and pieces, which end with this round, while the log
        // lives on.
        log.on_received = nullptr;
        log.events.clear();
    }
}

TEST_F(ConnectionTest, QueuedBuffersArriveWholeAndInOrder)
{
    scripted_peer peer;
    peer.start();
    connection* c = connect_to(peer);
    const std::string first(100, 'a'), large = pattern(1200, 'x'), last(50, 'c');
    // Queued without waiting for the connect to finish, so the connection must hold the buffers
    // until it can send.
    c->queue_output(buffer(first));
    c->queue_output(buffer(large));
    c->queue_output(buffer(last));
    const std::string expected = first + large + last;

    ASSERT_TRUE(poll_until(manager, [&] { return peer.received().size() >= expected.size(); }));
    EXPECT_EQ(peer.received(), expected);
    EXPECT_FALSE(c->has_output());
}

TEST_F(ConnectionTest, SendAreaTakesWholeBuffersOrPiecesOf512)
{
    scripted_peer peer;
    peer.start();
    connection* c = connect_to(peer);
    ASSERT_TRUE(poll_until(manager, [&] { return c->is_connected(); }));

    // 1,200 bytes go out as 512, 512 and 176, one piece per writable event.
    c->queue_output(buffer(pattern(1200)));
    // Called directly, because polling would let the manager drain the queue too. The first call
    // takes 512 of the 1200 bytes and leaves 688, held as 512 and 176.
    ASSERT_TRUE(c->on_writable(manager));
    EXPECT_EQ(sizes(c->send_queue()), (std::vector<std::size_t>{512, 176}));
    ASSERT_TRUE(c->on_writable(manager));
    EXPECT_EQ(sizes(c->send_queue()), (std::vector<std::size_t>{176}));
    ASSERT_TRUE(c->on_writable(manager));
    EXPECT_TRUE(c->send_queue().empty());

    // Of two 300-byte buffers only the first fits beside nothing else.
    c->queue_output(buffer(std::string(300, 'p')));
    c->queue_output(buffer(std::string(300, 'q')));
    // 300 and 300 make 600, more than the 512 that go out at a time, and the second buffer is not
    // split to fill the gap.
    ASSERT_TRUE(c->on_writable(manager));
    EXPECT_EQ(sizes(c->send_queue()), (std::vector<std::size_t>{300}));

    ASSERT_TRUE(poll_until(manager, [&] { return peer.received().size() >= 1800; }));
    EXPECT_EQ(peer.received(), pattern(1200) + std::string(300, 'p') + std::string(300, 'q'));
}

TEST_F(ConnectionTest, SendNowHandsManyBuffersToTheSocketInOrder)
{
    // A peer that does not read at first, and small socket buffers: the socket
    // takes part of the queue, cut inside a buffer, and the rest follows in order.
    std::uint16_t port = 0;
    const socket_handle listening = test_support::listen_loopback(port);
    const int small = 4096;
    // Set on the listening socket because an accepted socket inherits the size; it has to be in
    // place before the connect.
    setsockopt(listening.get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small), sizeof small);
    connection* c = manager.connect_address(INADDR_LOOPBACK, port);
    ASSERT_NE(c, nullptr);
    const socket_handle peer = test_support::accept_within(listening.get(), std::chrono::seconds(60));
    ASSERT_TRUE(peer);
    ASSERT_TRUE(poll_until(manager, [&] { return c->is_connected(); }));
    setsockopt(c->handle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);

    std::string expected;
    // Sizes 3000 to 3099 add up to 304,950 bytes, far more than the small buffers are meant to
    // hold, so that one send_now leaves a rest.
    for (int i = 0; i < 100; ++i) {
        const std::string piece = pattern(3000 + i, static_cast<char>(i));
        c->queue_output(buffer(piece));
        expected += piece;
    }
    ASSERT_TRUE(c->send_now());
    EXPECT_GT(c->queued_output(), 0u);
    EXPECT_LT(c->queued_output(), expected.size());
    EXPECT_EQ(c->send_area_fill(), 0u);

    std::string got;
    ASSERT_TRUE(poll_until(manager, [&] {
        char area[65536];
        while (test_support::wait_readable(peer.get(), std::chrono::milliseconds(0))) {
            const int n = recv(peer.get(), area, sizeof area, 0);
            if (n <= 0) break;
            got.append(area, static_cast<std::size_t>(n));
        }
        // A failed send ends the wait at once instead of after 60 seconds; the comparison below
        // then shows whether bytes are missing.
        if (!c->send_now()) return true;
        return got.size() >= expected.size();
    }, std::chrono::seconds(60)));
    EXPECT_TRUE(got == expected);
    EXPECT_FALSE(c->has_output());
}

TEST_F(ConnectionTest, ReplaceLastOutputTakesOnlyABufferStillWaiting)
{
    // Built without a manager or a socket, so nothing leaves the queue. Replacing fails while the
    // queue is empty; later, second (6 bytes) gives way to 2nd (3), which makes 5 + 3 = 8 queued.
    connection unopened(INADDR_LOOPBACK, 1);
    EXPECT_FALSE(unopened.replace_last_output(buffer("x")));
    unopened.queue_output(buffer("first"));
    unopened.queue_output(buffer("second"));
    EXPECT_TRUE(unopened.replace_last_output(buffer("2nd")));
    EXPECT_EQ(sizes(unopened.send_queue()), (std::vector<std::size_t>{5, 3}));
    EXPECT_EQ(unopened.send_queue().back().view(), "2nd");
    EXPECT_EQ(unopened.queued_output(), 8u);
}

TEST_F(ConnectionTest, CloseWhenSentDeliversTheQueueFirst)
{
    scripted_peer peer;
    peer.start();
    connection* c = connect_to(peer);
    ASSERT_TRUE(poll_until(manager, [&] { return c->is_connected(); }));

    const std::string last = pattern(1200, 'z');
    c->queue_output(buffer(last));
    c->close_when_sent();
    // The 1200 bytes are still queued, so the socket has to stay open until they are out.
    EXPECT_TRUE(c->has_socket());
    ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::closed, c); }));
    EXPECT_EQ(log.find(socket_event::closed, c)->error_code, 0);
    // The local closed event can come before the peer has read everything, so the peer's side is
    // waited for separately.
    ASSERT_TRUE(poll_until(manager, [&] { return peer.client_closed(); }));
    EXPECT_EQ(peer.received(), last);

    // Nothing queued: the socket closes at once.
    scripted_peer idle;
    idle.start();
    connection* quiet = connect_to(idle);
    ASSERT_TRUE(poll_until(manager, [&] { return quiet->is_connected(); }));
    quiet->close_when_sent();
    EXPECT_FALSE(quiet->has_socket());
}

TEST_F(ConnectionTest, PeerCloseGivesClosedAndNoReceived)
{
    scripted_peer peer;
    peer.close();
    peer.start();
    connection* c = connect_to(peer);
    ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::closed, c); }));

    EXPECT_FALSE(log.has(socket_event::received, c));
    EXPECT_EQ(log.count(socket_event::closed, c), 1);
    EXPECT_EQ(log.find(socket_event::closed, c)->error_code, 0);
    // The manager no longer lists the connection, and c serves above only as a key into the log.
    EXPECT_TRUE(manager.connections().empty());
}

TEST_F(ConnectionTest, RefusedPortReportsConnectionRefused)
{
    const std::uint16_t port = test_support::free_loopback_port();
    ASSERT_NE(port, 0);
    connection* c = manager.connect_address(INADDR_LOOPBACK, port);
    int code = 0;
    std::string text;
    // A refusal can come back from connect_address itself, as null with the error kept in the
    // manager, or later as a closed event. Either way the code and the text must be the same.
    if (c) {
        ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::closed, c); }));
        EXPECT_FALSE(log.has(socket_event::connected, c));
        code = log.find(socket_event::closed, c)->error_code;
        text = log.find(socket_event::closed, c)->error_text;
    } else {  // refused at once
        code = manager.last_error_code();
        text = manager.last_error_text();
    }
    EXPECT_EQ(code, 10061);
    EXPECT_EQ(text, "Connection refused.");
}

TEST_F(ConnectionTest, ListeningOnATakenPortReportsAddressInUse)
{
    // Another program's socket on the port.
    socket_handle other(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    int length = sizeof address;
    // The zeroed address means any interface and port 0, so the system picks a free port, which
    // getsockname then reads back.
    ASSERT_EQ(bind(other.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(other.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(listen(other.get(), 1), 0);

    EXPECT_EQ(manager.listen_port(ntohs(address.sin_port)), nullptr);
    EXPECT_EQ(manager.last_error_code(), 10048);
    EXPECT_EQ(manager.last_error_text(), "Address already in use.");
    EXPECT_TRUE(log.events.empty());

    // A port one of our own listeners holds exclusively: Winsock answers "Permission denied." there.
    listener* first = manager.listen_port(0);
    ASSERT_NE(first, nullptr) << manager.last_error_text();
    EXPECT_EQ(manager.listen_port(first->port()), nullptr);
    EXPECT_NE(manager.last_error_code(), 0);
    EXPECT_FALSE(manager.last_error_text().empty());
}

TEST_F(ConnectionTest, ListenerAcceptsPeersAsConnectedConnections)
{
    listener* l = manager.listen_port(0);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(manager.any_connected());
    connection* client = manager.connect_address(INADDR_LOOPBACK, l->port());
    ASSERT_NE(client, nullptr);
    client->queue_output(buffer("hello"));

    // The manager makes the accepted connection itself during polling, so the test gets hold of it
    // through the hook when data arrives.
    const connection* accepted = nullptr;
    log.on_received = [&](connection* c, const buffer&) { accepted = c; };
    ASSERT_TRUE(poll_until(manager, [&] { return accepted != nullptr; }));

    EXPECT_EQ(accepted->accepted_by(), l);
    EXPECT_EQ(accepted->address(), INADDR_LOOPBACK);
    EXPECT_EQ(client->local_address(), INADDR_LOOPBACK);
    const socket_event* added = log.find(socket_event::added, accepted);
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->is_listener);
    EXPECT_TRUE(log.has(socket_event::connected, accepted));
    EXPECT_EQ(log.received_from(accepted), "hello");
}

TEST_F(ConnectionTest, ScriptedPeerAnswersTheClientsLinesExactly)
{
    using namespace std::chrono_literals;
    const std::string hostile = std::string(":x PRIVMSG a :\x01\x00\xff") + "\r\r\n" + "no line end";
    scripted_peer peer;
    // The steps run in order. NEVER does not arrive within 200 ms, so the script fails there and
    // its last line is not sent, yet done() must still turn true.
    peer.expect("NICK")
        .expect("USER")
        .send_line(":irc.test 001 qm :Welcome")
        .send(hostile)
        .expect("NEVER", 200ms)
        .send_line("not sent after a failed step");
    peer.start();
    connection* c = connect_to(peer);
    c->queue_output(buffer("NICK qm\r\nUSER qm 0 * :Q\n"));
    ASSERT_TRUE(poll_until(manager, [&] { return peer.done(); }));
    ASSERT_TRUE(poll_until(manager, [&] { return log.received_from(c).size() >= 26 + hostile.size(); }));

    // The doubled carriage return and the tail without a line end arrive unchanged: the connection
    // hands on bytes and does not split them into lines.
    EXPECT_EQ(log.received_from(c), ":irc.test 001 qm :Welcome\r\n" + hostile);
    EXPECT_EQ(peer.received_lines(), (std::vector<std::string>{"NICK qm", "USER qm 0 * :Q"}));
    EXPECT_NE(peer.failure().find("NEVER"), std::string::npos) << peer.failure();
    // The peer goes on recording after its script has ended. received_lines drops CR LF and a lone
    // LF alike, while received keeps the bytes as they came.
    c->queue_output(buffer("QUIT\r\n"));
    ASSERT_TRUE(poll_until(manager, [&] { return peer.received_lines().size() == 3; }));
    EXPECT_EQ(peer.received(), "NICK qm\r\nUSER qm 0 * :Q\nQUIT\r\n");
}

TEST_F(ConnectionTest, CloseWithoutSocketAndLocalAddressWhenClosed)
{
    connection unopened(INADDR_LOOPBACK, 1);
    unopened.close();
    EXPECT_FALSE(unopened.has_socket());
    EXPECT_EQ(unopened.local_address(), 0u);
    unopened.set_error(10054);
    EXPECT_EQ(unopened.last_error_text(), "Connection reset by peer.");
    // 12345 has no text of its own, so the earlier message must give way to an empty one.
    unopened.set_error(12345);
    EXPECT_EQ(unopened.last_error_text(), "");
}

}  // namespace
