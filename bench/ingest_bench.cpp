// Ingest benchmark: a peer floods one joined channel with PRIVMSG lines from 50
// senders, then sends "PING :bench-done". The client is the real one (client
// core, socket manager, session, channel and history); the figures are lines and
// bytes per second from the first byte of the flood to the PONG, the process's
// peak memory, and how many receive calls and poll cycles the socket layer took.
// It also times the parser alone on the flood's lines. The loopback flood runs
// with logging off, to a byte log and to a UTF-16 log, once each a round, after
// a first flood that is not counted, so that the first counted run does not pay
// alone for growing the heap and warming the caches. Each round starts one run
// further on (off, byte, UTF-16; then byte, UTF-16, off; ...), so that no run
// always goes first or last, and the summary gives each round's figures, its
// ratios to logging off, and the medians.
//
//   ingest_bench [lines] [rounds]             a loopback peer of its own (default 100000
//                                             lines, 3 rounds)
//   ingest_bench --peer host port channel     reads the flood of an external peer, which ends
//                                             it with "PING :bench-done" (logging off)
//   ingest_bench --serve port [lines] [side]  only serves the flood, to one client that
//                                             registers and joins #bench, for any client;
//                                             with side, the client is also put into that
//                                             channel first, which takes one line in ten

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text_conversion.h"
#include "foundation/mersenne_twister.h"
#include "foundation/timer.h"
#include "foundation/net/socket_handle.h"
#include "foundation/net/socket_manager.h"
#include "irc/channel.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "client/stand_ins.h"
#include "services/logger.h"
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
// side: a second channel the client is put into before #bench, with one line in
// ten of the flood; empty for none.
void run_peer(SOCKET listening, int line_count, const std::string& side, peer_result& result)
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
    if (!side.empty()) test_support::send_all(client.get(), ":Bench!b@bench.test JOIN :" + side + "\r\n");
    std::string names = ":bench.test 353 Bench = " + std::string(channel_name) + " :Bench";
    for (int i = 0; i < sender_count; ++i) names += (i % 10 == 0 ? " @" : i % 5 == 0 ? " +" : " ") + ("user" + std::to_string(i));
    test_support::send_all(client.get(), ":Bench!b@bench.test JOIN :" + std::string(channel_name) + "\r\n" + names +
                                             "\r\n:bench.test 366 Bench " + channel_name + " :End of NAMES\r\n");

    mersenne_twister random(20240501);
    const std::vector<std::string> texts = make_texts(random);
    std::vector<std::string> prefixes;
    for (int i = 0; i < sender_count; ++i) prefixes.push_back(":" + sender(i) + " PRIVMSG " + channel_name + " :");
    const std::string side_prefix = ":" + sender(0) + " PRIVMSG " + side + " :";

    const auto start = steady::now();
    std::string chunk;
    for (int i = 0; i < line_count; ++i) {
        chunk += side.empty() || i % 10 != 9 ? prefixes[static_cast<std::size_t>(i % sender_count)] : side_prefix;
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

// The calling thread's processor time, user and kernel: unlike the time to the
// PONG, it hardly moves when other processes share the processors.
double thread_cpu_seconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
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

int serve(std::uint16_t port, int line_count, const std::string& side)
{
    const winsock_session winsock;
    socket_handle listening = test_support::listen_loopback(port, 1);
    if (!listening) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("serving %d lines on 127.0.0.1:%u to one client (30 s to connect)\n", line_count, port);
    peer_result result;
    run_peer(listening.get(), line_count, side, result);
    if (!result.ok) {
        std::fprintf(stderr, "serving failed: %s\n", result.failure.c_str());
        return 1;
    }
    std::printf("served:             %.1f MiB in %.3f s, %.0f lines/s\n", mib(result.bytes), result.seconds,
                line_count / result.seconds);
    return 0;
}

// Where the flood comes from: a loopback peer of this process's own, or an
// external one that serves its flood in the named channel.
struct flood_source {
    bool external = false;
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::string channel = channel_name;
    int line_count = 0;  // of the own peer
};

// How the flood is logged.
struct logging_run {
    const char* name;
    bool enabled;
    bool utf16;
};

// Every window shows UTF-8, so every log is a UTF-16 log.
struct utf8_windows final : client_core_observer {
    void is_utf8(chat_target&, bool& answer) override { answer = true; }
};

// A log folder of its own under the temporary folder, with its kind folders.
std::wstring make_log_folder(const logging_run& run)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring root = std::wstring(temp) + L"qm-ingest-logs-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::wstring(run.name, run.name + std::strlen(run.name)) + L"\\";
    for (const wchar_t* folder : {L"", L"channels", L"users"}) CreateDirectoryW((root + folder).c_str(), nullptr);
    return root;
}

// The bytes of every log of the run; the folder goes.
unsigned long long remove_log_folder(const std::wstring& root)
{
    unsigned long long bytes = 0;
    for (const wchar_t* kind : {L"channels\\", L"users\\"}) {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((root + kind + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            bytes += (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            DeleteFileW((root + kind + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
        RemoveDirectoryW((root + kind).c_str());
    }
    RemoveDirectoryW(root.c_str());
    return bytes;
}

// What one flood measured; lines_per_second is 0 when it failed.
struct flood_figures {
    double lines_per_second = 0;
    double cpu_us_per_line = 0;  // of the client's thread, from connecting to the PONG
};

flood_figures flood(const flood_source& source, const logging_run& run)
{
    const bool external = source.external;
    client_core core;
    stand_in_shell shell(core);
    // A realistic ignore list: every line's sender is checked against it.
    for (int i = 0; i < 20; ++i) {
        hostmask mask(casemapping_rfc1459);
        mask.nick = "troll" + std::to_string(i);
        core.ignore_list().add({"Bench", "*"}, mask);
    }
    utf8_windows windows;
    if (run.utf16) core.add_observer(static_cast<client_core_observer*>(&windows));
    const std::wstring log_folder = make_log_folder(run);
    core.logger().set_folder(utf16_to_utf8(log_folder));
    core.logger().set_enabled(run.enabled);

    std::uint16_t port = source.port;
    socket_handle listening;
    peer_result result;
    std::thread peer;
    if (!external) {
        listening = test_support::listen_loopback(port, 1);
        if (!listening) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
            return {};
        }
        peer = std::thread(run_peer, listening.get(), source.line_count, std::string(), std::ref(result));
    }

    server entry;
    entry.server_group = "Bench";
    entry.server_name = "Loopback";
    entry.host = source.host;
    entry.port_ranges = {{port, port}};
    identity id;
    id.nick = "Bench";
    id.email = "bench@example.net";
    if (!core.sessions().connect(entry, id, "")) {
        std::fprintf(stderr, "cannot connect\n");
        if (peer.joinable()) peer.join();
        return {};
    }
    session& s = *core.sessions().sessions().back();
    auto meter = std::make_unique<flood_meter>(s, core.sockets(), source.channel);

    bool joined = false;
    SIZE_T before_flood = 0;
    const double cpu_before = thread_cpu_seconds();
    const auto finished = [&] { return external ? meter->done : result.done.load(); };
    while (!finished()) {
        core.sockets().poll(10);
        core.timers().poll();
        core.logger().flush_queue();
        if (!joined && s.registered()) {
            s.get_server_target(false)->process_input("JOIN " + source.channel, false);
            joined = true;
        }
        if (!before_flood && s.find_target(source.channel)) before_flood = memory().WorkingSetSize;
    }
    const double cpu_seconds = thread_cpu_seconds() - cpu_before;
    if (peer.joinable()) peer.join();
    if (!external && !result.ok) {
        std::fprintf(stderr, "benchmark failed: %s\n", result.failure.c_str());
        return {};
    }
    // Externally, the time runs from the first line of the flood to its closing PING.
    const double seconds =
        external ? std::chrono::duration<double>(meter->last - meter->first).count() : result.seconds;
    const int lines = external ? meter->lines : source.line_count;
    const double bytes = external ? static_cast<double>(meter->bytes) : static_cast<double>(result.bytes);

    std::printf("\n-- logging: %s\n", run.name);
    const auto* bench = dynamic_cast<const channel*>(s.find_target(source.channel));
    const PROCESS_MEMORY_COUNTERS after = memory();
    std::printf("lines:              %d (%.1f MiB)\n", lines, mib(static_cast<SIZE_T>(bytes)));
    std::printf("time to PONG:       %.3f s\n", seconds);
    std::printf("throughput:         %.0f lines/s, %.1f MiB/s\n", lines / seconds,
                mib(static_cast<SIZE_T>(bytes)) / seconds);
    const double cpu_us_per_line = lines > 0 ? 1e6 * cpu_seconds / lines : 0;
    std::printf("client thread CPU:  %.2f us a line\n", cpu_us_per_line);
    std::printf("channel history:    %zu messages kept, %zu members\n", bench ? bench->history().size() : 0,
                bench ? bench->members().size() : 0);
    std::printf("working set:        %.1f MiB before the flood, peak %.1f MiB\n", mib(before_flood),
                mib(after.PeakWorkingSetSize));
    std::printf("private bytes peak: %.1f MiB\n", mib(after.PeakPagefileUsage));
    std::printf("socket layer:       %llu receive calls, %llu poll cycles\n",
                static_cast<unsigned long long>(core.sockets().read_count()),
                static_cast<unsigned long long>(core.sockets().cycle_count()));
    meter.reset();
    s.quit(false);
    core.logger().set_enabled(false);
    core.logger().flush_queue();
    if (run.utf16) core.remove_observer(static_cast<client_core_observer*>(&windows));
    std::printf("log written:        %.1f MiB\n",
                static_cast<double>(remove_log_folder(log_folder)) / (1024.0 * 1024.0));
    return {seconds > 0 ? lines / seconds : 0, cpu_us_per_line};
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--serve" && argc > 2)
        return serve(static_cast<std::uint16_t>(std::atoi(argv[2])), argc > 3 ? std::atoi(argv[3]) : 100000,
                     argc > 4 ? argv[4] : "");

    const logging_run runs[] = {{"off", false, false}, {"byte log", true, false}, {"UTF-16 log", true, true}};
    constexpr std::size_t run_count = std::size(runs);
    flood_source source;
    int rounds = 3;
    // An external peer serves its flood once: it is read with logging off.
    if (mode == "--peer" && argc > 4) {
        source.external = true;
        source.host = argv[2];
        source.port = static_cast<std::uint16_t>(std::atoi(argv[3]));
        source.channel = argv[4];
    } else {
        source.line_count = argc > 1 ? std::atoi(argv[1]) : 100000;
        if (argc > 2) rounds = std::atoi(argv[2]);
        if (source.line_count <= 0 || rounds <= 0) {
            std::fprintf(stderr, "usage: ingest_bench [lines] [rounds] | --peer host port channel | --serve port [lines] [side]\n");
            return 2;
        }
    }

    if (source.external) {
        const double external = flood(source, runs[0]).lines_per_second;
        if (external == 0) return 1;
        std::printf("\nlines/s by logging:  %s %.0f\n", runs[0].name, external);
        return 0;
    }

    if (flood(source, {"warm-up, not counted", false, false}).lines_per_second == 0) return 1;
    std::vector<std::array<double, run_count>> lines_per_second(static_cast<std::size_t>(rounds));
    std::vector<std::array<double, run_count>> cpu_per_line(lines_per_second.size());
    for (std::size_t round = 0; round < lines_per_second.size(); ++round) {
        for (std::size_t step = 0; step < run_count; ++step) {
            const std::size_t run = (round + step) % run_count;
            const flood_figures figures = flood(source, runs[run]);
            if (figures.lines_per_second == 0) return 1;
            lines_per_second[round][run] = figures.lines_per_second;
            cpu_per_line[round][run] = figures.cpu_us_per_line;
        }
    }

    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    };
    const auto column = [](const auto& table, auto figure) {
        std::vector<double> values;
        for (const auto& row : table) values.push_back(figure(row));
        return values;
    };
    std::printf("\nlines/s by round, and the ratio to logging off in the same round:\n");
    for (std::size_t round = 0; round < lines_per_second.size(); ++round) {
        const auto& row = lines_per_second[round];
        std::printf("round %-3zu", round + 1);
        for (std::size_t run = 0; run < run_count; ++run) {
            std::printf("  %s %.0f", runs[run].name, row[run]);
            if (run > 0) std::printf(" (%.2f)", row[run] / row[0]);
        }
        std::printf("\n");
    }
    // Each run's median of a figure, then each logging run's median ratio to
    // logging off, as rates: `rate` turns the figure into one.
    const auto print_medians = [&](const char* figure_title, int precision, const char* ratio_title,
                                   const auto& table, auto rate) {
        std::printf("%s", figure_title);
        for (std::size_t run = 0; run < run_count; ++run)
            std::printf("  %s %.*f", runs[run].name, precision,
                        median(column(table, [run](const auto& row) { return row[run]; })));
        std::printf("  (medians)\n%s", ratio_title);
        for (std::size_t run = 1; run < run_count; ++run)
            std::printf("  %s %.2f", runs[run].name,
                        median(column(table, [run, rate](const auto& row) { return rate(row[run]) / rate(row[0]); })));
        std::printf("  (medians of the rounds' ratios)\n");
    };
    print_medians("\nlines/s by logging:", 0, "ratio to off:      ", lines_per_second, [](double rate) { return rate; });
    // The same comparison by the client thread's processor time, which other
    // processes disturb less.
    print_medians("\nCPU us a line:      ", 2, "CPU ratio to off:  ", cpu_per_line, [](double us) { return 1 / us; });
    std::printf("\nparse alone:        %.0f ns a line\n", parse_ns_per_line(200000));
    return 0;
}
