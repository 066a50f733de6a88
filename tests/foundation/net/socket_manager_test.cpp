// The socket manager's poll: batching, event order, re-entrancy and lookups.

#include "foundation/net/socket_manager.h"
#include "socket_event_log.h"
#include "support/poll_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

using test_support::poll_until;

namespace {

// Echoes every chunk it receives, from a socket manager of its own on another thread.
class echo_server : private socket_observer {
public:
    // Blocks until the thread has tried to open its listener, so port() is settled when the
    // constructor returns; it is 0 if listening failed. The thread is started in the body rather
    // than in the initialiser list because run() reads `stopping_`, which is declared, and so
    // initialised, after `thread_`.
    echo_server()
    {
        std::promise<std::uint16_t> port;
        auto ready = port.get_future();
        thread_ = std::thread([this, &port] { run(port); });
        port_ = ready.get();
    }
    // The thread uses this object as its observer and reads `stopping_`, so it must have ended
    // before the members go. The loop looks at the flag once per pass, which keeps the join short.
    ~echo_server()
    {
        stopping_ = true;
        thread_.join();
    }
    std::uint16_t port() const { return port_; }

private:
    void run(std::promise<std::uint16_t>& port)
    {
        // The manager is created, polled and destroyed on this thread and needs no lock. Only the
        // promise and the atomic flag cross between the threads.
        socket_manager manager;
        manager.add_observer(this);
        // Port 0 lets the system pick a free port, so several servers or test runs do not collide.
        listener* l = manager.listen_port(0);
        port.set_value(l ? l->port() : 0);
        while (!stopping_) {
            manager.poll(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        manager.remove_observer(this);
    }
    void added(connection*, bool) override {}
    void closed(connection*) override {}
    void connected(connection*) override {}
    // Only queues the bytes; the polls in run() write them. Nothing is echoed unless that loop
    // keeps turning.
    void received(connection* c, buffer* data) override { c->queue_output(*data); }

    std::thread thread_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
};

class SocketManagerTest : public ::testing::Test {
protected:
    socket_manager manager;
    // Declared after `manager`, so it is destroyed first and unregisters from a manager that still
    // exists.
    socket_event_log log{manager};
};

// With no sockets there is nothing to wait on, and Winsock's select reports an error for three
// empty sets. Such a poll must still count as a success.
TEST_F(SocketManagerTest, PollWithoutConnectionsSucceeds)
{
    EXPECT_TRUE(manager.started());
    EXPECT_TRUE(manager.poll(10));
    EXPECT_TRUE(manager.poll(0));
    EXPECT_FALSE(manager.any_connected());
}

TEST_F(SocketManagerTest, ServesMoreConnectionsThanOneSelectBatch)
{
    echo_server server;
    ASSERT_NE(server.port(), 0);
    std::vector<connection*> clients;
    // Winsock's select takes 64 sockets per set by default, so 65 connections leave one over for a
    // second batch.
    for (int i = 0; i < 65; ++i) {
        connection* c = manager.connect_address(INADDR_LOOPBACK, server.port());
        ASSERT_NE(c, nullptr) << i << ": " << manager.last_error_text();
        // Queued before the connection is established: the manager has to keep the bytes until
        // they can be written.
        c->queue_output(buffer("ping " + std::to_string(i) + "\r\n"));
        clients.push_back(c);
    }
    // Only the client ends count here. The ends accepted by the echo server belong to its own
    // manager.
    ASSERT_EQ(manager.connections().size(), 65u);

    // Compares lengths only, to know when to stop polling: "ping 7\r\n" is complete at 8 bytes,
    // "ping 64\r\n" at 9. The contents are checked afterwards, so a wrong echo shows up as
    // differing text and not as a timeout.
    const auto all_echoed = [&] {
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (log.received_from(clients[i]).size() < ("ping " + std::to_string(i) + "\r\n").size()) return false;
        return true;
    };
    ASSERT_TRUE(poll_until(manager, all_echoed));
    for (std::size_t i = 0; i < clients.size(); ++i) {
        EXPECT_EQ(log.received_from(clients[i]), "ping " + std::to_string(i) + "\r\n");
        EXPECT_EQ(log.count(socket_event::connected, clients[i]), 1);
    }
}

TEST_F(SocketManagerTest, ObserverMayCloseAnotherAndOpenANewConnectionWhileReceiving)
{
    echo_server server;
    connection* a = manager.connect_address(INADDR_LOOPBACK, server.port());
    connection* b = manager.connect_address(INADDR_LOOPBACK, server.port());
    ASSERT_TRUE(a && b);
    a->queue_output(buffer("a"));
    b->queue_output(buffer("b"));
    ASSERT_TRUE(poll_until(manager, [&] { return a->is_connected() && b->is_connected() && !a->has_output() && !b->has_output(); }));
    // Let both echoes arrive, so both connections are readable in one cycle. On a
    // loaded machine one echo may already have been read above: only what follows counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    log.events.clear();

    connection* first = nullptr;
    connection* newcomer = nullptr;
    log.on_received = [&](connection* c, const buffer&) {
        // Acts on the first read only, so exactly one connection is closed and one opened,
        // whichever of the two is read first.
        if (first) return;
        first = c;
        (c == a ? b : a)->close();
        newcomer = manager.connect_address(INADDR_LOOPBACK, server.port());
    };
    // One pass meets both echoes. While it delivers the first, the hook closes the other
    // connection and adds a new one, so the pass must cope with its set of connections changing
    // under it.
    EXPECT_TRUE(manager.poll(10));
    ASSERT_NE(first, nullptr);
    connection* other = first == a ? b : a;
    ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::closed, other) && newcomer && newcomer->is_connected(); }));

    EXPECT_EQ(log.count(socket_event::closed, other), 1);
    // Its echo was already waiting in the socket, but a connection closed by the program must
    // deliver nothing more. It closes with error 0, since nothing failed.
    EXPECT_FALSE(log.has(socket_event::received, other));
    EXPECT_EQ(log.find(socket_event::closed, other)->error_code, 0);
    EXPECT_EQ(log.count(socket_event::connected, newcomer), 1);
    // The first connection and the newcomer remain; the closed one has been dropped.
    EXPECT_EQ(manager.connections().size(), 2u);
}

TEST_F(SocketManagerTest, PollFromInsideANotificationReturnsAtOnce)
{
    echo_server server;
    connection* c = manager.connect_address(INADDR_LOOPBACK, server.port());
    ASSERT_NE(c, nullptr);
    c->queue_output(buffer("x"));
    std::vector<bool> inner_results;
    std::size_t events_before = 0, events_after = 0;
    // The event count is taken on both sides of the inner poll. If that poll did any work, the
    // nested callbacks would add events and the two counts would differ.
    log.on_connected = [&](connection*) {
        events_before = log.events.size();
        inner_results.push_back(manager.poll(0));
        events_after = log.events.size();
    };
    log.on_received = [&](connection*, const buffer&) { inner_results.push_back(manager.poll(0)); };
    ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::received, c); }));

    // One refusal comes from the connect hook and one from the receive hook. The single byte "x"
    // cannot arrive in two chunks, so there are exactly two results.
    EXPECT_EQ(inner_results, (std::vector<bool>{false, false}));
    EXPECT_EQ(events_before, events_after);
}

TEST_F(SocketManagerTest, UserCloseIsReportedOnceAtTheNextPoll)
{
    echo_server server;
    connection* c = manager.connect_address(INADDR_LOOPBACK, server.port());
    ASSERT_TRUE(poll_until(manager, [&] { return c->is_connected(); }));
    c->close();
    // close() itself notifies nobody, so code that calls it is not re-entered by its own
    // observers. The next poll reports the close, and the poll after that shows it is not reported
    // again.
    EXPECT_FALSE(log.has(socket_event::closed, c));
    EXPECT_TRUE(manager.poll(10));
    EXPECT_TRUE(manager.poll(10));
    EXPECT_EQ(log.count(socket_event::closed, c), 1);
    EXPECT_TRUE(manager.connections().empty());
}

TEST_F(SocketManagerTest, HostNameIsResolvedBeforeConnecting)
{
    // The manager connects to its own listener, so the same polls that collect the lookup's answer
    // also accept the connection.
    listener* l = manager.listen_port(0);
    ASSERT_NE(l, nullptr);
    connection* c = manager.connect_host("localhost", l->port());
    ASSERT_NE(c, nullptr) << manager.last_error_text();
    // The connection exists and has been announced before its name is resolved; until a poll takes
    // the answer, its address is this marker.
    EXPECT_EQ(c->address(), connection::unresolved);
    EXPECT_TRUE(log.has(socket_event::added, c));
    EXPECT_EQ(manager.pending_lookups(), 1u);

    ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::connected, c); }));
    // INADDR_LOOPBACK is in host byte order, 0x7F000001, and so is the address a connection
    // reports.
    EXPECT_EQ(c->address(), INADDR_LOOPBACK);
    EXPECT_EQ(manager.pending_lookups(), 0u);
}

TEST_F(SocketManagerTest, DottedAddressConnectsWithoutLookup)
{
    listener* l = manager.listen_port(0);
    connection* c = manager.connect_host("127.0.0.1", l->port());
    ASSERT_NE(c, nullptr);
    // The dotted form is converted within the call, so the address is known before any poll and no
    // lookup is started.
    EXPECT_EQ(c->address(), INADDR_LOOPBACK);
    EXPECT_EQ(manager.pending_lookups(), 0u);
    EXPECT_TRUE(poll_until(manager, [&] { return log.has(socket_event::connected, c); }));
}

TEST_F(SocketManagerTest, UnresolvableNameClosesWithTheResolverError)
{
    // A label over 63 characters fails inside the resolver, before any query leaves the machine.
    const std::string name = std::string(70, 'q') + ".invalid";
    connection* c = manager.connect_host(name, 6667);
    // A bad name is no failure of the call itself: the connection is handed out, and the error
    // arrives later with its closed event.
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::closed, c); }));

    const socket_event* closed = log.find(socket_event::closed, c);
    // Any code from 11001 to 11004 will do, since resolvers may differ in how they refuse a
    // malformed name.
    EXPECT_GE(closed->error_code, 11001);
    EXPECT_LE(closed->error_code, 11004);
    EXPECT_FALSE(closed->error_text.empty());
    EXPECT_FALSE(log.has(socket_event::connected, c));
}

TEST_F(SocketManagerTest, AllOnesAddressCountsAsUnresolved)
{
    // Its value is inet_addr's failure value, so it goes to the resolver, whose
    // answer is again all ones: no address, and no error either.
    connection* c = manager.connect_host("255.255.255.255", 6667);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(manager.pending_lookups(), 1u);
    ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::closed, c); }));
    EXPECT_EQ(log.find(socket_event::closed, c)->error_code, 0);
    EXPECT_EQ(log.find(socket_event::closed, c)->error_text, "");
}

TEST_F(SocketManagerTest, PortsOutsideTheirRangeAreRefusedNotWrapped)
{
    // 70000 would wrap to 4464, 65536 to 0.
    listener* l = manager.listen_port(4464);
    // Gives a wrapped port somewhere to arrive: were 70000 cut to 16 bits, 70000 - 65536 = 4464
    // would reach this listener and the connect would succeed.
    ASSERT_NE(l, nullptr);
    for (const int port : {70000, 65536 + 4464, 0, -1}) {
        SCOPED_TRACE(port);
        for (connection* c : {manager.connect_host("127.0.0.1", port), manager.connect_host("localhost", port),
                              manager.connect_address(INADDR_LOOPBACK, port)}) {
            EXPECT_EQ(c, nullptr);
            EXPECT_EQ(manager.last_error_code(), 10049);
            EXPECT_EQ(manager.last_error_text(), "Cannot assign requested address.");
        }
    }
    // 0 is left out here: it is refused when connecting, but for a listener it asks for any free
    // port.
    for (const int port : {65536 + 4464, -1}) {
        EXPECT_EQ(manager.listen_port(port), nullptr);
        EXPECT_EQ(manager.last_error_code(), 10049);
    }
    // Just the listener: a refused call leaves no half-made connection behind.
    EXPECT_EQ(manager.connections().size(), 1u);
}

// A waiting loop wakes for the readiness event alone, which tells of reads,
// accepts and closes: everything else must keep the loop coming back.
TEST_F(SocketManagerTest, WorkTheReadinessEventDoesNotTellOfIsReportedUntilItIsDone)
{
    listener* l = manager.listen_port(0);
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(manager.has_unsignalled_work()) << "a listener waits for the event";
    connection* c = manager.connect_host("localhost", l->port());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(manager.has_unsignalled_work()) << "a name being looked up";
    // Three are the listener, c and the end accepted from it. Waiting for all of them means that
    // nothing is still in progress at the next check.
    ASSERT_TRUE(poll_until(manager, [&] { return log.has(socket_event::connected, c) && manager.connections().size() == 3; }));
    EXPECT_FALSE(manager.has_unsignalled_work()) << "connected and quiet";

    c->queue_output(buffer("waiting\r\n"));
    // Queuing bytes raises no event, so a loop that slept on the event alone would leave them
    // unsent. The flag stays up until a poll has written them.
    EXPECT_TRUE(manager.has_unsignalled_work()) << "bytes to write";
    ASSERT_TRUE(poll_until(manager, [&] { return !c->has_output(); }));
    EXPECT_FALSE(manager.has_unsignalled_work());
}

TEST_F(SocketManagerTest, RemovingAConnectionCancelsItsLookup)
{
    connection* c = manager.connect_host("localhost", 6667);
    ASSERT_NE(c, nullptr);
    // The closed event is sent from within remove(): no poll runs before the log is checked below.
    manager.remove(c);
    EXPECT_EQ(manager.pending_lookups(), 0u);
    EXPECT_EQ(log.count(socket_event::closed, c), 1);
    // The lookup's thread may still be running. Its answer must not reach the removed connection
    // in a later poll.
    EXPECT_TRUE(manager.poll(10));
}

}  // namespace

// Polls as long as the readiness event is signalled (a spinning event: 100).
int polls_while_signalled(socket_manager& manager)
{
    int polls = 0;
    // A timeout of 0 only looks at the event without waiting. Each poll is expected to settle what
    // the event told of, so the loop normally ends after a pass or two; the limit keeps an event
    // that never settles from hanging the test.
    while (polls < 100 && WaitForSingleObject(manager.readiness_event(), 0) == WAIT_OBJECT_0) {
        manager.poll(10);
        ++polls;
    }
    return polls;
}

TEST_F(SocketManagerTest, TheReadinessEventWakesForArrivingBytesAndThePollThatReadsThemSettlesIt)
{
    echo_server server;
    connection* c = manager.connect_address(INADDR_LOOPBACK, server.port());
    ASSERT_NE(c, nullptr);
    c->queue_output(buffer("one\r\n"));
    ASSERT_TRUE(poll_until(manager, [&] { return log.received_from(c) == "one\r\n"; }));
    // Up to two further passes are allowed for signals left over from connecting and writing.
    // After them the event has to stay quiet.
    EXPECT_LE(polls_while_signalled(manager), 2);
    const HANDLE ready = manager.readiness_event();
    EXPECT_EQ(WaitForSingleObject(ready, 100), WAIT_TIMEOUT) << "a quiet connected socket";

    c->queue_output(buffer("two\r\n"));
    // This pass sends "two". From here on the test waits on the event without polling, so only the
    // arriving echo can wake it.
    EXPECT_TRUE(manager.poll(10));
    ASSERT_EQ(WaitForSingleObject(ready, 5000), WAIT_OBJECT_0) << "the echo arrived";
    // A single pass must both read the echo and clear the signal. A signal left set would wake a
    // waiting loop again and again for nothing.
    EXPECT_TRUE(manager.poll(10));
    EXPECT_EQ(log.received_from(c), "one\r\ntwo\r\n");
    EXPECT_EQ(WaitForSingleObject(ready, 100), WAIT_TIMEOUT) << "the poll that read left no signal behind";
}

TEST_F(SocketManagerTest, APassThatEndsOnItsBudgetSaysSoAndOneThatRunsDryDoesNot)
{
    echo_server server;
    connection* c = manager.connect_address(INADDR_LOOPBACK, server.port());
    ASSERT_NE(c, nullptr);
    const std::string sent(8192, 'x');
    c->queue_output(buffer(sent));
    // A slow reader: the pass that reads the echo runs past its budget of 1 ms.
    log.on_received = [](connection*, const buffer&) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool spent = false;
    while (!spent && std::chrono::steady_clock::now() < deadline) {
        manager.poll(1);
        // Read after each pass, because the flag speaks of the latest pass only: one that runs dry
        // clears it again, as the end of this test shows.
        spent = manager.budget_spent();
    }
    EXPECT_TRUE(spent);

    // With the slow hook gone, a pass can finish inside its 10 ms and run dry.
    log.on_received = nullptr;
    ASSERT_TRUE(poll_until(manager, [&] { return log.received_from(c).size() == sent.size(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(manager.poll(10));
    EXPECT_FALSE(manager.budget_spent()) << "nothing was left to read";
}

namespace {

// Bytes waiting in the socket, read or not.
bool socket_holds(const connection& c, std::size_t size)
{
    // The manager is not polled here, so nothing is read meanwhile; the echo server fills the
    // socket from its own thread. FIONREAD counts the waiting bytes without taking them. A failing
    // call is retried like a short count, until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + test_support::patience;
    for (;;) {
        u_long waiting = 0;
        if (ioctlsocket(c.handle(), FIONREAD, &waiting) == 0 && waiting >= size) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST_F(SocketManagerTest, AReadTheBudgetCutsShortGoesOnInLaterCyclesInOrderAfterWhatOthersBring)
{
    echo_server server;
    connection* flood = manager.connect_address(INADDR_LOOPBACK, server.port());
    connection* calm = manager.connect_address(INADDR_LOOPBACK, server.port());
    ASSERT_NE(flood, nullptr);
    ASSERT_NE(calm, nullptr);
    ASSERT_TRUE(poll_until(manager, [&] { return flood->is_connected() && calm->is_connected(); }));
    std::string sent;
    // The numbered lines make a lost, repeated or swapped piece visible when the whole text is
    // compared at the end. The loop stops at the first line that brings the total to 16 areas or
    // more.
    for (int n = 0; sent.size() < 16 * connection::area_size; ++n) sent += "flood line " + std::to_string(n) + "\r\n";
    flood->queue_output(buffer(sent));
    // Writes at once, without a poll. A poll could already read part of the echo and spoil the
    // wait for all of it below.
    ASSERT_TRUE(flood->send_now());
    // The whole echo waits in the socket, so the first read takes many pieces.
    ASSERT_TRUE(socket_holds(*flood, sent.size()));

    // A slow reader: every piece spends the pass's budget. Under load a pass may
    // find its budget spent before it reads anything, so it is polled until it does.
    std::vector<const connection*> order;
    log.on_received = [&](connection* c, const buffer&) {
        order.push_back(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    for (int tries = 0; tries < 100 && order.empty(); ++tries) EXPECT_TRUE(manager.poll(1));
    ASSERT_FALSE(order.empty());
    EXPECT_LT(log.received_from(flood).size(), sent.size()) << "the rest held";
    EXPECT_TRUE(flood->has_held_input());
    EXPECT_TRUE(manager.has_unsignalled_work()) << "no readiness event tells of held bytes";

    // The index the next chunk will get. No poll runs until calm's bytes are in its socket, so if
    // the flood has delivered one piece, this is 1 and order[1] must be calm.
    const std::size_t before_calm = order.size();
    calm->queue_output(buffer("calm\r\n"));
    ASSERT_TRUE(calm->send_now());
    ASSERT_TRUE(socket_holds(*calm, 6));
    ASSERT_TRUE(poll_until(manager, [&] { return !log.received_from(calm).empty(); }));
    ASSERT_GT(order.size(), before_calm);
    EXPECT_EQ(order[before_calm], calm) << "the connection that just spoke goes before the held flood";
    EXPECT_EQ(log.received_from(calm), "calm\r\n");

    // The hook still sleeps 5 ms per piece, so the held input is handed out over many passes.
    ASSERT_TRUE(poll_until(manager, [&] { return log.received_from(flood).size() == sent.size(); }));
    EXPECT_EQ(log.received_from(flood), sent) << "in order, nothing lost or read twice";
    EXPECT_FALSE(flood->has_held_input());
}
