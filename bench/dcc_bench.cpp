// DCC benchmark: one client core offers a file, another accepts it, both over
// loopback and both polled the way the idle loop polls (a 10 ms socket pass and
// the timers, in turn). Prints MiB/s each way, and the CPU time the process spent
// meanwhile; on a loaded machine the wall-clock rate follows the load, the CPU
// time much less.
//
//   dcc_bench [MiB]        (default 16)

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/ansi_path.h"
#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "foundation/net/socket_manager.h"
#include "foundation/timer.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "client/stand_ins.h"
#include "services/dcc_manager.h"
#include "support/loopback.h"
#include "support/scripted_peer.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// A client core with a session registered at a scripted server of its own.
class bench_client {
public:
    explicit bench_client(const char* nick) : shell_(core)
    {
        server_.expect("USER").send_line(std::string(":bench.test 001 ") + nick + " :Welcome");
        server_.start();
        server entry;
        entry.server_group = "Bench";
        entry.server_name = "bench";
        entry.host = "127.0.0.1";
        entry.port_ranges = {{server_.port(), server_.port()}};
        identity id;
        id.nick = nick;
        id.name = "Bench";
        core.sessions().connect(entry, id, "");
        core.dcc().set_base_port(test_support::free_loopback_port());
    }

    session& connection() { return *core.sessions().sessions().back(); }

    // One pass of the idle loop.
    void idle()
    {
        core.sockets().poll(10);
        core.timers().poll();
    }

    client_core core;

private:
    stand_in_shell shell_;
    test_support::scripted_peer server_;
};

// Polls both until the condition holds or a minute has passed.
template <typename Condition>
bool idle_until(bench_client& a, bench_client& b, Condition condition)
{
    const auto deadline = steady::now() + 60s;
    while (!condition()) {
        if (steady::now() >= deadline) return false;
        a.idle();
        b.idle();
    }
    return true;
}

double seconds_of(const FILETIME& time)
{
    return (std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) / 1e7;
}

// User and kernel time of the process so far.
double cpu_seconds()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return seconds_of(kernel) + seconds_of(user);
}

struct result {
    double rate = 0;  // MiB/s; 0 when the transfer failed
    double cpu = 0;   // seconds
};

// One transfer from `from` to `to`.
result transfer(bench_client& from, bench_client& to, const std::wstring& source, const std::wstring& target,
                const std::string& content)
{
    const auto size = static_cast<std::uint32_t>(content.size());
    // A run that failed may have left them; a download replaces neither unasked.
    DeleteFileW(target.c_str());
    DeleteFileW((target + L".part").c_str());
    std::string path = to_ansi_path(source);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!from.core.dcc().send_file(from.connection(), "peer", path, "bench.bin")) return {};
    const std::uint16_t port = from.core.dcc().transfers().back()->port();

    const auto start = steady::now();
    const double cpu_before = cpu_seconds();
    if (!to.core.dcc().receive_file(INADDR_LOOPBACK, port, utf16_to_utf8(target), size)) return {};
    const bool done = idle_until(from, to, [&] {
        return from.core.dcc().transfers().empty() && to.core.dcc().transfers().empty();
    });
    const double seconds = std::chrono::duration<double>(steady::now() - start).count();
    const double cpu = cpu_seconds() - cpu_before;

    std::string arrived;
    const bool whole = done && read_stored_file(target, arrived) && arrived == content;
    DeleteFileW(target.c_str());
    DeleteFileW((target + L".part").c_str());
    if (!whole) return {};
    return {size / (1024.0 * 1024.0) / seconds, cpu};
}

}  // namespace

int main(int argc, char** argv)
{
    const int mib = argc > 1 ? std::atoi(argv[1]) : 16;
    if (mib <= 0 || mib >= 4096) {
        std::fprintf(stderr, "usage: dcc_bench [MiB below 4096]\n");
        return 2;
    }
    const auto size = static_cast<std::uint32_t>(mib) * 1024u * 1024u;

    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder = std::wstring(temp) + L"qm-dcc-bench-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring source = folder + L"source.bin", target = folder + L"target.bin";
    std::string content(size, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 % 251);
    if (!rewrite_stored_file(source, content)) {
        std::fprintf(stderr, "dcc_bench: cannot write %ls\n", source.c_str());
        return 1;
    }

    bench_client ann("ann"), bob("bob");
    if (!idle_until(ann, bob, [&] { return ann.connection().registered() && bob.connection().registered(); })) {
        std::fprintf(stderr, "dcc_bench: the sessions did not register\n");
        return 1;
    }

    int status = 0;
    const struct {
        const char* name;
        bench_client& from;
        bench_client& to;
    } ways[] = {{"ann -> bob", ann, bob}, {"bob -> ann", bob, ann}};
    std::printf("DCC SEND of %d MiB over loopback, both clients polled as the idle loop does\n", mib);
    for (const auto& way : ways) {
        const result r = transfer(way.from, way.to, source, target, content);
        if (r.rate == 0) status = 1;
        std::printf("  %s: %8.2f MiB/s, %.2f s CPU%s\n", way.name, r.rate, r.cpu, r.rate == 0 ? "  (failed)" : "");
    }

    DeleteFileW(source.c_str());
    RemoveDirectoryW(folder.c_str());
    return status;
}
