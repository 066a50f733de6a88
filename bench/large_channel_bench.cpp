// Large channel benchmark: a peer joins the client to a channel of many members
// and replays the churn of a busy channel in phases: the NAMES list, 2,000 joins,
// their 2,000 parts, 2,000 nick changes and 4,000 status changes (+o, then -o,
// one a line). Each phase ends with a PING; its time runs from the phase's first
// byte to the PONG. Three clients take the phases, logging off in each:
//   - the engine alone: a client core in this process, no windows;
//   - the application in this process: the program's application object with
//     its main window maximised and the channel's window showing its member
//     list, its idle passes run back to back, as fast as the network brings
//     lines; it weighs what the windows add to the engine;
//   - the program: Quillmere.exe, connected at start-up by its auto-join list,
//     maximised, with its own message loop, which runs the idle passes.
// Prints milliseconds per phase, fastest and slowest of the rounds, and each
// client's fastest over the engine's. With --hide-lines the windows show no
// join, part, nick or mode lines: what they add is then their member list.
// With --only one client takes the rounds alone (for a profiler), and no ratio
// is printed.
//
//   large_channel_bench [members...] [--rounds n] [--hide-lines]
//                       [--only engine|application|program]
//       (default 10000 50000, 3 rounds)

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "client/client_core.h"
#include "client/stand_ins.h"
#include "foundation/net/socket_handle.h"
#include "foundation/net/socket_manager.h"
#include "foundation/timer.h"
#include "irc/channel.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "program_process.h"
#include "services/logger.h"
#include "support/loopback.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

constexpr const char* channel_name = "#big";
constexpr int churn = 2000;

struct phase {
    const char* name;
    std::string bytes;
};

std::string nick_of(char kind, int number)
{
    return kind + std::to_string(number);
}

// The members arrive in no order of their own, as servers list them; every
// 50th is an operator and every 20th voiced.
std::vector<phase> make_phases(int members)
{
    std::mt19937 random(20240501);
    std::vector<int> order(static_cast<std::size_t>(members));
    for (int i = 0; i < members; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<int> joiners(churn);
    for (int i = 0; i < churn; ++i) joiners[static_cast<std::size_t>(i)] = i;
    std::shuffle(joiners.begin(), joiners.end(), random);

    std::vector<phase> phases;
    std::string names = ":bench.test 353 Bench = " + std::string(channel_name) + " :Bench";
    std::string bytes;
    for (const int member : order) {
        const std::string word = (member % 50 == 0 ? "@" : member % 20 == 0 ? "+" : "") + nick_of('m', member);
        if (names.size() + word.size() + 1 > 400) {
            bytes += names + "\r\n";
            names = ":bench.test 353 Bench = " + std::string(channel_name) + " :";
        } else if (names.back() != ':') {
            names += ' ';
        }
        names += word;
    }
    bytes += names + "\r\n:bench.test 366 Bench " + channel_name + " :End of NAMES list\r\n";
    phases.push_back({"NAMES", std::move(bytes)});

    bytes.clear();
    for (const int joiner : joiners) bytes += ":" + nick_of('j', joiner) + "!u@joiners.example JOIN :" + channel_name + "\r\n";
    phases.push_back({"2,000 joins", std::move(bytes)});

    bytes.clear();
    for (const int joiner : joiners)
        bytes += ":" + nick_of('j', joiner) + "!u@joiners.example PART " + channel_name + " :bye\r\n";
    phases.push_back({"2,000 parts", std::move(bytes)});

    // Renamed members land elsewhere in the order.
    bytes.clear();
    for (int i = 0; i < churn; ++i) {
        const int member = order[static_cast<std::size_t>(i)];
        bytes += ":" + nick_of('m', member) + "!u@h NICK :" + nick_of('r', members - member) + "\r\n";
    }
    phases.push_back({"2,000 nicks", std::move(bytes)});

    bytes.clear();
    for (const char* sign : {"+o", "-o"})
        for (int i = 0; i < churn; ++i)
            bytes += ":bench.test MODE " + std::string(channel_name) + " " + sign + " " +
                     nick_of('r', members - order[static_cast<std::size_t>(i)]) + "\r\n";
    phases.push_back({"4,000 mode changes", std::move(bytes)});
    return phases;
}

struct peer_result {
    std::atomic<bool> done{false};
    std::string failure;
    std::vector<double> ms;  // per phase
};

// The server side, on its own thread with blocking sockets.
void run_peer(SOCKET listening, const std::vector<phase>& phases, peer_result& result)
{
    const auto fail = [&](const char* why) {
        result.failure = why;
        result.done = true;
    };
    socket_handle client = test_support::accept_within(listening, 60s);
    if (!client) return fail("the client did not connect");
    std::string pending, line;
    const auto read_until = [&](const std::string& start) {
        while (test_support::read_line(client.get(), pending, line, 1800s))
            if (line.rfind(start, 0) == 0) return true;
        return false;
    };
    const auto round_trip = [&](const std::string& bytes, const std::string& tag) {
        return test_support::send_all(client.get(), bytes + "PING :" + tag + "\r\n") && read_until("PONG :" + tag);
    };

    if (!read_until("USER")) return fail("no registration");
    test_support::send_all(client.get(), ":bench.test 001 Bench :Welcome\r\n"
                                         ":bench.test 005 Bench CASEMAPPING=rfc1459 PREFIX=(ov)@+ :are supported\r\n");
    if (!read_until(std::string("JOIN ") + channel_name)) return fail("no JOIN");
    if (!round_trip(":Bench!b@bench.test JOIN :" + std::string(channel_name) + "\r\n", "joined"))
        return fail("no PONG after the JOIN");
    // The window opens and settles before the clock runs.
    std::this_thread::sleep_for(1s);

    for (std::size_t i = 0; i < phases.size(); ++i) {
        const auto start = steady::now();
        if (!round_trip(phases[i].bytes, "phase" + std::to_string(i))) return fail("no PONG after a phase");
        result.ms.push_back(std::chrono::duration<double, std::milli>(steady::now() - start).count());
    }
    result.done = true;
}

// With --hide-lines the windows show no join, part, nick or mode lines, so that
// the member list is what they add to the engine.
bool hide_lines = false;
// The one client that takes the rounds; empty: all three.
std::string only_client;

void write_window_settings()
{
    app_test::write_setting(L"Logging", DWORD{0});
    app_test::write_setting(L"DisplayMonitor", DWORD{0});
    app_test::write_setting(L"DisplayExplorer", DWORD{0});
    if (hide_lines)
        for (const wchar_t* name : {L"ShowJoinMessage", L"ShowPartMessage", L"ShowNicknameMessage", L"ShowModeMessage"})
            app_test::write_setting(name, DWORD{0});
}

// A session of the core to the peer as "Bench", which joins the channel once
// registered while pass runs; then whether the channel holds every member.
bool take_phases(client_core& core, std::uint16_t port, int members, peer_result& result,
                 const std::function<void()>& pass)
{
    const server entry = app_test::loopback_server("Bench", "Loopback", port);
    identity id;
    id.nick = "Bench";
    id.email = "bench@example.net";
    if (!core.sessions().connect(entry, id, "")) {
        result.failure = "cannot connect";
        return false;
    }
    session& s = *core.sessions().sessions().back();
    bool joined = false;
    while (!result.done) {
        pass();
        if (!joined && s.registered()) {
            s.get_server_target(false)->process_input(std::string("JOIN ") + channel_name, false);
            joined = true;
        }
    }
    const auto* big = dynamic_cast<const channel*>(s.find_target(channel_name));
    if (result.failure.empty() && (!big || big->members().size() != static_cast<std::size_t>(members) + 1))
        result.failure = "the channel does not hold every member";
    s.quit(false);
    return result.failure.empty();
}

// The engine alone: a client core of this process joins and reads the phases.
bool engine_round(const std::vector<phase>& phases, int members, peer_result& result)
{
    client_core core;
    stand_in_shell shell(core);
    core.logger().set_enabled(false);
    std::uint16_t port = 0;
    socket_handle listening = test_support::listen_loopback(port, 1);
    if (!listening) return false;
    std::thread peer(run_peer, listening.get(), std::cref(phases), std::ref(result));
    const bool taken = take_phases(core, port, members, result, [&] {
        core.sockets().poll(10);
        core.timers().poll();
    });
    listening.reset();
    peer.join();
    return taken;
}

// The program's windows without its message loop: the idle passes back to back.
bool application_round(const std::vector<phase>& phases, int members, peer_result& result)
{
    std::uint16_t port = 0;
    socket_handle listening = test_support::listen_loopback(port, 1);
    if (!listening) return false;
    const app_test::scoped_profile profile;
    app_test::write_setting(L"DisplayTabs", DWORD{1});
    write_window_settings();
    app_test::test_app app;
    if (!app.start(SW_SHOWMAXIMIZED)) {
        result.failure = "the application did not start";
        return false;
    }
    std::thread peer(run_peer, listening.get(), std::cref(phases), std::ref(result));
    const bool taken = take_phases(app.core(), port, members, result, [&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        app.OnIdle(0);
    });
    listening.reset();
    peer.join();
    app.end();
    return taken;
}

// The real program, its channel window maximised with the member list shown.
bool program_round(const std::vector<phase>& phases, peer_result& result)
{
    std::uint16_t port = 0;
    socket_handle listening = test_support::listen_loopback(port, 1);
    if (!listening) return false;
    const app_test::scoped_profile profile;
    prepare_auto_join_profile(profile, port, channel_name);
    write_window_settings();

    std::thread peer(run_peer, listening.get(), std::cref(phases), std::ref(result));
    program_process program;
    if (!program.start(app_test::program_folder() + L"..\\app\\Quillmere.exe", L"", SW_SHOWMAXIMIZED)) {
        result.failure = "Quillmere.exe did not start";
        listening.reset();
        peer.join();
        return false;
    }
    peer.join();
    program.close(120000);
    return result.failure.empty();
}

struct figures {
    std::vector<double> low, high;

    void add(const std::vector<double>& ms)
    {
        if (low.empty()) {
            low = high = ms;
            return;
        }
        for (std::size_t i = 0; i < ms.size() && i < low.size(); ++i) {
            low[i] = std::min(low[i], ms[i]);
            high[i] = std::max(high[i], ms[i]);
        }
    }
};

std::string range(const figures& f, std::size_t i)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f-%.0f", f.low[i], f.high[i]);
    return text;
}

bool measure(int members, int rounds)
{
    const std::vector<phase> phases = make_phases(members);
    figures engine, application, program;
    const struct {
        const char* name;
        std::function<bool(peer_result&)> round;
        figures& kept;
    } clients[] = {
        {"engine", [&](peer_result& r) { return engine_round(phases, members, r); }, engine},
        {"application", [&](peer_result& r) { return application_round(phases, members, r); }, application},
        {"program", [&](peer_result& r) { return program_round(phases, r); }, program},
    };
    for (int round = 0; round < rounds; ++round) {
        for (const auto& client : clients) {
            if (!only_client.empty() && only_client != client.name) continue;
            peer_result result;
            if (!client.round(result)) {
                std::fprintf(stderr, "%s round failed: %s\n", client.name, result.failure.c_str());
                return false;
            }
            client.kept.add(result.ms);
        }
    }
    std::printf("\n%d members, %d round%s, ms from the phase's first byte to its PONG (ratios: fastest over the "
                "engine's fastest)\n",
                members, rounds, rounds == 1 ? "" : "s");
    if (!only_client.empty()) {
        const figures& kept = only_client == "engine" ? engine : only_client == "application" ? application : program;
        std::printf("%-20s %13s\n", "phase", only_client.c_str());
        for (std::size_t i = 0; i < phases.size(); ++i)
            std::printf("%-20s %13s\n", phases[i].name, range(kept, i).c_str());
        return true;
    }
    std::printf("%-20s %13s %13s %7s %13s %7s\n", "phase", "engine alone", "application", "ratio", "program", "ratio");
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const double base = std::max(engine.low[i], 0.001);
        std::printf("%-20s %13s %13s %6.1fx %13s %6.1fx\n", phases[i].name, range(engine, i).c_str(),
                    range(application, i).c_str(), application.low[i] / base, range(program, i).c_str(),
                    program.low[i] / base);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (std::string(argv[i]) == "--hide-lines")
            hide_lines = true;
        else if (std::string(argv[i]) == "--only" && i + 1 < argc)
            only_client = argv[++i];
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {10000, 50000};
    const bool known_client = only_client.empty() || only_client == "engine" || only_client == "application" ||
                              only_client == "program";
    if (rounds <= 0 || !known_client || std::any_of(sizes.begin(), sizes.end(), [](int n) { return n <= churn; })) {
        std::fprintf(stderr,
                     "usage: large_channel_bench [members above %d...] [--rounds n] [--hide-lines] "
                     "[--only engine|application|program]\n",
                     churn);
        return 2;
    }
    const winsock_session sockets;
    for (const int members : sizes)
        if (!measure(members, rounds)) return 1;
    return 0;
}
