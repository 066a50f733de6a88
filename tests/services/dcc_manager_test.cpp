// The DCC manager: the ports of its offers, what it refuses, where received files
// land, and transfers that end under their own calls or with the manager.

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "dcc_fixture.h"
#include "foundation/text_conversion.h"
#include "framework/freed_memory_trap.h"
#include "irc/session.h"
#include "model/dcc_offer.h"
#include "support/loopback.h"

namespace dcc_test {
namespace {

using events = std::vector<std::string>;

// A sender that sends `content` and waits for the receiver to close.
raw_peer::script sending(std::string content)
{
    // Copies content, since the closure runs on the peer's thread after this function has
    // returned. Waiting for the close leaves it to the receiver to end the connection.
    return [content](socket_handle& c) {
        send(c.get(), content.data(), static_cast<int>(content.size()), 0);
        closes_within(c.get());
    };
}

// A sender that sends a little and then holds the connection open until the receiver closes.
raw_peer::script stalling()
{
    // The tests announce 100 bytes, so these three can leave a receive unfinished at 3/100 for as
    // long as a test needs it.
    return [](socket_handle& c) {
        send(c.get(), "abc", 3, 0);
        closes_within(c.get());
    };
}

// a.bin is written with 3000 bytes, the size that the offer lines and the logged counts show.
// last_port needs a transfer in the list and reads the newest.
class dcc_manager_test : public dcc_fixture {
protected:
    void SetUp() override
    {
        s = &connected_session();
        write_file(L"a.bin", pattern(3000));
    }

    bool offer() { return dcc->send_file(*s, "Bob", ansi_path(L"a.bin"), "a.bin"); }
    std::uint16_t last_port() const { return dcc->transfers().back()->port(); }

    session* s = nullptr;
};

TEST_F(dcc_manager_test, OffersAnnounceTheFileAndCountPortsFromTheBase)
{
    ASSERT_TRUE(offer());
    EXPECT_EQ(last_port(), base);
    ASSERT_TRUE(offer());
    EXPECT_EQ(last_port(), base + 1);
    ASSERT_TRUE(wait([&] { return offers_sent().size() == 2; }));
    EXPECT_EQ(offers_sent()[1],
              "PRIVMSG Bob :\x01" "DCC SEND a.bin 2130706433 " + std::to_string(base + 1) + " 3000\x01");

    // Both ended: numbering starts again.
    advance(dcc_transfer::offer_timeout);
    ASSERT_TRUE(dcc->transfers().empty());
    ASSERT_TRUE(offer());
    EXPECT_EQ(last_port(), base);
    // Empties the list again, so the receive below is the one transfer beside which the next offer
    // is numbered.
    advance(dcc_transfer::offer_timeout);

    // Beside a running receive, the next number after the last one used.
    const auto sender = raw_peer::listening(stalling());
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"in.bin"), 100));
    ASSERT_TRUE(offer());
    // The last offer had base and the receive takes no port of the run, so this offer gets base +
    // 1 instead of starting again.
    EXPECT_EQ(last_port(), base + 1);
    while (!dcc->transfers().empty()) dcc->transfers().front()->close();
    ASSERT_TRUE(wait([&] { return sender->done(); }));
}

TEST_F(dcc_manager_test, SendFileRefusesWhatCannotBeOffered)
{
    write_file(L"with space.bin", "x");
    HANDLE sparse = CreateFileW((folder.path() + L"big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(sparse, INVALID_HANDLE_VALUE);
    DWORD unused = 0;
    DeviceIoControl(sparse, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
    LARGE_INTEGER four_gib{};
    // 1 << 32 is 4294967296, the first size that no longer fits 32 bits. Moving the end of a
    // sparse file gives it that length without filling the disk.
    four_gib.QuadPart = LONGLONG{1} << 32;
    ASSERT_TRUE(SetFilePointerEx(sparse, four_gib, nullptr, FILE_BEGIN) && SetEndOfFile(sparse));
    // Opened without sharing, so it must be closed first; otherwise the refusal could come from
    // the file being locked instead of from its size.
    CloseHandle(sparse);

    ASSERT_TRUE(core.manager.connect(engine_test::make_server("Net", "Later", "127.0.0.1", 1),
                                     engine_test::make_identity("Zed", "Zed", "zed@example.org", false), ""));
    // The sockets are not polled between connect and the rows, so this session has no finished
    // connection when send_file sees it.
    session& unconnected = *core.manager.sessions().back();
    struct row {
        const char* why;
        session* on;
        std::string nick, path, name;
    };
    // Rows start from an offer that would work and spoil one thing, so a refusal points to the
    // reason named.
    const row rows[] = {
        {"no server connection", &unconnected, "Bob", ansi_path(L"a.bin"), "a.bin"},
        {"4 GiB", s, "Bob", ansi_path(L"big.bin"), "big.bin"},
        {"a blank in the name", s, "Bob", ansi_path(L"with space.bin"), "with space.bin"},
        {"a folder in the name", s, "Bob", ansi_path(L"a.bin"), "x/a.bin"},
        {"a backslash in the name", s, "Bob", ansi_path(L"a.bin"), "x\\a.bin"},
        {"no name", s, "Bob", ansi_path(L"a.bin"), ""},
        {"a control byte in the name", s, "Bob", ansi_path(L"a.bin"), "a\x01.bin"},
        {"no nick", s, "", ansi_path(L"a.bin"), "a.bin"},
        {"a nick with a blank", s, "Bob x", ansi_path(L"a.bin"), "a.bin"},
        {"no file", s, "Bob", ansi_path(L"a.bin") + "x", "a.binx"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_FALSE(dcc->send_file(*r.on, r.nick, r.path, r.name));
    }
    EXPECT_TRUE(dcc->transfers().empty());
    EXPECT_TRUE(log->events.empty());
    wait([] { return false; }, 200ms);  // what was sent reaches the server meanwhile
    EXPECT_TRUE(offers_sent().empty());
}

TEST_F(dcc_manager_test, ReceiveFileRefusesStreamsDevicesAndMissingFolders)
{
    for (const char* name : {"CON", "con.txt", "LPT1.log", "a:b", "x.bin:stream", "missing/x.bin", "NUL "}) {
        SCOPED_TRACE(name);
        // Port 1 needs no listener, because the refusal has to come before a connection is tried.
        // A colon names an NTFS stream, and device names count with an extension or a trailing
        // blank too.
        EXPECT_FALSE(dcc->receive_file(INADDR_LOOPBACK, 1, file_path(L"") + name, 10));
    }
    EXPECT_TRUE(dcc->transfers().empty());
    EXPECT_TRUE(log->events.empty());
    EXPECT_EQ(listing(), L"a.bin;");
}

// Only a file of the folder the path spells out: not one that ".." or a
// relative path would put elsewhere.
TEST_F(dcc_manager_test, ReceiveFileRefusesPathsThatLeaveTheirFolder)
{
    ASSERT_TRUE(CreateDirectoryW((folder.path() + L"sub").c_str(), nullptr));
    const std::string here = file_path(L"");
    // Both separators are tried, with ".." at the start and after an existing folder. The last
    // path would stay in its folder and is still refused for its "." part: the spelling decides.
    for (const std::string& path : {std::string("..\\escaped.bin"), std::string("../escaped.bin"),
                                    std::string("sub/../../escaped.bin"), std::string("escaped.bin"),
                                    here + "..\\escaped.bin", here + "sub/../../escaped.bin",
                                    here + "sub\\..\\escaped.bin", here + ".\\escaped.bin"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(dcc->receive_file(INADDR_LOOPBACK, 1, path, 10));
    }
    EXPECT_TRUE(dcc->transfers().empty());
    EXPECT_EQ(listing(), L"a.bin;sub;");
    // The places an escaped path would reach: the folder's parent, the current directory and its
    // parent. The name ends in .part because received bytes go there first.
    EXPECT_EQ(GetFileAttributesW((folder.path() + L"..\\escaped.bin.part").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(L"escaped.bin.part"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(L"..\\escaped.bin.part"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(dcc_manager_test, OfferedNamesLandAsOneFileInTheChosenFolder)
{
    const std::string offered[] = {"../x",  "..\\x", "C:\\x", "\\\\host\\share\\x", "CON", "con.txt",
                                   "COM1",  "NUL.",  "a:b",   "name ",              std::string(300, 'n') + ".txt",
                                   "a\x01\x1f" "b", "",    ".",     "..",     "\"quoted\"", "a|b?c*d<e>f"};
    int n = 0;
    for (const std::string& name : offered) {
        SCOPED_TRACE(name);
        // Gives the name a folder of its own with downloads one level down, so a name that climbs
        // out shows in the listing of case_folder.
        const std::wstring case_folder = folder.path() + L"case" + std::to_wstring(++n) + L"\\";
        const std::wstring downloads = case_folder + L"downloads\\";
        ASSERT_TRUE(CreateDirectoryW(case_folder.c_str(), nullptr) && CreateDirectoryW(downloads.c_str(), nullptr));
        dcc_offer o;
        o.file_name = name;
        const std::string proposed = proposed_file_name(o);

        const auto sender = raw_peer::listening(sending("data"));
        ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), utf16_to_utf8(downloads) + proposed, 4));
        ASSERT_TRUE(wait([&] { return sender->done() && dcc->transfers().empty(); }));

        EXPECT_EQ(folder_listing(downloads), utf8_to_utf16(proposed) + L";");
        EXPECT_EQ(folder_listing(case_folder), L"downloads;");
        const DWORD attributes = GetFileAttributesW((downloads + utf8_to_utf16(proposed)).c_str());
        // INVALID_FILE_ATTRIBUTES has all bits set, so a missing file fails this check as well.
        EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    }
    // Added, started, closed and removed for each of the 17 names: 68 events.
    EXPECT_EQ(log->events.size(), 4 * std::size(offered));
}

TEST_F(dcc_manager_test, AnAcceptedPeerNoOfferWaitsForIsClosed)
{
    // Opened straight on the socket manager, so no offer belongs to the port; 0 lets the system
    // choose one.
    listener* stray = sockets.listen_port(0);
    ASSERT_NE(stray, nullptr);
    bool closed = false;
    const auto peer = raw_peer::connecting(stray->port(), [&](socket_handle& c) { closed = closes_within(c.get()); });
    ASSERT_TRUE(wait([&] { return peer->done(); }));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(log->events.empty());
    stray->close();
}

TEST_F(dcc_manager_test, TransfersClosedInsideTheirOwnNotificationsEndOnce)
{
    fw_test::freed_memory_trap trap;
    struct row {
        const char* hook;
        events expected;
    };
    // Closing inside "added" comes before the size is set and before the start, hence 0/0 and no
    // "started". on_closed closes again in all three rows, and the close still has to be logged
    // once.
    const row rows[] = {
        {"added", {"added receive", "closed receive 0/0", "removed receive"}},
        {"started", {"added receive", "started receive 100", "closed receive 0/100", "removed receive"}},
        {"closed", {"added receive", "started receive 100", "closed receive 0/100", "removed receive"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.hook);
        log->events.clear();
        const std::function<void(dcc_transfer&)> close = [](dcc_transfer& t) { t.close(); };
        log->on_added = r.hook == std::string("added") ? close : nullptr;
        log->on_started = r.hook == std::string("started") ? close : nullptr;
        log->on_closed = close;
        const auto sender = raw_peer::listening(stalling());
        // The partial file of the row before stays, as every unfinished one does.
        const dcc_replacing partial{true, false};
        if (r.hook == std::string("closed")) {
            // "started" is raised inside receive_file, so in the other rows the hook has closed
            // the transfer before the call returns, and its result is not checked there. This row
            // leaves it running and closes it from outside.
            ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"in.bin"), 100, partial));
            dcc->transfers().front()->close();
        } else {
            dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"in.bin"), 100, partial);
        }
        EXPECT_TRUE(dcc->transfers().empty());
        EXPECT_EQ(log->events, r.expected);
        ASSERT_TRUE(wait([&] { return sender->done(); }));
    }
    log->on_added = log->on_started = log->on_closed = nullptr;
}

TEST_F(dcc_manager_test, DestroyingTheManagerEndsEveryTransferOnce)
{
    fw_test::freed_memory_trap trap;
    ASSERT_TRUE(offer());  // nobody takes this one
    ASSERT_TRUE(offer());
    std::atomic<std::size_t> arrived{0};
    const auto receiver = take_offer([&](socket_handle& c) {
        arrived = read_bytes(c.get(), 3000).size();
        closes_within(c.get());  // never acknowledged
    });
    const auto sender = raw_peer::listening(stalling());
    // The second offer is last in the list until its peer is accepted; then the new send takes
    // that place.
    ASSERT_TRUE(wait([&] { return dcc->transfers().back()->kind() == dcc_transfer_kind::send; }));
    ASSERT_TRUE(dcc->receive_file(INADDR_LOOPBACK, sender->port(), file_path(L"in.bin"), 100));
    ASSERT_TRUE(wait([&] {
        // Settles both counts for the log: 3000 bytes are out but none acknowledged, giving
        // 0/3000, and "abc" gives 3/100.
        return arrived == 3000 && dcc->transfers().back()->bytes_done() == 3;
    }));
    log->events.clear();

    destroy_manager();
    // Transfers end in the order they were added. The removal comes before the close here, the
    // reverse of a transfer that ends while its manager lives.
    EXPECT_EQ(log->events, (events{"removed offer", "closed offer 0/0", "removed send", "closed send 0/3000",
                                   "removed receive", "closed receive 3/100"}));
    ASSERT_TRUE(wait([&] { return receiver->done() && sender->done(); }));
    EXPECT_EQ(read_file(L"in.bin.part"), "abc");
}

}  // namespace
}  // namespace dcc_test
