// Sending and receiving over real loopback sockets, against raw peers that play
// the other side byte by byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "dcc_fixture.h"
#include "foundation/stored_file.h"
#include "support/loopback.h"
#include "irc/session.h"

namespace dcc_test {
namespace {

using events = std::vector<std::string>;

class dcc_send : public dcc_fixture {
protected:
    void SetUp() override { s = &connected_session(); }

    // Offers a file of `size` bytes to Bob; the file's content.
    std::string offer(std::size_t size)
    {
        const std::string content = pattern(size, 3);
        write_file(L"a.bin", content);
        EXPECT_TRUE(dcc->send_file(*s, "Bob", ansi_path(L"a.bin"), "a.bin"));
        return content;
    }

    session* s = nullptr;
};

TEST_F(dcc_send, StreamsTheFileToTheFirstPeer)
{
    const auto whole = [](std::size_t n) {
        const std::string size = std::to_string(n);
        return events{"added offer", "added send", "started send " + size, "closed offer 0/0", "removed offer",
                      "closed send " + size + "/" + size, "removed send"};
    };
    struct row {
        std::size_t size;
        events expected;
    };
    const row rows[] = {
        // Nothing to send: the send ends before the offer it came from.
        {0, {"added offer", "added send", "started send 0", "closed send 0/0", "removed send", "closed offer 0/0",
             "removed offer"}},
        {1024, whole(1024)},
        {1025, whole(1025)},
        {5000, whole(5000)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.size);
        log->events.clear();
        const std::string content = offer(r.size);
        std::string got;
        const auto receiver = take_offer([&](socket_handle& c) { got = receive_acknowledging(c.get()); });
        ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); })) << receiver->failure();
        EXPECT_EQ(got, content);  // and the sender closed after the last acknowledgement
        EXPECT_EQ(log->events, r.expected);
    }
}

TEST_F(dcc_send, EachChunkWaitsForTheAcknowledgementOfEverythingSent)
{
    // 1,025 bytes: one chunk of 1,024, and a second of 1 byte that only the
    // acknowledgement 1,024 releases.
    struct row {
        const char* name;
        std::vector<std::string> answers;  // sent one by one, a pause between them
        bool releases;
    };
    const std::string ack = big_endian(1024);
    const row rows[] = {
        {"whole", {ack}, true},
        {"split 2 + 2", {ack.substr(0, 2), ack.substr(2)}, true},
        {"two in one block, the last right", {big_endian(500) + ack}, true},
        {"two in one block, the last wrong", {ack + big_endian(500)}, false},
        {"wrong", {big_endian(1000)}, false},
        {"too long", {ack + ack.substr(0, 3)}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        log->events.clear();
        const std::string content = offer(1025);
        std::string first, rest;
        bool early = false, closed_after_last = false;
        const auto receiver = take_offer([&](socket_handle& c) {
            first = read_bytes(c.get(), 1024);
            for (std::size_t i = 0; i < r.answers.size(); ++i) {
                // Before the last piece of the answer nothing more may come.
                if (!stays_quiet(c.get(), 150ms)) early = true;
                send(c.get(), r.answers[i].data(), static_cast<int>(r.answers[i].size()), 0);
            }
            if (!r.releases) {
                early = early || !stays_quiet(c.get(), 300ms);
                return;  // hang up with the second chunk still held back
            }
            rest = read_bytes(c.get(), 1);
            const std::string last = big_endian(1025);
            send(c.get(), last.data(), 4, 0);
            closed_after_last = closes_within(c.get());
        });
        ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); })) << receiver->failure();
        EXPECT_EQ(first, content.substr(0, 1024));
        EXPECT_FALSE(early);
        if (r.releases) {
            EXPECT_EQ(rest, content.substr(1024));
            EXPECT_TRUE(closed_after_last);
            EXPECT_EQ(log->events.at(5), "closed send 1025/1025");
        } else {
            // The peer's orderly close ends the send short, with no failure.
            EXPECT_EQ(log->events.at(5), "closed send 1024/1025");
        }
        EXPECT_EQ(log->events.back(), "removed send");
        EXPECT_EQ(log->events.size(), 7u);
    }
}

TEST_F(dcc_send, OneOfferServesOnePeer)
{
    const std::string content = offer(3000);
    const std::uint16_t port = dcc->transfers().front()->port();
    std::string got;
    std::atomic<bool> first_in{false}, go{false};
    const auto receiver = take_offer([&](socket_handle& c) {
        got = read_bytes(c.get(), 1024);
        first_in = true;
        while (!go) Sleep(1);
        const std::string ack = big_endian(1024);
        send(c.get(), ack.data(), 4, 0);
        got += receive_acknowledging(c.get(), 1024);
    });
    ASSERT_TRUE(wait([&] { return first_in.load(); }));

    EXPECT_EQ(dcc->transfers().size(), 1u);  // the send; the offer is gone
    EXPECT_FALSE(test_support::connect_loopback(port));
    go = true;
    ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); }));
    EXPECT_EQ(got, content);
}

TEST_F(dcc_send, AnOfferNobodyTakesClosesAfterFiveMinutes)
{
    offer(10);
    advance(dcc_transfer::offer_timeout - 1);
    EXPECT_EQ(dcc->transfers().size(), 1u);
    advance(1);
    EXPECT_TRUE(dcc->transfers().empty());
    EXPECT_EQ(log->events, (events{"added offer", "closed offer 0/0", "removed offer"}));
}

TEST_F(dcc_send, AnOfferOutlivesItsSession)
{
    const std::string content = offer(2000);
    s->quit(false);
    ASSERT_TRUE(wait([&] { return core.manager.sessions().empty(); }));

    std::string got;
    const auto receiver = take_offer([&](socket_handle& c) { got = receive_acknowledging(c.get()); });
    ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); }));
    EXPECT_EQ(got, content);
}

TEST_F(dcc_send, AFileThatGoesAwayEndsTheSend)
{
    offer(3000);
    ASSERT_TRUE(DeleteFileW((folder.path() + L"a.bin").c_str()));
    bool closed = false;
    const auto receiver = take_offer([&](socket_handle& c) { closed = closes_within(c.get()); });
    ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(log->events, (events{"added offer", "added send", "closed send 0/0", "removed send", "closed offer 0/0",
                                   "removed offer"}));
}

class dcc_receive : public dcc_fixture {};

TEST_F(dcc_receive, WritesWhatArrivesAndAcknowledgesTheRunningTotal)
{
    const std::string content = pattern(2100, 9);
    const std::string size = "2100";
    struct row {
        const char* name;
        raw_peer::script sender;  // what the sender does once connected
        std::string file;         // in the chosen file's place at the end; "old" when untouched
        std::string partial;      // left in the ".part" file; "-" for none
        events expected;
    };
    std::string acks;
    const auto collect_acks = [&](socket_handle& c) { acks = read_bytes(c.get(), 1 << 20); };
    const row rows[] = {
        {"blocks, then the receiver closes",
         [&](socket_handle& c) {
             for (std::size_t at = 0; at < content.size(); at += 700) {
                 send(c.get(), content.data() + at, 700, 0);
                 Sleep(30);
             }
             collect_acks(c);
         },
         content, "-",
         {"added receive", "started receive " + size, "closed receive 2100/2100", "removed receive"}},
        {"more than announced",
         [&](socket_handle& c) {
             const std::string more = content + pattern(900, 1);
             send(c.get(), more.data(), static_cast<int>(more.size()), 0);
             collect_acks(c);
         },
         content, "-",
         {"added receive", "started receive " + size, "closed receive 2100/2100", "removed receive"}},
        {"the sender closes early",
         [&](socket_handle& c) {
             send(c.get(), content.data(), 1000, 0);
             acks = await_acknowledgement(c.get(), 1000);
         },
         "old", content.substr(0, 1000),
         {"added receive", "started receive " + size, "closed receive 1000/2100", "removed receive"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        log->events.clear();
        acks.clear();
        write_file(L"b.bin", "old");
        const auto sender = raw_peer::listening(r.sender);
        ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"b.bin"), 2100));
        ASSERT_TRUE(wait([&] { return sender->done() && dcc->transfers().empty(); })) << sender->failure();

        EXPECT_EQ(log->events, r.expected);
        EXPECT_EQ(read_file(L"b.bin"), r.file);
        if (r.partial == "-")
            EXPECT_EQ(listing(), L"b.bin;");
        else
            EXPECT_EQ(read_file(L"b.bin.part"), r.partial);
        const std::vector<std::uint32_t> totals = acknowledgements(acks);
        ASSERT_FALSE(totals.empty());
        for (std::size_t i = 1; i < totals.size(); ++i) EXPECT_GT(totals[i], totals[i - 1]);
        EXPECT_EQ(totals.back(), r.partial == "-" ? 2100u : r.partial.size());
        DeleteFileW((folder.path() + L"b.bin.part").c_str());
    }
}

TEST_F(dcc_receive, ANetworkErrorFailsTheTransferAndKeepsThePartialFile)
{
    write_file(L"b.bin", "older file");
    const std::string content = pattern(1000);
    const auto sender = raw_peer::listening([&](socket_handle& c) {
        send(c.get(), content.data(), 1000, 0);
        closes_within(c.get());
    });
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"b.bin"), 5000));
    ASSERT_TRUE(wait([&] { return dcc->transfers().front()->bytes_done() == 1000; }));

    // The socket layer reports a reset. (Under Wine a real reset reads as an
    // orderly close, which ends the transfer short without a failure.)
    const auto to_sender = std::find_if(sockets.connections().begin(), sockets.connections().end(),
                                        [&](const auto& c) { return c->port() == sender->port(); });
    ASSERT_NE(to_sender, sockets.connections().end());
    (*to_sender)->set_error(10054);
    (*to_sender)->close();
    ASSERT_TRUE(wait([&] { return sender->done() && dcc->transfers().empty(); }));

    EXPECT_EQ(log->events, (events{"added receive", "started receive 5000", "closed receive 1000/5000",
                                   "failed receive: Network error: Connection reset by peer. (10054)",
                                   "removed receive"}));
    EXPECT_EQ(read_file(L"b.bin"), "older file");
    EXPECT_EQ(read_file(L"b.bin.part"), content);
}

TEST_F(dcc_receive, AnEmptyFileIsWholeOnConnect)
{
    write_file(L"e.bin", "old");
    bool closed = false;
    const auto sender = raw_peer::listening([&](socket_handle& c) { closed = closes_within(c.get()); });
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"e.bin"), 0));
    ASSERT_TRUE(wait([&] { return sender->done() && dcc->transfers().empty(); }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(log->events, (events{"added receive", "started receive 0", "closed receive 0/0", "removed receive"}));
    EXPECT_EQ(read_file(L"e.bin"), "");
    EXPECT_EQ(listing(), L"e.bin;");
}

TEST_F(dcc_receive, ARefusedConnectionFailsWithItsCode)
{
    const std::uint16_t port = test_support::free_loopback_port();
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, port, file_path(L"r.bin"), 10));
    ASSERT_TRUE(wait([&] { return dcc->transfers().empty(); }));
    ASSERT_EQ(log->events.size(), 5u);
    EXPECT_NE(log->events[3].find("(10061)"), std::string::npos) << log->events[3];
    EXPECT_EQ(listing(), L"r.bin.part;");
}

}  // namespace
}  // namespace dcc_test
