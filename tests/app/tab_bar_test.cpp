// The tab bar on a started program: a tab per target with a window in the
// main window, activity highlights and flashes, pressing a tab, closing by
// the mouse, the font and the names the tabs show.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/chat_window_fixture.h"
#include "app/main_frame.h"
#include "app/output_batch.h"
#include "app/tab_bar.h"
#include "appearance/image_lists.h"
#include "foundation/text_conversion.h"
#include "framework/freed_memory_trap.h"
#include "framework/standard_ids.h"
#include "irc/session_manager.h"

namespace {

using namespace app_test;

// Counts the messages of one kind that reach a window while it lives.
class message_count {
public:
    message_count(HWND window, UINT counted) : window_(window), counted_(counted)
    {
        SetWindowSubclass(window_, &message_count::procedure, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~message_count() { RemoveWindowSubclass(window_, &message_count::procedure, 1); }
    message_count(const message_count&) = delete;
    message_count& operator=(const message_count&) = delete;
    int count() const { return count_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                      DWORD_PTR self)
    {
        auto* counter = reinterpret_cast<message_count*>(self);
        if (message == counter->counted_) ++counter->count_;
        return DefSubclassProc(window, message, wparam, lparam);
    }

    HWND window_;
    UINT counted_;
    int count_ = 0;
};

class TabBar : public ChatWindows {
protected:
    CMainFrame& frame() const { return dynamic_cast<CMainFrame&>(main_frame()); }
    CTabBar& bar() const { return frame().tab_bar; }
    CWindowTabCtrl& tabs() const { return bar().tab_control(); }
    int tab_of(const chat_target& target) const { return bar().find_tab(&target); }
    bool highlighted(const chat_target& target) const
    {
        return tabs().GetItemState(tab_of(target), TCIS_HIGHLIGHTED) != 0;
    }
    int image_of(const chat_target& target) const { return tabs().GetItemImage(tab_of(target)); }
    std::wstring text_of(int tab) const
    {
        std::vector<wchar_t> text(20000, L'\0');
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        tabs().GetItem(tab, &item);
        return text.data();
    }
    // Tab mode with the bar laid out, as the network timer's ticks leave it.
    void lay_out()
    {
        pump();
        frame().UpdateLayout();
        frame().UpdateLayout();
    }
    LPARAM centre_of(const chat_target& target) const
    {
        RECT rect{};
        tabs().GetItemRect(tab_of(target), &rect);
        return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    void click(const chat_target& target) const
    {
        const LPARAM at = centre_of(target);
        tabs().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        tabs().SendMessage(WM_LBUTTONUP, 0, at);
    }
    // Takes a WM_CLOSE posted to the frame off the queue.
    static bool close_posted(const CFrameWnd* frame)
    {
        MSG message;
        return PeekMessageW(&message, frame->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
    }
    static std::vector<HWND> stacking(HWND client)
    {
        std::vector<HWND> children;
        for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        return children;
    }
};

TEST_F(TabBar, ATargetHasOneTabWhileAnyOfItsWindowsInsideTheMainWindowIsOpen)
{
    const int before = tabs().GetItemCount();
    chat_target& channel = join("#chat");
    ASSERT_EQ(tabs().GetItemCount(), before + 1);
    EXPECT_EQ(text_of(tab_of(channel)), L"#chat");
    EXPECT_EQ(image_of(channel), target_icon_index(channel, false));

    CFrameWnd* first = frame_of(channel);
    main_frame().MDIActivate(first->GetSafeHwnd());
    main_frame().SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    ASSERT_NE(bar().frames_of(&channel), nullptr);
    ASSERT_EQ(bar().frames_of(&channel)->size(), 2u);
    EXPECT_EQ(tabs().GetItemCount(), before + 1);

    CFrameWnd* second = bar().frames_of(&channel)->back();
    ASSERT_NE(second, first);
    second->SendMessage(WM_CLOSE);
    EXPECT_EQ(tabs().GetItemCount(), before + 1) << "one window is left";
    EXPECT_EQ(bar().frames_of(&channel)->front(), first);

    first->SendMessage(WM_CLOSE);
    EXPECT_EQ(tabs().GetItemCount(), before);
    EXPECT_EQ(bar().frames_of(&channel), nullptr);

    app.settings.OpenNewWindowOnDesktop = true;
    const chat_target& desk = join("#desk");
    EXPECT_EQ(tab_of(desk), -1) << "a window on the desktop has no tab";
    EXPECT_EQ(tabs().GetItemCount(), before);
}

TEST_F(TabBar, ActivityHighlightsABackgroundTabAndItsFlashGoesThroughSevenStepsOnOneTimer)
{
    chat_target& quiet = join("#quiet");
    chat_target& seen = join("#seen");
    lay_out();
    ASSERT_EQ(bar().active_target(), &seen);
    const int own = target_icon_index(quiet, false);
    // The server window's tab may already flash for what the connection said.
    const std::size_t others = bar().flash_timer_count();

    bar().window_activity(&quiet);
    EXPECT_TRUE(highlighted(quiet));
    ASSERT_NE(bar().flash_timer(&quiet), nullptr);
    EXPECT_EQ(image_of(quiet), icon_blank);

    tab_flash_timer* flash = bar().flash_timer(&quiet);
    flash->on_timer();
    flash->on_timer();
    bar().window_activity(&quiet);
    EXPECT_EQ(bar().flash_timer_count(), others + 1) << "new activity starts the same flash over";
    EXPECT_EQ(bar().flash_timer(&quiet), flash);
    EXPECT_EQ(flash->step(), 0);

    const int images[] = {own, icon_blank, own, icon_blank, own, icon_blank, own};
    for (int step = 0; step < tab_flash_timer::step_count; ++step) {
        ASSERT_EQ(bar().flash_timer(&quiet), flash) << step;
        flash->on_timer();
        EXPECT_EQ(image_of(quiet), images[step]) << step;
    }
    EXPECT_EQ(bar().flash_timer(&quiet), nullptr) << "let go after the last step";
    EXPECT_TRUE(highlighted(quiet)) << "the highlight outlasts the flash";

    bar().window_activity(&seen);
    EXPECT_FALSE(highlighted(seen)) << "the selected tab";
    EXPECT_NE(bar().flash_timer(&seen), nullptr);
}

TEST_F(TabBar, ClosingATabLeftOfAFlashingOneKeepsTheFlashOnItsTab)
{
    chat_target& left = join("#left");
    chat_target& flashing = join("#flashing");
    join("#last");
    const int was = tab_of(flashing);
    bar().window_activity(&flashing);

    frame_of(left)->SendMessage(WM_CLOSE);
    ASSERT_EQ(tab_of(flashing), was - 1);
    const tab_flash_timer* flash = bar().flash_timer(&flashing);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->tab(), was - 1);
    EXPECT_EQ(image_of(flashing), icon_blank);
    EXPECT_EQ(tabs().GetItemImage(was), target_icon_index(*s->find_target("#last"), false));

    frame_of(flashing)->SendMessage(WM_CLOSE);
    EXPECT_EQ(bar().flash_timer_count(), 0u);
}

enum class closed_by { middle_press, double_press, close_command };

class ClosingAFlashingWindow : public TabBar, public testing::WithParamInterface<closed_by> {};

// The channel goes while its window's message is handled, and the frame object
// only after that message returns: under the trap any later look at the
// channel, by the tab bar or its flash, faults.
TEST_P(ClosingAFlashingWindow, LetsGoOfTheChannelBeforeTheChannelIsFreed)
{
    const closed_by how = GetParam();
    app.settings.CloseTabOn = how == closed_by::double_press ? 1 : 0;
    const fw_test::freed_memory_trap trap;
    chat_target& flashing = join("#flashing");
    chat_target& active = join("#active");
    lay_out();
    serve(":Bob!b@h PRIVMSG #flashing :look here");
    ASSERT_NE(bar().flash_timer(&flashing), nullptr) << "a background window's message flashes its tab";
    const int tabs_before = tabs().GetItemCount();
    const HWND closed = frame_of(flashing)->GetSafeHwnd();
    // Compared, never followed, once the channel is gone.
    chat_target* const gone = &flashing;

    const LPARAM at = centre_of(flashing);
    switch (how) {
    case closed_by::middle_press:
        tabs().SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, at);
        tabs().SendMessage(WM_MBUTTONUP, 0, at);
        break;
    case closed_by::double_press:
        tabs().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        tabs().SendMessage(WM_LBUTTONUP, 0, at);
        tabs().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        tabs().SendMessage(WM_LBUTTONUP, 0, at);
        break;
    case closed_by::close_command: frame_of(flashing)->SendMessage(WM_SYSCOMMAND, SC_CLOSE); break;
    }
    pump();

    EXPECT_FALSE(IsWindow(closed));
    EXPECT_EQ(s->find_target("#flashing"), nullptr) << "the channel is gone";
    EXPECT_EQ(tabs().GetItemCount(), tabs_before - 1);
    EXPECT_EQ(bar().find_tab(gone), -1);
    EXPECT_EQ(bar().flash_timer(gone), nullptr);
    EXPECT_EQ(bar().frames_of(gone), nullptr);
    EXPECT_GE(tab_of(active), 0);
    // The bar works on.
    bar().window_activity(&active);
    EXPECT_NE(bar().flash_timer(&active), nullptr);
}

INSTANTIATE_TEST_SUITE_P(By, ClosingAFlashingWindow,
                         testing::Values(closed_by::middle_press, closed_by::double_press, closed_by::close_command),
                         [](const auto& info) {
                             switch (info.param) {
                             case closed_by::middle_press: return std::string("MiddlePress");
                             case closed_by::double_press: return std::string("DoublePress");
                             case closed_by::close_command: return std::string("CloseCommand");
                             }
                             return std::string();
                         });

TEST_F(TabBar, PressingATabBringsItsWindowToTheTopKeepsTheOthersOrderAndEndsItsAttention)
{
    // The server window and three channels: four windows, the last on top.
    join("#one");
    chat_target& two = join("#two");
    chat_target& three = join("#three");
    lay_out();
    const HWND client = frame_of(two)->GetParent();
    const std::vector<HWND> before = stacking(client);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(tab_of(two), 2) << "the third tab";
    ASSERT_EQ(before[0], frame_of(three)->GetSafeHwnd());
    ASSERT_EQ(before[1], frame_of(two)->GetSafeHwnd());

    bar().window_activity(&two);
    ASSERT_TRUE(highlighted(two));
    click(two);
    pump();
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(two));
    EXPECT_EQ(stacking(client), (std::vector<HWND>{before[1], before[0], before[2], before[3]}));
    EXPECT_FALSE(highlighted(two));
    EXPECT_EQ(bar().flash_timer(&two), nullptr);
    EXPECT_EQ(bar().active_target(), &two) << "the main frame follows the window in front";
}

TEST_F(TabBar, AWindowTheUserTurnsToStopsBlinkingHoweverItCameToTheFront)
{
    chat_target& one = join("#one");
    chat_target& two = join("#two");
    lay_out();
    const struct {
        const char* name;
        std::function<void()> turn_to_one;
    } ways[] = {
        {"its tab", [&] { click(one); }},
        {"Ctrl+F6", [&] { main_frame().MDINext(); }},
        {"its window", [&] { main_frame().MDIActivate(frame_of(one)->GetSafeHwnd()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        main_frame().MDIActivate(frame_of(two)->GetSafeHwnd());
        lay_out();
        bar().window_activity(&one);
        ASSERT_TRUE(highlighted(one));
        ASSERT_NE(bar().flash_timer(&one), nullptr);

        way.turn_to_one();
        lay_out();
        ASSERT_EQ(bar().active_target(), &one);
        EXPECT_FALSE(highlighted(one));
        EXPECT_EQ(bar().flash_timer(&one), nullptr);
        EXPECT_EQ(image_of(one), target_icon_index(one, false));
    }
}

TEST_F(TabBar, TheMainCaptionIsTheProgramAndTheWindowInFrontAfterEverySwitch)
{
    chat_target& one = join("#one");
    chat_target& two = join("#two");
    serve(":irc.test 332 Ann #two :a topic");
    main_frame().MDIMaximize(frame_of(two)->GetSafeHwnd());
    lay_out();
    const auto caption = [&] {
        CString text;
        main_frame().GetWindowText(text);
        return std::wstring(text);
    };
    const auto expected = [&] {
        CString child;
        main_frame().MDIGetActive()->GetWindowText(child);
        return L"Quillmere - [" + std::wstring(child) + L"]";
    };
    ASSERT_EQ(caption(), L"Quillmere - [#two - a topic]");

    const struct {
        const char* name;
        std::function<void()> act;
        const chat_target* front;
    } switches[] = {
        {"tab of #one", [&] { click(one); }, &one},
        {"tab of #two", [&] { click(two); }, &two},
        {"Ctrl+F6", [&] { main_frame().MDINext(); }, nullptr},
        {"Ctrl+F6 again", [&] { main_frame().MDINext(); }, nullptr},
        {"tab of #one again", [&] { click(one); }, &one},
    };
    for (const auto& change : switches) {
        SCOPED_TRACE(change.name);
        change.act();
        pump();
        BOOL maximised = FALSE;
        CMDIChildWnd* front = main_frame().MDIGetActive(&maximised);
        ASSERT_NE(front, nullptr);
        EXPECT_TRUE(maximised);
        if (change.front) {
            EXPECT_EQ(front, frame_of(*change.front));
        }
        EXPECT_EQ(caption(), expected());
    }

    // The last window going, maximised as it was, leaves the program's name alone.
    while (CMDIChildWnd* front = main_frame().MDIGetActive()) {
        front->SendMessage(WM_CLOSE);
        pump();
        if (main_frame().MDIGetActive() == front) FAIL() << "a window stayed open";
    }
    EXPECT_EQ(caption(), L"Quillmere");
}

TEST_F(TabBar, PressingTheSelectedHighlightedTabEndsItsAttention)
{
    chat_target& channel = join("#chat");
    lay_out();
    ASSERT_EQ(tabs().GetCurSel(), tab_of(channel));
    tabs().HighlightItem(tab_of(channel), TRUE);
    bar().window_activity(&channel);
    ASSERT_NE(bar().flash_timer(&channel), nullptr);

    click(channel);
    pump();
    EXPECT_FALSE(highlighted(channel));
    EXPECT_EQ(bar().flash_timer(&channel), nullptr);
    EXPECT_EQ(image_of(channel), target_icon_index(channel, false));
}

struct close_case {
    const char* name;
    int close_tab_on;
    bool middle;   // a middle press; else a double press
    bool closes;
};

class TabClose : public TabBar, public testing::WithParamInterface<close_case> {};

TEST_P(TabClose, AMiddleOrDoublePressClosesTheWindowAsCloseTabOnSays)
{
    const close_case& c = GetParam();
    app.settings.CloseTabOn = c.close_tab_on;
    chat_target& pressed = join("#pressed");
    chat_target& active = join("#active");
    lay_out();
    ASSERT_EQ(bar().active_target(), &active);

    const LPARAM at = centre_of(pressed);
    if (c.middle) {
        tabs().SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, at);
        tabs().SendMessage(WM_MBUTTONUP, 0, at);
    } else {
        tabs().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        tabs().SendMessage(WM_LBUTTONUP, 0, at);
        tabs().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        tabs().SendMessage(WM_LBUTTONUP, 0, at);
    }
    EXPECT_EQ(close_posted(frame_of(pressed)), c.closes);
    EXPECT_FALSE(close_posted(frame_of(active)));
    if (c.closes) {
        EXPECT_EQ(tabs().GetCurSel(), tab_of(active)) << "the active window's tab again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CloseTabOn, TabClose,
    testing::Values(close_case{"MiddleOn0", 0, true, true}, close_case{"DoubleOn0", 0, false, false},
                    close_case{"MiddleOn1", 1, true, false}, close_case{"DoubleOn1", 1, false, true},
                    close_case{"MiddleOn2", 2, true, false}, close_case{"DoubleOn2", 2, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabBar, TheFontFollowsTheThemeNeverTallerThan13PixelsWithItsFaceCutToTheField)
{
    struct font_case {
        std::int32_t theme_height;
        LONG tab_height;
    };
    const std::string long_face(40, 'F');
    for (const font_case c : {font_case{-20, -13}, font_case{-11, -11}, font_case{-13, -13}}) {
        SCOPED_TRACE(c.theme_height);
        theme changed = app.GetCurrentTheme();
        changed.font_height = c.theme_height;
        changed.font_face = long_face;
        app.theme_manager->change_theme(app.GetCurrentTheme(), changed);
        ASSERT_NE(bar().font(), nullptr);
        EXPECT_EQ(tabs().GetFont(), bar().font());
        LOGFONTW font{};
        ASSERT_EQ(GetObjectW(bar().font(), sizeof font, &font), static_cast<int>(sizeof font));
        EXPECT_EQ(font.lfHeight, c.tab_height);
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(31, L'F'));
    }
}

// A larger theme font lays the tabs out again at once: wider tabs take more
// rows, none overlapping another or running past the bar's right edge, and
// the bar is as tall as its rows.
TEST_F(TabBar, AFontChangeLaysTheTabsOutAgainAtOnce)
{
    const auto use_font_height = [this](std::int32_t height) {
        theme changed = app.GetCurrentTheme();
        changed.font_height = height;
        app.theme_manager->change_theme(app.GetCurrentTheme(), changed);
    };
    use_font_height(-8);
    std::vector<chat_target*> channels;
    for (int i = 0; i < 10; ++i) channels.push_back(&join("#a-channel-of-a-longer-name-" + std::to_string(i)));
    lay_out();
    const int rows = tabs().GetRowCount();

    use_font_height(-13);
    ASSERT_GT(tabs().GetRowCount(), rows);
    RECT client{};
    tabs().GetClientRect(&client);
    std::vector<RECT> rects;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(i);
        RECT rect{};
        tabs().GetItemRect(tab_of(*channels[i]), &rect);
        EXPECT_LE(rect.right, client.right);
        for (const RECT& other : rects) {
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &rect, &other));
        }
        rects.push_back(rect);
    }
    RECT window{};
    bar().GetWindowRect(&window);
    EXPECT_EQ(window.bottom - window.top, bar().CalcFixedLayout(TRUE, TRUE).cy) << "as tall as its rows";
}

TEST_F(TabBar, TabsFollowNamesAndOnlineStatesAndARenamedQueryKeepsItsPlace)
{
    chat_target* query = s->get_target("bob", true, false);
    ASSERT_NE(query, nullptr);
    chat_target& channel = join("#after");
    const int place = tab_of(*query);
    ASSERT_LT(place, tab_of(channel));

    serve(":bob!b@h NICK robert");
    EXPECT_EQ(tab_of(*query), place);
    EXPECT_EQ(text_of(place), L"robert");

    channel.set_online(false);
    EXPECT_EQ(image_of(channel), icon_channel_offline);
    channel.set_online(true);
    EXPECT_EQ(image_of(channel), icon_channel);
}

TEST_F(TabBar, HugeNamesAndNamesFullOfControlCodesMakeOrdinaryTabs)
{
    struct name_case {
        std::string name;
        std::wstring text;
    };
    // No comma: a channel named with one is a list, and opens no window.
    const name_case names[] = {
        {"#" + std::string(10000, 'x'), L"#" + std::wstring(10000, L'x')},
        // The formatting codes go, as in the title bar; the other controls show.
        {"#\x03" "04\x02\x1f\x16\x0f\x01\x07\x1b[0m\x7f", L"#<U+0001><U+0007><U+001B>[0m<U+007F>"},
        {"#\xE2\x80\xAE" "evil", L"#<U+202E>evil"},  // would turn what follows it around
        {"&amp", L"&&amp"},                              // the tab draws "&&" as one "&"
    };
    for (const name_case& c : names) {
        chat_target& channel = join(c.name);
        ASSERT_GE(tab_of(channel), 0);
        EXPECT_EQ(text_of(tab_of(channel)), c.text);
    }
    lay_out();
    const SIZE size = bar().CalcFixedLayout(TRUE, TRUE);
    EXPECT_GT(size.cy, 0);
    RECT client{};
    main_frame().GetClientRect(&client);
    EXPECT_LE(size.cy, client.bottom);

    chat_target* query = s->get_target("bob", true, false);
    ASSERT_NE(query, nullptr);
    const std::string huge_nick(10000, 'n');
    serve(":bob!b@h NICK " + huge_nick);
    EXPECT_EQ(text_of(tab_of(*query)), utf8_to_utf16(huge_nick));
    frame_of(*query)->SendMessage(WM_CLOSE);
    EXPECT_EQ(bar().find_tab(query), -1);
}

// A channel reads the same on its tab, in the explorer and in its title bar:
// its topic's formatting codes removed, any other control or format character
// shown as its code; and a new topic reaches all three at once.
TEST_F(TabBar, ATopicReadsOnTheTabAndInTheExplorerAsInTheTitleBarAndFollowsEachChange)
{
    chat_target& channel = join("#quill");
    // The conversation being read: its messages leave its explorer item alone, but not a topic.
    s->manager().set_last_activated(&channel);
    CConnectionExplorer& explorer = frame().explorer;
    struct topic_case {
        std::string topic;
        std::wstring shown;
    };
    const topic_case topics[] = {
        {"Quill talk \x02" "bold topic\x02", L"#quill - Quill talk bold topic"},
        {"\x03" "4,2red\x03 \x1funder\x1f \x16slant\x16 \x0f" "end", L"#quill - red under slant end"},
        {"bell\x07 and \xE2\x80\xAE" "turned", L"#quill - bell<U+0007> and <U+202E>turned"},
    };
    for (const topic_case& c : topics) {
        SCOPED_TRACE(utf16_to_utf8(c.shown));
        serve(":bob!b@h TOPIC #quill :" + c.topic);
        EXPECT_EQ(std::wstring(document_of(channel)->GetTitle()), c.shown);
        EXPECT_EQ(text_of(tab_of(channel)), c.shown);
        EXPECT_EQ(std::wstring(explorer.tree.GetItemText(explorer.FindItem(channel))), c.shown);
    }

    serve(":bob!b@h TOPIC #quill :R&D");
    EXPECT_EQ(std::wstring(document_of(channel)->GetTitle()), L"#quill - R&D");
    EXPECT_EQ(text_of(tab_of(channel)), L"#quill - R&&D");

    // Inside a network pass the explorer's item follows when the pass ends, as the tab does at once.
    app.output_batch.begin_pass();
    serve(":irc.test 332 Ann #quill :\x02" "later");
    EXPECT_EQ(text_of(tab_of(channel)), L"#quill - later");
    app.output_batch.end_pass(GetTickCount64() + output_batch::flush_interval_ms);
    EXPECT_EQ(std::wstring(explorer.tree.GetItemText(explorer.FindItem(channel))), L"#quill - later");
}

// A label that changes is painted whole: nothing of a longer one it replaces
// stays on the bar. A label that changes the number of rows gives the bar
// their height at once.
TEST_F(TabBar, ALabelThatChangesLengthLeavesNothingOfTheOldOneAndTheBarFollowsItsRows)
{
    chat_target& channel = join("#quill");
    join("#other");
    lay_out();
    const auto bar_height = [this] {
        RECT window{};
        bar().GetWindowRect(&window);
        return window.bottom - window.top;
    };
    const int rows = tabs().GetRowCount();

    serve(":bob!b@h TOPIC #quill :" + std::string(40, 'w'));
    ASSERT_EQ(tabs().GetRowCount(), rows) << "the wider label still fits the row";
    RECT wide{};
    tabs().GetItemRect(tab_of(channel), &wide);
    ValidateRect(tabs().GetSafeHwnd(), nullptr);
    serve(":bob!b@h TOPIC #quill :w");
    // The layout pass, where what changed the tabs is drawn.
    frame().UpdateLayout();
    RECT narrow{};
    tabs().GetItemRect(tab_of(channel), &narrow);
    ASSERT_LT(narrow.right, wide.right);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(tabs().GetSafeHwnd(), &update, FALSE));
    EXPECT_GE(update.right, wide.right) << "the end of the longer label is painted over";

    for (const std::size_t length : {std::size_t{5000}, std::size_t{1}}) {
        SCOPED_TRACE(length);
        serve(":bob!b@h TOPIC #quill :" + std::string(length, 'w'));
        if (length == 1)
            EXPECT_EQ(tabs().GetRowCount(), rows);
        else
            EXPECT_GT(tabs().GetRowCount(), rows);
        EXPECT_EQ(bar_height(), bar().CalcFixedLayout(TRUE, TRUE).cy) << "as tall as its rows";
    }
}

// With hundreds of tabs the whole bar takes a good part of a second to draw:
// a change to one tab's icon or highlight draws that tab only, a change that
// may move tabs the whole bar, and what waited to be painted is painted still.
TEST_F(TabBar, AFlashStepOrAStateChangeOfOneTabDrawsThatTabOnly)
{
    std::vector<chat_target*> channels;
    for (int i = 0; i < 40; ++i) channels.push_back(&join("#tab" + std::to_string(i)));
    chat_target& changed = *channels[20];
    chat_target& selected = *channels.back();
    lay_out();
    ASSERT_TRUE(tabs().IsWindowVisible());
    ASSERT_EQ(bar().active_target(), &selected);
    const HWND control = tabs().GetSafeHwnd();
    const auto rect_of = [this](const chat_target& target) {
        RECT rect{};
        tabs().GetItemRect(tab_of(target), &rect);
        return rect;
    };
    const RECT far_tab = rect_of(*channels[0]);
    RECT client{};
    tabs().GetClientRect(&client);
    const fw::unique_gdi<HRGN> update(CreateRectRgn(0, 0, 0, 0));
    // The region the layout pass leaves to paint after change, from a bar with nothing to paint.
    const auto painted_after = [&](const std::function<void()>& change) {
        ValidateRect(control, nullptr);
        change();
        frame().UpdateLayout();
        RECT box{};
        GetUpdateRgn(control, update.get(), FALSE);
        GetRgnBox(update.get(), &box);
        return box;
    };
    const auto within_tab = [](const RECT& box, RECT tab) {
        InflateRect(&tab, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
        RECT both{};
        return !IsRectEmpty(&box) && IntersectRect(&both, &box, &tab) && EqualRect(&both, &box);
    };

    // After a selection the control may lay its rows out anew at the next
    // change of any tab: then every tab is drawn where it now stands.
    const RECT before = rect_of(changed);
    const RECT settling = painted_after([&] { changed.set_online(false); });
    const RECT after = rect_of(changed);
    if (!EqualRect(&before, &after)) {
        EXPECT_TRUE(EqualRect(&settling, &client)) << "the rows moved";
    }

    const struct {
        const char* name;
        chat_target* target;
        std::function<void()> change;
    } one_tab[] = {
        {"activity", &changed, [&] { bar().window_activity(&changed); }},
        {"a flash step", &changed, [&] { bar().flash_timer(&changed)->on_timer(); }},
        {"its channel online", &changed, [&] { changed.set_online(true); }},
        {"its channel offline", &changed, [&] { changed.set_online(false); }},
        {"the selected tab's channel offline", &selected, [&] { selected.set_online(false); }},
    };
    for (const auto& c : one_tab) {
        SCOPED_TRACE(c.name);
        const RECT box = painted_after(c.change);
        const RECT tab = rect_of(*c.target);
        EXPECT_TRUE(within_tab(box, tab)) << box.left << "," << box.top << " - " << box.right << "," << box.bottom
                                          << " painted for " << tab.left << "," << tab.top << " - " << tab.right
                                          << "," << tab.bottom;
    }
    ASSERT_NE(bar().flash_timer(&changed), nullptr);

    // Something else had the far tab waiting to be painted when a flash step came.
    ValidateRect(control, nullptr);
    InvalidateRect(control, &far_tab, FALSE);
    bar().flash_timer(&changed)->on_timer();
    frame().UpdateLayout();
    GetUpdateRgn(control, update.get(), FALSE);
    EXPECT_TRUE(RectInRegion(update.get(), &far_tab));
    const RECT changed_tab = rect_of(changed);
    EXPECT_TRUE(RectInRegion(update.get(), &changed_tab));

    const struct {
        const char* name;
        std::function<void()> change;
    } whole_bar[] = {
        {"a new tab", [&] { join("#new"); }},
        {"a new label", [&] { serve(":bob!b@h TOPIC " + changed.name() + " :longer"); }},
        {"a tab gone", [&] { frame_of(*channels[1])->SendMessage(WM_CLOSE); }},
        {"another tab selected", [&] { main_frame().MDIActivate(frame_of(changed)->GetSafeHwnd()); }},
    };
    for (const auto& c : whole_bar) {
        SCOPED_TRACE(c.name);
        const RECT box = painted_after(c.change);
        EXPECT_TRUE(EqualRect(&box, &client)) << box.left << "," << box.top << " - " << box.right << "," << box.bottom;
    }
}

TEST_F(TabBar, AFloodOfActivityInOneIdlePassGivesOneHighlightAndOneFlash)
{
    chat_target& quiet = join("#quiet");
    chat_target& seen = join("#seen");
    lay_out();
    s->manager().set_last_activated(&seen);
    ASSERT_FALSE(highlighted(quiet));
    // The server window's tab may already flash for what the connection said.
    const std::size_t others = bar().flash_timer_count();

    message_count highlights(tabs().GetSafeHwnd(), TCM_HIGHLIGHTITEM);
    app.output_batch.begin_pass();
    for (int i = 0; i < 300; ++i) serve(":bob!b@h PRIVMSG #quiet :line " + std::to_string(i));
    for (int i = 0; i < 300; ++i) bar().window_activity(&quiet);
    EXPECT_FALSE(highlighted(quiet)) << "nothing until the pass ends";
    EXPECT_EQ(bar().flash_timer_count(), others);
    app.output_batch.end_pass(GetTickCount64() + output_batch::flush_interval_ms);

    EXPECT_TRUE(highlighted(quiet));
    EXPECT_EQ(bar().flash_timer_count(), others + 1);
    EXPECT_EQ(highlights.count(), 1);

    // Activity that waits for the end of a pass goes with the target's last window.
    chat_target& gone = join("#gone");
    app.output_batch.begin_pass();
    bar().window_activity(&gone);
    frame_of(gone)->SendMessage(WM_CLOSE);
    app.output_batch.end_pass(GetTickCount64() + 10 * output_batch::flush_interval_ms);
    EXPECT_FALSE(app.output_batch.has_waiting());
    EXPECT_EQ(bar().flash_timer_count(), others + 1);
}

// With many tabs, rows would fill the window and leave no chat to read: past a
// third of the room under the toolbars the tabs stand in one row that scrolls
// to the selected tab, and the rows come back when the tabs fit again. Below
// that the bar is as tall as its rows.
TEST_F(TabBar, ManyTabsStandInOneScrollingRowAndTheChatKeepsTheRestOfTheWindow)
{
    const HWND mdi_client = frame().m_hWndMDIClient;
    const auto height_of = [](HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect.bottom - rect.top;
    };
    const auto frame_height = [this] {
        RECT client{};
        frame().GetClientRect(&client);
        return client.bottom;
    };
    const auto in_view = [this](const chat_target& target) {
        RECT rect{};
        RECT client{};
        tabs().GetClientRect(&client);
        return tabs().GetItemRect(tab_of(target), &rect) && rect.left >= 0 && rect.right <= client.right;
    };
    const auto expect_bounded = [&](const char* when) {
        SCOPED_TRACE(when);
        lay_out();
        EXPECT_TRUE(bar().in_one_row());
        EXPECT_GT(height_of(bar().GetSafeHwnd()), 0);
        EXPECT_LE(height_of(bar().GetSafeHwnd()), frame_height() / 3);
        EXPECT_GE(height_of(mdi_client), 2 * height_of(bar().GetSafeHwnd())) << "the chat keeps the rest";
        EXPECT_TRUE(in_view(*bar().active_target())) << "the selected tab";
    };
    const auto expect_rows = [&](const char* when) {
        SCOPED_TRACE(when);
        lay_out();
        EXPECT_FALSE(bar().in_one_row());
        EXPECT_EQ(height_of(bar().GetSafeHwnd()), bar().CalcFixedLayout(TRUE, TRUE).cy) << "as tall as its rows";
    };

    std::vector<chat_target*> channels;
    int most_rows = 0;
    while (!bar().in_one_row() && channels.size() < 1000) {
        channels.push_back(&join("#a-channel-of-a-longer-name-" + std::to_string(channels.size())));
        if (channels.size() % 10 != 0) continue;
        lay_out();
        if (bar().in_one_row()) break;
        most_rows = tabs().GetRowCount();
        expect_rows("below the bound");
    }
    ASSERT_TRUE(bar().in_one_row()) << "rows: " << tabs().GetRowCount() << ", room: " << frame_height();
    ASSERT_GT(most_rows, 2);
    expect_bounded("past the bound");

    // Further tabs lay nothing out again, one at a time.
    message_count layouts(bar().GetSafeHwnd(), WM_SIZEPARENT);
    for (int i = 0; i < 20; ++i) channels.push_back(&join("#one-more-" + std::to_string(i)));
    EXPECT_EQ(layouts.count(), 0);
    expect_bounded("with more");

    // Every tab stays within reach: the row scrolls to the one selected.
    for (chat_target* reached : {channels.front(), channels[channels.size() / 2], channels.back()}) {
        main_frame().MDIActivate(frame_of(*reached)->GetSafeHwnd());
        lay_out();
        EXPECT_EQ(bar().active_target(), reached);
        EXPECT_TRUE(in_view(*reached)) << tab_of(*reached);
    }

    // A shorter window bounds fewer rows; a taller one takes them back.
    RECT placed{};
    frame().GetWindowRect(&placed);
    while (channels.size() > 15) {
        frame_of(*channels.back())->SendMessage(WM_CLOSE);
        channels.pop_back();
    }
    expect_rows("fewer tabs");
    ASSERT_GT(tabs().GetRowCount(), 1);
    // Room for twice the rows: a third of it is less than they take.
    const LONG short_height = placed.bottom - placed.top - height_of(mdi_client) + height_of(bar().GetSafeHwnd());
    frame().SetWindowPos(nullptr, 0, 0, placed.right - placed.left, short_height, SWP_NOMOVE | SWP_NOZORDER);
    expect_bounded("a short window");
    frame().SetWindowPos(nullptr, 0, 0, placed.right - placed.left, placed.bottom - placed.top,
                         SWP_NOMOVE | SWP_NOZORDER);
    expect_rows("the window as it was");
}

}  // namespace
