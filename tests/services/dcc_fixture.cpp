/*
 * Gives the DCC tests two sides that talk over loopback sockets: a manager driven from the test
 * thread, and blocking peers that play a script on threads of their own. A test starts a transfer,
 * hands a raw_peer its script, calls wait to poll the sockets until a condition holds, and then
 * compares what the log recorded. What a script leaves in the test's variables is read after
 * done() turns true. Time-outs of transfers run on a clock that advance moves. The log must leave
 * before the manager it observes is destroyed, or be told through manager_gone.
 */
#include "dcc_fixture.h"

#include <windows.h>

#include "foundation/ansi_path.h"
#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "irc/session.h"
#include "support/loopback.h"
#include "support/poll_until.h"

namespace dcc_test {

std::string pattern(std::size_t length, char seed)
{
    std::string bytes(length, '\0');
    // The product is reduced before the seed is added, so the values repeat after 251 bytes: i =
    // 36 gives 252 % 251 = 1. A slip by 1024 or 4096 bytes is no multiple of 251 and shows.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
    return bytes;
}

std::string big_endian(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::vector<std::uint32_t> acknowledgements(const std::string& bytes)
{
    std::vector<std::uint32_t> values;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t value = 0;
        // The cast keeps a byte such as E8 from being sign-extended over the higher ones: 00 00 03
        // E8 gives 3 * 256 + 232 = 1000. One to three bytes left at the end are ignored.
        for (std::size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<unsigned char>(bytes[i + k]);
        values.push_back(value);
    }
    return values;
}

namespace {

using clock = std::chrono::steady_clock;

// One read within the time-out: the bytes, empty at the close, nothing on time-out.
std::optional<std::string> read_some(SOCKET s, milliseconds timeout)
{
    if (!test_support::wait_readable(s, timeout)) return std::nullopt;
    char area[4096];
    const int n = recv(s, area, sizeof area, 0);
    // An error such as a reset gives n < 0 and reads as a close too.
    return n > 0 ? std::string(area, static_cast<std::size_t>(n)) : std::string();
}

milliseconds left_until(clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - clock::now());
    return left.count() > 0 ? left : milliseconds(0);
}

}  // namespace

std::string read_bytes(SOCKET s, std::size_t count, milliseconds timeout)
{
    const auto deadline = clock::now() + timeout;
    std::string got;
    // The deadline is fixed before the loop, so a peer that trickles bytes cannot stretch the
    // time-out. The count is tested between reads of up to 4096 bytes, and the last piece is kept
    // whole even where it runs past the count.
    while (got.size() < count) {
        const auto piece = read_some(s, left_until(deadline));
        if (!piece || piece->empty()) break;
        got += *piece;
    }
    return got;
}

std::string await_acknowledgement(SOCKET s, std::uint32_t total, milliseconds timeout)
{
    const auto deadline = clock::now() + timeout;
    std::string got;
    while (acknowledgements(got).empty() || acknowledgements(got).back() != total) {
        // Asks for the rest of a number cut by the last read: with 6 bytes held, 2 more. The
        // request is never 0, which would come back empty and end the loop.
        const std::string more = read_bytes(s, 4 - got.size() % 4, left_until(deadline));
        if (more.empty()) break;
        got += more;
    }
    return got;
}

std::string receive_acknowledging(SOCKET s, std::uint32_t already, milliseconds timeout)
{
    const auto deadline = clock::now() + timeout;
    std::string got;
    for (;;) {
        const auto piece = read_some(s, left_until(deadline));
        if (!piece || piece->empty()) return got;
        got += *piece;
        const std::string ack = big_endian(already + static_cast<std::uint32_t>(got.size()));
        send(s, ack.data(), 4, 0);
    }
}

bool stays_quiet(SOCKET s, milliseconds quiet)
{
    return !test_support::wait_readable(s, quiet);
}

bool closes_within(SOCKET s, milliseconds timeout)
{
    const auto deadline = clock::now() + timeout;
    for (;;) {
        const auto piece = read_some(s, left_until(deadline));
        if (!piece) return false;
        if (piece->empty()) return true;
    }
}

void reset(socket_handle& s)
{
    // Lingering switched on with a time of 0 makes the close drop unsent data and send a reset, so
    // the option has to be set before the handle goes.
    const linger abort_at_once{1, 0};
    setsockopt(s.get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort_at_once), sizeof abort_at_once);
    s.reset();
}

std::unique_ptr<raw_peer> raw_peer::connecting(std::uint16_t port, script play)
{
    std::unique_ptr<raw_peer> peer(new raw_peer);
    peer->port_ = port;
    peer->thread_ = std::thread(&raw_peer::run, peer.get(), std::move(play), true);
    return peer;
}

std::unique_ptr<raw_peer> raw_peer::listening(script play, int receive_buffer)
{
    std::unique_ptr<raw_peer> peer(new raw_peer);
    peer->listener_ = test_support::listen_loopback(peer->port_);
    // Accepted connections take it from the listener.
    if (receive_buffer > 0)
        setsockopt(peer->listener_.get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receive_buffer),
                   sizeof receive_buffer);
    peer->thread_ = std::thread(&raw_peer::run, peer.get(), std::move(play), false);
    return peer;
}

raw_peer::~raw_peer()
{
    // Blocks until the script returns, so a flag the script waits for has to be set first.
    // Variables captured by reference must be declared before the peer to outlive this join.
    if (thread_.joinable()) thread_.join();
}

void raw_peer::run(script play, bool connect)
{
    socket_handle s = connect ? test_support::connect_loopback(port_) : test_support::accept_within(listener_.get(), 60s);
    if (s)
        play(s);
    else
        failure_ = connect ? "could not connect" : "nobody connected";
    // Set on failure too, so a test waiting for done() does not hang. The atomic store follows the
    // writes to failure_ and the script's results, which lets the test thread read them once it
    // sees true. The socket closes after this, when s goes out of scope.
    done_ = true;
}

std::uint16_t free_port_run(int count)
{
    const winsock_session winsock;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const std::uint16_t first = test_support::free_loopback_port();
        if (first == 0 || first > 0xFFFF - count) continue;
        // The listeners stay open until the whole run is proven and close together when the
        // attempt ends. One port in use leaves fewer than count and leads to another start.
        std::vector<socket_handle> held;
        for (int i = 0; i < count; ++i) {
            std::uint16_t port = static_cast<std::uint16_t>(first + i);
            socket_handle s = test_support::listen_loopback(port);
            if (!s) break;
            held.push_back(std::move(s));
        }
        if (held.size() == static_cast<std::size_t>(count)) return first;
    }
    return 0;
}

const char* kind_name(dcc_transfer_kind kind)
{
    switch (kind) {
    case dcc_transfer_kind::offer: return "offer";
    case dcc_transfer_kind::send: return "send";
    case dcc_transfer_kind::receive: return "receive";
    }
    return "?";
}

transfer_log::transfer_log(dcc_manager& manager) : manager_(&manager)
{
    manager.add_observer(this);
}

transfer_log::~transfer_log()
{
    // manager_ is null after manager_gone. Transfers still in watched_ have not announced their
    // close and would keep a pointer to a destroyed log.
    if (manager_) manager_->remove_observer(this);
    for (dcc_transfer* t : watched_) t->remove_observer(this);
}

void transfer_log::transfer_added(dcc_transfer& t)
{
    events.push_back(std::string("added ") + kind_name(t.kind()));
    t.add_observer(this);
    watched_.insert(&t);
    // Last, because the hook may close t: closed then runs inside this call and needs the observer
    // and the watched_ entry in place, and t may be gone afterwards.
    if (on_added) on_added(t);
}

void transfer_log::transfer_removed(dcc_transfer& t)
{
    // watched_ is left to closed, which can still follow: a manager being destroyed announces the
    // removal first.
    events.push_back(std::string("removed ") + kind_name(t.kind()));
}

void transfer_log::transfer_failed(dcc_transfer& t, const std::string& text)
{
    events.push_back(std::string("failed ") + kind_name(t.kind()) + ": " + text);
}

void transfer_log::started(dcc_transfer& t)
{
    events.push_back(std::string("started ") + kind_name(t.kind()) + " " + std::to_string(t.size()));
    if (on_started) on_started(t);
}

void transfer_log::closed(dcc_transfer& t)
{
    events.push_back(std::string("closed ") + kind_name(t.kind()) + " " + std::to_string(t.bytes_done()) + "/" +
                     std::to_string(t.size()));
    ends.push_back(t.end_reason());
    // Nothing follows `closed` but the transfer's end, as for the progress window.
    t.remove_observer(this);
    watched_.erase(&t);
    if (on_closed) on_closed(t);
}

dcc_fixture::dcc_fixture()
{
    dcc->set_base_port(base);
}

dcc_fixture::~dcc_fixture()
{
    // Done by hand so that the log unsubscribes while the manager exists, and both are gone before
    // folder and server_ are destroyed.
    log.reset();
    dcc.reset();
}

session& dcc_fixture::connected_session()
{
    server_ = std::make_unique<test_support::scripted_peer>();
    server_->expect("USER").send_line(":peer.test 001 Ann :Welcome");
    server_->start();
    EXPECT_TRUE(core.manager.connect(engine_test::make_server("Net", "Peer", "127.0.0.1", server_->port()),
                                     engine_test::make_identity("Ann", "Ann Example", "ann@example.org", false), ""));
    session& s = *core.manager.sessions().back();
    EXPECT_TRUE(wait([&] { return s.registered(); })) << server_->failure();
    return s;
}

std::vector<std::string> dcc_fixture::offers_sent() const
{
    std::vector<std::string> offers;
    if (!server_) return offers;
    for (const std::string& line : server_->received_lines())
        if (line.rfind("PRIVMSG ", 0) == 0) offers.push_back(line);
    return offers;
}

std::string dcc_fixture::file_path(const std::wstring& name) const
{
    return utf16_to_utf8(folder.path() + name);
}

std::string dcc_fixture::ansi_path(const std::wstring& name) const
{
    std::string path = to_ansi_path(folder.path() + name);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

void dcc_fixture::write_file(const std::wstring& name, const std::string& content) const
{
    ASSERT_TRUE(rewrite_stored_file(folder.path() + name, content));
}

std::string dcc_fixture::read_file(const std::wstring& name) const
{
    std::string content;
    EXPECT_TRUE(read_stored_file(folder.path() + name, content)) << utf16_to_utf8(name);
    return content;
}

bool dcc_fixture::wait(const std::function<bool()>& condition, milliseconds timeout)
{
    return test_support::poll_until(sockets, condition, timeout);
}

std::unique_ptr<raw_peer> dcc_fixture::take_offer(raw_peer::script play)
{
    std::uint16_t port = 0;
    // Runs through the whole list, so the last offer wins: with offers on base and base + 1 it is
    // base + 1.
    for (const auto& t : dcc->transfers())
        if (t->kind() == dcc_transfer_kind::offer) port = t->port();
    return raw_peer::connecting(port, std::move(play));
}

void dcc_fixture::advance(std::uint32_t ms)
{
    core.clock.advance(ms);
    core.clock.poll();
}

void dcc_fixture::destroy_manager()
{
    // The log is still subscribed here and records the endings. Its pointer is cleared afterwards
    // so that its destructor does not touch the manager.
    dcc.reset();
    log->manager_gone();
}

}  // namespace dcc_test
