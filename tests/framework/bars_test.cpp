/*
 * Drives a live frame window and checks how its bars share the client area, show and hide, update
 * their buttons and panes, pass on commands and dock. A test changes something by a window message
 * or a direct call, then reads back rectangles, button states or control text. Button states, key
 * indicators and delayed hides change in the idle pass, so app.OnIdle(0) has to run before they
 * are read. Handled commands leave a line in the shared frame_events() list, which is cleared
 * before a command whose route is checked.
 */
#include "framework/control_bar.h"
#include "framework/status_bar.h"
#include "framework/tool_bar.h"

#include "framework/frame_test_resources.h"
#include "framework/frame_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fw_test::box;
using fw_test::frame_events;

// The box helpers measure in the frame's client coordinates, so bars compare directly with each
// other and with frame_client(). They read the window anew at each call; a value from before a
// change must be kept in a local.
class Bars : public fw_test::MdiFixture {
protected:
    box toolbar() const { return in_frame(frame->tool_bar.GetSafeHwnd()); }
    box status() const { return in_frame(frame->status_bar.GetSafeHwnd()); }
    box top() const { return in_frame(frame->top_bar.GetSafeHwnd()); }
    box bottom() const { return in_frame(frame->bottom_bar.GetSafeHwnd()); }
    box left() const { return in_frame(frame->left_bar.GetSafeHwnd()); }
    box mdi_client() const { return in_frame(frame->m_hWndMDIClient); }

    bool button_enabled(UINT id) const
    {
        // The bar is asked by position, so the command id is turned into an index first. The state
        // is a set of bits, hence the mask.
        return (frame->tool_bar.GetButtonState(frame->tool_bar.CommandToIndex(id)) & TBSTATE_ENABLED) != 0;
    }
    bool button_checked(UINT id) const
    {
        return (frame->tool_bar.GetButtonState(frame->tool_bar.CommandToIndex(id)) & TBSTATE_CHECKED) != 0;
    }

    // What the status bar control shows in a pane.
    std::wstring shown_text(int pane) const
    {
        wchar_t text[128] = {};
        frame->status_bar.SendMessage(SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

TEST_F(Bars, BarsTakeTheirSidesInCreationOrderAndTheClientGetsTheRest)
{
    const box client = frame_client();
    // These two heights are measured, not fixed numbers as for the other bars. They must be above
    // zero, or the boxes below would also match bars that take no room.
    const LONG tool_height = toolbar().height();
    const LONG status_height = status().height();
    ASSERT_GT(tool_height, 0);
    ASSERT_GT(status_height, 0);

    // The toolbar, made first, is at the very top, the top bar under it; the
    // status bar at the very bottom, the bottom bar over it; the left bar
    // between them. The bars' 32768-pixel requests are clamped to the room.
    EXPECT_EQ(toolbar(), (box{0, 0, client.right, tool_height}));
    EXPECT_EQ(status(), (box{0, client.bottom - status_height, client.right, client.bottom}));
    // With a toolbar of 30, a status bar of 20 and a client 400 high, the top bar covers 30 to 58,
    // the bottom bar 344 to 380, and the left bar and the MDI client share 58 to 344.
    const LONG top_edge = tool_height + 28;
    const LONG bottom_edge = client.bottom - status_height - 36;
    EXPECT_EQ(top(), (box{0, tool_height, client.right, top_edge}));
    EXPECT_EQ(bottom(), (box{0, bottom_edge, client.right, client.bottom - status_height}));
    EXPECT_EQ(left(), (box{0, top_edge, 120, bottom_edge}));
    EXPECT_EQ(mdi_client(), (box{120, top_edge, client.right, bottom_edge}));

    // Resizing the frame lays everything out again.
    frame->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    const box smaller = frame_client();
    EXPECT_EQ(top().width(), smaller.right);
    // The edges and heights measured before the resize still hold: the bars keep their thickness
    // and the MDI client alone absorbs the change.
    EXPECT_EQ(mdi_client(), (box{120, top_edge, smaller.right, smaller.bottom - status_height - 36}));
}

TEST_F(Bars, ABarThatMovesIsPaintedAfreshWithItsControls)
{
    // A control inside the bottom bar, and everything painted.
    const HWND control = CreateWindowExW(0, L"STATIC", L"inside", WS_CHILD | WS_VISIBLE, 2, 2, 60, 20,
                                         frame->bottom_bar.GetSafeHwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    const auto painted_all = [&] {
        // Without RDW_INVALIDATE this only carries out paints already due, down through the
        // children. GetUpdateRect then returns zero for a window with nothing left to paint.
        RedrawWindow(frame->GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return !GetUpdateRect(control, nullptr, FALSE) && !GetUpdateRect(frame->bottom_bar.GetSafeHwnd(), nullptr, FALSE);
    };
    // A paint still due from creation would let the final check pass without any move.
    ASSERT_TRUE(painted_all());

    // The frame grows: the bottom bar moves down. What it showed is not copied.
    const LONG before = bottom().top;
    frame->SetWindowPos(nullptr, 0, 0, 700, 560, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ASSERT_NE(bottom().top, before);
    // Windows normally copies the pixels of a moved window, which leaves nothing to paint. A
    // pending update region inside the bar therefore shows that the old picture was dropped.
    EXPECT_TRUE(GetUpdateRect(control, nullptr, FALSE)) << "the control waits for its paint";
    DestroyWindow(control);
}

TEST_F(Bars, BarsAreClampedToTheRoomThatIsLeft)
{
    // Room for the toolbar, the status bar, the top bar and 10 pixels more.
    const LONG tool_height = toolbar().height();
    const LONG status_height = status().height();
    RECT window;
    frame->GetWindowRect(&window);
    const box client = frame_client();
    const LONG wanted = tool_height + status_height + 28 + 10;
    // Window height less client height is what the borders, caption and menu take. For a window of
    // 460 with a client of 400 and 88 wanted, the new height is 60 + 88 = 148.
    frame->SetWindowPos(nullptr, 0, 0, window.right - window.left,
                        (window.bottom - window.top) - client.height() + wanted,
                        SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ASSERT_EQ(frame_client().height(), wanted);

    // Of 88 pixels, 30 for the toolbar, 20 for the status bar and 28 here leave 10 for the bottom
    // bar, and nothing for the left bar and the client.
    EXPECT_EQ(top().height(), 28);
    EXPECT_EQ(bottom().height(), 10);   // asked for 36
    EXPECT_EQ(left().height(), 0);
    EXPECT_EQ(mdi_client().height(), 0);
    // Only the height ran out; the width is still there, so the left bar keeps it in full.
    EXPECT_EQ(left().width(), 120);
}

TEST_F(Bars, ToggleCommandsAreCheckedAndShowAndHideTheBars)
{
    const HMENU view = GetSubMenu(frame->GetMenu(), 2);
    // Check marks are brought up to date as the popup opens, so it is opened again after each
    // toggle before they are read.
    open_popup(view, 2);
    EXPECT_TRUE(checked(view, ID_VIEW_TOOLBAR));
    EXPECT_TRUE(checked(view, ID_VIEW_STATUS_BAR));

    const LONG tool_height = toolbar().height();
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_FALSE(frame->tool_bar.IsWindowVisible());
    EXPECT_EQ(top().top, 0);   // at once, not at the next idle time
    open_popup(view, 2);
    EXPECT_FALSE(checked(view, ID_VIEW_TOOLBAR));
    EXPECT_TRUE(checked(view, ID_VIEW_STATUS_BAR));

    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_TRUE(frame->tool_bar.IsWindowVisible());
    EXPECT_EQ(top().top, tool_height);

    // With a chat window active the shared menu's toggles work the same.
    app.open_chat(L"#one");
    // The popup must come from the shared menu here; the handle in view belongs to the menu the
    // frame had before the chat window opened.
    const HMENU shared_view = GetSubMenu(shared_menu(), 2);
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(frame->status_bar.IsWindowVisible());
    EXPECT_EQ(bottom().bottom, frame_client().bottom);
    open_popup(shared_view, 2);
    EXPECT_FALSE(checked(shared_view, ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(greyed(shared_view, ID_VIEW_STATUS_BAR));
}

TEST_F(Bars, ADelayedHideWaitsForTheIdleUpdate)
{
    frame->ShowControlBar(&frame->top_bar, FALSE, TRUE);
    EXPECT_TRUE(frame->top_bar.IsWindowVisible());
    // The two answers differ while the hide is pending: the window is still on screen, but
    // IsVisible already reports the state to come.
    EXPECT_FALSE(frame->top_bar.IsVisible());
    const LONG top_edge = mdi_client().top;

    app.OnIdle(0);
    EXPECT_FALSE(frame->top_bar.IsWindowVisible());
    EXPECT_EQ(mdi_client().top, top_edge - 28);
}

TEST_F(Bars, ToolbarButtonsAreGreyedAndCheckedByTheirHandlers)
{
    // Separators count as items, so positions do not follow the commands one to one.
    ASSERT_EQ(frame->tool_bar.GetCount(), 7);
    EXPECT_EQ(frame->tool_bar.GetItemID(1), ID_SEPARATOR);

    // A button without an update handler of its own is enabled only if something on the command
    // route would handle it. That is why the child command is grey now and enabled once a chat
    // window is open.
    app.OnIdle(0);
    EXPECT_TRUE(button_enabled(ID_FILE_NEW));              // the application's
    EXPECT_FALSE(button_enabled(ID_TEST_CHILD_ONLY));      // no window to take it
    EXPECT_FALSE(button_enabled(ID_TEST_NOBODY));
    EXPECT_TRUE(button_enabled(ID_TEST_CHECKED));
    EXPECT_TRUE(button_checked(ID_TEST_CHECKED));
    EXPECT_FALSE(button_enabled(ID_TEST_DISABLED));        // its update handler says so

    app.open_chat(L"#one");
    // The button does not follow this flag by itself; the idle pass below carries it over.
    frame->checked = false;
    app.OnIdle(0);
    EXPECT_TRUE(button_enabled(ID_TEST_CHILD_ONLY));
    EXPECT_FALSE(button_enabled(ID_TEST_NOBODY));
    EXPECT_FALSE(button_checked(ID_TEST_CHECKED));

    // A click is a command routed through the active window.
    frame_events().clear();
    // The toolbar's handle in lParam marks this as a control's notification, unlike the bare menu
    // commands sent in other tests. The event text names the chat window that took it.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_CHILD_ONLY, BN_CLICKED),
                       reinterpret_cast<LPARAM>(frame->tool_bar.GetSafeHwnd()));
    const std::vector<std::string> expected{"child command in #one"};
    EXPECT_EQ(frame_events(), expected);
}

// Controls on a bar send WM_COMMAND to the bar, their parent. An id it has no handler for must
// travel up, or the frame's handler would never run.
TEST_F(Bars, CommandsTheBarDoesNotTakeGoOnToItsFrame)
{
    frame_events().clear();
    // As a button on the bar would send it.
    frame->left_bar.SendMessage(WM_COMMAND, ID_TEST_FRAME_COMMAND);
    const std::vector<std::string> expected{"frame command"};
    EXPECT_EQ(frame_events(), expected);
}

TEST_F(Bars, ButtonsShowTheirTipAndTheirPromptWhileHovered)
{
    NMTTDISPINFOW tip{};
    tip.hdr.hwndFrom = nullptr;
    // With uFlags left at zero, idFrom is a command id and not a window handle, so the tip is
    // looked up by command.
    tip.hdr.idFrom = ID_FILE_NEW;
    tip.hdr.code = TTN_GETDISPINFOW;
    frame->tool_bar.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip.lpszText, nullptr);
    EXPECT_STREQ(tip.lpszText, L"New");

    EXPECT_EQ(shown_text(0), L"Ready");
    NMTBHOTITEM hot{};
    hot.hdr.hwndFrom = frame->tool_bar.GetSafeHwnd();
    hot.hdr.idFrom = AFX_IDW_TOOLBAR;
    hot.hdr.code = TBN_HOTITEMCHANGE;
    hot.idNew = ID_TEST_CHILD_ONLY;
    // Toolbars notify their parent, so this goes to the frame. The prompt changes during the call,
    // with no idle pass needed.
    frame->SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(shown_text(0), L"Handled by the window");
    // idNew still holds the command, but with this flag no button is hovered, so the pane must
    // return to its idle text.
    hot.dwFlags = HICF_LEAVING;
    frame->SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(shown_text(0), L"Ready");
}

TEST_F(Bars, KeyStateIndicatorsFollowTheToggleKeys)
{
    const fw_test::scoped_keyboard_state keys;
    keys.set(VK_CAPITAL, keys.on);
    // Both keys are set explicitly, so the real lights of the machine cannot decide the result.
    // The second half swaps them, which shows each pane both lit and empty.
    keys.set(VK_NUMLOCK, 0);
    app.OnIdle(0);
    EXPECT_EQ(shown_text(1), L"CAP");
    EXPECT_EQ(shown_text(2), L"");

    keys.set(VK_CAPITAL, 0);
    keys.set(VK_NUMLOCK, keys.on);
    app.OnIdle(0);
    EXPECT_EQ(shown_text(1), L"");
    EXPECT_EQ(shown_text(2), L"NUM");
}

TEST_F(Bars, TheFirstPaneStretchesAndTheIndicatorsKeepTheirWidths)
{
    CStatusBar& bar = frame->status_bar;
    RECT first{}, caps{};
    bar.GetItemRect(0, &first);
    bar.GetItemRect(1, &caps);
    const LONG caps_width = caps.right - caps.left;
    EXPECT_GT(caps_width, 0);

    RECT window;
    frame->GetWindowRect(&window);
    frame->SetWindowPos(nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top,
                        SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    RECT wider_first{}, wider_caps{};
    bar.GetItemRect(0, &wider_first);
    bar.GetItemRect(1, &wider_caps);
    // Widths are compared, not edges, because the caps pane itself shifts right by 100. A first
    // pane of 300 must become 400.
    EXPECT_EQ((wider_first.right - wider_first.left) - (first.right - first.left), 100);
    EXPECT_EQ(wider_caps.right - wider_caps.left, caps_width);
}

TEST_F(Bars, IndicatorsWithoutAStringAreRefused)
{
    const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_TEST_MISSING_INDICATOR};
    // One array serves both calls: a count of 3 takes in the id without a string and the whole
    // call fails, while 2 stops before it.
    EXPECT_FALSE(frame->status_bar.SetIndicators(indicators, 3));
    EXPECT_TRUE(frame->status_bar.SetIndicators(indicators, 2));
    EXPECT_EQ(frame->status_bar.GetCount(), 2);
    // The separator entry holds pane 0, so the caps indicator is pane 1.
    EXPECT_EQ(frame->status_bar.CommandToIndex(ID_INDICATOR_CAPS), 1);
}

TEST_F(Bars, FixedDockingPutsABarOnASideBothAllow)
{
    CToolBar& bar = frame->tool_bar;
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
    // A vertical toolbar runs down the left edge, its buttons one under another.
    const box docked = in_frame(bar.GetSafeHwnd());
    EXPECT_EQ(docked.left, 0);
    EXPECT_LT(docked.width(), docked.height());
    // On the left the toolbar takes no height from the top, so the top bar moves up to 0.
    EXPECT_EQ(top().top, 0);

    // The bar now accepts top and bottom only. It is still on the left, so the checks below pass
    // only if the next call really moves it and stretches it across the full width again.
    bar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_RIGHT);   // not allowed: the first side it allows
    EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
    EXPECT_EQ(toolbar().top, 0);
    EXPECT_EQ(toolbar().width(), frame_client().right);
}

} // namespace
