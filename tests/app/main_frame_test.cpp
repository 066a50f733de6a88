// The main frame: its placement, its bars and the network timer 4660.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "app/app_test_support.h"
#include "app/chat_window_fixture.h"
#include "app/main_frame.h"
#include "foundation/desktop.h"
#include "foundation/text_conversion.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "support/scripted_peer.h"

namespace {

using namespace app_test;
using test_support::scripted_peer;

// Starts the program against a profile of its own and checks how the main frame is placed, shows
// its bars and runs its network timer. The placement tests write their settings first and then
// start the program, as the stored text is read on the way up. The others act on a running frame
// through messages, commands and UpdateLayout, then compare the windows with the settings. Tests
// that need chat windows build on the ChatWindows fixture, and those that need a connection talk
// to a scripted peer.
struct placement_case {
    const char* name;
    const wchar_t* stored;
    bool remembered;
    int show;
    RECT normal;           // the normal rectangle afterwards; empty: the system's choice
    bool minimised;
    bool maximised;
    const char* recorded;  // MainWindowPlacement after start-up; null: the window's own rectangle
};

// Holds just the profile. The program is a local of each test, so it is created after the settings
// are written and destroyed before the profile goes.
class Placement : public testing::TestWithParam<placement_case> {
protected:
    scoped_profile profile;
};

TEST_P(Placement, TheStoredPlacementPlacesTheFrameAndTheFrameRecordsItsOwn)
{
    const placement_case& c = GetParam();
    write_setting(L"Language", L"English (U.K.)");
    write_setting(L"MainWindowPlacement", c.stored);
    write_setting(L"RememberWindowPos", DWORD{c.remembered ? 1u : 0u});

    test_app app;
    ASSERT_TRUE(app.start(c.show));
    const HWND frame = app.m_pMainWnd->GetSafeHwnd();
    EXPECT_EQ(IsIconic(frame) != FALSE, c.minimised);
    EXPECT_EQ(IsZoomed(frame) != FALSE, c.maximised);

    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(frame, &placement);
    const RECT& normal = placement.rcNormalPosition;
    // A case with an empty rectangle leaves the size to the system, so no exact numbers can be
    // expected: the test asks for a plausible size that is not the stored one.
    if (c.normal.right > c.normal.left) {
        EXPECT_EQ(normal.left, c.normal.left);
        EXPECT_EQ(normal.top, c.normal.top);
        EXPECT_EQ(normal.right, c.normal.right);
        EXPECT_EQ(normal.bottom, c.normal.bottom);
    } else {
        EXPECT_GT(normal.right - normal.left, 100) << "the system's size, not an empty rectangle";
        EXPECT_GT(normal.bottom - normal.top, 100);
        RECT stored{};
        bool ignored = false;
        // Both flags go into the same variable because this check needs the rectangle alone.
        parse_window_placement(utf16_to_utf8(c.stored), stored, ignored, ignored);
        EXPECT_FALSE(EqualRect(&normal, &stored)) << "the stored rectangle is not applied";
    }

    if (c.recorded) {
        EXPECT_EQ(app.settings.MainWindowPlacement, c.recorded);
    } else {
        // The cases without a recorded text end neither minimised nor maximised, so the record
        // must be the window's present screen rectangle followed by the flags 0,0.
        RECT window;
        GetWindowRect(frame, &window);
        EXPECT_EQ(app.settings.MainWindowPlacement, std::to_string(window.left) + "," + std::to_string(window.top) +
                                                        "," + std::to_string(window.right) + "," +
                                                        std::to_string(window.bottom) + ",0,0");
    }
}

// The stored text is left, top, right, bottom, minimised, maximised. With both flags set, as in
// "100,120,700,520,1,1", the frame starts minimised and records "100,120,700,520,1,0". An all-zero
// rectangle gives no position, yet its maximised flag still counts, and the zeros are recorded
// again as they were.
INSTANTIATE_TEST_SUITE_P(
    Stored, Placement,
    testing::Values(
        placement_case{"Normal", L"100,120,700,520,0,0", true, SW_SHOWNORMAL, {100, 120, 700, 520}, false, false,
                       "100,120,700,520,0,0"},
        placement_case{"MinimisedWinsOverMaximised", L"100,120,700,520,1,1", true, SW_SHOWNORMAL,
                       {100, 120, 700, 520}, true, false, "100,120,700,520,1,0"},
        placement_case{"Maximised", L"100,120,700,520,0,1", true, SW_SHOWNORMAL, {100, 120, 700, 520}, false, true,
                       "100,120,700,520,0,1"},
        placement_case{"EmptyRectangleKeepsItsFlag", L"0,0,0,0,0,1", true, SW_SHOWNORMAL, {}, false, true,
                       "0,0,0,0,0,1"},
        placement_case{"MaximisedBeforeEverNormal", L"", true, SW_SHOWMAXIMIZED, {}, false, true, "0,0,0,0,0,1"},
        placement_case{"Junk", L"left,top", true, SW_SHOWNORMAL, {}, false, false, nullptr},
        placement_case{"NotRemembered", L"100,120,700,520,0,0", false, SW_SHOWNORMAL, {}, false, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is made by a function because the work area is not known until the test runs. The
// lambdas below capture nothing, so they convert to this plain function pointer.
struct off_screen_case {
    const char* name;
    // The stored text from the work area's right and bottom edges.
    std::wstring (*stored)(const RECT& work);
    bool whole_area;  // else 600 by 400
};

class PlacementOffScreen : public testing::TestWithParam<off_screen_case> {
protected:
    scoped_profile profile;
};

TEST_P(PlacementOffScreen, OpensOnTheNearestWorkAreaWithinItsSize)
{
    const off_screen_case& c = GetParam();
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    write_setting(L"Language", L"English (U.K.)");
    // RememberWindowPos is not written here, so the test relies on its default to have the
    // placement applied.
    write_setting(L"MainWindowPlacement", c.stored(work).c_str());

    test_app app;
    ASSERT_TRUE(app.start());
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(app.m_pMainWnd->GetSafeHwnd(), &placement);
    const RECT& normal = placement.rcNormalPosition;
    EXPECT_GE(normal.left, work.left);
    EXPECT_GE(normal.top, work.top);
    EXPECT_LE(normal.right, work.right);
    EXPECT_LE(normal.bottom, work.bottom);
    // A rectangle that fits keeps its size and is merely moved; one larger than the work area is
    // cut down to it.
    EXPECT_EQ(normal.right - normal.left, c.whole_area ? work.right - work.left : 600);
    EXPECT_EQ(normal.bottom - normal.top, c.whole_area ? work.bottom - work.top : 400);
}

// The first two cases are 600 by 400 wherever they lie: from right + 3000 to right + 3600, or from
// -5000 to -4400. The extreme ones span the whole range of a 32-bit coordinate, so their width,
// 4294967295, does not fit a signed 32-bit number; a plain right minus left would overflow.
INSTANTIATE_TEST_SUITE_P(
    Stored, PlacementOffScreen,
    testing::Values(
        off_screen_case{"BeyondTheRightAndBottom",
                        [](const RECT& work) {
                            return std::to_wstring(work.right + 3000) + L"," + std::to_wstring(work.bottom + 2000) +
                                   L"," + std::to_wstring(work.right + 3600) + L"," +
                                   std::to_wstring(work.bottom + 2400) + L",0,0";
                        },
                        false},
        off_screen_case{"LeftOfAndAboveTheScreen",
                        [](const RECT&) { return std::wstring(L"-5000,-4000,-4400,-3600,0,0"); }, false},
        off_screen_case{"Extreme",
                        [](const RECT&) { return std::wstring(L"-2147483648,-2147483648,2147483647,2147483647,0,0"); },
                        true},
        off_screen_case{"ExtremeMaximised",
                        [](const RECT&) { return std::wstring(L"-2147483648,-2147483648,2147483647,2147483647,0,1"); },
                        true}),
    [](const auto& info) { return std::string(info.param.name); });

// start() is apart from SetUp so that a test can write settings before the program reads them. A
// test that uses `frame` must call start() first, since it is null until then.
class MainFrame : public testing::Test {
protected:
    void start()
    {
        ASSERT_TRUE(app.start());
        frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
    }

    // Takes the WM_TIMER messages waiting for the frame; the id of the last, or 0.
    UINT_PTR take_timer_messages() const
    {
        // The pause gives a running timer time to come due. The messages are removed without being
        // dispatched, so the frame never acts on these ticks and the timer's state stays as the
        // test left it.
        Sleep(30);
        UINT_PTR id = 0;
        MSG message;
        while (PeekMessageW(&message, frame->GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_REMOVE)) id = message.wParam;
        return id;
    }

    scoped_profile profile;
    test_app app;
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrame, TheNetworkTimerStartsWithTheFirstSessionAndStopsWithTheLastTickingOnceMore)
{
    start();
    EXPECT_EQ(frame->network_timer(), 0u);
    EXPECT_EQ(take_timer_messages(), 0u) << "no session, no ticks";

    // These peers have no script: the timer depends on sessions existing, not on their
    // registering.
    scripted_peer first_peer;
    scripted_peer second_peer;
    first_peer.start();
    second_peer.start();
    session* first = connect_to(app, first_peer.port());
    ASSERT_NE(first, nullptr);
    const UINT_PTR running = frame->network_timer();
    EXPECT_NE(running, 0u);
    EXPECT_EQ(frame->network_timer_interval(), CMainFrame::network_pace_ms) << "its connect is under way";
    EXPECT_EQ(take_timer_messages(), UINT_PTR{CMainFrame::network_timer_id});

    session* second = connect_to(app, second_peer.port());
    ASSERT_NE(second, nullptr);
    // The same id as before shows that the second session joined the running timer.
    EXPECT_EQ(frame->network_timer(), running) << "started once";
    first->quit(false);
    EXPECT_NE(frame->network_timer(), 0u) << "kept while a session remains";

    // Empties the queue before the last session quits, so that the tick found afterwards is not
    // one left over from the earlier running.
    take_timer_messages();
    second->quit(false);
    EXPECT_EQ(frame->network_timer(), 0u);
    EXPECT_EQ(take_timer_messages(), UINT_PTR{CMainFrame::network_timer_id}) << "one more pass after the last";
    EXPECT_EQ(take_timer_messages(), 0u);
    // KillTimer fails when the window has no such timer, which shows that Windows has dropped it
    // too and not just the frame's own record.
    EXPECT_FALSE(KillTimer(frame->GetSafeHwnd(), CMainFrame::network_timer_id));
}

// Each SetTimer is a round trip to the window manager: the timer is set anew
// only when it would come too late, or keep coming at the network's pace
// when that is no longer wanted.
TEST_F(MainFrame, TheNetworkTimerIsSetAnewOnlyWhenItWouldComeTooLateOrTooOften)
{
    start();
    // Each step starts from the timer the one before it left, so their order matters. With 5000
    // running, a request for 8000 changes nothing, as the timer already comes sooner; a request
    // for 1000 replaces it. Leaving the pace for 5000 is the exception, where a longer interval
    // does replace a shorter one. A request for 0 is raised to the pace.
    struct step {
        const char* what;
        std::optional<std::uint32_t> asked;
        std::uint32_t interval;  // afterwards; 0: stopped
    } steps[] = {
        {"nothing to wait for", std::nullopt, 0},
        {"the pace", CMainFrame::network_pace_ms, CMainFrame::network_pace_ms},
        {"something due later leaves the pace", 5000, 5000},
        {"a later time keeps the sooner timer", 8000, 5000},
        {"a sooner time sets it anew", 1000, 1000},
        {"overdue comes at the pace", 0, CMainFrame::network_pace_ms},
        {"the pace stays the pace", CMainFrame::network_pace_ms, CMainFrame::network_pace_ms},
        {"nothing to wait for stops it", std::nullopt, 0},
    };
    for (const step& st : steps) {
        frame->ScheduleNetworkPass(st.asked);
        EXPECT_EQ(frame->network_timer_interval(), st.interval) << st.what;
        EXPECT_EQ(frame->network_timer() != 0, st.interval != 0) << st.what;
    }
}

TEST_F(MainFrame, TheBarsFollowTheirSettingsAndClosingRecordsThem)
{
    write_setting(L"Language", L"English (U.K.)");
    write_setting(L"DisplayStatusBar", DWORD{0});
    start();
    EXPECT_TRUE(frame->tool_bar.IsWindowVisible());
    EXPECT_FALSE(frame->status_bar.IsWindowVisible());

    // The two bars start in opposite states, the toolbar shown and the status bar hidden, so one
    // toggle of each tests both directions.
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    frame->SendMessage(WM_CLOSE);
    // After WM_CLOSE the test reads app.settings and leaves `frame` alone, since closing can
    // destroy the window.
    EXPECT_FALSE(app.settings.DisplayToolBar);
    EXPECT_TRUE(app.settings.DisplayStatusBar);
}

TEST_F(MainFrame, WithoutAChatWindowTheLayoutKeepsDisplayTabsAndShowsNoTabBar)
{
    start();
    // With no active chat window the layout has nothing to derive DisplayTabs from, so either
    // value must survive. With a window it is overwritten, as the TabMode cases show.
    for (const bool display_tabs : {true, false}) {
        app.settings.DisplayTabs = display_tabs;
        frame->UpdateLayout();
        EXPECT_EQ(app.settings.DisplayTabs, display_tabs);
        EXPECT_FALSE(frame->tab_bar.IsWindowVisible());
    }
    for (const bool disabled : {false, true}) {
        app.settings.DisableTabs = disabled;
        // The command's enabled state follows DisableTabs even with no window to maximise, but it
        // is never checked here.
        const command_state tabs = command_update(*frame, ID_TABS);
        EXPECT_EQ(tabs.enabled, !disabled);
        EXPECT_EQ(tabs.checked, 0);
    }
}

TEST_F(MainFrame, TheEndOfTheWindowsSessionIsRecorded)
{
    start();
    // A wParam of FALSE means that the Windows session is not ending after all, so the flag must
    // stay clear.
    frame->SendMessage(WM_ENDSESSION, FALSE);
    EXPECT_FALSE(app.windows_ending);
    frame->SendMessage(WM_ENDSESSION, TRUE);
    EXPECT_TRUE(app.windows_ending);
}

// The two results differ in one case: DisplayTabs follows the maximised state alone, while the tab
// bar also needs tabs not to be disabled. Maximised with tabs disabled thus gives DisplayTabs true
// and no tab bar.
struct tab_mode_case {
    const char* name;
    bool maximised;
    bool disable_tabs;
    bool tab_bar;        // shown
    bool display_tabs;   // afterwards, whatever it was
};

// ChatWindows already supplies the test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class TabMode : public ChatWindows, public testing::WithParamInterface<tab_mode_case> {
protected:
    CMainFrame& frame() const { return dynamic_cast<CMainFrame&>(main_frame()); }
};

TEST_P(TabMode, TheTabBarAndDisplayTabsFollowTheActiveWindow)
{
    const tab_mode_case& c = GetParam();
    app.settings.DisableTabs = c.disable_tabs;
    chat_target& channel = join("#chat");
    const HWND child = frame_of(channel)->GetSafeHwnd();
    if (c.maximised)
        main_frame().MDIMaximize(child);
    else
        main_frame().MDIRestore(child);
    ASSERT_EQ(main_frame().MDIGetActive(), frame_of(channel));

    // Starts from both values to show that the former one has no influence. The second
    // UpdateLayout must leave the result of the first as it is.
    for (const bool before : {true, false}) {
        app.settings.DisplayTabs = before;
        frame().UpdateLayout();
        frame().UpdateLayout();
        EXPECT_EQ(app.settings.DisplayTabs, c.display_tabs);
        EXPECT_EQ(frame().tab_bar.IsWindowVisible() != FALSE, c.tab_bar);
    }
    if (c.tab_bar) {
        RECT bar{};
        frame().tab_bar.GetWindowRect(&bar);
        // The bar must get the height it asks for itself, and a positive one, so being visible is
        // not just a flag on an empty strip.
        EXPECT_EQ(bar.bottom - bar.top, frame().tab_bar.CalcFixedLayout(TRUE, TRUE).cy);
        EXPECT_GT(bar.bottom - bar.top, 0);
        EXPECT_EQ(frame().tab_bar.active_target(), &channel);
        EXPECT_EQ(frame().tab_bar.tab_control().GetCurSel(), frame().tab_bar.find_tab(&channel));
    }

    const command_state tabs = command_update(frame(), ID_TABS);
    EXPECT_EQ(tabs.enabled, !c.disable_tabs);
    EXPECT_EQ(tabs.checked, c.maximised && !c.disable_tabs ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, TabMode,
    testing::Values(tab_mode_case{"Maximised", true, false, true, true},
                    tab_mode_case{"MaximisedTabsDisabled", true, true, false, true},
                    tab_mode_case{"Restored", false, false, false, false},
                    tab_mode_case{"RestoredTabsDisabled", false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatWindows, LeavingTabModeHidesTheTabBarAndClearsEveryHighlight)
{
    CMainFrame& frame = dynamic_cast<CMainFrame&>(main_frame());
    chat_target& background = join("#background");
    chat_target& front = join("#front");
    frame.UpdateLayout();
    ASSERT_TRUE(frame.tab_bar.IsWindowVisible());
    // The highlight is put on the window in the background, since `front`, joined last, is the
    // active one. It has to be there before tab mode is left, or the final check would prove
    // nothing.
    frame.tab_bar.window_activity(&background);
    const int tab = frame.tab_bar.find_tab(&background);
    ASSERT_NE(frame.tab_bar.tab_control().GetItemState(tab, TCIS_HIGHLIGHTED), 0u);

    main_frame().MDIRestore(frame_of(front)->GetSafeHwnd());
    frame.UpdateLayout();
    EXPECT_FALSE(frame.tab_bar.IsWindowVisible());
    // The tab's index is still good here: hiding the bar keeps its tabs, and no window was closed
    // in between.
    EXPECT_EQ(frame.tab_bar.tab_control().GetItemState(tab, TCIS_HIGHLIGHTED), 0u);
}

TEST_F(ChatWindows, TheTabsCommandMaximisesOrRestoresTheActiveWindow)
{
    chat_target& channel = join("#chat");
    const HWND child = frame_of(channel)->GetSafeHwnd();
    // Relies on a joined window opening maximised, so the first command restores it and the second
    // maximises it again.
    ASSERT_TRUE(IsZoomed(child));
    main_frame().SendMessage(WM_COMMAND, ID_TABS);
    EXPECT_FALSE(IsZoomed(child));
    main_frame().SendMessage(WM_COMMAND, ID_TABS);
    EXPECT_TRUE(IsZoomed(child));
}

// A session on a scripted peer that has registered, so it holds its server target.
session* registered_session(test_app& app, scripted_peer& peer)
{
    // The PING comes after the welcome on the same connection, so the PONG shows that the welcome
    // has been handled. The peer is done once it has that answer. The result is null if the
    // connection cannot be made or the script does not finish in time.
    peer.expect("USER").send_line(":irc.test 001 Ann :Welcome").send_line("PING :sync").expect("PONG");
    peer.start();
    session* s = connect_to(app, peer.port());
    if (!s || !pump_until(app, [&] { return peer.done(); })) return nullptr;
    return s;
}

TEST_F(MainFrame, TheConnectionBarsShowWhileATargetExistsAsTheirOptionsSay)
{
    start();
    // Declared outside the loop so that the connection lasts through the geometry checks at the
    // end.
    scripted_peer peer;
    // The pass without targets has to come first, because the session made in the second pass
    // stays open. The last round has targets and both options on, which leaves both bars visible
    // for the measurements below.
    for (const bool targets : {false, true}) {
        if (targets) {
            ASSERT_NE(registered_session(app, peer), nullptr);
        }
        ASSERT_EQ(app.core().sessions().has_open_targets(), targets);
        for (const bool monitor : {false, true}) {
            for (const bool explorer : {false, true}) {
                app.settings.DisplayMonitor = monitor;
                app.settings.DisplayExplorer = explorer;
                frame->UpdateLayout();
                EXPECT_EQ(frame->monitor.IsWindowVisible() != FALSE, targets && monitor) << targets << monitor << explorer;
                EXPECT_EQ(frame->explorer.IsWindowVisible() != FALSE, targets && explorer) << targets << monitor << explorer;
            }
        }
    }

    // The bars take their sides, the monitor under the whole width, the explorer above it.
    const auto client_rect = [this](const CWnd& bar) {
        RECT rect;
        bar.GetWindowRect(&rect);
        frame->ScreenToClient(&rect);
        return rect;
    };
    const RECT monitor = client_rect(frame->monitor);
    const RECT explorer = client_rect(frame->explorer);
    const RECT status = client_rect(frame->status_bar);
    // In tab mode the tab bar lies between the toolbar and the explorer.
    const RECT above = client_rect(frame->tab_bar.IsWindowVisible() ? static_cast<const CWnd&>(frame->tab_bar)
                                                                    : static_cast<const CWnd&>(frame->tool_bar));
    RECT client;
    frame->GetClientRect(&client);
    EXPECT_EQ(monitor.left, 0);
    EXPECT_EQ(monitor.right, client.right);
    EXPECT_EQ(monitor.bottom, status.top);
    EXPECT_EQ(monitor.bottom - monitor.top, frame->monitor.height);
    EXPECT_EQ(explorer.left, 0);
    EXPECT_EQ(explorer.top, above.bottom);
    EXPECT_EQ(explorer.bottom, monitor.top);
    EXPECT_EQ(explorer.right - explorer.left, frame->explorer.width);
}

TEST_F(MainFrame, TheConnectionBarCommandsActAtOnceWithoutASession)
{
    start();
    // Without a target UpdateLayout hides these bars whatever their options say, but the command
    // must still show them. Both the bar and its option are compared with the bar's former
    // visibility, so an option that was on while its bar was hidden ends up on after the first
    // command.
    for (const auto& [command, bar, displayed] :
         {std::tuple{UINT{ID_CONNECTION_MONITOR}, &frame->monitor, &app.settings.DisplayMonitor},
          std::tuple{UINT{ID_CONNECTION_EXPLORER}, &frame->explorer, &app.settings.DisplayExplorer}}) {
        const bool before = bar->IsWindowVisible() != FALSE;
        frame->SendMessage(WM_COMMAND, command);
        EXPECT_EQ(bar->IsWindowVisible() != FALSE, !before) << command;
        EXPECT_EQ(*displayed, !before) << command;
        frame->SendMessage(WM_COMMAND, command);
        EXPECT_EQ(bar->IsWindowVisible() != FALSE, before) << command;
        EXPECT_EQ(*displayed, before) << command;
    }
}

TEST_F(MainFrame, DraggingTheInnerEdgesResizesTheExplorerAndTheMonitorWithin64And256)
{
    start();
    // The commands show both bars without needing a session, and the drags need visible edges to
    // take hold of.
    frame->SendMessage(WM_COMMAND, ID_CONNECTION_MONITOR);
    frame->SendMessage(WM_COMMAND, ID_CONNECTION_EXPLORER);
    const auto client_rect = [this](const CWnd& bar) {
        RECT rect;
        bar.GetWindowRect(&rect);
        frame->ScreenToClient(&rect);
        return rect;
    };
    // WM_SETCURSOR carries no position, so the real cursor has to be moved to the point first.
    // TRUE means that the frame took the message for itself.
    const auto hover = [this](POINT at) {
        frame->ClientToScreen(&at);
        SetCursorPos(at.x, at.y);
        return frame->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(frame->GetSafeHwnd()),
                                  MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    // The coordinates are packed as signed 16-bit values because a drag can leave the client area:
    // -30 travels as 0xFFE2 and is read back as -30.
    const auto drag_to = [this](int x, int y) {
        frame->SendMessage(WM_MOUSEMOVE, MK_LBUTTON,
                           MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))));
    };

    RECT explorer = client_rect(frame->explorer);
    // The point lies 4 pixels outside the explorer, in the gap beside it, halfway down its height.
    ASSERT_EQ(hover(POINT{explorer.right + 4, (explorer.top + explorer.bottom) / 2}), TRUE);
    EXPECT_EQ(GetCapture(), frame->GetSafeHwnd()) << "resting on the edge takes the capture";
    EXPECT_EQ(frame->drag_bar(), &frame->explorer);
    struct edge_case {
        int at;
        int size;
    } const widths[] = {{20, 64}, {400, 256}, {-30, 64}, {100, 100}};
    // The explorer starts at the left side, so the mouse's x is the width asked for: 20 is raised
    // to 64, 400 is cut to 256 and 100 is taken as it is. The 4 pixels between the grip and the
    // bar are not carried over.
    for (const edge_case& c : widths) {
        drag_to(c.at, 50);
        EXPECT_EQ(frame->explorer.width, c.size) << c.at;
        explorer = client_rect(frame->explorer);
        EXPECT_EQ(explorer.right - explorer.left, c.size) << c.at;
    }
    // A move without MK_LBUTTON ends the drag and gives up the capture; no button-up message is
    // needed.
    frame->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(frame->drag_bar(), nullptr);

    RECT monitor = client_rect(frame->monitor);
    ASSERT_EQ(hover(POINT{(monitor.left + monitor.right) / 2, monitor.top - 3}), TRUE);
    EXPECT_EQ(frame->drag_bar(), &frame->monitor);
    // Here the sizes are distances up from the monitor's bottom edge, which must not move. One
    // rectangle read before the loop therefore serves all four drags: 100 means y = bottom - 100.
    const edge_case heights[] = {{20, 64}, {400, 256}, {-30, 64}, {100, 100}};
    for (const edge_case& c : heights) {
        drag_to(50, monitor.bottom - c.at);
        EXPECT_EQ(frame->monitor.height, c.size) << c.at;
        const RECT now = client_rect(frame->monitor);
        EXPECT_EQ(now.bottom - now.top, c.size) << c.at;
        EXPECT_EQ(now.bottom, monitor.bottom) << c.at;
    }
    frame->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
    EXPECT_EQ(GetCapture(), nullptr);

    // The explorer was left 100 wide, so this point is at x = 140, well clear of the edge that
    // answered at 4 pixels.
    EXPECT_EQ(hover(POINT{explorer.right + 40, (explorer.top + explorer.bottom) / 2}), FALSE);
    EXPECT_EQ(GetCapture(), nullptr) << "away from the edges nothing is taken";
}

}  // namespace
