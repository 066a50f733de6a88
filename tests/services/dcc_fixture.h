#pragma once
// What the DCC tests run on: the real socket manager with a session registered at
// a scripted server, a DCC manager on a settable clock, blocking loopback peers
// on threads of their own, a folder for the files, and a log of what the manager
// and its transfers announce. Windows only.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine_harness.h"
#include "foundation/net/socket_handle.h"
#include "foundation/net/socket_manager.h"
#include "irc/socket_manager_link.h"
#include "services/dcc_manager.h"
#include "support/scripted_peer.h"
#include "support/temp_folder.h"

namespace dcc_test {

using namespace std::chrono_literals;
using milliseconds = std::chrono::milliseconds;

// Bytes that differ from one position to the next, so a lost or repeated block shows.
std::string pattern(std::size_t length, char seed = 0);
std::string big_endian(std::uint32_t value);
// The 4-byte big-endian numbers of an acknowledgement stream.
std::vector<std::uint32_t> acknowledgements(const std::string& bytes);

// Up to `count` bytes: what arrived before the count, the peer's close or the time-out.
std::string read_bytes(SOCKET s, std::size_t count, milliseconds timeout = 60s);
// Reads acknowledgements until one says `total`; all of them, as read.
std::string await_acknowledgement(SOCKET s, std::uint32_t total, milliseconds timeout = 60s);
// Reads until the other side closes, answering every read with the running total
// (counted on from `already` bytes received before).
std::string receive_acknowledging(SOCKET s, std::uint32_t already = 0, milliseconds timeout = 60s);
// True when nothing arrives (and the other side does not close) within `quiet`.
bool stays_quiet(SOCKET s, milliseconds quiet);
// True when the other side closes within `timeout`, whatever arrives before.
bool closes_within(SOCKET s, milliseconds timeout = 60s);
// Ends the connection with a reset instead of an orderly close.
void reset(socket_handle& s);

// A blocking peer on a thread of its own: it connects to a loopback port, or
// listens on one of its own and accepts one client, then plays its script.
class raw_peer {
public:
    using script = std::function<void(socket_handle&)>;

    static std::unique_ptr<raw_peer> connecting(std::uint16_t port, script play);
    // With `receive_buffer`, the accepted connection's receive buffer has that size.
    static std::unique_ptr<raw_peer> listening(script play, int receive_buffer = 0);
    raw_peer(const raw_peer&) = delete;
    raw_peer& operator=(const raw_peer&) = delete;
    ~raw_peer();

    std::uint16_t port() const { return port_; }
    bool done() const { return done_; }
    // Empty unless the connection could not be made.
    const std::string& failure() const { return failure_; }

private:
    raw_peer() = default;
    void run(script play, bool connect);

    winsock_session winsock_;
    socket_handle listener_;
    std::uint16_t port_ = 0;
    std::string failure_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The first of `count` consecutive loopback ports that nothing used a moment ago.
std::uint16_t free_port_run(int count);

// What the manager and its transfers announce, as short texts: "added send",
// "started receive 10", "closed send 1025/1025", "failed receive: <text>",
// "removed offer"; and why each closed transfer ended.
class transfer_log final : public dcc_manager_observer, public dcc_transfer_observer {
public:
    explicit transfer_log(dcc_manager& manager);
    ~transfer_log();
    transfer_log(const transfer_log&) = delete;
    transfer_log& operator=(const transfer_log&) = delete;
    // The manager has been destroyed: it is no longer there to leave.
    void manager_gone() { manager_ = nullptr; }

    void transfer_added(dcc_transfer& t) override;
    void transfer_removed(dcc_transfer& t) override;
    void transfer_failed(dcc_transfer& t, const std::string& text) override;
    void started(dcc_transfer& t) override;
    void closed(dcc_transfer& t) override;

    std::vector<std::string> events;
    std::vector<dcc_transfer_end> ends;
    // Hooks that act inside the notifications.
    std::function<void(dcc_transfer&)> on_added;
    std::function<void(dcc_transfer&)> on_started;
    std::function<void(dcc_transfer&)> on_closed;

private:
    dcc_manager* manager_;
    std::set<dcc_transfer*> watched_;
};

const char* kind_name(dcc_transfer_kind kind);

class dcc_fixture : public ::testing::Test {
protected:
    dcc_fixture();
    ~dcc_fixture() override;

    // A session registered as "Ann" at a scripted server that records the offers.
    session& connected_session();
    // The offer lines the server received so far.
    std::vector<std::string> offers_sent() const;

    // A file of the folder, by name; its UTF-8 path and its ANSI path with "/".
    std::string file_path(const std::wstring& name) const;
    std::string ansi_path(const std::wstring& name) const;
    void write_file(const std::wstring& name, const std::string& content) const;
    std::string read_file(const std::wstring& name) const;
    std::wstring listing() const { return folder_listing(folder.path()); }

    // Polls the sockets as the idle loop does until the condition holds; the bound
    // is for a loaded machine, a passing test ends on the condition.
    bool wait(const std::function<bool()>& condition, milliseconds timeout = 60s);
    // The offer sent last, taken by a raw receiver that plays `play`.
    std::unique_ptr<raw_peer> take_offer(raw_peer::script play);
    // Moves the clock on and fires what is due.
    void advance(std::uint32_t ms);
    // Destroys the manager while the test goes on; the log hears it out.
    void destroy_manager();

    std::uint16_t base = free_port_run(3);
    engine_test::status_texts texts;
    socket_manager sockets;
    socket_manager_link link{sockets};
    engine_test::test_core core{link};
    std::optional<dcc_manager> dcc{std::in_place, core, sockets, core.clock};
    std::optional<transfer_log> log{std::in_place, *dcc};
    temp_folder folder;

private:
    std::unique_ptr<test_support::scripted_peer> server_;
};

}  // namespace dcc_test
