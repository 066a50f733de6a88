/*
 * Checks the application object: its message loop with idle counts, wait handle and nested loops,
 * then the main window, the registry profile, the command line and the recent file list. Small
 * CWinApp subclasses record what the loop calls and steer it from inside, mostly posting a quit
 * whose code fw::run_app must return. Posted messages, timers and quits belong to the thread that
 * all tests share, so a test that destroys a main window outside a loop takes the quit message off
 * afterwards. Frames are made with new and delete themselves with their window.
 */
#include "framework/command_line_info.h"
#include "framework/frame_wnd.h"
#include "framework/menu.h"
#include "framework/modal_loop.h"
#include "framework/module_state.h"
#include "framework/recent_file_list.h"
#include "framework/ui_hooks.h"
#include "framework/win_app.h"

#include "framework/app_test_resources.h"
#include "framework/app_test_support.h"
#include "framework/freed_memory_trap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The counts of every OnIdle call, cut into phases at each count 0.
std::vector<std::vector<LONG>> phases_of(const std::vector<LONG>& counts)
{
    std::vector<std::vector<LONG>> phases;
    for (const LONG count : counts) {
        // A first count other than 0 opens a phase as well, so back() has one to add to. The
        // counts 0 1 2 0 1 give {0, 1, 2} and {0, 1}.
        if (count == 0 || phases.empty()) phases.emplace_back();
        phases.back().push_back(count);
    }
    return phases;
}

// True for exactly 0, 1, ... last, which is last + 1 entries without a gap or repeat.
bool is_run_of(const std::vector<LONG>& phase, LONG last)
{
    if (phase.size() != static_cast<std::size_t>(last) + 1) return false;
    for (std::size_t index = 0; index < phase.size(); ++index)
        if (phase[index] != static_cast<LONG>(index)) return false;
    return true;
}

// An application that idles as the program's does: every count wants more but
// 1000, which gives the class library's answer.
class idle_app : public CWinApp {
public:
    std::vector<LONG> counts;
    int phase = 0;

    BOOL InitInstance() override { return TRUE; }

    // Steers the run from inside in four steps. Phase 0 is cut short at 500 by a key, phase 1 runs
    // to 1000 and is restarted by a mouse move, phase 2 runs to 1000 and posts messages that must
    // not restart it, and phase 3 just waits for the timer.
    BOOL OnIdle(LONG count) override
    {
        const BOOL base = CWinApp::OnIdle(count);
        counts.push_back(count);
        if (phase == 0 && count == 500) {
            // Input in the middle of a phase starts a new one.
            PostMessageW(nullptr, WM_KEYDOWN, 'A', 0);
            phase = 1;
        } else if (phase == 1 && count == 1000) {
            PostMessageW(nullptr, WM_MOUSEMOVE, 0, 0);
            phase = 2;
        } else if (phase == 2 && count == 1000) {
            // None of these is input; the timer's quit ends the run.
            PostMessageW(nullptr, WM_MOUSEMOVE, 0, 0);
            PostMessageW(nullptr, WM_PAINT, 0, 0);
            PostMessageW(nullptr, 0x0118, 0, 0);
            // A timer without a window gets an id chosen by the system, so the callback uses the
            // id it is handed to stop it. The wait of 200 ms leaves time for a wrong restart to
            // show up as a fourth phase.
            SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
                KillTimer(nullptr, id);
                PostQuitMessage(4);
            });
            phase = 3;
        }
        // TRUE asks for another idle call. At 1000 the base class's answer decides, and the test
        // expects it to end the phase.
        return count == 1000 ? base : TRUE;
    }
};

TEST(MessageLoop, IdleCountsRunToAThousandAndRestartOnlyAfterInput)
{
    idle_app app;
    EXPECT_EQ(fw::run_app(GetModuleHandleW(nullptr), nullptr, L"", SW_HIDE), 4);

    const auto phases = phases_of(app.counts);
    ASSERT_EQ(phases.size(), 3u);
    // The key posted at count 500 is seen at the next look at the queue.
    ASSERT_GE(phases[0].size(), 501u);
    // Counts 0 to 500 are 501 entries; up to 31 more may pass before the loop looks at the queue
    // again.
    EXPECT_LE(phases[0].size(), 532u);
    EXPECT_TRUE(is_run_of(phases[0], static_cast<LONG>(phases[0].size()) - 1));
    EXPECT_TRUE(is_run_of(phases[1], 1000));
    EXPECT_TRUE(is_run_of(phases[2], 1000));
}

// Waits on an event besides the queue and counts the passes it wakes for.
class waiting_app : public CWinApp {
public:
    // The event starts unsignalled. With manual_reset FALSE a satisfied wait resets it, so one
    // signal is one pass; with TRUE it stays signalled until ResetEvent.
    explicit waiting_app(BOOL manual_reset) : event(CreateEventW(nullptr, manual_reset, FALSE, nullptr)) {}
    ~waiting_app() override { CloseHandle(event); }

    HANDLE event;
    int passes = 0;
    std::function<void()> on_pass;
    std::vector<UINT> pumped;
    // Runs parallel to pumped: entry i is the number of passes made by the time message i had been
    // handled.
    std::vector<int> passes_when_pumped;

    BOOL InitInstance() override { return TRUE; }
    HANDLE GetWaitHandle() override { return event; }
    void OnWaitHandleSignalled() override
    {
        ++passes;
        if (on_pass) on_pass();
    }
    BOOL PumpMessage() override
    {
        const BOOL more = CWinApp::PumpMessage();
        // The quit message makes the base return FALSE and is not recorded.
        if (more) {
            pumped.push_back(m_msgCur.message);
            passes_when_pumped.push_back(passes);
        }
        return more;
    }
};

TEST(MessageLoop, AWaitHandleSignalledOnceWakesTheWaitingLoopForOnePass)
{
    waiting_app app(FALSE);
    // Signals from another thread after 100 ms, when the loop has run out of work and is waiting.
    std::thread signaller([&app] {
        Sleep(100);
        SetEvent(app.event);
    });
    app.on_pass = [] {
        // The quit is set off by the pass itself and comes 200 ms later, time enough for a second,
        // wrong pass to be counted.
        SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            PostQuitMessage(6);
        });
    };
    EXPECT_EQ(fw::run_app(GetModuleHandleW(nullptr), nullptr, L"", SW_HIDE), 6);
    // The thread uses app by reference, and destroying a std::thread that was not joined ends the
    // program.
    signaller.join();
    EXPECT_EQ(app.passes, 1) << "no message woke the loop, and the handle was reset by the wait";
}

TEST(MessageLoop, AWaitHandleThatStaysSignalledKeepsNoMessageWaiting)
{
    waiting_app app(TRUE);
    SetEvent(app.event);
    app.on_pass = [&app] {
        // Posted from inside a pass while the event stays signalled. A loop that served the handle
        // before all else would never get to this message.
        if (app.passes == 1) PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
        if (std::find(app.pumped.begin(), app.pumped.end(), UINT{WM_APP}) != app.pumped.end()) PostQuitMessage(8);
        // A loop that never looked at its queue again ends here instead.
        if (app.passes == 10000) {
            ResetEvent(app.event);
            PostQuitMessage(99);
        }
    };
    EXPECT_EQ(fw::run_app(GetModuleHandleW(nullptr), nullptr, L"", SW_HIDE), 8);
    // The first pass posts the message and a later one sees it pumped and quits; a third is
    // allowed for.
    EXPECT_LE(app.passes, 3);
}

TEST(MessageLoop, APaintWaitsUntilTheWaitHandleRests)
{
    waiting_app app(TRUE);
    // The window has to be visible, as Windows makes no WM_PAINT for a hidden one.
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    InvalidateRect(window, nullptr, TRUE);
    SetEvent(app.event);
    app.on_pass = [&app] {
        if (app.passes == 5) ResetEvent(app.event);
    };
    // Ends the run after 500 ms, long after the five passes, so the paint has time to arrive once
    // the event rests.
    SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        PostQuitMessage(9);
    });
    EXPECT_EQ(fw::run_app(GetModuleHandleW(nullptr), nullptr, L"", SW_HIDE), 9);
    DestroyWindow(window);

    const auto paint = std::find(app.pumped.begin(), app.pumped.end(), UINT{WM_PAINT});
    ASSERT_NE(paint, app.pumped.end());
    // Exactly 5 means that the paint came after the pass that reset the event and not between the
    // earlier ones.
    EXPECT_EQ(app.passes_when_pumped[paint - app.pumped.begin()], 5);
}

TEST(MessageLoop, ALongRunOfMessagesKeepsNoSignalledHandleWaiting)
{
    // Each message takes a while, as a thousand windows' paints do together.
    class slow_messages_app : public waiting_app {
    public:
        slow_messages_app() : waiting_app(TRUE) {}
        BOOL PumpMessage() override
        {
            const BOOL more = waiting_app::PumpMessage();
            if (more && m_msgCur.message == WM_APP) Sleep(10);
            return more;
        }
    };
    slow_messages_app app;
    for (int i = 0; i < 60; ++i) PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    // Windows hands out the quit after the posted messages are used up, so it can be asked for
    // first and all 60 are still pumped.
    PostQuitMessage(5);
    SetEvent(app.event);
    const ULONGLONG started = GetTickCount64();
    EXPECT_EQ(fw::run_app(GetModuleHandleW(nullptr), nullptr, L"", SW_HIDE), 5);
    const ULONGLONG took = GetTickCount64() - started;

    ASSERT_EQ(app.pumped.size(), 60u);
    // 600 ms of messages (longer on a loaded machine), the handle looked at
    // every 100 ms between them.
    EXPECT_GE(app.passes_when_pumped.back() - app.passes_when_pumped.front(), 3);
    // Bounds the passes from above too: 600 ms at a look every 100 ms allows 6 + 3. The time is
    // measured, so a slow machine raises the bound with it.
    EXPECT_LE(app.passes, static_cast<int>(took / handle_look_interval_ms) + 3) << took << " ms";
}

// Counts the nested loops it hears of, and what each way of running one says
// while it runs.
class nesting_app : public CWinApp {
public:
    int heard = 0;
    BOOL InitInstance() override { return TRUE; }
    void OnNestedLoop() override { ++heard; }
};

// A handler's own loop never waits on the thread's handle, so the thread hears
// when one begins; one inside another is the same loop to it, and whatever the
// loops left behind is forgotten when the thread's own loop waits again.
TEST(MessageLoop, NestedLoopsAreHeardOfWhenTheFirstBeginsAndForgottenWhenTheLoopWaits)
{
    nesting_app app;
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr));
    const HWND owner = window.GetSafeHwnd();
    bool inside = false;
    // The hooks stand in for the real box, menu and dialog. Nothing appears on screen, and each
    // notes whether a nested loop was said to run at that moment.
    fw::ui_hooks hooks;
    hooks.message_box = [&](HWND, const wchar_t*, const wchar_t*, UINT) {
        inside = fw::nested_loop_running();
        return IDOK;
    };
    hooks.popup_menu = [&](HMENU, UINT, POINT, HWND) {
        inside = fw::nested_loop_running();
        return 0u;
    };
    hooks.modal_dialog = [&](CWnd&, UINT) {
        inside = fw::nested_loop_running();
        return INT_PTR{IDOK};
    };
    const fw::scoped_ui_hooks scoped(hooks);
    const auto through_messages = [&](UINT enter, UINT exit) {
        // enter and exit are copied because they are parameters of the outer lambda and gone when
        // the inner one runs; the rest outlives it and is held by reference.
        return [&, enter, exit] {
            // Windows sends these messages itself when a menu or a window drag begins and ends.
            // Sent by hand, they need no real menu or mouse.
            window.SendMessage(enter);
            inside = fw::nested_loop_running();
            // One inside another adds nothing to hear of.
            fw::message_box(owner, L"", L"", MB_OK);
            window.SendMessage(exit);
        };
    };
    struct way {
        const char* name;
        std::function<void()> run;
    } ways[] = {
        {"message box", [&] { fw::message_box(owner, L"text", L"caption", MB_OK); }},
        {"popup menu", [&] { fw::track_popup_menu(nullptr, 0, 0, 0, owner); }},
        {"modal window",
         [&] {
             CWnd dialog;
             fw::modal_loop loop;
             // With the modal_dialog hook set, the hook runs in place of the dialog's own loop and
             // counts as a nested one. The next test sets no such hook and sees the real loop,
             // which does not count.
             loop.run(dialog, &window, 0,
                      {[&](HWND parent) {
                           return dialog.CreateEx(0, nullptr, L"modal", WS_POPUP, 0, 0, 20, 20, parent, nullptr) != FALSE;
                       }});
         }},
        {"menu", through_messages(WM_ENTERMENULOOP, WM_EXITMENULOOP)},
        {"window drag", through_messages(WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE)},
    };
    // Both records are reset for each way, and each must leave no nested loop running, or the next
    // way would count as one inside another and not be heard of.
    for (const way& w : ways) {
        app.heard = 0;
        inside = false;
        w.run();
        EXPECT_TRUE(inside) << w.name;
        EXPECT_EQ(app.heard, 1) << w.name;
        EXPECT_FALSE(fw::nested_loop_running()) << w.name;
    }

    // A menu whose end never came (its window went first) is over once the
    // thread's loop waits.
    window.SendMessage(WM_ENTERMENULOOP);
    ASSERT_TRUE(fw::nested_loop_running());
    // The quit is already waiting when Run starts, so the loop ends by itself with code 2;
    // starting it is enough to forget the menu.
    PostQuitMessage(2);
    EXPECT_EQ(app.Run(), 2);
    EXPECT_FALSE(fw::nested_loop_running());
}

// A modal window's loop serves the thread's wait handle as the thread's own
// loop does, so nothing must come at a pace of its own while it runs: no
// nested loop is said to run inside it, unless one begins there, and a loop
// it ran inside is told of again when it ends.
TEST(MessageLoop, AModalWindowsLoopServesTheWaitHandleAndSetsTheLoopsAroundItAside)
{
    class app_type : public waiting_app {
    public:
        app_type() : waiting_app(FALSE) {}
        int heard = 0;
        void OnNestedLoop() override { ++heard; }
    } app;
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr));
    CWnd dialog;
    fw::modal_loop loop;
    // What nested_loop_running said at each pass, to show that the menu's loop around the dialog
    // is set aside while the dialog's loop runs.
    std::vector<bool> nested_at_pass;
    app.on_pass = [&] {
        nested_at_pass.push_back(fw::nested_loop_running());
        if (app.passes == 3) {
            // A message box inside the dialog is a loop of the system's.
            fw::message_box(owner.GetSafeHwnd(), L"", L"", MB_OK);
            loop.end(IDOK);
            // Ending the loop from a pass of the wait handle puts nothing into the queue; a
            // message that does nothing brings the loop back from waiting.
            dialog.PostMessage(WM_NULL);
        }
    };
    fw::ui_hooks hooks;
    bool nested_in_box = false;
    hooks.message_box = [&](HWND, const wchar_t*, const wchar_t*, UINT) {
        nested_in_box = fw::nested_loop_running();
        return IDOK;
    };
    const fw::scoped_ui_hooks scoped(hooks);
    std::thread signaller([&app] {
        for (int signal = 0; signal < 3; ++signal) {
            // The event remembers one signal at most, so two without a wait between them would
            // merge. The pauses let each be served by itself.
            Sleep(100);
            SetEvent(app.event);
        }
    });
    // The dialog opens from a menu's loop (its end never comes here).
    owner.SendMessage(WM_ENTERMENULOOP);
    ASSERT_EQ(app.heard, 1);
    const INT_PTR result = loop.run(dialog, &owner, 0, {[&](HWND parent) {
        return dialog.CreateEx(0, nullptr, L"modal", WS_POPUP, 0, 0, 20, 20, parent, nullptr) != FALSE;
    }});
    signaller.join();

    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(app.passes, 3) << "each signal woke the dialog's loop once";
    EXPECT_EQ(nested_at_pass, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(nested_in_box);
    EXPECT_EQ(app.heard, 3) << "the menu, the box inside the dialog, the menu again after it";
    // The dialog gives the loop around it back as it found it, which is why the menu is heard of a
    // second time.
    EXPECT_TRUE(fw::nested_loop_running()) << "the menu's loop goes on";
    // Ends by hand the menu loop begun above, so that the next test on this thread starts without
    // one.
    fw::nested_loop_ended();
}

class quit_swallowing_app : public CWinApp {
public:
    int quits_seen = 0;
    int idle_after_swallow = 0;
    int exits = 0;

    // Posts its quit before the loop has begun, so the first message the loop meets is that quit.
    BOOL InitInstance() override
    {
        PostQuitMessage(3);
        return TRUE;
    }

    BOOL PumpMessage() override
    {
        const BOOL result = CWinApp::PumpMessage();
        // Turns the first quit into an ordinary message and lets later ones through. The counter
        // moves only when the base returned FALSE.
        if (!result && ++quits_seen == 1) return TRUE;
        return result;
    }

    BOOL OnIdle(LONG count) override
    {
        // Runs once the first quit is swallowed. The second counter sees to it that the quit with
        // code 7 is posted a single time.
        if (quits_seen == 1 && count == 0 && ++idle_after_swallow == 1) PostQuitMessage(7);
        return CWinApp::OnIdle(count);
    }

    int ExitInstance() override
    {
        ++exits;
        return CWinApp::ExitInstance();
    }
};

TEST(MessageLoop, PumpMessageThatSwallowsTheFirstQuitKeepsTheLoopRunning)
{
    quit_swallowing_app app;
    // The result is the code of the second quit, 7, and not the 3 that was swallowed.
    EXPECT_EQ(fw::run_app(GetModuleHandleW(nullptr), nullptr, L"", SW_HIDE), 7);
    // Two quits, one idle phase between them and one exit: swallowing must not run the shutdown
    // twice.
    EXPECT_EQ(app.quits_seen, 2);
    EXPECT_EQ(app.idle_after_swallow, 1);
    EXPECT_EQ(app.exits, 1);
}

// Makes a main window and destroys it at the first idle call, unless InitInstance is told to
// report failure after the window exists.
class frame_destroying_app : public CWinApp {
public:
    bool init_result = true;
    int exits = 0;

    BOOL InitInstance() override
    {
        auto* frame = new CFrameWnd;   // deletes itself with its window
        if (!frame->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW)) return FALSE;
        // Set before init_result is returned, so in the failing case there is a main window that
        // run_app has to clean up.
        m_pMainWnd = frame;
        return init_result;
    }

    BOOL OnIdle(LONG count) override
    {
        // The pointer is cleared when the window goes, which keeps a later idle call from touching
        // the deleted frame.
        if (count == 0 && m_pMainWnd) m_pMainWnd->DestroyWindow();
        return CWinApp::OnIdle(count);
    }

    int ExitInstance() override
    {
        ++exits;
        CWinApp::ExitInstance();
        // A code of its own, different from that of any quit message here, to show that run_app
        // returns what ExitInstance says.
        return 11;
    }
};

TEST(MessageLoop, DestroyingTheMainWindowEndsTheLoop)
{
    frame_destroying_app app;
    EXPECT_EQ(fw::run_app(GetModuleHandleW(nullptr), nullptr, L"", SW_HIDE), 11);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(MessageLoop, FailedInitInstanceDestroysTheMainWindowAndExits)
{
    frame_destroying_app app;
    // The loop never starts in this case, yet ExitInstance runs once and its 11 is still the
    // result.
    app.init_result = false;
    EXPECT_EQ(fw::run_app(GetModuleHandleW(nullptr), nullptr, L"", SW_HIDE), 11);
    EXPECT_EQ(app.exits, 1);
    // The frame has deleted itself by now, so a pointer left in place would dangle.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(fw_test::take_quit_message(), -1);
}

TEST(MainWindow, ActiveWindowStandsInForTheMainWindowWhileSet)
{
    CWinApp app;
    CFrameWnd* main = new CFrameWnd;
    CFrameWnd* other = new CFrameWnd;
    ASSERT_TRUE(main->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(other->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
    app.m_pMainWnd = main;
    EXPECT_EQ(AfxGetMainWnd(), main);
    // m_pActiveWnd goes before m_pMainWnd in AfxGetMainWnd. Destroying that window clears the
    // pointer, and the main window answers again.
    app.m_pActiveWnd = other;
    EXPECT_EQ(AfxGetMainWnd(), other);
    other->DestroyWindow();
    EXPECT_EQ(app.m_pActiveWnd, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), main);
    main->DestroyWindow();
    // Destroying the main window has posted a quit with code 0. Left in the queue, it would end
    // the loop of the next test at once.
    EXPECT_EQ(fw_test::take_quit_message(), 0);
}

// Where the system has no window switcher of its own (Wine), Alt+Tab goes
// through the windows of the program the user could go to, a window on top of
// all (a prompt waiting for the user) first.
TEST(MainWindow, AltTabGoesToTheNextWindowTheUserCouldGoTo)
{
    CWinApp app;
    auto* main = new CFrameWnd;
    ASSERT_TRUE(main->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
    app.m_pMainWnd = main;
    main->ShowWindow(SW_SHOWNORMAL);
    const auto popup = [&](const wchar_t* name, DWORD extra_style, DWORD ex_style, HWND owner) {
        return CreateWindowExW(ex_style, L"STATIC", name, WS_POPUP | WS_CAPTION | WS_VISIBLE | extra_style, 10, 10,
                               100, 60, owner, nullptr, nullptr, nullptr);
    };
    const HWND on_top = popup(L"on top", 0, WS_EX_TOPMOST, nullptr);
    // Disabled and owned windows are topmost as well, so if they weren't passed over, the second
    // Alt+Tab would land on one of them instead of the main window.
    const HWND disabled = popup(L"disabled", WS_DISABLED, WS_EX_TOPMOST, nullptr);
    const HWND owned = popup(L"owned", 0, WS_EX_TOPMOST, main->GetSafeHwnd());
    main->SetForegroundWindow();
    const auto press = [&](UINT message, LPARAM flags) {
        // The key goes straight to PreTranslateMessage, so no real key press is needed. It is
        // addressed to the focus window or, without one, to the active window; the 1 in the low
        // bits is the repeat count.
        MSG key{GetFocus() ? GetFocus() : GetActiveWindow(), message, VK_TAB, flags | 1, 0, {}};
        app.PreTranslateMessage(&key);
    };
    // Bit 29 of a key message's lParam says that Alt is held down.
    constexpr LPARAM alt_held = LPARAM{1} << 29;
    // Everything below counts from the main window being active, so the test stops here if Windows
    // did not activate it.
    ASSERT_EQ(GetActiveWindow(), main->GetSafeHwnd());
    press(WM_SYSKEYDOWN, alt_held);
    EXPECT_EQ(GetActiveWindow(), on_top);
    press(WM_SYSKEYDOWN, alt_held);
    EXPECT_EQ(GetActiveWindow(), main->GetSafeHwnd());
    press(WM_KEYDOWN, 0);
    EXPECT_EQ(GetActiveWindow(), main->GetSafeHwnd()) << "Tab alone";
    // The owned window goes before its owner: destroying the main window first would destroy it
    // too, and its handle would be stale.
    for (const HWND window : {on_top, disabled, owned}) DestroyWindow(window);
    main->DestroyWindow();
    fw_test::take_quit_message();
}

// A frame that closes another frame when it gets `closing_message`.
class closing_frame : public CFrameWnd {
public:
    UINT closing_message = 0;
    CWnd* victim = nullptr;

    BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override
    {
        // The pointer is cleared before the window is destroyed, so a further closing message that
        // arrives meanwhile can't destroy the victim twice.
        if (message == closing_message && victim) std::exchange(victim, nullptr)->DestroyWindow();
        return CFrameWnd::OnWndMsg(message, wparam, lparam, result);
    }
};

TEST(MainWindow, PassesOverTheFramesSkipAFrameThatAnEarlierOneClosed)
{
    struct frame_pass {
        const char* name;
        UINT closing_message;
        void (*run)(CWinApp&);
    };
    // Each row pairs a pass over all frames with the message that pass sends, which is the moment
    // when the first frame closes the second.
    const frame_pass passes[] = {
        {"idle update", WM_IDLEUPDATECMDUI, [](CWinApp& app) { app.OnIdle(0); }},
        {"hiding the application", WM_SHOWWINDOW, [](CWinApp& app) { app.HideApplication(); }},
    };
    for (const frame_pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        CWinApp app;
        const fw_test::freed_memory_trap trap;
        auto* first = new closing_frame;
        auto* second = new CFrameWnd;
        ASSERT_TRUE(first->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
        ASSERT_TRUE(second->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
        first->ShowWindow(SW_SHOWNOACTIVATE);
        second->ShowWindow(SW_SHOWNOACTIVATE);
        // Kept because the second frame deletes itself with its window; afterwards the handle is
        // all that can still be asked about.
        const HWND second_window = second->GetSafeHwnd();
        first->closing_message = pass.closing_message;
        first->victim = second;
        // The idle update asks only the frames that have something to do.
        first->DelayUpdateFrameTitle();
        second->DelayUpdateFrameTitle();

        pass.run(app);
        // A null victim proves that the message reached the first frame, so the case was really
        // exercised.
        EXPECT_EQ(first->victim, nullptr);
        EXPECT_FALSE(IsWindow(second_window));
        first->DestroyWindow();
    }
}

class Profile : public testing::Test {
protected:
    // Declared before app, so it is destroyed after it, and the application is gone before its
    // registry key's holder.
    fw_test::scratch_registry_key key;
    CWinApp app{L"Profile Test"};

    void SetUp() override { app.SetRegistryKey(key.name()); }

    // Asks the registry directly for the stored type, past the profile functions. 0 means that the
    // entry could not be read.
    DWORD value_type(const wchar_t* section, const wchar_t* entry) const
    {
        const auto section_key = app.GetSectionKey(section);
        DWORD type = 0;
        if (RegQueryValueExW(section_key.get(), entry, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return 0;
        return type;
    }
};

TEST_F(Profile, IntegersAndStringsRoundTripWithTheirRegistryTypes)
{
    EXPECT_EQ(app.GetProfileName(), L"Profile Test");
    EXPECT_TRUE(app.WriteProfileInt(L"Settings", L"Negative", -5));
    EXPECT_TRUE(app.WriteProfileInt(L"Settings", L"Port", 6667));
    EXPECT_TRUE(app.WriteProfileString(L"Settings", L"Nick", L"W\u00f6lfchen"));
    EXPECT_TRUE(app.WriteProfileString(L"Settings", L"Empty", L""));

    // The value is stored as an unsigned 32-bit number and comes back as 4294967291; the cast
    // makes it -5 again.
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(L"Settings", L"Negative", 0)), -5);
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"Port", 0), 6667u);
    EXPECT_EQ(app.GetProfileString(L"Settings", L"Nick", L"x"), L"W\u00f6lfchen");
    // An entry that exists but is empty gives "", not the default, which is for missing ones.
    EXPECT_EQ(app.GetProfileString(L"Settings", L"Empty", L"default"), L"");
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"Missing", 42), 42u);
    EXPECT_EQ(app.GetProfileString(L"Settings", L"Missing", L"default"), L"default");
    EXPECT_EQ(app.GetProfileString(L"No Section", L"Missing", L"default"), L"default");

    EXPECT_EQ(value_type(L"Settings", L"Port"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value_type(L"Settings", L"Nick"), static_cast<DWORD>(REG_SZ));

    // Under HKCU\Software\<key>\<profile name>\<section>.
    const auto direct =
        fw::registry_key::open(HKEY_CURRENT_USER, (key.path() + L"\\Profile Test\\Settings").c_str());
    // Read through the full path and not through app, which pins the place in the registry where
    // users' settings are found.
    EXPECT_EQ(direct.read_dword(L"Port").value_or(0), 6667u);
}

TEST_F(Profile, ReadingMakesNoKeysAndNullsDeleteEntriesAndSections)
{
    app.GetProfileString(L"Settings", L"Nick", L"");
    // Reading must return the default without creating the application's key as a side effect.
    EXPECT_FALSE(app.GetAppRegistryKey());

    app.WriteProfileString(L"Settings", L"Nick", L"a");
    app.WriteProfileString(L"Settings", L"Other", L"b");
    // A null value deletes this entry and leaves its neighbour; a null entry name, as below,
    // deletes the whole section.
    app.WriteProfileString(L"Settings", L"Nick", nullptr);
    EXPECT_EQ(app.GetProfileString(L"Settings", L"Nick", L"gone"), L"gone");
    EXPECT_EQ(app.GetProfileString(L"Settings", L"Other", L""), L"b");
    app.WriteProfileString(L"Settings", nullptr, nullptr);
    EXPECT_FALSE(app.GetSectionKey(L"Settings"));
}

TEST(CommandLine, ParametersSetTheShellCommand)
{
    struct command_case {
        const wchar_t* line;
        CCommandLineInfo::shell_command command;
        const wchar_t* file;
        BOOL splash;
    };
    // A bare argument is a file to open, quotes go and the blanks inside them stay. "/p" turns
    // opening into printing, and "-Embedding" leaves the command alone but switches the splash
    // off.
    const command_case cases[] = {
        {L"", CCommandLineInfo::FileNew, L"", TRUE},
        {L"server.txt", CCommandLineInfo::FileOpen, L"server.txt", TRUE},
        {L"\"a b\\c d.txt\"", CCommandLineInfo::FileOpen, L"a b\\c d.txt", TRUE},
        {L"/p doc.txt", CCommandLineInfo::FilePrint, L"doc.txt", TRUE},
        {L"-Embedding", CCommandLineInfo::FileNew, L"", FALSE},
    };
    for (const command_case& test : cases) {
        // A fresh object for each line, since parsing changes just what the line mentions and
        // would keep the rest from the line before.
        CCommandLineInfo info;
        info.ParseCommandLine(test.line);
        EXPECT_EQ(info.m_nShellCommand, test.command) << test.line;
        EXPECT_EQ(info.m_strFileName, test.file) << test.line;
        EXPECT_EQ(info.m_bShowSplash, test.splash) << test.line;
    }
}

// An application with its own File New and an open that knows one entry.
class recent_app : public CWinApp {
public:
    int file_new = 0;
    std::vector<CString> opened;

    // Records the path and reports failure for each one, which is the case where the list has to
    // drop the entry.
    CDocument* OpenDocumentFile(const wchar_t* path) override
    {
        opened.emplace_back(path);
        return nullptr;
    }

protected:
    void OnFileNewCommand() { ++file_new; }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

// constinit makes the compiler refuse a table that would need code at startup, so the maps are
// ready before any constructor of a global object could use them.
constinit const fw::message_entry recent_app::message_entries[] = {
    fw::on_command<&recent_app::OnFileNewCommand>(ID_FILE_NEW),
};
// The link to CWinApp's map lets commands not handled here, such as Exit, go on to the base class.
constinit const fw::message_map recent_app::messages{&CWinApp::messages, recent_app::message_entries};

class counting_recent_list : public CRecentFileList {
public:
    using CRecentFileList::CRecentFileList;
    int updates = 0;
    // Counts the rebuilds and leaves the work to the base class, so the tests see the real menu.
    void UpdateMenu(CCmdUI* cmd_ui) override
    {
        ++updates;
        CRecentFileList::UpdateMenu(cmd_ui);
    }
};

class RecentFiles : public testing::Test {
protected:
    recent_app app;
    CFrameWnd* frame = new CFrameWnd;
    counting_recent_list* list = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(frame->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
        app.m_pMainWnd = frame;
        auto made = std::make_unique<counting_recent_list>(0, L"Recent File List", L"File%d", 4);
        // The application owns the list from here on; this pointer just lets the tests look into
        // it.
        list = made.get();
        app.m_pRecentFileList = std::move(made);
    }

    void TearDown() override
    {
        // Null when the test has already closed the main window and the frame has deleted itself.
        if (frame) frame->DestroyWindow();
        fw_test::take_quit_message();
    }

    HMENU file_menu() const { return GetSubMenu(frame->GetMenu(), 0); }

    void open_file_menu() const
    {
        // The same message that Windows sends when a menu is about to open, here for the popup at
        // position 0 that is not the system menu. The frame then updates the items without
        // anything being shown.
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file_menu()), MAKELPARAM(0, FALSE));
    }

    std::vector<std::wstring> item_texts() const
    {
        std::vector<std::wstring> texts;
        const HMENU menu = file_menu();
        for (int index = 0; index < GetMenuItemCount(menu); ++index) {
            wchar_t text[128] = {};
            // By position, because separators have no id of their own; they give an empty text.
            GetMenuStringW(menu, static_cast<UINT>(index), text, 128, MF_BYPOSITION);
            texts.emplace_back(text);
        }
        return texts;
    }
};

TEST_F(RecentFiles, MenuIsRebuiltOncePerOpeningWithNumberedEscapedEntries)
{
    open_file_menu();
    EXPECT_EQ(list->updates, 1);
    // With no entries, the first recent item stays as a grayed placeholder called "Recent".
    EXPECT_NE(GetMenuState(file_menu(), ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(item_texts()[2], L"Recent");

    app.AddToRecentFileList(L"Bob on Net - irc.one");
    app.AddToRecentFileList(L"A&B on Net - irc.two");
    // The second opening must give the same items as the first: entries are replaced, not added
    // again below the old ones.
    for (int opening = 1; opening <= 2; ++opening) {
        open_file_menu();
        EXPECT_EQ(list->updates, 1 + opening);
        // The newest entry comes first. The "&" before a number marks its access key, so the one
        // in "A&B" is doubled to show as itself.
        const std::vector<std::wstring> expected{L"&New", L"", L"&1 A&&B on Net - irc.two",
                                                 L"&2 Bob on Net - irc.one", L"", L"E&xit"};
        EXPECT_EQ(item_texts(), expected);
        EXPECT_EQ(GetMenuState(file_menu(), ID_FILE_MRU_FILE1 + 1, MF_BYCOMMAND) & MF_GRAYED, 0u);
    }
}

TEST_F(RecentFiles, AddMovesAnEqualEntryToTheTopAndDropsTheOldest)
{
    for (const wchar_t* entry : {L"one", L"two", L"three", L"four"}) app.AddToRecentFileList(entry);
    // The list holds four, three, two, one. "THREE" equals "three" without regard to case, so it
    // moves to the top in its new spelling: THREE, four, two, one. Adding "five" then pushes "one"
    // out of the four places.
    app.AddToRecentFileList(L"THREE");
    app.AddToRecentFileList(L"five");
    const std::vector<CString> expected{L"five", L"THREE", L"four", L"two"};
    EXPECT_EQ(list->m_arrNames, expected);
}

TEST_F(RecentFiles, ChoosingAnEntryThatCannotBeOpenedRemovesIt)
{
    app.AddToRecentFileList(L"first");
    app.AddToRecentFileList(L"second");
    open_file_menu();
    // The second item is "first", as the newer "second" stands above it. The id's distance from
    // ID_FILE_MRU_FILE1 is the index in the list.
    frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
    ASSERT_EQ(app.opened.size(), 1u);
    EXPECT_EQ(app.opened[0], L"first");
    EXPECT_EQ((*list)[0], L"second");
    // The entry below the removed one moves up; here there is none, so its place is left empty.
    EXPECT_TRUE((*list)[1].IsEmpty());
}

TEST_F(RecentFiles, FileNewAndExitReachTheApplication)
{
    // Sent to the frame, which has no handler for it in this test, so the command has to find its
    // way to the application's map.
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_EQ(app.file_new, 1);

    CCommandLineInfo info;
    info.ParseCommandLine(L"");
    // An empty command line means FileNew, which runs the same handler as the menu and so counts a
    // second time.
    EXPECT_TRUE(app.ProcessShellCommand(info));
    EXPECT_EQ(app.file_new, 2);

    const HWND window = frame->GetSafeHwnd();
    frame->SendMessage(WM_COMMAND, ID_APP_EXIT);   // closes the main window, which deletes the frame
    // The frame is gone, and TearDown must not call into it.
    frame = nullptr;
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(fw_test::take_quit_message(), 0);
}

} // namespace
