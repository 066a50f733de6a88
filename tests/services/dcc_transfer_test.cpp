// Sending and receiving over real loopback sockets, against raw peers that play
// the other side byte by byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dcc_fixture.h"
#include "foundation/stored_file.h"
#include "support/loopback.h"
#include "irc/session.h"

namespace dcc_test {
namespace {

using events = std::vector<std::string>;
using ends = std::vector<dcc_transfer_end>;

// The session carries the offer line, while a raw_peer plays the receiver. offer uses EXPECT, as
// ASSERT cannot stand in a function that returns a value, so a refused offer is reported and the
// test goes on.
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
    // The usual order: the send is added and started while the offer still exists, then the offer
    // closes, and the send ends once the last acknowledgement is in.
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
        // Past the window: refilled block by block as the acknowledgements come.
        {dcc_transfer::send_window * 2 + 777, whole(dcc_transfer::send_window * 2 + 777)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.size);
        log->events.clear();
        log->ends.clear();
        const std::string content = offer(r.size);
        std::string got;
        const auto receiver = take_offer([&](socket_handle& c) { got = receive_acknowledging(c.get()); });
        // Both conditions are needed: done() says that the peer has filled got, the empty list
        // that the manager has finished its side. Polling in wait is what moves the manager's
        // sockets meanwhile.
        ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); })) << receiver->failure();
        EXPECT_TRUE(got == content);  // and the sender closed after the last acknowledgement
        EXPECT_EQ(log->events, r.expected);
        // The offer is closed by its manager once its peer is there.
        const ends send_first{dcc_transfer_end::complete, dcc_transfer_end::cancelled};
        const ends offer_first{dcc_transfer_end::cancelled, dcc_transfer_end::complete};
        // ends follows the order of the closed events. With 0 bytes the send completes first and
        // the offer is cancelled after it; otherwise it is the other way round.
        EXPECT_EQ(log->ends, r.size == 0 ? send_first : offer_first);
    }
}

TEST_F(dcc_send, RunsAheadOfTheAcknowledgementsByItsWindowOnly)
{
    // The window goes out at once; the rest waits for acknowledgements that open
    // at least a block of room. A total counts when it lies between what was
    // acknowledged and what was sent; one cut at a block's end waits for its rest.
    constexpr std::uint32_t window = dcc_transfer::send_window, block = dcc_transfer::read_block;
    // One acknowledged block opens room for just the block behind the window. The last 100 bytes
    // have to wait for further totals, which receive_acknowledging supplies.
    constexpr std::uint32_t size = window + block + 100;
    struct row {
        const char* name;
        std::vector<std::string> answers;  // sent one by one, a pause between them
        std::uint32_t acknowledged;        // what the sender takes from them
    };
    const std::string enough = big_endian(block);
    // Worked through: 100 then block leaves block; block then 100 is a step back and leaves block;
    // 100 alone counts but opens less than a block; window + 1 exceeds what was sent and leaves 0.
    // The split row cuts one number into two sends.
    const row rows[] = {
        {"a block", {enough}, block},
        {"split 2 + 2", {enough.substr(0, 2), enough.substr(2)}, block},
        {"two in one read", {big_endian(100) + enough}, block},
        {"a smaller total after a larger one", {enough + big_endian(100)}, block},
        {"too little to refill", {big_endian(100)}, 100},
        {"more than was sent", {big_endian(window + 1)}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        log->events.clear();
        const std::string content = offer(size);
        // Decides what both sides expect: with a block acknowledged the rest flows and the send
        // completes, otherwise the peer hangs up on a send that is still held back.
        const bool releases = r.acknowledged >= block;
        std::string first, rest;
        bool early = false;
        const auto receiver = take_offer([&](socket_handle& c) {
            first = read_bytes(c.get(), window);
            for (std::size_t i = 0; i < r.answers.size(); ++i) {
                // Before the last piece of the answer nothing more may come.
                if (!stays_quiet(c.get(), 150ms)) early = true;
                send(c.get(), r.answers[i].data(), static_cast<int>(r.answers[i].size()), 0);
            }
            if (!releases) {
                // The answer is complete here and still must not release anything; the longer wait
                // gives a wrong refill time to show.
                early = early || !stays_quiet(c.get(), 300ms);
                return;  // hang up with the rest still held back
            }
            // The rest, acknowledged read by read until the sender closes after the last.
            rest = receive_acknowledging(c.get(), window);
        });
        ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); })) << receiver->failure();
        EXPECT_TRUE(first == content.substr(0, window));
        EXPECT_FALSE(early);
        // Index 5 comes after the two adds, the start and the offer's close and removal. The count
        // is of acknowledged bytes, not sent ones: the short rows show 100 or 0 though a whole
        // window went out.
        const std::string total = std::to_string(size);
        if (releases) {
            EXPECT_TRUE(rest == content.substr(window));
            EXPECT_EQ(log->events.at(5), "closed send " + total + "/" + total);
        } else {
            // The peer's orderly close ends the send short: a failure, told by the count.
            EXPECT_EQ(log->events.at(5), "closed send " + std::to_string(r.acknowledged) + "/" + total);
        }
        EXPECT_EQ(log->events.back(), "removed send");
        EXPECT_EQ(log->events.size(), 7u);
    }
}

TEST_F(dcc_send, IsWholeOnlyWhenTheReceiverAcknowledgedEverything)
{
    struct row {
        const char* name;
        raw_peer::script receiver;
        std::uint32_t acknowledged;
    };
    const std::uint32_t size = 5000;
    // The log counts what was acknowledged: 0 in the first two rows, even where the bytes were
    // read, and 4999 in the last.
    const row rows[] = {
        {"hangs up without reading", [](socket_handle&) {}, 0},
        {"reads everything and acknowledges nothing",
         [&](socket_handle& c) { read_bytes(c.get(), size); }, 0},
        {"acknowledges all but the last bytes",
         [&](socket_handle& c) {
             read_bytes(c.get(), size);
             const std::string ack = big_endian(size - 1);
             send(c.get(), ack.data(), 4, 0);
             // Keeps the connection open briefly so that the total can be taken in before the
             // close. The sender has nothing more to send and does not close on 4999.
             stays_quiet(c.get(), 100ms);
         },
         size - 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        log->events.clear();
        log->ends.clear();
        offer(size);
        const auto receiver = take_offer(r.receiver);
        ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); })) << receiver->failure();
        const std::string closed = "closed send " + std::to_string(r.acknowledged) + "/5000";
        // Searched for instead of comparing the whole log, because a reset adds a "failed" event
        // where an orderly close does not.
        EXPECT_NE(std::find(log->events.begin(), log->events.end(), closed), log->events.end());
        // A peer that hangs up on unread bytes may reset the connection instead of closing it.
        EXPECT_TRUE(log->ends.back() == dcc_transfer_end::peer_left ||
                    log->ends.back() == dcc_transfer_end::network_error);
    }
}

TEST_F(dcc_send, OneOfferServesOnePeer)
{
    const std::string content = offer(3000);
    // Read now, because the offer leaves the list once its peer is accepted.
    const std::uint16_t port = dcc->transfers().front()->port();
    std::string got;
    std::atomic<bool> first_in{false}, go{false};
    // Withholding the acknowledgement after 3000 bytes keeps the send alive while the test looks
    // at the list and the port.
    const auto receiver = take_offer([&](socket_handle& c) {
        got = read_bytes(c.get(), 3000);
        first_in = true;
        while (!go) Sleep(1);
        const std::string ack = big_endian(3000);
        send(c.get(), ack.data(), 4, 0);
        closes_within(c.get());
    });
    ASSERT_TRUE(wait([&] { return first_in.load(); }));

    EXPECT_EQ(dcc->transfers().size(), 1u);  // the send; the offer is gone
    // The listening socket went with the offer, so a second peer is refused while the first is
    // still being served.
    EXPECT_FALSE(test_support::connect_loopback(port));
    go = true;
    ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); }));
    EXPECT_EQ(got, content);
}

TEST_F(dcc_send, AnOfferNobodyTakesClosesAfterFiveMinutes)
{
    offer(10);
    // One millisecond short of the limit the offer still stands, and the next one ends it. The
    // clock moves through advance, so the test does not wait five minutes.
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
    // From here the session is gone and s must not be used; the offer has to serve its file
    // without it.
    ASSERT_TRUE(wait([&] { return core.manager.sessions().empty(); }));

    std::string got;
    const auto receiver = take_offer([&](socket_handle& c) { got = receive_acknowledging(c.get()); });
    ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); }));
    EXPECT_EQ(got, content);
}

TEST_F(dcc_send, AFileThatGoesAwayEndsTheSend)
{
    offer(3000);
    // The deletion succeeds while the offer stands, so an offer does not block it. The loss shows
    // when a peer connects.
    ASSERT_TRUE(DeleteFileW((folder.path() + L"a.bin").c_str()));
    bool closed = false;
    const auto receiver = take_offer([&](socket_handle& c) { closed = closes_within(c.get()); });
    ASSERT_TRUE(wait([&] { return receiver->done() && dcc->transfers().empty(); }));
    EXPECT_TRUE(closed);
    // There is no "started": the send is added, cannot begin without its file, and ends at 0/0
    // before the offer it came from, in the same order as an empty file.
    EXPECT_EQ(log->events, (events{"added offer", "added send", "closed send 0/0", "removed send", "closed offer 0/0",
                                   "removed offer"}));
}

TEST_F(dcc_send, APeerThatStopsMovingATransferOnEndsItAfterTheSilenceLimit)
{
    // Each transfer takes the limit in force when it is made.
    dcc->set_silence_limit(5000);
    struct row {
        const char* name;
        dcc_transfer_kind kind;
        std::string closed;  // the log's line
    };
    const row rows[] = {
        {"upload: the receiver acknowledges 1000 bytes, then nothing", dcc_transfer_kind::send,
         "closed send 1000/200000"},
        {"download: the sender sends 1000 bytes, then nothing", dcc_transfer_kind::receive,
         "closed receive 1000/200000"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        log->events.clear();
        log->ends.clear();
        // speak holds the peer's 1000 bytes back until the clock has moved. release keeps the
        // connection open, so that the silence limit and not a hang-up ends the transfer.
        std::atomic<bool> speak{false};
        std::atomic<bool> release{false};
        const auto wait_for = [](const std::atomic<bool>& flag) {
            while (!flag) Sleep(5);
        };
        std::unique_ptr<raw_peer> peer;
        if (r.kind == dcc_transfer_kind::send) {
            offer(200000);
            peer = take_offer([&](socket_handle& c) {
                wait_for(speak);
                read_bytes(c.get(), 1000);
                // The upload's progress is this total, however many bytes the sender has put out.
                const std::string ack = big_endian(1000);
                send(c.get(), ack.data(), 4, 0);
                wait_for(release);
            });
        } else {
            const std::string content = pattern(1000);
            peer = raw_peer::listening([&](socket_handle& c) {
                wait_for(speak);
                send(c.get(), content.data(), 1000, 0);
                wait_for(release);
            });
            ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, peer->port(), file_path(L"s.bin"), 200000));
        }
        // Looked up afresh on each use, since the transfer leaves the list when it ends and a kept
        // pointer could dangle. Matching the kind skips the offer that stands before the send.
        const auto the_transfer = [&]() -> const dcc_transfer* {
            for (const auto& t : dcc->transfers())
                if (t->kind() == r.kind) return t.get();
            return nullptr;
        };
        ASSERT_TRUE(wait([&] { return the_transfer() != nullptr; }));

        // Every step forward starts the wait again.
        advance(3000);
        speak = true;
        ASSERT_TRUE(wait([&] { return the_transfer() && the_transfer()->bytes_done() == 1000; }));
        // With the limit at 5000, the first 3000 no longer count after the progress: 4999 more
        // leave the transfer running and the next 1 ends it. Without the restart it would have
        // ended 2000 into this step.
        advance(4999);
        EXPECT_NE(the_transfer(), nullptr);
        advance(1);
        EXPECT_EQ(the_transfer(), nullptr);
        // Comes after the check, so the peer's own close cannot have ended the transfer. The
        // peer's thread needs it to finish and be joined.
        release = true;
        ASSERT_TRUE(wait([&] { return peer->done(); }));

        EXPECT_NE(std::find(log->events.begin(), log->events.end(), r.closed), log->events.end());
        for (const std::string& event : log->events) EXPECT_NE(event.rfind("failed", 0), 0u) << event;
        EXPECT_NE(std::find(log->ends.begin(), log->ends.end(), dcc_transfer_end::peer_silent), log->ends.end());
        DeleteFileW((folder.path() + L"s.bin.part").c_str());
    }
}

// Downloads need no session: receive_file connects straight to the address and port given. In
// dcc_replacing the first flag covers the partial file, the second the finished one.
class dcc_receive : public dcc_fixture {
protected:
    // The user agreed to replace the chosen file once the download is whole.
    const dcc_replacing replace_file{false, true};
};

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
    // 1 << 20 is far above the 8400 bytes that 2100 single-byte steps could draw, so the read ends
    // with the receiver's close and acks holds the whole stream.
    const auto collect_acks = [&](socket_handle& c) { acks = read_bytes(c.get(), 1 << 20); };
    const row rows[] = {
        {"blocks, then the receiver closes",
         [&](socket_handle& c) {
             // Three sends of 700 bytes; the pauses make separate reads, and so several totals,
             // likely.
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
             // Sends 3000 bytes for an announced 2100: the surplus 900 must reach neither the file
             // nor the totals.
             const std::string more = content + pattern(900, 1);
             send(c.get(), more.data(), static_cast<int>(more.size()), 0);
             collect_acks(c);
         },
         content, "-",
         {"added receive", "started receive " + size, "closed receive 2100/2100", "removed receive"}},
        {"the sender closes early",
         [&](socket_handle& c) {
             send(c.get(), content.data(), 1000, 0);
             // Hanging up after the total of 1000 is back makes sure that the receiver has those
             // bytes before the close.
             acks = await_acknowledgement(c.get(), 1000);
         },
         "old", content.substr(0, 1000),
         {"added receive", "started receive " + size, "closed receive 1000/2100", "removed receive"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        log->events.clear();
        acks.clear();
        // A file already in the chosen place shows when the replacement happens: a whole download
        // takes its place, a short one leaves "old".
        write_file(L"b.bin", "old");
        const auto sender = raw_peer::listening(r.sender);
        ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"b.bin"), 2100, replace_file));
        ASSERT_TRUE(wait([&] { return sender->done() && dcc->transfers().empty(); })) << sender->failure();

        EXPECT_EQ(log->events, r.expected);
        EXPECT_EQ(read_file(L"b.bin"), r.file);
        if (r.partial == "-")
            EXPECT_EQ(listing(), L"b.bin;");
        else
            EXPECT_EQ(read_file(L"b.bin.part"), r.partial);
        const std::vector<std::uint32_t> totals = acknowledgements(acks);
        ASSERT_FALSE(totals.empty());
        // Strictly rising, so no total is repeated or goes back; the last one equals the bytes
        // kept, 2100 or 1000.
        for (std::size_t i = 1; i < totals.size(); ++i) EXPECT_GT(totals[i], totals[i - 1]);
        EXPECT_EQ(totals.back(), r.partial == "-" ? 2100u : r.partial.size());
        // A partial file left here would make a following receive_file refuse, as replace_file
        // covers the finished file alone.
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
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"b.bin"), 5000, replace_file));
    // The error must come after these bytes are counted, or the logged 1000/5000 and the partial
    // file's content would vary.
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
    // With 0 bytes announced there is no data to wait for: the receive is whole once connected,
    // replaces "old" and closes the connection itself, which the sender confirms.
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"e.bin"), 0, replace_file));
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
    // Index 3 is the "failed" text, after added, started and closed: the start is announced before
    // the connection's outcome is known. 10061 is WSAECONNREFUSED. The partial file exists by
    // then, though no byte came.
    EXPECT_NE(log->events[3].find("(10061)"), std::string::npos) << log->events[3];
    EXPECT_EQ(listing(), L"r.bin.part;");
}

TEST_F(dcc_receive, TwoDownloadsNeverWriteIntoOneFile)
{
    const std::string first = pattern(3000, 1), second = pattern(2000, 2);
    std::atomic<bool> go{false};
    // The rest waits for go after 1000 bytes, so the first download is still running during the
    // checks below.
    const auto first_sender = raw_peer::listening([&](socket_handle& c) {
        send(c.get(), first.data(), 1000, 0);
        while (!go) Sleep(1);
        send(c.get(), first.data() + 1000, 2000, 0);
        closes_within(c.get());
    });
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, first_sender->port(), file_path(L"x.bin"), 3000));
    ASSERT_TRUE(wait([&] { return dcc->transfers().front()->bytes_done() == 1000; }));

    // The same file by another spelling, and another program's download of it.
    std::string other_spelling = file_path(L"X.BIN");
    // Windows compares file names without regard to case and takes both separators, so this still
    // means the same file.
    std::replace(other_spelling.begin(), other_spelling.end(), '\\', '/');
    // Even with both replacements allowed, the file of a running download is refused: the
    // permission covers leftovers, not files in use.
    const dcc_replacing everything{true, true};
    for (const std::string& path : {file_path(L"x.bin"), other_spelling}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(dcc->download_conflict(path), dcc_download_conflict::running);
        EXPECT_FALSE(dcc->receive_file(INADDR_LOOPBACK, 1, path, 2000, everything));
    }
    // This manager has no transfers of its own, so it has to find the conflict without the first
    // one's list.
    dcc_manager other_program(core, sockets, core.clock);
    EXPECT_EQ(other_program.download_conflict(file_path(L"x.bin")), dcc_download_conflict::running);
    EXPECT_FALSE(other_program.receive_file(INADDR_LOOPBACK, 1, file_path(L"x.bin"), 2000, everything));
    EXPECT_EQ(dcc->transfers().size(), 1u);

    // Under a name of its own the second runs beside the first.
    const std::string free = dcc->free_download_path(file_path(L"x.bin"));
    EXPECT_EQ(free, file_path(L"x (2).bin"));
    const auto second_sender = raw_peer::listening([&](socket_handle& c) {
        send(c.get(), second.data(), 2000, 0);
        closes_within(c.get());
    });
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, second_sender->port(), free, 2000));
    // A size of 1 means that the second download has finished while the first is still held.
    ASSERT_TRUE(wait([&] { return second_sender->done() && dcc->transfers().size() == 1; }));
    go = true;
    ASSERT_TRUE(wait([&] { return first_sender->done() && dcc->transfers().empty(); }));
    EXPECT_EQ(read_file(L"x.bin"), first);
    EXPECT_EQ(read_file(L"x (2).bin"), second);
    EXPECT_EQ(log->events, (events{"added receive", "started receive 3000", "added receive", "started receive 2000",
                                   "closed receive 2000/2000", "removed receive", "closed receive 3000/3000",
                                   "removed receive"}));
}

TEST_F(dcc_receive, WhatIsInTheWayIsReplacedOnlyWhenAllowed)
{
    // Runs one whole download of "new" to y.bin and polls until it has ended, so the files can be
    // read right after the call.
    const auto download = [&](const dcc_replacing& replacing) {
        const auto sender = raw_peer::listening([](socket_handle& c) {
            send(c.get(), "new", 3, 0);
            closes_within(c.get());
        });
        EXPECT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"y.bin"), 3, replacing));
        EXPECT_TRUE(wait([&] { return sender->done() && dcc->transfers().empty(); }));
    };
    const std::string path = file_path(L"y.bin");
    EXPECT_EQ(dcc->download_conflict(path), dcc_download_conflict::none);

    // A partial file of an earlier download.
    write_file(L"y.bin.part", "earlier");
    EXPECT_EQ(dcc->download_conflict(path), dcc_download_conflict::partial_file);
    // replace_file allows replacing the finished file, not the partial one, so the call is refused
    // and "earlier" is left as it is.
    EXPECT_FALSE(dcc->receive_file(INADDR_LOOPBACK, 1, path, 3, replace_file));
    EXPECT_EQ(read_file(L"y.bin.part"), "earlier");
    download({true, false});
    EXPECT_EQ(read_file(L"y.bin"), "new");
    EXPECT_EQ(listing(), L"y.bin;");

    // The file itself.
    EXPECT_EQ(dcc->download_conflict(path), dcc_download_conflict::final_file);
    write_file(L"y.bin", "kept");
    // The mirror case: the partial file may go, the finished one may not.
    EXPECT_FALSE(dcc->receive_file(INADDR_LOOPBACK, 1, path, 3, {true, false}));
    EXPECT_EQ(read_file(L"y.bin"), "kept");
    download(replace_file);
    EXPECT_EQ(read_file(L"y.bin"), "new");

    // A file of that name that came while the download ran stays.
    DeleteFileW((folder.path() + L"y.bin").c_str());
    // "started" is raised after the checks in receive_file, so y.bin appears when the download can
    // no longer be refused. The conflict is met at the end instead: the bytes stay in the partial
    // file and the reason is cannot_place.
    log->on_started = [&](dcc_transfer&) { write_file(L"y.bin", "came meanwhile"); };
    download({});
    log->on_started = nullptr;
    EXPECT_EQ(read_file(L"y.bin"), "came meanwhile");
    EXPECT_EQ(read_file(L"y.bin.part"), "new");
    EXPECT_EQ(log->ends.back(), dcc_transfer_end::cannot_place);
    EXPECT_TRUE(dcc->transfers().empty());
    EXPECT_EQ(log->events.size(), 12u);  // three downloads, none failed on the network
}

TEST_F(dcc_receive, ASenderThatNeverReadsTheAcknowledgementsCostsBoundedMemory)
{
    // 8 MiB draw 16,000 acknowledgements; small socket buffers on both sides keep
    // all but a few of them in the receiver's queue while the sender does not read.
    const std::uint32_t size = 8 << 20;
    const std::string content = pattern(size, 5);
    std::atomic<bool> sent{false}, read_now{false};
    std::string acks;
    const int small = 4096;
    // Sends the whole content before it reads a single acknowledgement; the small receive buffer
    // is set through the listener.
    const auto sender = raw_peer::listening([&](socket_handle& c) {
        test_support::send_all(c.get(), content);
        sent = true;
        while (!read_now) Sleep(1);
        acks = read_bytes(c.get(), std::size_t{1} << 20);
    }, small);
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"z.bin"), size));
    const auto to_sender = std::find_if(sockets.connections().begin(), sockets.connections().end(),
                                        [&](const auto& c) { return c->port() == sender->port(); });
    ASSERT_NE(to_sender, sockets.connections().end());
    connection* c = to_sender->get();
    // Set before the sockets are polled again, so the acknowledgements have not begun to fill a
    // larger buffer.
    setsockopt(c->handle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);

    ASSERT_TRUE(wait([&] { return sent && dcc->transfers().empty(); }));
    EXPECT_EQ(log->events.at(2), "closed receive 8388608/8388608");
    // The transfer is over, but its connection has to outlive it until the queued totals are sent.
    // Comparing addresses does not touch the object, so the check holds even if the connection is
    // gone; c is used again after it.
    const bool waiting = std::any_of(sockets.connections().begin(), sockets.connections().end(),
                                     [c](const auto& owned) { return owned.get() == c; });
    ASSERT_TRUE(waiting) << "the acknowledgements did not wait for the sender";
    // The last total waits at the end of the bounded queue.
    EXPECT_LE(c->queued_output(), dcc_transfer::acknowledgement_backlog + 4 + connection::area_size);
    ASSERT_FALSE(c->send_queue().empty());
    // The final total must be kept whatever became of earlier ones: 8388608 is 00 80 00 00.
    EXPECT_EQ(c->send_queue().back().view(), big_endian(size));

    // The sender starts reading, and wait polls the sockets so that the queue can drain.
    read_now = true;
    ASSERT_TRUE(wait([&] { return sender->done(); }));
    const std::vector<std::uint32_t> totals = acknowledgements(acks);
    ASSERT_FALSE(totals.empty());
    // Some totals may be missing because the queue is bounded, but those that arrive still rise
    // and end with the full size.
    for (std::size_t i = 1; i < totals.size(); ++i) EXPECT_GT(totals[i], totals[i - 1]);
    EXPECT_EQ(totals.back(), size);
    EXPECT_EQ(read_file(L"z.bin"), content);
}

}  // namespace
}  // namespace dcc_test
