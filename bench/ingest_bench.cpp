// Ingest benchmark: a peer floods one joined channel with PRIVMSG lines from 50
// senders, then sends "PING :bench-done". The client is the real one (client
// core, socket manager, session, channel and history); the figures are lines and
// bytes per second from the first byte of the flood to the PONG, the process's
// peak memory, and how many receive calls and poll cycles the socket layer took.
// It also times the parser alone on the flood's lines.
//
//   ingest_bench [lines]                      a loopback peer of its own (default 100000 lines)
//   ingest_bench --peer host port channel     reads the flood of an external peer, which ends
//                                             it with "PING :bench-done"
//   ingest_bench --serve port [lines]         only serves the flood, to one client that
//                                             registers and joins #bench, for any client

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/mersenne_twister.h"
#include "foundation/timer.h"
#include "foundation/net/socket_handle.h"
#include "foundation/net/socket_manager.h"
#include "irc/channel.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/client_core.h"
#include "model/stand_ins.h"
#include "support/loopback.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

constexpr int sender_count = 50;
constexpr const char* channel_name = "#bench";

// Chat-like texts of 10 to 300 characters, made once and reused.
std::vector<std::string> make_texts(mersenne_twister& random)
{
    static const char* const words[] = {"the", "server", "is", "back", "anyone", "seen", "this", "build", "works",
                                        "for", "me", "now", "lol", "patch", "merged", "thanks", "ok", "hmm",
                                        "release", "tonight", "broken", "again", "really", "nice", "what", "why"};
    std::vector<std::string> texts;
    for (int i = 0; i < 997; ++i) {
        const std::uint32_t length = 10 + random.next(290);
        std::string text;
        while (text.size() < length) {
            if (!text.empty()) text += ' ';
            text += words[random.next(std::size(words) - 1)];
        }
        texts.push_back(text);
    }
    return texts;
}

std::string sender(int i)
{
    return "user" + std::to_string(i) + "!ident" + std::to_string(i) + "@host-" + std::to_string(i * 7919 % 1000) +
           ".example.net";
}

struct peer_result {
    std::atomic<bool> done{false};
    bool ok = false;
    std::string failure;
    double seconds = 0;
    std::size_t bytes = 0;
};

// The server side, on its own thread with blocking sockets.
void run_peer(SOCKET listening, int line_count, peer_result& result)
{
    const auto fail = [&](const char* why) {
        result.failure = why;
        result.done = true;
    };
    socket_handle client = test_support::accept_within(listening, 30s);
    if (!client) return fail("the client did not connect");
    std::string pending, line;
    const auto read_until = [&](const std::string& start) {
        while (test_support::read_line(client.get(), pending, line, 60s))
            if (line.rfind(start, 0) == 0) return true;
        return false;
    };

    if (!read_until("USER")) return fail("no registration");
    test_support::send_all(client.get(), ":bench.test 001 Bench :Welcome\r\n"
                                         ":bench.test 005 Bench CASEMAPPING=rfc1459 PREFIX=(ov)@+ :are supported\r\n");
    if (!read_until(std::string("JOIN ") + channel_name)) return fail("no JOIN");
    std::string names = ":bench.test 353 Bench = " + std::string(channel_name) + " :Bench";
    for (int i = 0; i < sender_count; ++i) names += (i % 10 == 0 ? " @" : i % 5 == 0 ? " +" : " ") + ("user" + std::to_string(i));
    test_support::send_all(client.get(), ":Bench!b@bench.test JOIN :" + std::string(channel_name) + "\r\n" + names +
                                             "\r\n:bench.test 366 Bench " + channel_name + " :End of NAMES\r\n");

    mersenne_twister random(20240501);
    const std::vector<std::string> texts = make_texts(random);
    std::vector<std::string> prefixes;
    for (int i = 0; i < sender_count; ++i) prefixes.push_back(":" + sender(i) + " PRIVMSG " + channel_name + " :");

    const auto start = steady::now();
    std::string chunk;
    for (int i = 0; i < line_count; ++i) {
        chunk += prefixes[static_cast<std::size_t>(i % sender_count)];
        chunk += texts[static_cast<std::size_t>(i) % texts.size()];
        chunk += "\r\n";
        if (chunk.size() >= 64 * 1024 || i + 1 == line_count) {
            result.bytes += chunk.size();
            if (!test_support::send_all(client.get(), chunk)) return fail("the client went away");
            chunk.clear();
        }
    }
    test_support::send_all(client.get(), "PING :bench-done\r\n");
    if (!read_until("PONG :bench-done")) return fail("no PONG");
    result.seconds = std::chrono::duration<double>(steady::now() - start).count();
    result.ok = true;
    result.done = true;
}

PROCESS_MEMORY_COUNTERS memory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

double mib(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Counts what reaches the channel and the bytes the socket layer hands on, and
// notes the time the flood's closing PING arrives.
class flood_meter final : public session_observer, public socket_observer {
public:
    flood_meter(session& s, socket_manager& sockets, std::string channel)
        : session_(s), sockets_(sockets), channel_(std::move(channel))
    {
        session_.add_observer(this);
        sockets_.add_observer(this);
    }
    ~flood_meter()
    {
        sockets_.remove_observer(this);
        session_.remove_observer(this);
    }

    void message_received(session&, irc_message& m) override
    {
        if (m.kind == message_kinds::privmsg && !m.params.empty() && m.params.front() == channel_) {
            if (lines == 0) first = steady::now();
            ++lines;
        } else if (m.kind == message_kinds::ping && m.text == "bench-done") {
            last = steady::now();
            done = true;
        }
    }
    void added(connection*, bool) override {}
    void closed(connection* c) override { done = done || c == session_.server_connection(); }
    void connected(connection*) override {}
    void received(connection* c, buffer* data) override
    {
        if (c == session_.server_connection()) bytes += data->size();
    }

    int lines = 0;
    std::size_t bytes = 0;
    bool done = false;
    steady::time_point first{}, last{};

private:
    session& session_;
    socket_manager& sockets_;
    std::string channel_;
};

// The parser alone: a record made and read for every line of the flood.
double parse_ns_per_line(int line_count)
{
    mersenne_twister random(20240501);
    const std::vector<std::string> texts = make_texts(random);
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(":" + sender(i % sender_count) + " PRIVMSG " + channel_name + " :" + texts[i % texts.size()]);
    std::size_t seen = 0;
    const auto start = steady::now();
    for (int i = 0; i < line_count; ++i) {
        irc_message message(static_cast<std::uint32_t>(i), message_origin::received);
        const std::string& line = lines[static_cast<std::size_t>(i) % lines.size()];
        message.parse(line);
        message.parse_parameters(line, false, false);
        seen += message.text.size();
    }
    const double seconds = std::chrono::duration<double>(steady::now() - start).count();
    return seen ? seconds * 1e9 / line_count : 0;
}

int serve(std::uint16_t port, int line_count)
{
    const winsock_session winsock;
    socket_handle listening = test_support::listen_loopback(port, 1);
    if (!listening) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("serving %d lines on 127.0.0.1:%u to one client (30 s to connect)\n", line_count, port);
    peer_result result;
    run_peer(listening.get(), line_count, result);
    if (!result.ok) {
        std::fprintf(stderr, "serving failed: %s\n", result.failure.c_str());
        return 1;
    }
    std::printf("served:             %.1f MiB in %.3f s, %.0f lines/s\n", mib(result.bytes), result.seconds,
                line_count / result.seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--serve" && argc > 2)
        return serve(static_cast<std::uint16_t>(std::atoi(argv[2])), argc > 3 ? std::atoi(argv[3]) : 100000);
    const bool external = mode == "--peer" && argc > 4;
    const int line_count = external ? 0 : argc > 1 ? std::atoi(argv[1]) : 100000;
    if (!external && line_count <= 0) {
        std::fprintf(stderr, "usage: ingest_bench [lines] | --peer host port channel | --serve port [lines]\n");
        return 2;
    }
    const std::string host = external ? argv[2] : "127.0.0.1";
    const std::string channel_to_join = external ? argv[4] : channel_name;

    client_core core;
    stand_in_shell shell(core);
    // A realistic ignore list: every line's sender is checked against it.
    for (int i = 0; i < 20; ++i) {
        hostmask mask(casemapping_rfc1459);
        mask.nick = "troll" + std::to_string(i);
        core.ignore_list().add({"Bench", "*"}, mask);
    }

    std::uint16_t port = external ? static_cast<std::uint16_t>(std::atoi(argv[3])) : 0;
    socket_handle listening;
    peer_result result;
    std::thread peer;
    if (!external) {
        listening = test_support::listen_loopback(port, 1);
        if (!listening) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
            return 1;
        }
        peer = std::thread(run_peer, listening.get(), line_count, std::ref(result));
    }

    server entry;
    entry.server_group = "Bench";
    entry.server_name = "Loopback";
    entry.host = host;
    entry.port_ranges = {{port, port}};
    identity id;
    id.nick = "Bench";
    id.email = "bench@example.net";
    if (!core.sessions().connect(entry, id, "")) {
        std::fprintf(stderr, "cannot connect\n");
        if (peer.joinable()) peer.join();
        return 1;
    }
    session& s = *core.sessions().sessions().back();
    auto meter = std::make_unique<flood_meter>(s, core.sockets(), channel_to_join);

    bool joined = false;
    SIZE_T before_flood = 0;
    const auto finished = [&] { return external ? meter->done : result.done.load(); };
    while (!finished()) {
        core.sockets().poll(10);
        core.timers().poll();
        if (!joined && s.registered()) {
            s.get_server_target(false)->process_input("JOIN " + channel_to_join, false);
            joined = true;
        }
        if (!before_flood && s.find_target(channel_to_join)) before_flood = memory().WorkingSetSize;
    }
    if (peer.joinable()) peer.join();
    if (!external && !result.ok) {
        std::fprintf(stderr, "benchmark failed: %s\n", result.failure.c_str());
        return 1;
    }
    // Externally, the time runs from the first line of the flood to its closing PING.
    const double seconds =
        external ? std::chrono::duration<double>(meter->last - meter->first).count() : result.seconds;
    const int lines = external ? meter->lines : line_count;
    const double bytes = external ? static_cast<double>(meter->bytes) : static_cast<double>(result.bytes);

    const auto* bench = dynamic_cast<const channel*>(s.find_target(channel_to_join));
    const PROCESS_MEMORY_COUNTERS after = memory();
    std::printf("lines:              %d (%.1f MiB)\n", lines, mib(static_cast<SIZE_T>(bytes)));
    std::printf("time to PONG:       %.3f s\n", seconds);
    std::printf("throughput:         %.0f lines/s, %.1f MiB/s\n", lines / seconds,
                mib(static_cast<SIZE_T>(bytes)) / seconds);
    std::printf("channel history:    %zu messages kept, %zu members\n", bench ? bench->history().size() : 0,
                bench ? bench->members().size() : 0);
    std::printf("working set:        %.1f MiB before the flood, peak %.1f MiB\n", mib(before_flood),
                mib(after.PeakWorkingSetSize));
    std::printf("private bytes peak: %.1f MiB\n", mib(after.PeakPagefileUsage));
    std::printf("socket layer:       %llu receive calls, %llu poll cycles\n",
                static_cast<unsigned long long>(core.sockets().read_count()),
                static_cast<unsigned long long>(core.sockets().cycle_count()));
    std::printf("parse alone:        %.0f ns a line\n", parse_ns_per_line(200000));
    meter.reset();
    s.quit(false);
    return 0;
}
