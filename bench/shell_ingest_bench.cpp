// Shell ingest benchmark: the real Quillmere.exe on a temporary profile whose
// auto-join entry connects at start-up to ingest_bench --serve, which floods
// the joined channel (its window maximised, visible and active), then PINGs.
// Prints the peer's lines per second from the first byte of the flood to the
// PONG, the program's peak working set and private bytes, the time it takes to
// quit, and the engine-only figure of ingest_bench (logging off) from the same
// run. A second run shows the connection monitor (all connections) and the
// connection explorer, and a second channel takes one line in ten in the
// background.
//
//   shell_ingest_bench [lines]        (default 100000)

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_test_support.h"
#include "foundation/net/socket_handle.h"
#include "program_process.h"
#include "support/loopback.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr const char* channel_name = "#bench";
constexpr const char* side_channel_name = "#side";

struct bench_run {
    const char* name;
    bool bars;  // monitor and explorer shown, and the side channel
};

double mib(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void prepare_profile(const app_test::scoped_profile& profile, std::uint16_t port, const bench_run& run)
{
    prepare_auto_join_profile(profile, port, channel_name);
    app_test::write_setting(L"DisplayMonitor", DWORD{run.bars ? 1u : 0u});
    app_test::write_setting(L"DisplayExplorer", DWORD{run.bars ? 1u : 0u});
}

// An ingest_bench process with its standard output on a pipe.
class ingest_process {
public:
    explicit ingest_process(const std::wstring& arguments)
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE write_end = nullptr;
        if (!CreatePipe(&read_end_, &write_end, &inherit, 0)) return;
        SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
        started_ = child_.start(app_test::program_folder() + L"ingest_bench.exe", arguments, SW_HIDE, write_end);
        CloseHandle(write_end);
    }
    ~ingest_process()
    {
        if (read_end_) CloseHandle(read_end_);
    }
    bool started() const { return started_; }
    // Everything it prints, once it has ended.
    std::string output()
    {
        std::string text;
        char buffer[4096];
        DWORD read = 0;
        while (started_ && ReadFile(read_end_, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
        if (started_) WaitForSingleObject(child_.process(), INFINITE);
        return text;
    }

private:
    HANDLE read_end_ = nullptr;
    program_process child_;
    bool started_ = false;
};

// The rest of the line after the label, or a note that it is missing.
std::string figure_after(const std::string& output, const std::string& label)
{
    const std::size_t at = output.find(label);
    if (at == std::string::npos) return "(missing: " + output + ")";
    const std::size_t from = at + label.size();
    return output.substr(from, output.find_first_of("\r\n", from) - from);
}

std::string first_word(const std::string& text)
{
    return text.substr(0, text.find(' '));
}

// One run of the program under the flood; false when it could not be made.
bool measure(const bench_run& run, int line_count)
{
    const std::uint16_t port = test_support::free_loopback_port();
    if (port == 0) {
        std::fprintf(stderr, "no free port on 127.0.0.1\n");
        return false;
    }
    const app_test::scoped_profile profile;
    prepare_profile(profile, port, run);

    std::wstring serve_arguments = L"--serve " + std::to_wstring(port) + L" " + std::to_wstring(line_count);
    if (run.bars) serve_arguments += L" " + std::wstring(side_channel_name, side_channel_name + std::strlen(side_channel_name));
    ingest_process peer(serve_arguments);
    // Time for it to listen before the program connects at start-up.
    Sleep(1000);
    program_process program;
    if (!peer.started() || !program.start(app_test::program_folder() + L"..\\app\\Quillmere.exe", L"", SW_SHOWMAXIMIZED)) {
        std::fprintf(stderr, "ingest_bench.exe or Quillmere.exe did not start\n");
        return false;
    }
    // The peer prints its figures when the PONG has come.
    const std::string served = peer.output();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(program.process(), &memory, sizeof memory);

    const auto closing = steady::now();
    const bool ended = program.close(60000);
    const double quit_seconds = std::chrono::duration<double>(steady::now() - closing).count();

    std::printf("%s\n", run.name);
    std::printf("lines:              %d into %s, window maximised%s\n", line_count, channel_name,
                run.bars ? ", one in ten into #side" : "");
    std::printf("served to the PONG: %s\n", figure_after(served, "served:").c_str());
    std::printf("working set peak:   %.1f MiB\n", mib(memory.PeakWorkingSetSize));
    std::printf("private bytes peak: %.1f MiB\n", mib(memory.PeakPagefileUsage));
    std::printf("time to quit:       %s%.3f s\n", ended ? "" : "(did not end) ", quit_seconds);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int line_count = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (line_count <= 0) {
        std::fprintf(stderr, "usage: shell_ingest_bench [lines]\n");
        return 2;
    }
    const winsock_session sockets;
    for (const bench_run& run : {bench_run{"run 1: the channel alone", false},
                                 bench_run{"run 2: monitor and explorer shown, a second channel in the background", true}})
        if (!measure(run, line_count)) return 1;
    ingest_process engine(std::to_wstring(line_count) + L" 1");
    std::printf("engine only:        %s lines/s (ingest_bench, logging off)\n",
                first_word(figure_after(engine.output(), "lines/s by logging:  off ")).c_str());
    return 0;
}
