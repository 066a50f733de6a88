// The idle pass, the queued warnings, the flood-prevention timer and the
// orderly quit.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "app/main_frame.h"
#include "framework/document.h"
#include "framework/view.h"
#include "app/message_counter.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "app/window_calls.h"
#include "foundation/net/buffer.h"
#include "foundation/net/connection.h"
#include "foundation/net/socket_manager.h"
#include "foundation/text_conversion.h"
#include "foundation/timer.h"
#include "framework/modal_loop.h"
#include "framework/win_thread.h"
#include "irc/irc_message.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "irc/session_observer.h"
#include "model/ignore_list.h"
#include "res/app_ids.h"
#include "services/logger.h"
#include "support/loopback.h"
#include "support/patience.h"
#include "support/scripted_peer.h"
#include "support/temp_folder.h"

namespace {

using namespace app_test;
using namespace std::chrono_literals;
using test_support::scripted_peer;

class counting_timer final : public timer {
public:
    explicit counting_timer(timer_list& list) : timer(list, 0) { list.add(this); }
    void on_timer() override { ++fired; }
    int fired = 0;
};

// Starts the peer and connects to it: the session once the peer has welcomed
// it, else null.
session* welcomed_session(test_app& app, scripted_peer& peer)
{
    peer.start();
    session* s = connect_to(app, peer.port());
    return s && pump_until(app, [&] { return s->registered(); }) ? s : nullptr;
}

class Idle : public testing::Test {
protected:
    Idle() { EXPECT_TRUE(app.start()); }

    CMainFrame* main_frame() const { return dynamic_cast<CMainFrame*>(app.m_pMainWnd); }

    scoped_profile profile;
    test_app app;
};

TEST_F(Idle, OnlyCountZeroWorksAndTheCountAfterItEndsThePhase)
{
    counting_timer due(app.core().timers());
    app.QueueWarning("The transfer failed.", IDS_FILE_TRANSFER);

    // No further counts: each would only ask the window manager for messages.
    EXPECT_FALSE(app.OnIdle(1));
    EXPECT_FALSE(app.OnIdle(1000));
    EXPECT_EQ(due.fired, 0);
    EXPECT_TRUE(app.boxes.empty());

    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_EQ(due.fired, 1);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, L"The transfer failed.");
    EXPECT_EQ(app.boxes[0].caption, L"Download failed");
    EXPECT_EQ(app.boxes[0].type, UINT{MB_ICONWARNING});
}

TEST_F(Idle, TheBarsTakeTheirStatesAfterTheNetworkPassOfTheSameIdle)
{
    CMainFrame* frame = main_frame();
    ASSERT_NE(frame, nullptr);
    const message_counter updates(frame->tool_bar.GetSafeHwnd(), WM_IDLEUPDATECMDUI);
    int updates_before_pass = -1;
    app.network_pass = [&] {
        updates_before_pass = updates.count();
        return false;
    };
    app.OnIdle(0);
    EXPECT_EQ(updates_before_pass, 0);
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(Idle, ASecondWarningShowsInsideTheFirstBoxAndNeitherTwice)
{
    app.QueueWarning("first", IDS_FILE_TRANSFER);
    app.QueueWarning("second", IDS_CONNECTIONS);
    int depth = 0;
    int deepest = 0;
    app.answer_box = [&](const shown_box&) {
        deepest = std::max(deepest, ++depth);
        if (app.boxes.size() == 1) app.OnIdle(0);  // the box's own message loop idles
        --depth;
        return IDOK;
    };
    app.OnIdle(0);
    app.OnIdle(0);

    ASSERT_EQ(app.boxes.size(), 2u);
    EXPECT_EQ(app.boxes[0].text, L"first");
    EXPECT_EQ(app.boxes[0].caption, L"Download failed");
    EXPECT_EQ(app.boxes[1].text, L"second");
    EXPECT_EQ(app.boxes[1].caption, L"Connections");
    EXPECT_EQ(deepest, 2);
}

TEST_F(Idle, AListFileThatCannotBeWrittenIsOneWarningPerActionNamingTheFile)
{
    // A folder that is not there: every save fails, and each change is taken back.
    app.core().data_folder = utf16_to_utf8(profile.root()) + "missing\\";
    const std::wstring path = profile.root() + L"missing\\ignore_list.xml";
    const auto add = [&](const char* nick) {
        hostmask user(casemapping_rfc1459);
        user.nick = nick;
        app.core().ignore_list().add({"Net", "*"}, user);
    };
    add("troll");
    add("spammer");
    EXPECT_TRUE(app.core().ignore_list().empty()) << "no later save may write it";
    EXPECT_TRUE(app.boxes.empty()) << "shown after the action, not from inside the change";

    // Posted to the main window, so a manager's modal loop shows it too.
    pump_until(app, [&] { return !app.boxes.empty(); });
    app.OnIdle(0);
    ASSERT_EQ(app.boxes.size(), 1u) << "two failed writes in one action";
    EXPECT_NE(app.boxes[0].text.find(path + L" could not be written, so your change has not been made"),
              std::wstring::npos)
        << utf16_to_utf8(app.boxes[0].text);
    EXPECT_EQ(app.boxes[0].caption, L"Quillmere");
    EXPECT_EQ(app.boxes[0].type, UINT{MB_ICONWARNING});

    add("flooder");
    pump_until(app, [&] { return app.boxes.size() > 1; });
    EXPECT_EQ(app.boxes.size(), 2u) << "the next action is told again";
}

TEST_F(Idle, TheFloodTimerRunsWhileFloodPreventionIsOnAtTheCurrentDelay)
{
    timer_list& timers = app.core().timers();
    EXPECT_TRUE(app.core().sessions().flood_prevention());
    const flood_timer* first = app.flood_prevention_timer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(timers.contains(first));
    EXPECT_EQ(first->interval(), 500u);

    app.settings.FloodPrevention = false;
    app.UpdateFloodTimer();
    EXPECT_EQ(app.flood_prevention_timer(), nullptr);
    EXPECT_FALSE(timers.contains(first));

    app.settings.FloodPrevention = true;
    app.settings.FloodPreventionDelay = 200;
    const std::uint32_t switched_on = timers.now();
    app.UpdateFloodTimer();
    const flood_timer* again = app.flood_prevention_timer();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(timers.contains(again));
    EXPECT_EQ(again->interval(), 200u);
    EXPECT_FALSE(again->fired());
    EXPECT_GE(again->start(), switched_on) << "its first tick is a full delay away";

    // A new delay applies from the next tick, measured from the last one.
    const std::uint32_t started = again->start();
    app.settings.FloodPreventionDelay = 800;
    app.UpdateFloodTimer();
    EXPECT_EQ(app.flood_prevention_timer(), again);
    EXPECT_EQ(again->interval(), 800u);
    EXPECT_EQ(again->start(), started);
}

TEST_F(Idle, TheOutputMenuFlagLastsUntilACommandHasBeenPumped)
{
    const HWND frame = app.m_pMainWnd->GetSafeHwnd();
    MSG stray;
    while (PeekMessageW(&stray, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&stray);

    app.menu_command_flag = 1;
    PostMessageW(frame, WM_NULL, 0, 0);
    EXPECT_TRUE(app.PumpMessage());
    EXPECT_EQ(app.menu_command_flag, 1) << "not a command";

    PostMessageW(frame, WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_TRUE(app.PumpMessage());
    EXPECT_EQ(app.menu_command_flag, 0);
}

TEST_F(Idle, NeitherTheNextNetworkPassNorTheNetworkTimerStartsAnIdlePhaseOfItsOwn)
{
    // Both run the pass in their handlers; a real message still starts a phase.
    MSG message{};
    message.hwnd = app.m_pMainWnd->GetSafeHwnd();
    message.message = CMainFrame::network_continue_message;
    EXPECT_FALSE(app.IsIdleMessage(&message));
    message.message = WM_TIMER;
    message.wParam = CMainFrame::network_timer_id;
    EXPECT_FALSE(app.IsIdleMessage(&message));
    message.message = WM_KEYDOWN;
    message.wParam = 'A';
    EXPECT_TRUE(app.IsIdleMessage(&message));
}

// Takes the posted message of the next network pass, when one waits, and
// dispatches it as the message loop would.
bool run_posted_pass(HWND frame)
{
    MSG message;
    if (!PeekMessageW(&message, frame, CMainFrame::network_continue_message, CMainFrame::network_continue_message,
                      PM_REMOVE))
        return false;
    DispatchMessageW(&message);
    return true;
}

TEST_F(Idle, APassThatEndsOnItsBudgetIsFollowedByOneMoreAtOnceUntilTheNetworkRunsDry)
{
    const HWND frame = app.m_pMainWnd->GetSafeHwnd();
    int passes = 0;
    int busy = 0;
    app.network_pass = [&] {
        ++passes;
        return busy > 0 && busy-- > 0;
    };

    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_FALSE(run_posted_pass(frame)) << "a quiet network waits for the next message or tick";

    busy = 3;
    app.OnIdle(0);
    app.OnIdle(0);
    EXPECT_EQ(passes, 3);
    EXPECT_TRUE(run_posted_pass(frame));
    EXPECT_EQ(passes, 4) << "the posted message runs one pass, which is busy again";
    EXPECT_TRUE(run_posted_pass(frame)) << "one next pass waits at a time, however many passes were busy";
    EXPECT_EQ(passes, 5);
    EXPECT_FALSE(run_posted_pass(frame)) << "the network ran dry";
}

// When each read of a connection reached the observers, and how many poll
// cycles the manager had run by then; the second read ends the message loop.
class arrival_log final : public socket_observer {
public:
    struct arrival {
        std::chrono::steady_clock::time_point at;
        std::uint64_t cycles;
    };

    arrival_log(socket_manager& sockets, const connection* watched) : sockets_(sockets), watched_(watched)
    {
        sockets_.add_observer(this);
    }
    ~arrival_log() { sockets_.remove_observer(this); }

    std::vector<arrival> arrivals;

private:
    void added(connection*, bool) override {}
    void closed(connection*) override {}
    void connected(connection*) override {}
    void received(connection* c, buffer*) override
    {
        if (c != watched_) return;
        arrivals.push_back({std::chrono::steady_clock::now(), sockets_.cycle_count()});
        if (arrivals.size() == 2) PostQuitMessage(0);
    }

    socket_manager& sockets_;
    const connection* watched_;
};

TEST_F(Idle, BytesThatArriveWhileTheLoopWaitsAreReadAtOnceWithNoTimerToWakeIt)
{
    const CMainFrame* frame = main_frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->network_timer(), 0u) << "no session, so no network timer ticks";
    std::uint16_t port = 0;
    const socket_handle listening = test_support::listen_loopback(port);
    ASSERT_TRUE(listening.valid());
    socket_manager& sockets = app.core().sockets();
    const connection* c = sockets.connect_address(INADDR_LOOPBACK, port);
    ASSERT_NE(c, nullptr);
    const socket_handle accepted = test_support::accept_within(listening.get(), test_support::patience);
    ASSERT_TRUE(accepted.valid());
    arrival_log log(sockets, c);

    const DWORD loop_thread = GetCurrentThreadId();
    std::atomic<bool> loop_ended{false};
    std::array<std::chrono::steady_clock::time_point, 2> sent{};
    std::thread peer([&] {
        Sleep(200);
        sent[0] = std::chrono::steady_clock::now();
        test_support::send_all(accepted.get(), "first\r\n");
        Sleep(100);
        SetEvent(sockets.readiness_event());  // with nothing to read
        Sleep(100);
        sent[1] = std::chrono::steady_clock::now();
        test_support::send_all(accepted.get(), "second\r\n");
        // A loop that waited for messages alone would wait for ever.
        for (int waited = 0; waited < 5000 && !loop_ended; waited += 10) Sleep(10);
        if (!loop_ended) PostThreadMessageW(loop_thread, WM_QUIT, 0, 0);
    });
    app.Run();
    loop_ended = true;
    peer.join();

    ASSERT_EQ(log.arrivals.size(), 2u);
    // Nothing but the sockets could wake the loop before the peer's quit; the
    // bound is loose so that a loaded machine's scheduling does not fail it.
    EXPECT_LT(std::min(log.arrivals[0].at - sent[0], log.arrivals[1].at - sent[1]), std::chrono::milliseconds(250));
    // The first read's pass runs one cycle more to find nothing; the empty
    // signal costs one pass; the second read comes in the first cycle of its pass.
    EXPECT_LE(log.arrivals[1].cycles - log.arrivals[0].cycles, 6u) << "an empty signal does not make the loop spin";
}

// A timer that acts once, `after` milliseconds from now.
class one_shot final : public timer {
public:
    one_shot(timer_list& list, std::uint32_t after, std::function<void()> act) : timer(list, after), act_(std::move(act))
    {
        list.add(this);
        restart();
    }
    void on_timer() override { act_(); }

private:
    std::function<void()> act_;
};

// When each message of a session went on the wire, until its QUIT.
class sent_log final : public session_observer {
public:
    struct sent {
        message_kind kind;
        std::string text;
        std::chrono::steady_clock::time_point at;
    };

    sent_log(session_manager& sessions, session& s) : sessions_(sessions), s_(&s) { s.add_observer(this); }
    ~sent_log()
    {
        const auto& held = sessions_.sessions();
        if (s_ && std::any_of(held.begin(), held.end(), [&](const auto& each) { return each.get() == s_; }))
            s_->remove_observer(this);
    }
    sent_log(const sent_log&) = delete;
    sent_log& operator=(const sent_log&) = delete;

    // When the first message of that kind and text went, if one did.
    std::optional<std::chrono::steady_clock::time_point> when(message_kind kind, const std::string& text = {}) const
    {
        for (const sent& each : lines)
            if (each.kind == kind && (text.empty() || each.text == text)) return each.at;
        return std::nullopt;
    }

    std::vector<sent> lines;

private:
    void message_sent(session&, irc_message& m) override
    {
        lines.push_back({m.kind, m.text, std::chrono::steady_clock::now()});
    }
    void quitting(session& s) override
    {
        s.remove_observer(this);
        s_ = nullptr;
    }

    session_manager& sessions_;
    session* s_;
};

std::chrono::milliseconds since(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

// Connected and quiet, the loop sleeps until something falls due: no tick
// comes at the network's pace, yet the keep-alive PING and the lines that
// flood prevention holds back go out when they are due.
TEST_F(Idle, ConnectedAndQuietTheLoopWakesOnlyForWhatFallsDue)
{
    app.core().sessions().set_interval(4);  // a PING after 2 s of silence
    scripted_peer peer;
    peer.expect("USER")
        .send_line(":irc.test 001 Ann :Welcome")
        .expect("PING")
        .send_line(":irc.test PONG irc.test :alive")
        .expect("QUIT")
        .close();
    session* s = welcomed_session(app, peer);
    ASSERT_NE(s, nullptr);
    const auto welcomed = std::chrono::steady_clock::now();

    sent_log sent(app.core().sessions(), *s);
    const message_counter ticks(app.m_pMainWnd->GetSafeHwnd(), WM_TIMER);
    int passes = 0;
    app.network_pass = [&] {
        ++passes;
        socket_manager& sockets = app.core().sockets();
        return sockets.poll(10) && sockets.budget_spent();
    };
    std::chrono::steady_clock::time_point typed;
    one_shot type(app.core().timers(), 1000, [&] {
        typed = std::chrono::steady_clock::now();
        for (const char* text : {"one", "two"}) {
            irc_message line(static_cast<std::uint32_t>(s->next_message_id()), message_origin::local);
            line.kind = message_kinds::privmsg;
            line.params = {"#tea"};
            line.text = text;
            s->send(line);
        }
    });
    one_shot quit(app.core().timers(), 4000, [] { PostQuitMessage(0); });
    const auto started = std::chrono::steady_clock::now();
    app.Run();
    const auto ran = since(started, std::chrono::steady_clock::now());

    // At the pace of 10 ms the run would have seen about 400 ticks.
    EXPECT_LE(ticks.count(), 40) << "in " << ran.count() << " ms";
    EXPECT_LE(passes, 80) << "in " << ran.count() << " ms";

    const auto ping = sent.when(message_kinds::ping);
    ASSERT_TRUE(ping);
    EXPECT_GE(since(welcomed, *ping).count(), 1800) << "half the disconnect time-out after the last bytes";
    EXPECT_LE(since(welcomed, *ping).count(), 3500);
    const auto one = sent.when(message_kinds::privmsg, "one");
    const auto two = sent.when(message_kinds::privmsg, "two");
    ASSERT_TRUE(one && two);
    EXPECT_LE(since(typed, *one).count(), 1000) << "the first waits at most about one tick";
    EXPECT_GE(since(*one, *two).count(), 450) << "one tick apart";
    EXPECT_LE(since(*one, *two).count(), 1500);
    EXPECT_TRUE(peer.wait_done()) << peer.failure();
    const auto lines = peer.received_lines();
    const auto first = std::find(lines.begin(), lines.end(), "PRIVMSG #tea :one");
    EXPECT_NE(std::find(first, lines.end(), "PRIVMSG #tea :two"), lines.end()) << "both went, in order";
}

// A modal window's loop over the main window, as every dialog and property
// sheet runs, until `ended` says so; the loop is nudged once ended so that it
// looks. `ended` is asked four times a second.
void run_modal_until(timer_list& timers, CWnd& parent, const std::function<bool()>& ended)
{
    CWnd window;
    fw::modal_loop loop;
    class ender final : public timer {
    public:
        ender(timer_list& list, std::function<bool()> ended, fw::modal_loop& loop, CWnd& window)
            : timer(list, 250), ended_(std::move(ended)), loop_(loop), window_(window)
        {
            list.add(this);
            restart();
        }
        void on_timer() override
        {
            if (!ended_()) {
                restart();
                return;
            }
            loop_.end(IDOK);
            window_.PostMessage(WM_NULL);
        }

    private:
        std::function<bool()> ended_;
        fw::modal_loop& loop_;
        CWnd& window_;
    };
    std::optional<ender> end;
    loop.run(window, &parent, 0, {[&](HWND owner) {
                 if (!window.CreateEx(0, nullptr, L"modal", WS_POPUP, 0, 0, 20, 20, owner, nullptr)) return false;
                 end.emplace(timers, ended, loop, window);
                 return true;
             }});
}

// With a dialog open and nothing arriving the program sleeps as it does
// without one; a PING and a line that come meanwhile are still served at once.
TEST_F(Idle, AModalDialogOpenWaitsOnTheSocketsAndLaysNothingOutWhileNothingComes)
{
    scripted_peer peer;
    peer.expect("USER")
        .send_line(":irc.test 001 Ann :Welcome")
        .pause(600ms)
        .send_line("PING :while-open")
        .expect("PONG")
        .send_line(":irc.test NOTICE Ann :seen while the dialog was open")
        .expect("QUIT")
        .close();
    session* s = welcomed_session(app, peer);
    ASSERT_NE(s, nullptr);
    CMainFrame* frame = main_frame();
    ASSERT_NE(frame, nullptr);

    const message_counter ticks(frame->GetSafeHwnd(), WM_TIMER);
    int passes = 0;
    app.network_pass = [&] {
        ++passes;
        socket_manager& sockets = app.core().sockets();
        return sockets.poll(10) && sockets.budget_spent();
    };
    const std::uint64_t layouts_before = frame->layout_count();
    chat_target& server_window = *s->get_server_target(true);
    const auto noticed = [&] {
        const CQuillmereDoc* document = app.FindDocument(server_window);
        const auto* view = document ? dynamic_cast<const CQuillmereView*>(document->GetFirstView()) : nullptr;
        return view && copied_text(view->output.GetSafeHwnd()).find(L"seen while the dialog was open") !=
                           std::wstring::npos;
    };
    const auto opened = std::chrono::steady_clock::now();
    bool quiet_measured = false;
    int quiet_ticks = 0;
    int quiet_passes = 0;
    std::uint64_t quiet_layouts = 0;
    run_modal_until(app.core().timers(), *frame, [&] {
        // The first 500 ms bring nothing; what the loop did then is kept.
        if (!quiet_measured && std::chrono::steady_clock::now() - opened >= 500ms) {
            quiet_measured = true;
            quiet_ticks = ticks.count();
            quiet_passes = passes;
            quiet_layouts = frame->layout_count() - layouts_before;
        }
        return quiet_measured && noticed() && std::chrono::steady_clock::now() - opened >= 1500ms;
    });
    const auto open_for = since(opened, std::chrono::steady_clock::now());

    // At the network's pace the quiet half second alone would be about 50
    // ticks, passes and layouts; the test's own timer wakes the loop twice.
    EXPECT_LE(quiet_ticks, 5);
    EXPECT_LE(quiet_passes, 8);
    EXPECT_LE(quiet_layouts, 4u);
    EXPECT_LE(ticks.count(), 20) << "open " << open_for.count() << " ms";
    EXPECT_LE(passes, 40) << "open " << open_for.count() << " ms";
    EXPECT_TRUE(noticed());
    const auto lines = peer.received_lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.rfind("PONG", 0) == 0 && line.find("while-open") != std::string::npos;
                            }),
              1)
        << "the PING was answered while the dialog was open";
    EXPECT_FALSE(fw::nested_loop_running());
}

// A loop of the system's (a message box, a menu, a drag) never waits on the
// sockets: a quiet network is looked at a few times a second, not at the
// network's pace, and a tick that brings nothing lays nothing out; a PING
// that comes meanwhile is answered, and bytes that come bring the pace back.
TEST_F(Idle, InsideALoopOfTheSystemsAQuietNetworkTicksSlowlyAndFlowingBytesBringThePaceBack)
{
    std::string flood;
    for (int line = 0; line < 5000; ++line)
        flood += ":bob!b@h NOTICE Ann :flood line " + std::to_string(line) + " of the burst\r\n";
    scripted_peer peer;
    peer.expect("USER")
        .send_line(":irc.test 001 Ann :Welcome")
        .pause(2000ms)
        .send_line("PING :in-the-loop")
        .expect("PONG")
        .send(flood)
        .send_line("PING :after-the-flood")
        .expect("PONG")
        .expect("QUIT")
        .close();
    session* s = welcomed_session(app, peer);
    ASSERT_NE(s, nullptr);
    CMainFrame* frame = main_frame();
    ASSERT_NE(frame, nullptr);
    const socket_manager& sockets = app.core().sockets();
    const auto answered = [&](const char* ping) {
        const auto lines = peer.received_lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("PONG", 0) == 0 && line.find(ping) != std::string::npos;
        });
    };

    const message_counter ticks(frame->GetSafeHwnd(), WM_TIMER);
    const std::uint64_t layouts_before = frame->layout_count();
    // The registration's bytes were read a moment ago: the quiet half second
    // is measured once they count as flowing no more.
    int ticks_at_quiet_start = -1;
    int quiet_ticks = -1;
    std::uint64_t quiet_layouts = 0;
    std::uint32_t quiet_interval = 0;
    std::vector<std::uint32_t> intervals_after_reads;
    {
        const fw::nested_loop marked;
        const auto started = std::chrono::steady_clock::now();
        std::uint64_t reads = sockets.read_count();
        MSG message{};
        while (!answered("after-the-flood") && std::chrono::steady_clock::now() - started < 20s) {
            if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            } else {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            }
            const auto looped = std::chrono::steady_clock::now() - started;
            if (ticks_at_quiet_start < 0 && looped >= 200ms) ticks_at_quiet_start = ticks.count();
            if (quiet_ticks < 0 && looped >= 700ms && sockets.read_count() == reads) {
                quiet_ticks = ticks.count() - ticks_at_quiet_start;
                quiet_layouts = frame->layout_count() - layouts_before;
                quiet_interval = frame->network_timer_interval();
            }
            if (sockets.read_count() != reads) {
                reads = sockets.read_count();
                intervals_after_reads.push_back(frame->network_timer_interval());
            }
        }
    }

    ASSERT_GE(quiet_ticks, 0) << "the first 700 ms brought nothing";
    // At the network's pace the quiet half second would be about 50 ticks.
    EXPECT_LE(quiet_ticks, 8);
    EXPECT_LE(quiet_layouts, 2u);
    EXPECT_GE(quiet_interval, 100u);
    EXPECT_TRUE(answered("in-the-loop"));
    EXPECT_TRUE(answered("after-the-flood")) << "the whole flood was read inside the loop";
    ASSERT_FALSE(intervals_after_reads.empty());
    for (const std::uint32_t interval : intervals_after_reads)
        EXPECT_EQ(interval, CMainFrame::network_pace_ms) << "right after a read";
}

bool sent_quit(const scripted_peer& peer)
{
    const auto lines = peer.received_lines();
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("QUIT", 0) == 0; });
}

enum class peer_kind { none, connecting, online_closes, online_silent };

struct quit_case {
    const char* name;
    peer_kind peer;
    bool windows_ending;
    bool quit_sent;
    int at_least_ms;
    int at_most_ms;
};

class Quit : public testing::TestWithParam<quit_case> {
protected:
    scoped_profile profile;
};

TEST_P(Quit, ClosingHidesTheProgramAndItEndsWhenTheSessionsHaveGone)
{
    const quit_case& c = GetParam();
    test_app app;
    ASSERT_TRUE(app.start());
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);

    scripted_peer peer;
    if (c.peer != peer_kind::none) {
        peer.expect("USER");
        if (c.peer != peer_kind::connecting) peer.send_line(":irc.test 001 Ann :Welcome");
        if (c.peer == peer_kind::online_closes) peer.expect("QUIT").close();
        if (c.peer == peer_kind::online_silent) peer.expect("QUIT");
        peer.start();
        session* s = connect_to(app, peer.port());
        ASSERT_NE(s, nullptr);
        const bool ready = c.peer == peer_kind::connecting ? pump_until(app, [&] { return peer.done(); })
                                                           : pump_until(app, [&] { return s->registered(); });
        ASSERT_TRUE(ready);
    }
    app.windows_ending = c.windows_ending;

    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(frame->IsWindowVisible());
    const auto closed = std::chrono::steady_clock::now();
    app.Run();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed).count();

    EXPECT_GE(took, c.at_least_ms);
    EXPECT_LE(took, c.at_most_ms);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.exits, 1);
    EXPECT_TRUE(app.core().sessions().sessions().empty()) << "none is left for the end of the process";
    EXPECT_EQ(settings_values().size(), 76u) << "a finished start-up saves at the end";
    // The frame was hidden on the way out: the bars it showed are still shown next time.
    const auto stored = fw::registry_key::open(HKEY_CURRENT_USER, settings_key);
    EXPECT_EQ(stored.read_dword(L"DisplayToolBar"), std::optional<DWORD>(1));
    EXPECT_EQ(stored.read_dword(L"DisplayStatusBar"), std::optional<DWORD>(1));
    if (c.quit_sent) {
        EXPECT_TRUE(peer.wait_done()) << peer.failure();
    }
    Sleep(50);
    EXPECT_EQ(sent_quit(peer), c.quit_sent);
}

// What each session had handed to its socket when the main window was hidden
// and when the first chat window went.
class goodbyes_watch {
public:
    explicit goodbyes_watch(const session_manager& sessions, HWND main_window)
    {
        sessions_ = &sessions;
        main_window_ = main_window;
        at_hide_.clear();
        at_first_window_gone_.clear();
        destroy_hook_ = SetWindowsHookExW(WH_CBT, &goodbyes_watch::destroying, nullptr, GetCurrentThreadId());
        hide_hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &goodbyes_watch::hiding, nullptr, GetCurrentThreadId());
    }
    ~goodbyes_watch()
    {
        UnhookWindowsHookEx(destroy_hook_);
        UnhookWindowsHookEx(hide_hook_);
        sessions_ = nullptr;
    }
    goodbyes_watch(const goodbyes_watch&) = delete;
    goodbyes_watch& operator=(const goodbyes_watch&) = delete;

    // Per session, in the manager's order: QUIT sent and on its way; empty
    // until then.
    const std::vector<bool>& at_hide() const { return at_hide_; }
    const std::vector<bool>& at_first_window_gone() const { return at_first_window_gone_; }

private:
    static void note(std::vector<bool>& goodbyes)
    {
        if (!sessions_ || !goodbyes.empty()) return;
        for (const std::unique_ptr<session>& s : sessions_->sessions()) {
            const connection* link = s->server_connection();
            goodbyes.push_back(s->quit_sent() && link && link->queued_output() == 0);
        }
    }
    static LRESULT CALLBACK destroying(int code, WPARAM window, LPARAM lparam)
    {
        if (code == HCBT_DESTROYWND && (GetWindowLongW(reinterpret_cast<HWND>(window), GWL_EXSTYLE) & WS_EX_MDICHILD))
            note(at_first_window_gone_);
        return CallNextHookEx(nullptr, code, window, lparam);
    }
    static LRESULT CALLBACK hiding(int code, WPARAM sent_by_this_thread, LPARAM lparam)
    {
        const auto& message = *reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (code == HC_ACTION && message.hwnd == main_window_ && message.message == WM_SHOWWINDOW && !message.wParam)
            note(at_hide_);
        return CallNextHookEx(nullptr, code, sent_by_this_thread, lparam);
    }

    static inline const session_manager* sessions_ = nullptr;
    static inline HWND main_window_ = nullptr;
    static inline std::vector<bool> at_hide_;
    static inline std::vector<bool> at_first_window_gone_;
    HHOOK destroy_hook_ = nullptr;
    HHOOK hide_hook_ = nullptr;
};

TEST(QuitWithWindows, EveryServerHasItsQuitBeforeTheHideAndTheFirstWindowClosesAndTheProgramEndsInTwoSeconds)
{
    // The windows a thousand forced joins would open take more than a minute
    // to make here; the end's cost per window is what a smaller number shows.
    constexpr int channels = 60;
    const scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start(SW_SHOWMAXIMIZED));
    std::vector<std::unique_ptr<scripted_peer>> peers;
    std::vector<session*> sessions;
    for (int i = 0; i < 2; ++i) {
        auto& peer = *peers.emplace_back(std::make_unique<scripted_peer>());
        peer.expect("USER").send_line(":irc.test 001 Ann :Welcome").expect("QUIT").close();
        session* s = welcomed_session(app, peer);
        ASSERT_NE(s, nullptr);
        sessions.push_back(s);
    }
    const auto joining = std::chrono::steady_clock::now();
    for (int i = 0; i < channels; ++i) {
        session& s = *sessions[static_cast<std::size_t>(i % 2)];
        buffer join(":Ann!a@h JOIN #c" + std::to_string(i) + "\r\n");
        s.received(s.server_connection(), &join);
    }
    std::vector<CDocument*> documents;
    app.GetDocuments(documents);
    ASSERT_GE(documents.size(), static_cast<std::size_t>(channels));
    std::printf("%d windows made in %lld ms\n", channels, static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - joining).count()));

    // The joins' logs are made before the close, on the writer's thread, which
    // would otherwise share the machine with the end measured here.
    ASSERT_TRUE(app.core().logger().wait_written(static_cast<std::uint32_t>(test_support::patience.count())));
    const goodbyes_watch watch(app.core().sessions(), app.m_pMainWnd->GetSafeHwnd());
    // The close itself sends the goodbyes, hides the program and closes the windows.
    const auto closed = std::chrono::steady_clock::now();
    app.m_pMainWnd->SendMessage(WM_CLOSE);
    app.Run();
    const auto took = std::chrono::steady_clock::now() - closed;

    // Hiding a frame of many windows may take seconds in some drivers.
    EXPECT_EQ(watch.at_hide(), std::vector<bool>(2, true));
    // The first windows go with the first session whose server closed after
    // its QUIT; every session still held then has said goodbye too.
    const std::vector<bool>& at_first_window_gone = watch.at_first_window_gone();
    EXPECT_FALSE(at_first_window_gone.empty());
    EXPECT_EQ(at_first_window_gone, std::vector<bool>(at_first_window_gone.size(), true));
    for (const auto& peer : peers) EXPECT_TRUE(peer->wait_done()) << peer->failure();
    EXPECT_LT(took, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    std::printf("ended in %lld ms\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_EQ(app.exits, 1);
}

// Whether anyone may open the file, which a log the program still holds forbids.
bool openable(const std::wstring& path)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Logging on, into a folder of the profile's, which it returns.
std::wstring logging_into(const scoped_profile& profile)
{
    const std::wstring logs = profile.root() + L"chat logs";
    write_setting(L"LogfileDirectory", logs.c_str());
    write_setting(L"Logging", DWORD{1});
    return logs;
}

// Logs that are not made until the test lets them, as a crowd's new logs take
// long to make (in a folder of thousands, under some file systems). An open on
// the program's own thread is only counted: it must never come. The state is
// shared with the writer's seam, which may outlive the holder; the holder
// lets the logs go when it goes, so that no failed assertion leaves the end
// waiting for them.
class held_logs {
public:
    explicit held_logs(test_app& app, std::function<void()> after_each = {}) : state_(std::make_shared<state>())
    {
        app.core().logger().set_writer_seams(
            {{}, [s = state_, program = GetCurrentThreadId(), after_each = std::move(after_each)](const std::wstring&) {
                 if (GetCurrentThreadId() == program) {
                     ++s->opened_by_the_program;
                     return;
                 }
                 while (s->held) Sleep(10);
                 if (after_each) after_each();
             }});
    }
    held_logs(const held_logs&) = delete;
    held_logs& operator=(const held_logs&) = delete;
    ~held_logs() { let_go(); }

    void let_go() { state_->held = false; }
    int opened_by_the_program() const { return state_->opened_by_the_program; }

private:
    struct state {
        std::atomic<bool> held{true};
        std::atomic<int> opened_by_the_program{0};
    };
    std::shared_ptr<state> state_;
};

// A burst of new senders whose logs are slow to make: the program reads it and
// answers the PING after it while no log is made, and once the logs can be
// made every line reaches its own, in order.
TEST(SlowLogs, ABurstsPingIsAnsweredWhileItsLogsWaitAndThenEveryLineReachesItsLogInOrder)
{
    const scoped_profile profile;
    const std::wstring logs = logging_into(profile);
    test_app app;
    ASSERT_TRUE(app.start(SW_SHOWMAXIMIZED));
    held_logs held(app);
    constexpr int senders = 20;
    scripted_peer peer;
    peer.expect("USER").send_line(":irc.test 001 Ann :Welcome");
    for (int line = 0; line < 2; ++line)
        for (int i = 0; i < senders; ++i)
            peer.send_line(":s" + std::to_string(i) + "!u@h PRIVMSG Ann :line " + std::to_string(line));
    peer.send_line("PING :after the burst").expect("PONG");
    session* s = welcomed_session(app, peer);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
    EXPECT_EQ(folder_listing(logs + L"\\users\\"), L"") << "no log was made before the answer";
    EXPECT_GT(app.core().logger().lines_waiting(), 0u);

    held.let_go();
    ASSERT_TRUE(app.core().logger().wait_written(static_cast<std::uint32_t>(test_support::patience.count())));
    for (const int i : {0, senders / 2, senders - 1}) {
        const std::string n = "s" + std::to_string(i);
        const std::string log = read_file(logs + L"\\users\\" + utf8_to_utf16(n) + L" (Test).txt");
        EXPECT_TRUE(log.starts_with("-- ")) << n << ": " << log;
        EXPECT_TRUE(log.ends_with("\r\n<" + n + "> line 0\r\n<" + n + "> line 1\r\n")) << n << ": " << log;
    }
    EXPECT_EQ(held.opened_by_the_program(), 0) << "a log was opened on the program's own thread";
}

TEST(QuitWithWindows, TheProcessEndsWithItsWindowsOpenOnceTheGoodbyesAreOutAndEverythingIsWritten)
{
    const scoped_profile profile;
    const std::wstring logs = logging_into(profile);
    test_app app;
    ASSERT_TRUE(app.start(SW_SHOWMAXIMIZED));
    scripted_peer peer;
    peer.expect("USER")
        .send_line(":irc.test 001 Ann :Welcome")
        .send_line(":Ann!a@h JOIN #Chat")
        .send_line(":irc.test 353 Ann = #Chat :Ann bob")
        .send_line(":irc.test 366 Ann #Chat :End of NAMES list")
        .send_line(":Ann!a@h JOIN #Other")
        .expect("QUIT");
    // What the server says after reading the QUIT: a line for the log, and
    // enough of them that window work for each would show.
    constexpr int lines_after_quit = 300;
    for (int i = 0; i < lines_after_quit; ++i)
        peer.send_line(":bob!b@h PRIVMSG #Chat :said after your quit " + std::to_string(i));
    peer.send_line(":Carl!c@h PRIVMSG Ann :too late for a window").send_line("ERROR :Closing link").close();
    peer.start();
    session* s = connect_to(app, peer.port());
    ASSERT_NE(s, nullptr);
    std::vector<CDocument*> documents;
    ASSERT_TRUE(pump_until(app, [&] {
        documents.clear();
        app.GetDocuments(documents);
        return documents.size() >= 3;
    })) << "the server's window and both channels'";
    std::vector<HWND> chat_windows;
    for (CDocument* document : documents)
        for (CView* view : document->GetViews()) chat_windows.push_back(view->GetParentFrame()->GetSafeHwnd());
    ASSERT_GE(chat_windows.size(), 3u);

    struct at_the_end {
        int calls = 0;
        UINT code = 99;
        bool quit_heard = false;
        std::size_t settings = 0;
        bool log_released = false;
        std::string log;
        std::size_t windows_open = 0;
        std::size_t chat_windows = 0;
        int member_list_messages = -1;
        long chat_window_messages = -1;
        int tabs_left = -1;
    } end;
    // The last line comes just before the close: its log is still open when the session ends.
    buffer last_word(":bob!b@h PRIVMSG #Chat :the last word\r\n");
    s->received(s->server_connection(), &last_word);
    ASSERT_TRUE(app.core().logger().wait_written(static_cast<std::uint32_t>(test_support::patience.count())));
    const std::wstring log = logs + L"\\channels\\#Chat (Test).txt";
    ASSERT_FALSE(openable(log)) << "open for a second after its line";
    // Each channel's list loses the user at the QUIT; with a thousand channels
    // the lists' updates alone held the end back by seconds.
    const CQuillmereView* chat_view = nullptr;
    for (CDocument* document : documents)
        if (const auto* view = dynamic_cast<const CQuillmereView*>(document->GetFirstView());
            view && view->GetTarget() && view->GetTarget()->bare_name() == "#Chat")
            chat_view = view;
    ASSERT_TRUE(chat_view && chat_view->member_list.m_hWnd);
    ASSERT_GT(chat_view->member_list.GetItemCount(), 0);
    const window_calls chat_window_messages(chat_view->GetParentFrame()->GetSafeHwnd());
    const app_test::message_counter member_list_messages(chat_view->member_list.m_hWnd,
                                                          app_test::message_counter::every_message);
    // Nor is the tab bar emptied: some tab controls lay out the tabs left after
    // each one goes, which alone took a second with a thousand tabs.
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    const int tabs = frame->tab_bar.tab_control().GetItemCount();
    ASSERT_GT(tabs, 0);
    app.end_process = [&](UINT code) {
        ++end.calls;
        end.tabs_left = frame->tab_bar.tab_control().GetItemCount();
        end.code = code;
        end.quit_heard = sent_quit(peer);
        end.settings = settings_values().size();
        end.log_released = openable(log);
        end.log = read_file(log);
        end.member_list_messages = member_list_messages.count();
        end.chat_window_messages = chat_window_messages.count();
        for (HWND w = GetWindow(frame->m_hWndMDIClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            ++end.chat_windows;
        end.windows_open = static_cast<std::size_t>(
            std::count_if(chat_windows.begin(), chat_windows.end(), [](HWND w) { return IsWindow(w) != FALSE; }));
    };

    app.m_pMainWnd->SendMessage(WM_CLOSE);
    app.Run();

    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(end.code, 0u);
    EXPECT_TRUE(end.quit_heard);
    EXPECT_EQ(end.settings, 76u) << "the settings are saved before the end";
    EXPECT_TRUE(end.log_released) << "every log is closed before the end";
    EXPECT_NE(end.log.find("the last word"), std::string::npos) << end.log;
    // What the server said after reading the QUIT, before it closed, is the log's last line.
    const std::size_t after_quit =
        end.log.find("said after your quit " + std::to_string(lines_after_quit - 1));
    ASSERT_NE(after_quit, std::string::npos) << end.log;
    EXPECT_EQ(end.log.find_first_not_of("\r\n", end.log.find('\n', after_quit)), std::string::npos) << end.log;
    EXPECT_EQ(end.chat_windows, chat_windows.size()) << "a new sender after the QUIT opens no window";
    EXPECT_EQ(end.windows_open, chat_windows.size()) << "no chat window is destroyed one by one";
    EXPECT_EQ(end.member_list_messages, 0) << "no hidden member list is updated on the way out";
    EXPECT_EQ(end.chat_window_messages, 0) << "the lines after the QUIT go to the log, not to a window on its way out";
    EXPECT_EQ(end.tabs_left, tabs) << "the tabs go with the process";
    EXPECT_TRUE(peer.wait_done()) << peer.failure();
    EXPECT_TRUE(app.core().sessions().sessions().empty());
}

// Where each new log takes long to make (in a folder of thousands, under some
// file systems), the end shows that the program is finishing for as long as the
// lines take, and the process ends once every line is written.
TEST(QuitWithWindows, WhileTheLogsTakeLongTheEndShowsThatItIsFinishingAndEndsWithEveryLineWritten)
{
    const scoped_profile profile;
    const std::wstring logs = logging_into(profile);
    // Counted on the writer's thread until the app has gone.
    std::atomic<int> made_while_finishing_shown{0};
    test_app app;
    ASSERT_TRUE(app.start(SW_SHOWMAXIMIZED));
    // No log is made before the close; then each takes a fifth of a second,
    // four seconds in all.
    constexpr int senders = 20;
    held_logs held(app, [&] {
        Sleep(200);
        const HWND finishing = FindWindowW(nullptr, L"Quillmere is finishing");
        if (finishing && IsWindowVisible(finishing)) ++made_while_finishing_shown;
    });
    scripted_peer peer;
    peer.expect("USER").send_line(":irc.test 001 Ann :Welcome");
    for (int i = 0; i < senders; ++i)
        peer.send_line(":s" + std::to_string(i) + "!u@h PRIVMSG Ann :hello " + std::to_string(i));
    peer.expect("QUIT").send_line("ERROR :Closing link").close();
    session* s = welcomed_session(app, peer);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(pump_until(app, [&] { return s->find_target("s" + std::to_string(senders - 1)) != nullptr; }));

    struct at_the_end {
        int calls = 0;
        bool finishing_window = true;
        std::size_t lines_waiting = 1;
    } end;
    app.end_process = [&](UINT) {
        ++end.calls;
        end.finishing_window = FindWindowW(nullptr, L"Quillmere is finishing") != nullptr;
        end.lines_waiting = app.core().logger().lines_waiting();
    };
    held.let_go();
    app.m_pMainWnd->SendMessage(WM_CLOSE);
    app.Run();

    EXPECT_EQ(end.calls, 1);
    EXPECT_GT(made_while_finishing_shown, 0) << "the end showed that it was finishing";
    EXPECT_FALSE(end.finishing_window) << "the window goes before the process";
    EXPECT_EQ(end.lines_waiting, 0u);
    EXPECT_EQ(held.opened_by_the_program(), 0) << "a log was opened on the program's own thread";
    for (int i = 0; i < senders; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_NE(read_file(logs + L"\\users\\s" + std::to_wstring(i) + L" (Test).txt").find("<s" + n + "> hello " + n),
                  std::string::npos)
            << n;
    }
    EXPECT_TRUE(peer.wait_done()) << peer.failure();
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Quit,
    testing::Values(quit_case{"NoSession", peer_kind::none, false, false, 0, 3000},
                    quit_case{"Online", peer_kind::online_closes, false, true, 0, 5000},
                    quit_case{"SilentServer", peer_kind::online_silent, false, true, 9500, 14000},
                    quit_case{"Connecting", peer_kind::connecting, false, false, 0, 3000},
                    quit_case{"WindowsEnding", peer_kind::online_silent, true, false, 0, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
