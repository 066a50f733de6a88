// New senders benchmark: a flood of private messages from senders the client
// has never heard from (1,000 by default), each of which opens a private chat
// window, while a second connection to a calm server is pinged every 250 ms.
// Two clients take the flood in turn:
//   - the application in this process: the program's application object with
//     its main window maximised (tab mode), its idle passes run back to back as
//     the program's loop runs them; a hook notes when each chat window is made;
//   - the program: Quillmere.exe, connected to both servers at start-up by its
//     auto-join list, maximised, with its own message loop; the windows are
//     counted from outside every 100 ms.
// Prints for each: ms from the flood's first byte to the PONG of the PING that
// follows it, the calm connection's longest wait for a PONG and how many of its
// PINGs waited a second or more, the windows opened, the seconds until the last
// one, and what a window costs among the first hundred and among the last
// hundred (the median time from one window to the next in the application, the
// mean over each hundred in the program), and the program's peak memory.
// Logging is off; with --bars the connection monitor and the explorer are
// shown.
//
//   new_senders_bench [senders] [--bars] [--only application|program]
//       (default 1000 senders)

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "foundation/net/socket_handle.h"
#include "framework/win_thread.h"
#include "irc/identity.h"
#include "irc/session_manager.h"
#include "program_process.h"
#include "support/loopback.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

constexpr auto calm_interval = 250ms;
constexpr auto window_limit = 600s;

double ms_between(steady::time_point from, steady::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Accepts the client, reads its registration and welcomes it as Bench; false
// when it does not come.
bool welcome(SOCKET listening, socket_handle& client, std::string& pending)
{
    client = test_support::accept_within(listening, 60s);
    if (!client) return false;
    std::string line;
    while (test_support::read_line(client.get(), pending, line, 60s))
        if (line.rfind("USER", 0) == 0)
            return test_support::send_all(client.get(), ":bench.test 001 Bench :Welcome\r\n");
    return false;
}

// The calm server: a PING every 250 ms, each waiting for its PONG before the
// next goes out.
struct calm_peer {
    std::atomic<bool> registered{false};
    std::atomic<bool> stop{false};
    std::mutex lock;
    double longest_ms = 0;
    int late = 0;   // PINGs that waited a second or more
    int pings = 0;
    std::string failure;

    void run(SOCKET listening)
    {
        socket_handle client;
        std::string pending, line;
        if (!welcome(listening, client, pending)) {
            failure = "the calm connection did not register";
            return;
        }
        registered = true;
        for (int n = 0; !stop; ++n) {
            const std::string tag = "calm" + std::to_string(n);
            const auto sent = steady::now();
            if (!test_support::send_all(client.get(), "PING :" + tag + "\r\n")) break;
            bool answered = false;
            while (!answered && test_support::read_line(client.get(), pending, line, 900s))
                answered = line.rfind("PONG", 0) == 0 && line.find(tag) != std::string::npos;
            if (!answered) {
                if (!stop) failure = "a calm PING got no PONG";
                break;
            }
            const double waited = ms_between(sent, steady::now());
            {
                const std::lock_guard<std::mutex> hold(lock);
                longest_ms = std::max(longest_ms, waited);
                late += waited >= 1000 ? 1 : 0;
                ++pings;
            }
            std::this_thread::sleep_until(sent + calm_interval);
        }
    }
};

// The flooding server: once told to go, every sender's private message in one
// send, then a PING.
struct flood_peer {
    std::atomic<bool> registered{false};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    steady::time_point started;
    double pong_ms = -1;
    std::string failure;

    void run(SOCKET listening, int senders)
    {
        socket_handle client;
        std::string pending, line;
        if (!welcome(listening, client, pending)) {
            failure = "the flooded connection did not register";
            return;
        }
        registered = true;
        while (!go && !stop) std::this_thread::sleep_for(10ms);
        if (stop) return;
        std::string flood;
        for (int i = 0; i < senders; ++i)
            flood += ":s" + std::to_string(i) + "!u@senders.example PRIVMSG Bench :hello from sender " +
                     std::to_string(i) + "\r\n";
        flood += "PING :flooded\r\n";
        started = steady::now();
        if (!test_support::send_all(client.get(), flood)) {
            failure = "the flood could not be sent";
            return;
        }
        while (test_support::read_line(client.get(), pending, line, 900s)) {
            if (line.rfind("PONG", 0) == 0 && line.find("flooded") != std::string::npos) {
                pong_ms = ms_between(started, steady::now());
                break;
            }
        }
        if (pong_ms < 0) failure = "the flood's PING got no PONG";
        // Whatever the client sends later is read and dropped.
        while (!stop && test_support::read_line(client.get(), pending, line, 1s)) {
        }
    }
};

struct run_figures {
    double pong_ms = 0;
    double calm_longest_ms = 0;
    int calm_late = 0;
    int calm_pings = 0;
    int windows = 0;
    double seconds_to_last = 0;
    double first_hundred_ms = 0;   // per window
    double last_hundred_ms = 0;
    double peak_mib = 0;
};

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The two servers on their threads, for one client.
class peers {
public:
    explicit peers(int senders) : senders_(senders)
    {
        calm_listening_ = test_support::listen_loopback(calm_port, 1);
        flood_listening_ = test_support::listen_loopback(flood_port, 1);
        if (!calm_listening_ || !flood_listening_) return;
        calm_thread_ = std::thread([this] { calm.run(calm_listening_.get()); });
        flood_thread_ = std::thread([this] { flood.run(flood_listening_.get(), senders_); });
    }
    ~peers() { finish(); }
    bool listening() const { return calm_listening_ && flood_listening_; }
    // What the client does next (closing its connections) is no failure.
    void stop()
    {
        calm.stop = true;
        flood.stop = true;
    }
    void finish()
    {
        stop();
        if (calm_thread_.joinable()) calm_thread_.join();
        if (flood_thread_.joinable()) flood_thread_.join();
    }
    std::string failure() const { return !calm.failure.empty() ? calm.failure : flood.failure; }

    std::uint16_t calm_port = 0;
    std::uint16_t flood_port = 0;
    calm_peer calm;
    flood_peer flood;

private:
    int senders_;
    socket_handle calm_listening_;
    socket_handle flood_listening_;
    std::thread calm_thread_;
    std::thread flood_thread_;
};

void keep_calm_figures(peers& servers, run_figures& figures)
{
    const std::lock_guard<std::mutex> hold(servers.calm.lock);
    figures.calm_longest_ms = servers.calm.longest_ms;
    figures.calm_late = servers.calm.late;
    figures.calm_pings = servers.calm.pings;
}

// The connection monitor and the explorer shown.
bool show_bars = false;

void write_bench_settings()
{
    app_test::write_setting(L"Logging", DWORD{0});
    app_test::write_setting(L"DisplayTabs", DWORD{1});
    app_test::write_setting(L"DisplayMonitor", DWORD{show_bars ? 1u : 0u});
    app_test::write_setting(L"DisplayExplorer", DWORD{show_bars ? 1u : 0u});
}

// When each MDI child window of this thread was made.
class window_births {
public:
    window_births()
    {
        births_ = &times_;
        hook_ = SetWindowsHookExW(WH_CBT, &window_births::procedure, nullptr, GetCurrentThreadId());
    }
    ~window_births()
    {
        if (hook_) UnhookWindowsHookEx(hook_);
        births_ = nullptr;
    }
    window_births(const window_births&) = delete;
    window_births& operator=(const window_births&) = delete;
    const std::vector<steady::time_point>& times() const { return times_; }

private:
    static LRESULT CALLBACK procedure(int code, WPARAM wparam, LPARAM lparam)
    {
        if (code == HCBT_CREATEWND && births_) {
            const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
            if (cs && (cs->dwExStyle & WS_EX_MDICHILD)) births_->push_back(steady::now());
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static inline std::vector<steady::time_point>* births_ = nullptr;
    HHOOK hook_ = nullptr;
    std::vector<steady::time_point> times_;
};

// The median time from one window to the next over windows [from, to) of the flood.
double median_step(const std::vector<steady::time_point>& times, std::size_t from, std::size_t to)
{
    std::vector<double> steps;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < times.size(); ++i)
        steps.push_back(ms_between(times[i - 1], times[i]));
    return median(steps);
}

bool application_round(int senders, run_figures& figures, std::string& failure)
{
    peers servers(senders);
    if (!servers.listening()) return false;
    const app_test::scoped_profile profile;
    write_bench_settings();
    app_test::test_app app;
    if (!app.start(SW_SHOWMAXIMIZED)) {
        failure = "the application did not start";
        return false;
    }
    identity id;
    id.nick = "Bench";
    session_manager& sessions = app.core().sessions();
    if (!sessions.connect(app_test::loopback_server("Calm", "Calm", servers.calm_port), id, "") ||
        !sessions.connect(app_test::loopback_server("Flood", "Flood", servers.flood_port), id, "")) {
        failure = "cannot connect";
        return false;
    }
    const auto pass = [&] {
        MSG message;
        ULONGLONG looked = GetTickCount64();
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            // As the program's loop does, the sockets are looked at between
            // messages every so often.
            if (GetTickCount64() - looked < handle_look_interval_ms) continue;
            looked = GetTickCount64();
            if (WaitForSingleObject(app.GetWaitHandle(), 0) == WAIT_OBJECT_0) app.OnWaitHandleSignalled();
        }
        app.OnIdle(0);
    };
    const auto pass_until = [&](const std::function<bool()>& condition, std::chrono::seconds limit) {
        const auto end = steady::now() + limit;
        while (!condition() && steady::now() < end) pass();
        return condition();
    };
    if (!pass_until([&] { return servers.calm.registered && servers.flood.registered; }, 60s)) {
        failure = servers.failure().empty() ? "no registration" : servers.failure();
        return false;
    }
    // The server windows open and settle before the flood.
    pass_until([] { return false; }, 2s);

    window_births births;
    servers.flood.go = true;
    const auto all_open = [&] { return births.times().size() >= static_cast<std::size_t>(senders); };
    pass_until([&] { return servers.flood.pong_ms >= 0 || !servers.flood.failure.empty(); }, window_limit);
    pass_until(all_open, window_limit);
    // A last look at the calm connection once the windows are made.
    pass_until([] { return false; }, 1s);
    keep_calm_figures(servers, figures);
    servers.finish();
    failure = servers.failure();

    const std::vector<steady::time_point>& times = births.times();
    const auto n = times.size();
    figures.pong_ms = servers.flood.pong_ms;
    figures.windows = static_cast<int>(n);
    figures.seconds_to_last = n ? ms_between(servers.flood.started, times.back()) / 1000 : 0;
    figures.first_hundred_ms = median_step(times, 1, std::min<std::size_t>(n, 101));
    figures.last_hundred_ms = median_step(times, n > 100 ? n - 100 : 1, n);
    app.end();
    return failure.empty();
}

void prepare_program_profile(const app_test::scoped_profile& profile, const peers& servers)
{
    const std::wstring data = profile.data_folder();
    std::filesystem::create_directories(std::filesystem::path(data));
    app_test::write_file(data + L"identities.xml",
                         "<identities><identity><nick value=\"Bench\" /></identity><default value=\"Bench\" />"
                         "</identities>");
    app_test::write_file(data + L"servers.dat", "{Calm}{Calm}{127.0.0.1:" + std::to_string(servers.calm_port) +
                                                    "}\r\n{Flood}{Flood}{127.0.0.1:" +
                                                    std::to_string(servers.flood_port) + "}\r\n");
    std::string entries;
    for (const char* group : {"Calm", "Flood"})
        entries += std::string("<entry><server_group value=\"") + group +
                   "\" /><server_name value=\"*\" /><nick_name value=\"Bench\" /><channel value=\"#" + group +
                   "\" /></entry>";
    app_test::write_file(data + L"auto_join_list.xml", "<auto_join_list>" + entries + "</auto_join_list>");
    app_test::write_setting(L"Language", L"English (U.K.)");
    app_test::write_setting(L"AutoJoinStartupConnect", DWORD{1});
    write_bench_settings();
}

// The chat windows inside the program's main window.
int chat_windows(HWND main)
{
    HWND client = nullptr;
    for (HWND child = GetWindow(main, GW_CHILD); child && !client; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (lstrcmpiW(name, L"MDIClient") == 0) client = child;
    }
    int count = 0;
    for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    return count;
}

// The mean time a window took over windows (from, to] of the polls' counts.
double mean_step(const std::vector<std::pair<steady::time_point, int>>& counts, int from, int to)
{
    const auto reached = [&](int windows) {
        for (const auto& [when, count] : counts)
            if (count >= windows) return std::optional<steady::time_point>(when);
        return std::optional<steady::time_point>();
    };
    const auto start = reached(from);
    const auto end = reached(to);
    if (!start || !end || to <= from) return 0;
    return ms_between(*start, *end) / (to - from);
}

bool program_round(int senders, run_figures& figures, std::string& failure)
{
    peers servers(senders);
    if (!servers.listening()) return false;
    const app_test::scoped_profile profile;
    prepare_program_profile(profile, servers);
    program_process program;
    if (!program.start(app_test::program_folder() + L"..\\app\\Quillmere.exe", L"", SW_SHOWMAXIMIZED)) {
        failure = "Quillmere.exe did not start";
        return false;
    }
    const auto registered_by = steady::now() + 60s;
    while (!(servers.calm.registered && servers.flood.registered) && steady::now() < registered_by)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(2s);
    const HWND main = program.main_window();
    const int before = main ? chat_windows(main) : 0;

    std::vector<std::pair<steady::time_point, int>> counts;
    servers.flood.go = true;
    const auto end = steady::now() + window_limit;
    int opened = 0;
    while (steady::now() < end && (opened < senders || servers.flood.pong_ms < 0) && servers.flood.failure.empty()) {
        std::this_thread::sleep_for(100ms);
        opened = main ? chat_windows(main) - before : 0;
        counts.emplace_back(steady::now(), opened);
    }
    std::this_thread::sleep_for(1s);
    keep_calm_figures(servers, figures);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(program.process(), &memory, sizeof memory);
    servers.stop();
    program.close(300000);
    servers.finish();
    failure = servers.failure();

    figures.pong_ms = servers.flood.pong_ms;
    figures.windows = opened;
    const auto last = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.second >= opened; });
    figures.seconds_to_last = last != counts.end() ? ms_between(servers.flood.started, last->first) / 1000 : 0;
    figures.first_hundred_ms = mean_step(counts, 0, std::min(opened, 100));
    figures.last_hundred_ms = mean_step(counts, std::max(opened - 100, 0), opened);
    figures.peak_mib = static_cast<double>(memory.PeakPagefileUsage) / (1024.0 * 1024.0);
    return failure.empty();
}

void print(const char* client, int senders, const run_figures& f)
{
    std::printf("\n%s, %d new senders%s\n", client, senders, show_bars ? ", monitor and explorer shown" : "");
    std::printf("flood to its PONG:        %.0f ms\n", f.pong_ms);
    std::printf("calm PING, longest wait:  %.0f ms (%d of %d PINGs waited 1 s or more)\n", f.calm_longest_ms, f.calm_late,
                f.calm_pings);
    std::printf("windows opened:           %d, the last %.1f s after the flood's first byte\n", f.windows,
                f.seconds_to_last);
    std::printf("ms a window, first 100:   %.2f\n", f.first_hundred_ms);
    std::printf("ms a window, last 100:    %.2f (%.1fx)\n", f.last_hundred_ms,
                f.first_hundred_ms > 0 ? f.last_hundred_ms / f.first_hundred_ms : 0.0);
    if (f.peak_mib > 0) std::printf("private bytes peak:       %.1f MiB\n", f.peak_mib);
}

}  // namespace

int main(int argc, char** argv)
{
    int senders = 1000;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (std::string(argv[i]) == "--bars")
            show_bars = true;
        else
            senders = std::atoi(argv[i]);
    }
    if (senders <= 100 || (!only.empty() && only != "application" && only != "program")) {
        std::fprintf(stderr, "usage: new_senders_bench [senders above 100] [--bars] [--only application|program]\n");
        return 2;
    }
    const winsock_session sockets;
    const struct {
        const char* name;
        std::function<bool(int, run_figures&, std::string&)> round;
    } clients[] = {{"application", application_round}, {"program", program_round}};
    for (const auto& client : clients) {
        if (!only.empty() && only != client.name) continue;
        run_figures figures;
        std::string failure;
        const bool done = client.round(senders, figures, failure);
        print(client.name, senders, figures);
        if (!done) std::printf("(the run failed: %s)\n", failure.c_str());
    }
    return 0;
}
