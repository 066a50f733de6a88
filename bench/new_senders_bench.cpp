// New senders benchmark: a flood of private messages from senders the client
// has never heard from (1,000 by default), each of which opens a private chat
// window, while a second connection to a calm server is pinged every 250 ms.
// With --joins N a phase of N forced JOINs comes first: the flooding server
// puts the user into N channels (each with a short NAMES list) it never asked
// for, and the senders then come on top of those windows. With --notices N a
// phase of N NOTICEs from the flooding server itself (not from a member) comes
// after the joins, while the user's window is the calm session's server
// window: such a notice belongs to no window of its own session.
// Two clients take the phases in turn:
//   - the application in this process: the program's application object with
//     its main window maximised (tab mode), its idle passes run back to back as
//     the program's loop runs them; a hook notes when each chat window is made;
//   - the program: Quillmere.exe, connected to both servers at start-up by its
//     auto-join list, maximised, with its own message loop; the windows are
//     counted from outside every 100 ms.
// Prints for each phase: ms from its first byte to the PONG of the PING that
// follows it, the calm connection's longest wait for a PONG during the phase
// and how many of its PINGs waited a second or more, the windows made, the
// seconds until the last one, what a window costs among the first hundred and
// among the last hundred (the median time from one window to the next in the
// application, the mean over each hundred in the program), and the memory (the
// process's private bytes at the phase's end and their peak). A phase is over
// when its windows are made or none has come for 20 s (a bound on the windows
// the network opens). For the program, the end too: how long after WM_CLOSE
// each server had its QUIT and the process had ended, and the chat lines its
// logs hold afterwards (date lines aside) against the lines the peers sent.
// Logging is off unless --logging is given; with --bars the connection
// monitor and the explorer are shown. With --close-after S the program is
// closed S seconds after the last phase's PING was answered, as a user would
// close it then, instead of once its windows have settled.
//
//   new_senders_bench [senders] [--joins N] [--notices N] [--bars] [--logging]
//                     [--close-after S] [--only application|program]
//       (default 1000 senders, no joins, no notices)

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "foundation/net/socket_handle.h"
#include "framework/win_thread.h"
#include "framework/wnd.h"
#include "irc/identity.h"
#include "irc/session_manager.h"
#include "program_process.h"
#include "support/loopback.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

constexpr auto calm_interval = 250ms;
constexpr auto phase_limit = 900s;
// A phase whose windows stop coming this long is over (the rest wait without one).
constexpr auto windows_settled = 20s;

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

// When the client's QUIT came, once it has.
struct goodbye {
    std::atomic<bool> came{false};
    steady::time_point at;

    void note(const std::string& line)
    {
        if (came || line.rfind("QUIT", 0) != 0) return;
        at = steady::now();
        came = true;
    }
};

// Reads a line when one comes within a moment; false when the client has gone.
bool read_if_any(SOCKET client, std::string& pending, goodbye& quit)
{
    if (pending.find('\n') == std::string::npos && !test_support::wait_readable(client, 10ms)) return true;
    std::string line;
    if (!test_support::read_line(client, pending, line, 1s)) return false;
    quit.note(line);
    return true;
}

// Holds the connection open, noting the QUIT, until the client closes it or
// the server is stopped: a server that closed it would start a reconnection.
// The QUIT is answered as a server answers it, with an ERROR and the close
// (the caller's socket goes when it returns), so the client need not wait
// for its time-out to end.
void keep_listening(SOCKET client, std::string& pending, const std::atomic<bool>& stop, goodbye& quit)
{
    while (!stop && !quit.came && read_if_any(client, pending, quit)) {
    }
    if (quit.came) test_support::send_all(client, "ERROR :Closing Link: Bench (Quit)\r\n");
}

// The calm server: a PING every 250 ms, each waiting for its PONG before the
// next goes out. Its figures start over with each phase.
struct calm_peer {
    std::atomic<bool> registered{false};
    std::atomic<bool> stop{false};
    std::mutex lock;
    double longest_ms = 0;
    int late = 0;   // PINGs that waited a second or more
    int pings = 0;
    std::string failure;
    goodbye quit;

    void start_over()
    {
        const std::lock_guard<std::mutex> hold(lock);
        longest_ms = 0;
        late = 0;
        pings = 0;
    }

    void run(SOCKET listening)
    {
        socket_handle client;
        std::string pending, line;
        if (!welcome(listening, client, pending)) {
            failure = "the calm connection did not register";
            return;
        }
        registered = true;
        for (int n = 0; !stop && !quit.came; ++n) {
            const std::string tag = "calm" + std::to_string(n);
            const auto sent = steady::now();
            if (!test_support::send_all(client.get(), "PING :" + tag + "\r\n")) break;
            bool answered = false;
            while (!answered && !quit.came && test_support::read_line(client.get(), pending, line, 900s)) {
                quit.note(line);
                answered = line.rfind("PONG", 0) == 0 && line.find(tag) != std::string::npos;
            }
            if (!answered) {
                if (!stop && !quit.came) failure = "a calm PING got no PONG";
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
        // The QUIT may still come: it is waited for.
        keep_listening(client.get(), pending, stop, quit);
    }
};

// The flooding server: each phase's lines in one send once it is told to go,
// then a PING whose PONG ends the phase's flood.
struct flood_peer {
    std::vector<std::string> phases;
    std::atomic<bool> registered{false};
    std::atomic<int> go{0};  // phases it may send
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};  // phases whose PING got its PONG
    std::vector<steady::time_point> started;
    std::vector<double> pong_ms;
    std::string failure;
    goodbye quit;

    void run(SOCKET listening)
    {
        started.resize(phases.size());
        pong_ms.assign(phases.size(), -1);
        socket_handle client;
        std::string pending, line;
        if (!welcome(listening, client, pending)) {
            failure = "the flooded connection did not register";
            return;
        }
        registered = true;
        for (std::size_t phase = 0; phase < phases.size(); ++phase) {
            // What the client says meanwhile (its answers to the last phase) is dropped.
            while (go <= static_cast<int>(phase) && !stop)
                if (!read_if_any(client.get(), pending, quit)) return;
            if (stop) return;
            const std::string tag = "flooded" + std::to_string(phase);
            started[phase] = steady::now();
            if (!test_support::send_all(client.get(), phases[phase] + "PING :" + tag + "\r\n")) {
                failure = "the flood could not be sent";
                return;
            }
            while (test_support::read_line(client.get(), pending, line, 900s)) {
                quit.note(line);
                if (line.rfind("PONG", 0) == 0 && line.find(tag) != std::string::npos) {
                    pong_ms[phase] = ms_between(started[phase], steady::now());
                    break;
                }
            }
            if (pong_ms[phase] < 0) {
                failure = "the flood's PING got no PONG";
                return;
            }
            answered = static_cast<int>(phase) + 1;
        }
        keep_listening(client.get(), pending, stop, quit);
    }
};

// N forced JOINs, each with a short NAMES list.
std::string forced_joins(int joins)
{
    std::string lines;
    for (int i = 0; i < joins; ++i) {
        const std::string channel = "#forced" + std::to_string(i);
        lines += ":Bench!u@bench.example JOIN " + channel + "\r\n";
        lines += ":bench.test 353 Bench = " + channel + " :Bench @op" + std::to_string(i) + " member" +
                 std::to_string(i) + "\r\n";
        lines += ":bench.test 366 Bench " + channel + " :End of NAMES list\r\n";
    }
    return lines;
}

// N notices from the server, addressed to the user.
std::string server_notices(int notices)
{
    std::string lines;
    for (int i = 0; i < notices; ++i)
        lines += ":bench.test NOTICE Bench :*** server notice " + std::to_string(i) + " to every user\r\n";
    return lines;
}

std::string new_senders(int senders)
{
    std::string lines;
    for (int i = 0; i < senders; ++i)
        lines += ":s" + std::to_string(i) + "!u@senders.example PRIVMSG Bench :hello from sender " +
                 std::to_string(i) + "\r\n";
    return lines;
}

struct phase_plan {
    std::string name;
    std::string lines;
    int windows;  // the windows it asks for
    // The user's window is the calm session's server window while it runs.
    bool user_in_calm_session = false;
};

struct phase_figures {
    double pong_ms = 0;
    double calm_longest_ms = 0;
    int calm_late = 0;
    int calm_pings = 0;
    int windows = 0;
    double seconds_to_last = 0;
    double first_hundred_ms = 0;   // per window
    double last_hundred_ms = 0;
    double private_mib = 0;
    double peak_mib = 0;
};

struct end_figures {
    double calm_quit_ms = -1;
    double flood_quit_ms = -1;
    double ended_ms = -1;
    int logged_lines = 0;
    int log_files = 0;
    int lines_sent = 0;  // chat lines of the flood, each of which has a log
};

// The chat lines in the logs of a log folder (date lines aside), and the logs.
void count_logged_lines(const std::wstring& folder, end_figures& end)
{
    for (const wchar_t* kind : {L"channels", L"users"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder) / kind, error)) {
            std::ifstream file(entry.path(), std::ios::binary);
            ++end.log_files;
            std::string line;
            while (std::getline(file, line))
                if (!line.starts_with("-- ")) ++end.logged_lines;
        }
    }
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The two servers on their threads, for one client.
class peers {
public:
    explicit peers(const std::vector<phase_plan>& plan)
    {
        for (const phase_plan& phase : plan) flood.phases.push_back(phase.lines);
        calm_listening_ = test_support::listen_loopback(calm_port, 1);
        flood_listening_ = test_support::listen_loopback(flood_port, 1);
        if (!calm_listening_ || !flood_listening_) return;
        calm_thread_ = std::thread([this] { calm.run(calm_listening_.get()); });
        flood_thread_ = std::thread([this] { flood.run(flood_listening_.get()); });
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
    socket_handle calm_listening_;
    socket_handle flood_listening_;
    std::thread calm_thread_;
    std::thread flood_thread_;
};

void keep_calm_figures(peers& servers, phase_figures& figures)
{
    const std::lock_guard<std::mutex> hold(servers.calm.lock);
    figures.calm_longest_ms = servers.calm.longest_ms;
    figures.calm_late = servers.calm.late;
    figures.calm_pings = servers.calm.pings;
}

void keep_memory(HANDLE process, phase_figures& figures)
{
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(process, &memory, sizeof memory)) return;
    figures.private_mib = static_cast<double>(memory.PagefileUsage) / (1024.0 * 1024.0);
    figures.peak_mib = static_cast<double>(memory.PeakPagefileUsage) / (1024.0 * 1024.0);
}

// The connection monitor and the explorer shown.
bool show_bars = false;
// Every conversation written to its log, as the program's default has it.
bool logging = false;
// Seconds from the last PONG to the program's close; none: once the windows settled.
std::optional<int> close_after;

void write_bench_settings()
{
    app_test::write_setting(L"Logging", DWORD{logging ? 1u : 0u});
    app_test::write_setting(L"DisplayTabs", DWORD{1});
    app_test::write_setting(L"DisplayMonitor", DWORD{show_bars ? 1u : 0u});
    app_test::write_setting(L"DisplayExplorer", DWORD{show_bars ? 1u : 0u});
}

HWND mdi_client(HWND main)
{
    HWND client = nullptr;
    for (HWND child = GetWindow(main, GW_CHILD); child && !client; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (lstrcmpiW(name, L"MDIClient") == 0) client = child;
    }
    return client;
}

// Makes the calm session's server window (titled after its server, "Calm") the
// user's window, as a click on its tab would; false when there is none.
bool activate_calm_window(HWND main)
{
    const HWND client = main ? mdi_client(main) : nullptr;
    for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t title[64] = {};
        GetWindowTextW(child, title, 64);
        if (std::wstring(title).starts_with(L"Calm")) {
            SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
            return reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) == child;
        }
    }
    return false;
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

// The median time from one window to the next over windows [from, to).
double median_step(const std::vector<steady::time_point>& times, std::size_t from, std::size_t to)
{
    std::vector<double> steps;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < times.size(); ++i)
        steps.push_back(ms_between(times[i - 1], times[i]));
    return median(steps);
}

// Whether the phase is over: its PING answered and its windows made, or none
// made for a while.
bool phase_over(const peers& servers, std::size_t phase, int made, int asked, steady::time_point last_change)
{
    if (!servers.flood.failure.empty()) return true;
    if (servers.flood.answered <= static_cast<int>(phase)) return false;
    return made >= asked || steady::now() - last_change >= windows_settled;
}

bool application_round(const std::vector<phase_plan>& plan, std::vector<phase_figures>& figures,
                       std::string& failure)
{
    peers servers(plan);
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
    for (std::size_t phase = 0; phase < plan.size() && servers.failure().empty(); ++phase) {
        phase_figures& f = figures[phase];
        if (plan[phase].user_in_calm_session && !activate_calm_window(app.m_pMainWnd->GetSafeHwnd())) {
            failure = "the calm session has no window to work in";
            break;
        }
        const std::size_t before = births.times().size();
        std::size_t seen = before;
        auto last_change = steady::now();
        servers.calm.start_over();
        servers.flood.go = static_cast<int>(phase) + 1;
        pass_until(
            [&] {
                if (births.times().size() != seen) {
                    seen = births.times().size();
                    last_change = steady::now();
                }
                return phase_over(servers, phase, static_cast<int>(seen - before), plan[phase].windows, last_change);
            },
            phase_limit);
        // A last look at the calm connection once the windows are made.
        pass_until([] { return false; }, 1s);
        keep_calm_figures(servers, f);
        keep_memory(GetCurrentProcess(), f);
        const std::vector<steady::time_point> times(births.times().begin() + static_cast<std::ptrdiff_t>(before),
                                                    births.times().end());
        const auto n = times.size();
        f.pong_ms = servers.flood.pong_ms[phase];
        f.windows = static_cast<int>(n);
        f.seconds_to_last = n ? ms_between(servers.flood.started[phase], times.back()) / 1000 : 0;
        f.first_hundred_ms = median_step(times, 1, std::min<std::size_t>(n, 101));
        f.last_hundred_ms = median_step(times, n > 100 ? n - 100 : 1, n);
    }
    servers.finish();
    if (failure.empty()) failure = servers.failure();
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
    const HWND client = mdi_client(main);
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

bool program_round(const std::vector<phase_plan>& plan, std::vector<phase_figures>& figures, end_figures& end,
                   std::string& failure)
{
    peers servers(plan);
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

    for (std::size_t phase = 0; phase < plan.size() && servers.failure().empty() && failure.empty(); ++phase) {
        phase_figures& f = figures[phase];
        if (plan[phase].user_in_calm_session && !activate_calm_window(main)) {
            failure = "the calm session has no window to work in";
            break;
        }
        const int before = main ? chat_windows(main) : 0;
        std::vector<std::pair<steady::time_point, int>> counts;
        int opened = 0;
        auto last_change = steady::now();
        servers.calm.start_over();
        servers.flood.go = static_cast<int>(phase) + 1;
        const auto limit = steady::now() + phase_limit;
        const bool last_phase = phase + 1 == plan.size();
        const auto closing_time = [&] {
            return last_phase && close_after && servers.flood.answered > static_cast<int>(phase) &&
                   steady::now() >= servers.flood.started[phase] +
                                        std::chrono::milliseconds(static_cast<long long>(servers.flood.pong_ms[phase])) +
                                        std::chrono::seconds(*close_after);
        };
        while (steady::now() < limit && !closing_time() &&
               !phase_over(servers, phase, opened, plan[phase].windows, last_change)) {
            std::this_thread::sleep_for(100ms);
            const int now_open = main ? chat_windows(main) - before : 0;
            if (now_open != opened) last_change = steady::now();
            opened = now_open;
            counts.emplace_back(steady::now(), opened);
        }
        if (!closing_time()) std::this_thread::sleep_for(1s);
        keep_calm_figures(servers, f);
        keep_memory(program.process(), f);
        f.pong_ms = servers.flood.pong_ms[phase];
        f.windows = opened;
        const auto last = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.second >= opened; });
        f.seconds_to_last =
            last != counts.end() && opened > 0 ? ms_between(servers.flood.started[phase], last->first) / 1000 : 0;
        f.first_hundred_ms = mean_step(counts, 0, std::min(opened, 100));
        f.last_hundred_ms = mean_step(counts, std::max(opened - 100, 0), opened);
    }
    const bool flooded = servers.failure().empty();
    const auto closing = steady::now();
    const bool ended = program.close(static_cast<DWORD>(std::chrono::milliseconds(phase_limit).count()));
    const auto closed = steady::now();
    if (servers.calm.quit.came) end.calm_quit_ms = ms_between(closing, servers.calm.quit.at);
    if (servers.flood.quit.came) end.flood_quit_ms = ms_between(closing, servers.flood.quit.at);
    if (ended) end.ended_ms = ms_between(closing, closed);
    servers.finish();
    if (logging) count_logged_lines(profile.data_folder() + L"logs", end);
    if (failure.empty() && !flooded) failure = servers.failure();
    return failure.empty();
}

void print_phase(const char* client, const phase_plan& phase, const phase_figures& f)
{
    std::printf("\n%s, %s%s%s\n", client, phase.name.c_str(), show_bars ? ", monitor and explorer shown" : "",
                logging ? ", logging on" : "");
    std::printf("flood to its PONG:        %.0f ms\n", f.pong_ms);
    std::printf("calm PING, longest wait:  %.0f ms (%d of %d PINGs waited 1 s or more)\n", f.calm_longest_ms, f.calm_late,
                f.calm_pings);
    std::printf("windows made:             %d of %d, the last %.1f s after the flood's first byte\n", f.windows,
                phase.windows, f.seconds_to_last);
    std::printf("ms a window, first 100:   %.2f\n", f.first_hundred_ms);
    std::printf("ms a window, last 100:    %.2f (%.1fx)\n", f.last_hundred_ms,
                f.first_hundred_ms > 0 ? f.last_hundred_ms / f.first_hundred_ms : 0.0);
    std::printf("private bytes:            %.1f MiB, peak %.1f MiB\n", f.private_mib, f.peak_mib);
}

void print_end(const end_figures& e)
{
    const auto ms = [](double value) { return value < 0 ? std::string("never") : std::to_string(static_cast<int>(value)) + " ms"; };
    std::printf("\nprogram, the end after WM_CLOSE\n");
    std::printf("QUIT at the calm server:  %s\n", ms(e.calm_quit_ms).c_str());
    std::printf("QUIT at the flood server: %s\n", ms(e.flood_quit_ms).c_str());
    std::printf("process ended:            %s\n", ms(e.ended_ms).c_str());
    if (logging)
        std::printf("chat lines logged:        %d of %d, in %d logs\n", e.logged_lines, e.lines_sent, e.log_files);
}

}  // namespace

int main(int argc, char** argv)
{
    int senders = 1000;
    int joins = 0;
    int notices = 0;
    std::string only;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (argument == "--joins" && i + 1 < argc)
            joins = std::atoi(argv[++i]);
        else if (argument == "--notices" && i + 1 < argc)
            notices = std::atoi(argv[++i]);
        else if (argument == "--bars")
            show_bars = true;
        else if (argument == "--logging")
            logging = true;
        else if (argument == "--close-after" && i + 1 < argc)
            close_after = std::atoi(argv[++i]);
        else if (argument.starts_with("--"))
            usage = true;
        else
            senders = std::atoi(argv[i]);
    }
    if (usage || senders <= 100 || joins < 0 || notices < 0 || (!only.empty() && only != "application" && only != "program")) {
        std::fprintf(stderr,
                     "usage: new_senders_bench [senders above 100] [--joins N] [--notices N] [--bars]\n"
                     "                         [--logging] [--close-after S] [--only application|program]\n");
        return 2;
    }
    std::vector<phase_plan> plan;
    if (joins > 0) plan.push_back({std::to_string(joins) + " forced JOINs", forced_joins(joins), joins});
    if (notices > 0)
        plan.push_back({std::to_string(notices) + " server notices, the user in the calm session",
                        server_notices(notices), 0, true});
    plan.push_back({std::to_string(senders) + " new senders", new_senders(senders), senders});

    const winsock_session sockets;
    for (const char* client : {"application", "program"}) {
        if (!only.empty() && only != client) continue;
        std::vector<phase_figures> figures(plan.size());
        end_figures end;
        end.lines_sent = senders;
        std::string failure;
        const bool done = std::string(client) == "application" ? application_round(plan, figures, failure)
                                                               : program_round(plan, figures, end, failure);
        for (std::size_t phase = 0; phase < plan.size(); ++phase) print_phase(client, plan[phase], figures[phase]);
        if (std::string(client) == "program") print_end(end);
        if (!done) std::printf("(the run failed: %s)\n", failure.c_str());
        std::fflush(stdout);
    }
    return 0;
}
