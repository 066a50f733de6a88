// New conversations faster than windows can be made: the windows asked for
// while the network is served open after the pass, a few a pass, in the order
// the user would want them, and each costs the same however many are open;
// the user's own window, made so, draws no attention to itself, however much
// comes into it. Past a bound, or when a window cannot be made, a conversation
// goes on without one until the user asks for it.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/chat_window_fixture.h"
#include "app/connection_explorer.h"
#include "app/main_frame.h"
#include "app/tab_bar.h"
#include "app/window_calls.h"
#include "appearance/image_lists.h"
#include "foundation/text_conversion.h"
#include "framework/standard_ids.h"
#include "irc/session_manager.h"
#include "support/failing_window_creation.h"

namespace {

using namespace app_test;

std::vector<FLASHWINFO> flashes;
BOOL WINAPI record_flash(PFLASHWINFO info)
{
    flashes.push_back(*info);
    return TRUE;
}

// Every window of this thread, children included.
int thread_windows()
{
    struct walk {
        static BOOL CALLBACK child(HWND, LPARAM count)
        {
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        }
        static BOOL CALLBACK top(HWND window, LPARAM count)
        {
            ++*reinterpret_cast<int*>(count);
            EnumChildWindows(window, child, count);
            return TRUE;
        }
    };
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), walk::top, reinterpret_cast<LPARAM>(&count));
    return count;
}

std::string private_message(int sender)
{
    return ":s" + std::to_string(sender) + "!u@senders.example PRIVMSG Ann :hello from " + std::to_string(sender);
}

std::size_t open_documents(const test_app& app)
{
    std::vector<CDocument*> documents;
    app.GetDocuments(documents);
    return documents.size();
}

long median(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class WindowFlood : public ChatWindows {
protected:
    CMainFrame& frame() const { return *dynamic_cast<CMainFrame*>(app.m_pMainWnd); }

    // Twenty new senders arrive, the network stays busy, and `turns` turns
    // run, each a pass of pass_ms on the test's clock: the turns that made a window.
    std::vector<int> window_turns_of_a_busy_flood(int turns, std::uint64_t& now, std::uint64_t pass_ms)
    {
        std::vector<std::string> flood;
        for (int i = 0; i < 20; ++i) flood.push_back(private_message(i));
        arrive(flood);
        network_busy = true;
        std::vector<int> window_turns;
        std::size_t documents = open_documents(app);
        for (int turn_number = 0; turn_number < turns; ++turn_number) {
            turn();
            now += pass_ms;
            if (open_documents(app) != documents) window_turns.push_back(turn_number);
            documents = open_documents(app);
        }
        return window_turns;
    }

    bool shown(const chat_target& target) const
    {
        const CFrameWnd* frame = frame_of(target);
        return frame && frame->IsWindowVisible();
    }

    // The chat windows made and shown.
    std::size_t shown_windows() const
    {
        std::vector<CDocument*> documents;
        app.GetDocuments(documents);
        return static_cast<std::size_t>(std::count_if(documents.begin(), documents.end(), [](const CDocument* d) {
            const CView* view = d->GetFirstView();
            const CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
            return frame && frame->IsWindowVisible();
        }));
    }

    // The main window's chat windows that are not shown.
    int hidden_chat_windows() const
    {
        int hidden = 0;
        for (HWND child = GetWindow(main_frame().m_hWndMDIClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (!IsWindowVisible(child)) ++hidden;
        return hidden;
    }

    std::wstring status_text() const
    {
        CString text;
        frame().status_bar.GetWindowText(text);
        return std::wstring(text.GetString());
    }

};

// The passes run on the test's clock while it lives.
class passes_clock {
public:
    explicit passes_clock(test_app& app) : app_(app)
    {
        app_.clock = [this] { return now; };
    }
    passes_clock(const passes_clock&) = delete;
    passes_clock& operator=(const passes_clock&) = delete;
    ~passes_clock() { app_.clock = nullptr; }

    std::uint64_t now = 1000000;

private:
    test_app& app_;
};

TEST_F(WindowFlood, NewSendersWindowsOpenAtMostOneAPassAtACostThatDoesNotGrowAndKeepTheUsersWindowInFront)
{
    // Every window is a real one, and under Wine each costs tens of
    // milliseconds: the growth shows in the first 150 of the flood's windows.
    constexpr int senders = 1000;
    constexpr int windows = 150;
    // Room for the tabs' rows: past a third of the window they would turn into
    // one scrolling row on the way, a step in the tabs' own cost, not growth.
    main_frame().SetWindowPos(nullptr, 0, 0, 1000, 1000, SWP_NOMOVE | SWP_NOZORDER);
    chat_target& channel = join("#chat");
    main_frame().MDIActivate(frame_of(channel)->GetSafeHwnd());
    view_of(channel)->input.SetFocus();
    const HWND typing = GetFocus();
    const std::size_t before = open_documents(app);
    // The passes' pacing runs on the test's clock, ten milliseconds a pass:
    // on a loaded machine's clock the bars' drawing while windows wait, whose
    // cost grows with the tabs, would fall into every window's turns.
    passes_clock clock(app);
    const auto pass = [&] {
        turn();
        clock.now += 10;
    };

    std::vector<std::string> flood;
    for (int i = 0; i < senders; ++i) flood.push_back(private_message(i));
    arrive(flood);
    pass();
    // Every message reached its sender's private chat in the pass that read it.
    for (int i = 0; i < senders; ++i) {
        const chat_target* query = s->find_target("s" + std::to_string(i));
        ASSERT_NE(query, nullptr) << i;
        ASSERT_EQ(query->history().size(), 1u) << i;
        EXPECT_EQ(query->history().back().text, "hello from " + std::to_string(i));
    }
    EXPECT_EQ(open_documents(app), before + 1) << "the pass itself made no window, the window after it one";

    // The windows follow, each made in one turn and shown in the next, each
    // turn a network pass; a turn that draws what the passes showed makes none.
    std::vector<long> calls;
    while (shown_windows() < before + windows) {
        const std::size_t open = shown_windows();
        const window_calls counted;
        for (int turns = 0; turns < 4 && shown_windows() == open; ++turns) pass();
        ASSERT_EQ(shown_windows(), open + 1);
        calls.push_back(counted.count());
    }
    EXPECT_LE(passes, 4 * windows);
    const std::vector<long> first(calls.begin() + 10, calls.begin() + 40);
    const std::vector<long> last(calls.end() - 30, calls.end());
    EXPECT_LE(median(last), median(first) + median(first) / 20)
        << "window calls a window: " << median(first) << " among the first, " << median(last) << " among the last";

    // A window made later shows what came before it, and the user's window
    // kept the front and the focus.
    for (const int i : {0, windows - 2}) {
        const chat_target* query = s->find_target("s" + std::to_string(i));
        ASSERT_NE(view_of(*query), nullptr) << i;
        EXPECT_NE(copied_text(view_of(*query)->output.GetSafeHwnd()).find(L"hello from " + std::to_wstring(i)),
                  std::wstring::npos);
    }
    EXPECT_EQ(document_of(*s->find_target("s" + std::to_string(windows))), nullptr);
    // Each tab says its window has something new, as if the message had come now.
    CTabBar& tabs = frame().tab_bar;
    for (const int i : {0, windows / 2, windows - 2}) {
        const int tab = tabs.find_tab(s->find_target("s" + std::to_string(i)));
        ASSERT_GE(tab, 0) << i;
        EXPECT_NE(tabs.tab_control().GetItemState(tab, TCIS_HIGHLIGHTED), 0u) << i;
    }
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(channel));
    EXPECT_EQ(GetFocus(), typing);
}

TEST_F(WindowFlood, TheUsersWindowsComeBeforeTheWaitingPrivateChatsAndAGoneTargetGetsNone)
{
    std::vector<std::string> flood;
    for (int i = 0; i < 20; ++i) flood.push_back(private_message(i));
    arrive(flood);
    turn();
    // The first one's window came after the pass; the others wait.
    const std::size_t after_flood = open_documents(app);
    ASSERT_NE(s->find_target("s19"), nullptr);
    EXPECT_NE(document_of(*s->find_target("s0")), nullptr);
    EXPECT_EQ(document_of(*s->find_target("s19")), nullptr);

    // One the user opens opens at once, in front.
    chat_target* own = s->get_target("friend", true, false);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(document_of(*own), nullptr);
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(*own));

    // One of those waiting that the user asks for opens at once too.
    chat_target* asked = s->find_target("s15");
    app.core().show_target_window(*asked);
    EXPECT_NE(document_of(*asked), nullptr);

    // A channel the user joins meanwhile comes next, before the private
    // chats; a private chat closed before its turn gets no window.
    s->find_target("s3")->close();
    ask_to_join("#later");
    arrive({":Ann!a@h JOIN #later"});
    // The first turn may only draw what the last one showed.
    turn();
    turn();
    chat_target* later = s->find_target("#later");
    ASSERT_NE(later, nullptr);
    EXPECT_NE(document_of(*later), nullptr);
    EXPECT_EQ(document_of(*s->find_target("s1")), nullptr) << "the private chats still wait";

    for (int i = 0; i < 80; ++i) turn();
    EXPECT_EQ(s->find_target("s3"), nullptr);
    for (int i = 0; i < 20; ++i) {
        if (i == 3) continue;
        const chat_target* query = s->find_target("s" + std::to_string(i));
        ASSERT_NE(query, nullptr) << i;
        EXPECT_NE(document_of(*query), nullptr) << i;
    }
    // friend, s15, #later and the 17 that still waited.
    EXPECT_EQ(open_documents(app), after_flood + 20);
}

// Under load a window's making and its showing each take a good part of a
// second: a window the network opens is made hidden in one pass and shown in
// a later one, the sockets served in between.
TEST_F(WindowFlood, AWindowTheNetworkOpensIsMadeInOnePassAndShownInALaterOne)
{
    std::vector<std::string> flood;
    for (int i = 0; i < 8; ++i) flood.push_back(private_message(i));
    arrive(flood);
    turn();
    chat_target* first = s->find_target("s0");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(document_of(*first), nullptr);
    EXPECT_FALSE(shown(*first));

    // A line for it in between is in the window once shown.
    arrive({":s0!u@senders.example PRIVMSG Ann :meanwhile"});
    for (int turns = 0; turns < 3 && !shown(*first); ++turns) turn();
    ASSERT_TRUE(shown(*first));
    EXPECT_EQ(document_of(*s->find_target("s1")), nullptr) << "its showing was the pass's part";
    EXPECT_NE(copied_text(view_of(*first)->output.GetSafeHwnd()).find(L"meanwhile"), std::wstring::npos);

    // No pass makes more than one part: a window made, or one shown.
    const chat_target* last = s->find_target("s7");
    for (int turns = 0; turns < 40 && !shown(*last); ++turns) {
        const std::size_t documents = open_documents(app);
        const std::size_t windows = shown_windows();
        turn();
        EXPECT_LE((open_documents(app) - documents) + (shown_windows() - windows), 1u) << "turn " << turns;
    }
    EXPECT_TRUE(shown(*last));
    EXPECT_EQ(shown_windows(), open_documents(app));
}

// Between the parts the network may close the conversation, or the session
// may end: no half-made window stays, and the next waiting window is made.
TEST_F(WindowFlood, AConversationClosedBetweenItsWindowsPartsLeavesNoWindowAndTheNextComes)
{
    struct closing {
        const char* name;
        std::vector<std::string> opening;
        std::string target;
        std::function<void()> close;
    };
    const std::vector<closing> closings = {
        {"a private chat closed", {private_message(1)}, "s1",
         [this] { s->find_target("s1")->close(); }},
        {"a forced join kicked", {":Ann!a@h JOIN #forced"}, "#forced",
         [this] { serve(":op!o@h KICK #forced Ann :out"); }},
        {"a forced join parted", {":Ann!a@h JOIN #parted"}, "#parted",
         [this] { serve(":Ann!a@h PART #parted"); }},
    };
    for (const closing& each : closings) {
        SCOPED_TRACE(each.name);
        std::vector<std::string> lines = each.opening;
        lines.push_back(private_message(100));
        arrive(lines);
        turn();
        const chat_target* opened = s->find_target(each.target);
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(document_of(*opened), nullptr);
        ASSERT_FALSE(shown(*opened));
        each.close();
        EXPECT_EQ(s->find_target(each.target), nullptr);
        for (int turns = 0; turns < 6; ++turns) turn();
        chat_target* next = s->find_target("s100");
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(shown(*next));
        EXPECT_EQ(shown_windows(), open_documents(app));
        EXPECT_EQ(hidden_chat_windows(), 0);
        next->close();
        for (int turns = 0; turns < 2; ++turns) turn();
    }

    // The session ends with a window half-made.
    arrive({private_message(200), private_message(201)});
    turn();
    ASSERT_NE(document_of(*s->find_target("s200")), nullptr);
    s->quit(false);
    for (int turns = 0; turns < 4; ++turns) turn();
    EXPECT_EQ(hidden_chat_windows(), 0);
    EXPECT_EQ(shown_windows(), open_documents(app));
}

// The user's own: a window half-made that the user asks for (a double-click,
// /query, its tab) is shown at once, whole and in front.
TEST_F(WindowFlood, AHalfMadeWindowTheUserAsksForIsShownAtOnceInFront)
{
    const std::vector<std::pair<const char*, std::function<void(chat_target&)>>> asks = {
        {"asked for", [this](chat_target& target) { app.core().show_target_window(target); }},
        {"its tab chosen",
         [this](chat_target& target) {
             CTabBar& tabs = frame().tab_bar;
             const HWND control = tabs.tab_control().GetSafeHwnd();
             tabs.tab_control().SetCurSel(tabs.find_tab(&target));
             NMHDR chosen{control, static_cast<UINT_PTR>(GetDlgCtrlID(control)), TCN_SELCHANGE};
             tabs.SendMessage(WM_NOTIFY, chosen.idFrom, reinterpret_cast<LPARAM>(&chosen));
         }},
    };
    int sender = 0;
    for (const auto& [how, ask] : asks) {
        SCOPED_TRACE(how);
        const int first = sender;
        arrive({private_message(sender++), private_message(sender++)});
        turn();
        chat_target* asked = s->find_target("s" + std::to_string(first));
        ASSERT_NE(document_of(*asked), nullptr);
        ASSERT_FALSE(shown(*asked));
        ask(*asked);
        EXPECT_TRUE(shown(*asked));
        EXPECT_EQ(main_frame().MDIGetActive(), frame_of(*asked));
        EXPECT_NE(copied_text(view_of(*asked)->output.GetSafeHwnd()).find(L"hello from " + std::to_wstring(first)),
                  std::wstring::npos);
        for (int turns = 0; turns < 6; ++turns) turn();
        EXPECT_TRUE(shown(*s->find_target("s" + std::to_string(first + 1))));
        EXPECT_EQ(main_frame().MDIGetActive(), frame_of(*asked)) << "the next window stays behind";
    }
}

TEST_F(WindowFlood, WhileTheNetworkStaysBusyAWindowIsMadeAQuarterOfASecondAfterTheLast)
{
    // A pass of the sockets takes the budget's ten milliseconds; a window, no time.
    constexpr std::uint64_t pass_ms = 10;
    std::uint64_t now = 1000000;
    app.clock = [&] { return now; };
    const std::vector<int> window_turns = window_turns_of_a_busy_flood(100, now, pass_ms);
    app.clock = nullptr;
    ASSERT_GE(window_turns.size(), 2u);
    EXPECT_LE(window_turns.size(), 1 + 100 * pass_ms / 250);
    for (std::size_t i = 1; i < window_turns.size(); ++i)
        EXPECT_GE(static_cast<std::uint64_t>(window_turns[i] - window_turns[i - 1]) * pass_ms, 250u) << "window " << i;
    EXPECT_GT(passes, static_cast<int>(window_turns.size())) << "the sockets were served between the windows";
}

TEST_F(WindowFlood, WhileTheNetworkStaysBusyASlowWindowLeavesTheSocketsThreeTimesWhatItTook)
{
    // Under load a window costs hundreds of milliseconds; a pass of the
    // sockets, the budget's ten.
    constexpr std::uint64_t window_ms = 400;
    constexpr std::uint64_t pass_ms = 10;
    std::uint64_t now = 1000000;
    std::size_t counted = open_documents(app);
    app.clock = [&] {
        if (const std::size_t documents = open_documents(app); documents != counted) {
            counted = documents;
            now += window_ms;
        }
        return now;
    };
    const std::vector<int> window_turns = window_turns_of_a_busy_flood(600, now, pass_ms);
    ASSERT_GE(window_turns.size(), 2u);
    for (std::size_t i = 1; i < window_turns.size(); ++i)
        EXPECT_GE(static_cast<std::uint64_t>(window_turns[i] - window_turns[i - 1]) * pass_ms, 3 * window_ms)
            << "window " << i;
    app.clock = nullptr;
}

TEST_F(WindowFlood, UnderLoadEachSlowStepOfAPassLeavesTheSocketsThreeTimesWhatItTookBeforeAnyOther)
{
    // Under load a window's making, its showing and a batch of the explorer's
    // or the monitor's items each cost hundreds of milliseconds; paced each on
    // its own, they fell into one pass together. A pass of the sockets takes
    // the budget's ten milliseconds.
    constexpr std::uint64_t step_ms = 400;
    constexpr std::uint64_t pass_ms = 10;
    constexpr int senders = 3;
    struct step {
        std::string what;
        int pass;
        std::uint64_t end;
    };
    std::vector<step> steps;
    const auto tree_items = [](const CConnectionExplorer& bar) { return bar.tree.GetCount(); };
    std::uint64_t now = 1000000;
    std::size_t documents = open_documents(app);
    std::size_t shown = shown_windows();
    UINT explorer_items = tree_items(frame().explorer);
    UINT monitor_items = tree_items(frame().monitor);
    // Each step is seen at the first look at the clock after it.
    app.clock = [&] {
        const auto changed = [&](auto& last, auto current, const char* what) {
            if (current == last) return;
            last = current;
            now += step_ms;
            steps.push_back({what, passes, now});
        };
        changed(documents, open_documents(app), "window made");
        changed(shown, shown_windows(), "window shown");
        changed(explorer_items, tree_items(frame().explorer), "explorer items");
        changed(monitor_items, tree_items(frame().monitor), "monitor items");
        return now;
    };
    struct clock_back {
        test_app& app;
        ~clock_back() { app.clock = nullptr; }
    } restore{app};
    std::vector<std::string> flood;
    for (int i = 0; i < senders; ++i) flood.push_back(private_message(i));
    arrive(flood);
    network_busy = true;
    constexpr std::size_t all_steps = 2 * senders + 2;
    for (int turn_number = 0; turn_number < 2000 && steps.size() < all_steps; ++turn_number) {
        turn();
        now += pass_ms;
    }
    ASSERT_EQ(steps.size(), all_steps) << "each window's two parts and a batch in each bar";
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_NE(steps[i].pass, steps[i - 1].pass) << steps[i - 1].what << " then " << steps[i].what;
        EXPECT_GE(steps[i].end - steps[i - 1].end, step_ms + 3 * step_ms) << steps[i - 1].what << " then " << steps[i].what;
    }
}

TEST_F(WindowFlood, TheStatusBarSaysHowManyNewConversationsWaitUntilTheirWindowsAreOpen)
{
    std::vector<std::string> flood;
    for (int i = 0; i < 5; ++i) flood.push_back(private_message(i));
    arrive(flood);
    turn();
    EXPECT_EQ(status_text(), L"New conversations waiting for their windows: 4");
    // The window is shown in a later turn than it was made, and the turn after
    // either may only draw (a drawing is due once the output's interval has
    // passed, which under load is every turn): made, drawn, shown, drawn.
    for (int i = 0; i < 4 && status_text().ends_with(L"4"); ++i) turn();
    EXPECT_EQ(status_text(), L"New conversations waiting for their windows: 3");
    for (int i = 0; i < 20; ++i) turn();
    EXPECT_EQ(status_text(), L"Ready");

    // A session that goes takes its waiting conversations along.
    arrive({private_message(10), private_message(11), private_message(12)});
    turn();
    EXPECT_NE(status_text().find(L"2"), std::wstring::npos) << status_text();
    s->quit(false);
    for (int i = 0; i < 3; ++i) turn();
    EXPECT_EQ(status_text(), L"Ready");
}

// The windows that drew themselves while it lived, once for each paint: the
// paints the message queue delivered or, drawn_at_once, those a window was
// made to draw at once (RDW_UPDATENOW), which no queue sees.
class paints {
public:
    explicit paints(bool drawn_at_once = false)
    {
        painted_.clear();
        hook_ = drawn_at_once ? SetWindowsHookExW(WH_CALLWNDPROC, &paints::sent, nullptr, GetCurrentThreadId())
                              : SetWindowsHookExW(WH_GETMESSAGE, &paints::taken, nullptr, GetCurrentThreadId());
    }
    ~paints() { UnhookWindowsHookEx(hook_); }
    paints(const paints&) = delete;
    paints& operator=(const paints&) = delete;
    const std::vector<HWND>& painted() const { return painted_; }

private:
    static LRESULT CALLBACK taken(int code, WPARAM removed, LPARAM message)
    {
        const auto* taken = reinterpret_cast<const MSG*>(message);
        if (code == HC_ACTION && removed == PM_REMOVE && taken->message == WM_PAINT) painted_.push_back(taken->hwnd);
        return CallNextHookEx(nullptr, code, removed, message);
    }
    static LRESULT CALLBACK sent(int code, WPARAM by_this_thread, LPARAM message)
    {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(message);
        if (code == HC_ACTION && call->message == WM_PAINT) painted_.push_back(call->hwnd);
        return CallNextHookEx(nullptr, code, by_this_thread, message);
    }

    static inline std::vector<HWND> painted_;
    HHOOK hook_ = nullptr;
};

// Under Wine the tab control draws every tab whatever changed (a quarter of a
// second with 250 tabs), and a new row of tabs moves the area of every chat
// window: a window made draws the tabs once, and of the windows behind the one
// in front only the one it took the front from.
TEST_F(WindowFlood, AWindowMadeDrawsTheTabsOnceAndNoneOfTheWindowsBehind)
{
    CTabBar& tabs = frame().tab_bar;
    const HWND tab_control = tabs.tab_control().GetSafeHwnd();
    const HWND client = main_frame().m_hWndMDIClient;
    const auto chat_window_of = [client](HWND window) {
        while (window && GetParent(window) != client) window = GetParent(window);
        return window;
    };
    // The clock stands still: the bars' drawing once a second while windows
    // wait would fall into a window's turns now and then.
    std::uint64_t now = 1000000;
    app.clock = [&] { return now; };
    struct clock_back {
        test_app& app;
        ~clock_back() { app.clock = nullptr; }
    } const restore{app};
    int row_changes = 0;
    for (int i = 0; i < 120 && row_changes < 2; ++i) {
        // A tab flashing for a line that came before (the server's welcome)
        // draws each step of its flash: a window is counted while none flashes.
        ASSERT_TRUE(pump_until(app, [&] { return tabs.flash_timer_count() == 0; }, std::chrono::seconds(30)));
        const int rows = tabs.tab_control().GetRowCount();
        const paints counted;
        chat_target* made = s->get_target("u" + std::to_string(i), true, false);
        ASSERT_NE(made, nullptr);
        for (int turns = 0; turns < 3; ++turns) turn();
        if (i < 20) continue;  // a few rows first
        const HWND front = frame_of(*made)->GetSafeHwnd();
        ASSERT_EQ(main_frame().MDIGetActive()->GetSafeHwnd(), front);
        // A new row moves the bars below the tabs, which are drawn with them.
        const bool new_row = tabs.tab_control().GetRowCount() != rows;
        EXPECT_LE(std::count(counted.painted().begin(), counted.painted().end(), tab_control), new_row ? 2 : 1) << i;
        std::vector<HWND> behind;
        for (const HWND window : counted.painted()) {
            const HWND chat = chat_window_of(window);
            if (chat && chat != front && std::find(behind.begin(), behind.end(), chat) == behind.end())
                behind.push_back(chat);
        }
        EXPECT_LE(behind.size(), 1u) << i << (new_row ? ", a new row" : "");
        if (new_row) ++row_changes;
    }
    EXPECT_EQ(row_changes, 2) << "rows of tabs came";
}

// Each paint of a window while it lives: when (on the test's clock), with how
// many tabs in the bar and how tall the bar was.
class tab_paints {
public:
    struct paint {
        std::uint64_t at;
        int tabs;
        LONG bar_height;
    };

    tab_paints(CTabBar& bar, const std::uint64_t& now) : bar_(bar), now_(now)
    {
        SetWindowSubclass(bar_.tab_control().GetSafeHwnd(), &procedure, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~tab_paints() { RemoveWindowSubclass(bar_.tab_control().GetSafeHwnd(), &procedure, 1); }
    tab_paints(const tab_paints&) = delete;
    tab_paints& operator=(const tab_paints&) = delete;
    const std::vector<paint>& seen() const { return seen_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                      DWORD_PTR data)
    {
        auto* const self = reinterpret_cast<tab_paints*>(data);
        if (message == WM_PAINT) {
            RECT bar{};
            self->bar_.GetWindowRect(&bar);
            self->seen_.push_back({self->now_, self->bar_.tab_control().GetItemCount(), bar.bottom - bar.top});
        }
        return DefSubclassProc(window, message, wparam, lparam);
    }

    CTabBar& bar_;
    const std::uint64_t& now_;
    std::vector<paint> seen_;
};

// The first paints of the tab bar, made while windows waited for their turns:
// a few, each showing the tabs that came since, and at one height of the bar
// at least a second apart.
void expect_drawn_now_and_then(const tab_paints& painted, std::size_t paints_while_waiting, int windows)
{
    const std::vector<tab_paints::paint> waiting(painted.seen().begin(),
                                                 painted.seen().begin() + static_cast<long>(paints_while_waiting));
    ASSERT_GE(waiting.size(), 3u) << "the tabs were drawn while the windows came";
    EXPECT_GE(waiting.back().tabs - waiting.front().tabs, windows / 2) << "each drawing shows the tabs that came";
    for (std::size_t i = 1; i < waiting.size(); ++i)
        if (waiting[i].bar_height == waiting[i - 1].bar_height) {
            EXPECT_GE(waiting[i].at - waiting[i - 1].at, 1000u) << "paint " << i;
        }
}

// While a flood's windows are made, which takes a minute under load, the user
// sees their tabs come and can reach them: the tab bar is drawn now and then,
// not only once the last window is made, and no more than once a second
// unless a new row of tabs moved what lies below it.
TEST_F(WindowFlood, WhileWindowsWaitTheirTabsAreDrawnNowAndThen)
{
    constexpr int senders = 40;
    constexpr std::uint64_t pass_ms = 50;
    std::uint64_t now = 1000000;
    app.clock = [&] { return now; };
    chat_target& channel = join("#chat");
    main_frame().MDIActivate(frame_of(channel)->GetSafeHwnd());
    const std::size_t before = open_documents(app);
    const tab_paints painted(frame().tab_bar, now);

    std::vector<std::string> flood;
    for (int i = 0; i < senders; ++i) flood.push_back(private_message(i));
    arrive(flood);
    network_busy = true;
    std::size_t paints_while_waiting = 0;
    for (int turns = 0; turns < 4000 && open_documents(app) < before + senders; ++turns) {
        // The channel the user reads goes on too: each pass has output to show.
        arrive({":bob!b@h PRIVMSG #chat :line " + std::to_string(turns)});
        turn(false);
        now += pass_ms;
        if (open_documents(app) < before + senders) paints_while_waiting = painted.seen().size();
    }
    app.clock = nullptr;
    ASSERT_EQ(open_documents(app), before + senders);
    expect_drawn_now_and_then(painted, paints_while_waiting, senders);
}

// An auto-join of many channels: the user's own windows are made one after
// another with nothing else arriving, and their tabs are drawn as they come,
// at the flood's pace.
TEST_F(WindowFlood, WhileTheUsersOwnWindowsAreMadeTheirTabsAreDrawnNowAndThen)
{
    constexpr int channels = 40;
    // About what one of the user's windows costs under Wine.
    constexpr std::uint64_t pass_ms = 150;
    passes_clock clock(app);
    const std::size_t before = open_documents(app);
    const tab_paints painted(frame().tab_bar, clock.now);

    std::vector<std::string> joins;
    for (int i = 0; i < channels; ++i) {
        const std::string channel = "#c" + std::to_string(i);
        ask_to_join(channel);
        joins.push_back(":Ann!a@h JOIN " + channel);
    }
    arrive(joins);
    turn(false);
    ASSERT_EQ(open_documents(app), before + 1) << "the windows wait for their turns";
    std::size_t paints_while_waiting = 0;
    for (int turns = 0; turns < 400 && open_documents(app) < before + channels; ++turns) {
        turn(false);
        clock.now += pass_ms;
        if (open_documents(app) < before + channels) paints_while_waiting = painted.seen().size();
    }
    ASSERT_EQ(open_documents(app), before + channels);
    // Each came to the front, and the chat windows' drawing, held while one
    // was made there, is back.
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(*s->find_target("#c" + std::to_string(channels - 1))));
    EXPECT_TRUE(IsWindowVisible(main_frame().m_hWndMDIClient));
    expect_drawn_now_and_then(painted, paints_while_waiting, channels);
}

// The lines of the target's history that hold the text.
std::size_t lines_with(const chat_target& target, const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(target.history().begin(), target.history().end(),
                                                  [&](const irc_message& m) { return m.text.find(text) != std::string::npos; }));
}

constexpr char told_windowless[] = "go on without a window of their own";
constexpr char told_not_made[] = "could not be opened";

TEST_F(WindowFlood, PastTheBoundWhatTheNetworkOpensGoesOnWithoutAWindowAndTheUserIsToldOnce)
{
    chat_target& channel = join("#chat");
    type_in(channel);
    const std::size_t before = open_documents(app);
    app.most_network_windows = before + 3;

    std::vector<std::string> flood;
    for (int i = 0; i < 10; ++i) flood.push_back(private_message(i));
    flood.push_back(":Ann!a@h JOIN #forced");
    flood.push_back(":irc.test 353 Ann = #forced :Ann Zed");
    arrive(flood);
    for (int i = 0; i < 20; ++i) turn();

    // The first three have windows; the rest, the join the user did not ask
    // for among them, go on without one and lose nothing.
    EXPECT_EQ(open_documents(app), before + 3);
    for (int i = 0; i < 10; ++i) {
        const chat_target* query = s->find_target("s" + std::to_string(i));
        ASSERT_NE(query, nullptr) << i;
        EXPECT_EQ(document_of(*query) != nullptr, i < 3) << i;
        EXPECT_EQ(lines_with(*query, "hello from " + std::to_string(i)), 1u) << i;
    }
    chat_target* forced = s->find_target("#forced");
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(document_of(*forced), nullptr);
    EXPECT_TRUE(forced->has_member("Zed"));

    // Told once, in the window typed in, with the number; the status bar keeps count.
    EXPECT_EQ(lines_with(channel, told_windowless), 1u);
    EXPECT_EQ(lines_with(channel, "(8 so far)"), 1u);
    EXPECT_EQ(status_text(), L"New conversations without a window: 8 (open them from the connection explorer)");
    arrive({private_message(20), private_message(21)});
    for (int i = 0; i < 4; ++i) turn();
    EXPECT_EQ(lines_with(channel, told_windowless), 1u);
    EXPECT_NE(status_text().find(L": 10 "), std::wstring::npos) << status_text();

    // The explorer lists each; Enter there opens one, as /query does another,
    // whatever the bound: the user asked.
    // The explorer lists what it learns on its own pace, which a loaded
    // machine may put a few passes later.
    CTreeCtrl& tree = frame().explorer.tree;
    HTREEITEM item = nullptr;
    ASSERT_TRUE(pump_until(app, [&] {
        item = frame().explorer.FindItem(*s->find_target("s4"));
        return item != nullptr && frame().explorer.FindItem(*forced) != nullptr;
    }));
    tree.SetFocus();
    tree.SelectItem(item);
    tree.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    tree.SendMessage(WM_CHAR, L'\r', 1);
    EXPECT_TRUE(pump_until(app, [&] { return document_of(*s->find_target("s4")) != nullptr; }));
    EXPECT_NE(copied_text(view_of(*s->find_target("s4"))->output.GetSafeHwnd()).find(L"hello from 4"),
              std::wstring::npos);
    type_in(channel);
    type_keys(L"/query s7");
    press_enter();
    EXPECT_TRUE(pump_until(app, [&] { return document_of(*s->find_target("s7")) != nullptr; }));
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(*s->find_target("s7")));
    // A channel the user joins opens too.
    EXPECT_NE(document_of(join("#mine")), nullptr);
    turn();
    EXPECT_NE(status_text().find(L": 8 "), std::wstring::npos) << status_text();
}

// The user's own nick change is shown where the user can see it: the server
// window and the conversations with a window, not the thousands a server can
// open past the bound; a channel without a window still knows the new nick.
TEST_F(WindowFlood, TheUsersOwnNickChangeIsShownInTheWindowsNotInEveryConversation)
{
    chat_target& channel = join("#chat");
    type_in(channel);
    app.most_network_windows = open_documents(app) + 2;
    std::vector<std::string> flood;
    for (int i = 0; i < 200; ++i) flood.push_back(private_message(i));
    flood.push_back(":Ann!a@h JOIN #forced");
    flood.push_back(":irc.test 353 Ann = #forced :@Ann Zed");
    arrive(flood);
    for (int i = 0; i < 10; ++i) turn();
    chat_target* forced = s->find_target("#forced");
    ASSERT_NE(forced, nullptr);
    ASSERT_EQ(document_of(*forced), nullptr);
    ASSERT_EQ(document_of(*s->find_target("s199")), nullptr);

    arrive({":Ann!a@h NICK Bea", ":Bea!a@h NICK Cy"});
    turn();
    EXPECT_EQ(s->nick(), "Cy");
    std::size_t shown = 0;
    for (int i = 0; i < 200; ++i) {
        const chat_target& query = *s->find_target("s" + std::to_string(i));
        const std::size_t nick_lines = static_cast<std::size_t>(std::count_if(
            query.history().begin(), query.history().end(), [](const irc_message& m) { return m.command == "NICK"; }));
        if (document_of(query)) {
            EXPECT_EQ(nick_lines, 2u) << i;
            ++shown;
        } else {
            EXPECT_EQ(nick_lines, 0u) << i;
        }
    }
    EXPECT_EQ(shown, 2u);
    for (const chat_target* seen : std::vector<const chat_target*>{&channel, s->get_server_target(false)})
        EXPECT_EQ(seen->history().back().command, "NICK") << seen->bare_name();
    EXPECT_NE(forced->history().back().command, "NICK");
    EXPECT_TRUE(forced->has_member("Cy"));
    EXPECT_FALSE(forced->has_member("Ann"));
}

TEST_F(WindowFlood, AWindowThatCannotBeMadeLeavesItsConversationUsableAndSaysSo)
{
    chat_target& channel = join("#chat");
    type_in(channel);
    // Each window a private chat's window makes failing in turn, until it is
    // made: one the user asks for, and one the network opens.
    int sender = 0;
    for (const bool asked : {true, false}) {
        bool made = false;
        int failed = 0;
        for (int allowed = 0; !made; ++allowed) {
            ASSERT_LT(allowed, 30) << "a chat window is made of a few windows";
            SCOPED_TRACE(std::to_string(allowed) + (asked ? " asked" : " opened by the network"));
            const std::string nick = "n" + std::to_string(sender++);
            const std::size_t documents = open_documents(app);
            const int windows = thread_windows();
            const int tabs = frame().tab_bar.tab_control().GetItemCount();
            const std::size_t told = lines_with(channel, asked ? told_not_made : told_windowless);
            type_in(channel);
            {
                const test_support::failing_window_creation failing(allowed);
                ASSERT_TRUE(failing.installed());
                if (asked) {
                    type_keys(L"/query " + std::wstring(nick.begin(), nick.end()));
                    press_enter();
                } else {
                    arrive({":" + nick + "!u@h PRIVMSG Ann :first"});
                }
                for (int i = 0; i < 4; ++i) turn();
            }
            chat_target* target = s->find_target(nick);
            ASSERT_NE(target, nullptr);
            made = document_of(*target) != nullptr;
            if (made) break;
            ++failed;
            EXPECT_EQ(open_documents(app), documents);
            EXPECT_EQ(thread_windows(), windows) << "nothing of the window is left";
            EXPECT_EQ(frame().tab_bar.tab_control().GetItemCount(), tabs);
            EXPECT_TRUE(app.boxes.empty());
            // Said where the user types, who stays there: the network's once,
            // with the number of those without a window.
            EXPECT_EQ(app.core().sessions().last_activated(), &channel);
            if (asked) {
                EXPECT_EQ(lines_with(channel, told_not_made), told + 1);
            } else {
                EXPECT_EQ(lines_with(channel, told_windowless), allowed == 0 ? told + 1 : told);
            }
            // The conversation goes on.
            arrive({":" + nick + "!u@h PRIVMSG Ann :still here"});
            turn();
            EXPECT_EQ(lines_with(*target, "still here"), 1u);
        }
        EXPECT_GE(failed, 2) << "a frame and a view at least";
    }
    // Once windows can be made, one opens with what came meanwhile.
    ASSERT_NE(s->server_connection(), nullptr);
    type_in(channel);
    type_keys(L"/query n0");
    press_enter();
    EXPECT_TRUE(pump_until(app, [&] { return document_of(*s->find_target("n0")) != nullptr; }));
    EXPECT_NE(copied_text(view_of(*s->find_target("n0"))->output.GetSafeHwnd()).find(L"still here"),
              std::wstring::npos);
}

// While a window the network opened is half-made, the user goes to another
// window: once it is shown, the window gone to is still in front, with the
// keyboard, and the line typed goes there.
TEST_F(WindowFlood, TheWindowTheUserGoesToBetweenAWindowsTwoPartsStaysInFrontWithTheKeyboard)
{
    chat_target& chat = join("#chat");
    join("#other");
    join("#third");
    for (int i = 0; i < 3; ++i) turn();
    const std::vector<std::pair<const char*, std::function<chat_target&()>>> moves = {
        {"its tab clicked",
         [&]() -> chat_target& {
             chat_target& other = *s->find_target("#other");
             CTabCtrl& control = frame().tab_bar.tab_control();
             RECT tab{};
             control.GetItemRect(frame().tab_bar.find_tab(&other), &tab);
             const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
             user_input(control.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
             user_input(control.GetSafeHwnd(), WM_LBUTTONUP, 0, at);
             return other;
         }},
        {"Ctrl+F6",
         [&]() -> chat_target& {
             {
                 const keys_held control({VK_CONTROL});
                 user_input(GetFocus(), WM_KEYDOWN, VK_F6, 1);
             }
             return *dynamic_cast<CQuillmereView*>(main_frame().MDIGetActive()->GetActiveView())->GetTarget();
         }},
        {"the explorer",
         [&]() -> chat_target& {
             chat_target& third = *s->find_target("#third");
             CTreeCtrl& tree = frame().explorer.tree;
             tree.SetFocus();
             tree.SelectItem(frame().explorer.FindItem(third));
             tree.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
             tree.SendMessage(WM_CHAR, L'\r', 1);
             return third;
         }},
        {"/join",
         [&]() -> chat_target& {
             type_keys(L"/join #mine");
             press_enter();
             app.network_pass = nullptr;
             EXPECT_TRUE(pump_until(app, [&] { return peer_received("JOIN #mine"); }));
             arrive({":Ann!a@h JOIN #mine"});
             for (int turns = 0; turns < 3 && !s->find_target("#mine"); ++turns) turn();
             chat_target* mine = s->find_target("#mine");
             EXPECT_NE(mine, nullptr);
             for (int turns = 0; turns < 3 && !document_of(*mine); ++turns) turn();
             return *mine;
         }},
    };
    int sender = 0;
    for (const auto& [how, go] : moves) {
        SCOPED_TRACE(how);
        type_in(chat);
        const std::string nick = "s" + std::to_string(sender);
        arrive({private_message(sender++), private_message(sender++)});
        turn();
        chat_target* half_made = s->find_target(nick);
        ASSERT_NE(half_made, nullptr);
        ASSERT_NE(document_of(*half_made), nullptr);
        ASSERT_FALSE(shown(*half_made));

        chat_target& went = go();
        ASSERT_NE(&went, &chat);
        ASSERT_NE(view_of(went), nullptr);
        for (int turns = 0; turns < 6 && !shown(*half_made); ++turns) turn();
        ASSERT_TRUE(shown(*half_made));
        EXPECT_EQ(main_frame().MDIGetActive(), frame_of(went));
        EXPECT_EQ(GetFocus(), view_of(went)->input.GetSafeHwnd());

        const std::wstring line = L"line for " + utf8_to_utf16(went.bare_name());
        type_keys(line);
        press_enter();
        app.network_pass = nullptr;
        EXPECT_TRUE(pump_until(app, [&] { return peer_received("PRIVMSG " + went.bare_name() + " :" + utf16_to_utf8(line)); }));
        for (int turns = 0; turns < 6; ++turns) turn();
    }
}

// The user's own window comes to the front with the chat windows' drawing held
// while it is made, and is drawn once it covers them, in the pass that made
// it: also while a window the network opened waits half-made.
TEST_F(WindowFlood, TheUsersOwnWindowIsDrawnInThePassThatMakesItWhileAnotherIsHalfMade)
{
    chat_target& channel = join("#chat");
    type_in(channel);
    BOOL maximised = FALSE;
    main_frame().MDIGetActive(&maximised);
    ASSERT_TRUE(maximised) << "the user's own is drawn with the drawing held only over a maximised window";
    for (const bool with_half_made : {false, true}) {
        SCOPED_TRACE(with_half_made ? "a window half-made" : "none half-made");
        const std::string mine = with_half_made ? "#two" : "#one";
        if (with_half_made) {
            arrive({private_message(1), private_message(2)});
            turn(false);
            ASSERT_NE(document_of(*s->find_target("s1")), nullptr);
            ASSERT_FALSE(shown(*s->find_target("s1")));
        }
        ask_to_join(mine);
        arrive({":Ann!a@h JOIN " + mine});
        const paints painted(true);
        turn(false);
        chat_target* own = s->find_target(mine);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(document_of(*own), nullptr) << "made in the pass that read its join";
        const HWND front = frame_of(*own)->GetSafeHwnd();
        EXPECT_EQ(main_frame().MDIGetActive()->GetSafeHwnd(), front);
        EXPECT_TRUE(std::any_of(painted.painted().begin(), painted.painted().end(), [&](HWND window) {
            return window == front || IsChild(front, window);
        })) << "no paint of the new window in its pass";
        for (int turns = 0; turns < 8; ++turns) turn();
    }
}

TEST_F(WindowFlood, APassThatThrowsStillEnds)
{
    app.network_pass = []() -> bool { throw std::runtime_error("the network pass failed"); };
    EXPECT_THROW(app.OnIdle(0), std::runtime_error);
    app.network_pass = nullptr;
    EXPECT_FALSE(app.output_batch.in_pass());
    // A window asked for afterwards is made at once, not queued for a pass
    // that is long over.
    chat_target* asked = s->get_target("friend", true, false);
    ASSERT_NE(asked, nullptr);
    EXPECT_NE(document_of(*asked), nullptr);
}

}  // namespace

TEST_F(WindowFlood, AFloodIntoTheChannelTheUserReadsNeverMarksItsTabNorFlashesAWindow)
{
    app.settings.FlashWindow = true;
    flashes.clear();
    CQuillmereView::flash_window = &record_flash;
    const struct restore {
        ~restore() { CQuillmereView::flash_window = ::FlashWindowEx; }
    } restored;
    app.m_pMainWnd->SetForegroundWindow();
    ask_to_join("#flood");
    arrive({":Ann!a@h JOIN #flood", ":irc.test 353 Ann = #flood :Ann bob", ":irc.test 366 Ann #flood :End"});
    turn();
    chat_target* channel = s->find_target("#flood");
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(document_of(*channel), nullptr) << "made after the pass that read the join";
    ASSERT_EQ(main_frame().MDIGetActive(), frame_of(*channel)) << "in front, as the user asked for it";

    CTabBar& tabs = frame().tab_bar;
    const auto attention = [&] {
        const int tab = tabs.find_tab(channel);
        std::string said;
        if (tabs.tab_control().GetItemState(tab, TCIS_HIGHLIGHTED) != 0) said += " highlighted";
        if (tabs.tab_control().GetItemImage(tab) != target_icon_index(*channel, false)) said += " other icon";
        if (tabs.flash_timer(channel)) said += " flashing";
        if (view_of(*channel)->icon_flashing()) said += " frame icon flashing";
        if (!flashes.empty()) said += " window flashed";
        return said;
    };
    EXPECT_EQ(attention(), "") << "as its window came";

    // Passes that leave bytes waiting, then the one that runs the network dry;
    // its lines show with the pass after it.
    constexpr int passes_of_flood = 12;
    constexpr int lines_a_pass = 200;
    network_busy = true;
    for (int pass = 0; pass < passes_of_flood; ++pass) {
        if (pass == passes_of_flood - 1) network_busy = false;
        std::vector<std::string> lines;
        for (int i = 0; i < lines_a_pass; ++i)
            lines.push_back(":bob!b@h PRIVMSG #flood :line " + std::to_string(pass * lines_a_pass + i));
        arrive(lines);
        turn();
        EXPECT_EQ(attention(), "") << "pass " << pass;
    }
    turn();
    const std::wstring last = L"line " + std::to_wstring(passes_of_flood * lines_a_pass - 1);
    EXPECT_NE(copied_text(view_of(*channel)->output.GetSafeHwnd()).find(last), std::wstring::npos);
    EXPECT_EQ(attention(), "") << "after the last line";
}
