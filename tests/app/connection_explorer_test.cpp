// The connection explorer's tree: its order, its unread marks and counts, the
// context menu's close, and the way it and the chat windows follow each other.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/connection_bars_fixture.h"
#include "app/message_counter.h"
#include "app/output_batch.h"
#include "foundation/text_conversion.h"
#include "framework/ui_hooks.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"

namespace {

using namespace app_test;
using namespace std::chrono_literals;

// Feeds IRC lines to a started program and reads back what its two connection trees, the explorer
// and the monitor, show: item order, text, counts and bold marks. Both trees are the same class
// and follow the same session, but each keeps its own sort order, and only the explorer follows
// the active window. Changes inside an output pass reach the trees when the pass is flushed, which
// may wait for a later pass, so several tests open and end passes by hand. Others send commands,
// keys and clicks to the trees and check the windows, or the lines the peer received.
int sign(int value)
{
    // Only the sign of a comparison is promised, not its size: a result of -32 and one of -1 both
    // become -1.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

TEST(ExplorerNames, FoldAsciiCompareSignedBytesAndPutAPrefixFirst)
{
    // As signed bytes 0x80 is -128, 0xC3 is -61 and 0xFF is -1, so all three come before every
    // ASCII character, even 0x7F, which is 127.
    struct name_case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"abc", "ABD", -1},
        {"Net", "net", 0},
        {"ab", "abc", -1},
        {"\x80z", "a", -1},       // a byte of 0x80 or more before every ASCII character
        {"\xC3\xA9", "\x7F", -1},
        {"b", "\xFF", 1},
        {"", "", 0},
        {"[x", "{x", -1},         // no IRC case mapping: only A to Z fold
    };
    // Each pair is also compared the other way round, where the sign must flip; a sort needs that
    // to give a consistent order.
    for (const name_case& c : cases) {
        EXPECT_EQ(sign(compare_explorer_names(c.a, c.b)), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(sign(compare_explorer_names(c.b, c.a)), -c.order) << c.b << " / " << c.a;
    }
}

using ConnectionExplorer = ConnectionBars;

TEST_F(ConnectionExplorer, TheServerComesFirstThenChannelsThenQueriesByTimeOrByName)
{
    chat_target& b = join("#b");
    chat_target& a = join("#a");
    chat_target& accented = join("#\xC3\xA9t");
    chat_target& zed = query_from("Zed");
    chat_target& amy = query_from("amy");
    chat_target* server = s->get_server_target(false);
    ASSERT_NE(server, nullptr);

    const std::vector<chat_target*> by_time{server, &b, &a, &accented, &zed, &amy};
    // The server stays first and channels stay before queries; names decide only within a group.
    // The byte 0xC3 puts the accented channel before #a, and folding puts amy before Zed.
    const std::vector<chat_target*> by_name{server, &accented, &a, &b, &amy, &zed};
    for (CConnectionExplorer* bar : {&explorer(), &monitor()}) {
        EXPECT_EQ(target_order(*bar, *s), by_time) << "a new item is sorted in by time";
        bar->SendMessage(WM_COMMAND, ID_SORT_ALPHABETICALLY);
        EXPECT_EQ(target_order(*bar, *s), by_name);
        // A new name sorts again only in alphabetical order.
        serve(":amy!a@h NICK aaron");
        EXPECT_EQ(target_order(*bar, *s), by_name);
        // The name zoe belongs after Zed, so the query must move. The change to aaron before it
        // kept its place ahead of Zed and could not show that a sort took place.
        serve(":aaron!a@h NICK zoe");
        EXPECT_EQ(target_order(*bar, *s), (std::vector<chat_target*>{server, &accented, &a, &b, &zed, &amy}));
        bar->SendMessage(WM_COMMAND, ID_SORT_BY_TIME);
        EXPECT_EQ(target_order(*bar, *s), by_time);
        // Gives the query its first name back, because the second bar goes through the same steps
        // and expects amy.
        serve(":zoe!a@h NICK amy");
    }
    // The loop left both bars sorted by time, which is stored as 0; alphabetical order is stored
    // as 1.
    EXPECT_EQ(app.settings.ExplorerSort, 0);
    EXPECT_EQ(app.settings.MonitorSort, 0);
    explorer().SendMessage(WM_COMMAND, ID_SORT_ALPHABETICALLY);
    EXPECT_EQ(app.settings.ExplorerSort, 1);
    EXPECT_EQ(app.settings.MonitorSort, 0) << "each bar has its own order";
}

TEST_F(ConnectionExplorer, BackgroundMessagesMarkTheirTargetAndSessionAndActivationResetsThem)
{
    chat_target& a = join("#a");
    chat_target& c = join("#c");
    chat_target& b = join("#b");
    read_all();
    // Makes #b the active target whatever order read_all went through them in.
    b.activate();
    const HTREEITEM session_item = explorer().FindItem(*s);
    const std::wstring session_name = text_of(explorer(), session_item);
    ASSERT_FALSE(bold(explorer(), session_item));

    struct step {
        const char* line;
        const wchar_t* a_text;
        bool a_bold;
        const wchar_t* c_text;
        bool c_bold;
        const wchar_t* session_count;  // appended to the session's name
        // Counts the session's item too. The first JOIN makes both #a and the session bold, so 2;
        // the PART marks #c while the session is bold already and its count stays, so 1.
        int items_set;                 // in the explorer: only items whose look changed
    } steps[] = {
        {":Bob!b@h JOIN #a", L"#a", true, L"#c", false, L"", 2},          // bold without a count
        {":Bob!b@h PRIVMSG #a :one", L"#a (1)", true, L"#c", false, L" (1)", 2},
        {":Bob!b@h NOTICE #a :two", L"#a (2)", true, L"#c", false, L" (2)", 2},
        {":Bob!b@h PART #c", L"#a (2)", true, L"#c", true, L" (2)", 1},
        {":Bob!b@h PRIVMSG #c :three", L"#a (2)", true, L"#c (1)", true, L" (3)", 2},
        {":Bob!b@h PRIVMSG #b :active", L"#a (2)", true, L"#c (1)", true, L" (3)", 0},  // the active one: nothing
        {":Bob!b@h JOIN #a", L"#a (2)", true, L"#c (1)", true, L" (3)", 0},  // bold already, nothing counted
        {":Bob!b@h MODE #c +v Bob", L"#a (2)", true, L"#c (1)", true, L" (3)", 0},
    };
    for (const step& st : steps) {
        // A new counter for each step, so the number covers this line alone.
        const message_counter updates(explorer().tree.GetSafeHwnd(), TVM_SETITEMW);
        serve(st.line);
        EXPECT_EQ(updates.count(), st.items_set) << st.line;
        for (CConnectionExplorer* bar : {&explorer(), &monitor()}) {
            EXPECT_EQ(text_of(*bar, bar->FindItem(a)), st.a_text) << st.line;
            EXPECT_EQ(bold(*bar, bar->FindItem(a)), st.a_bold) << st.line;
            EXPECT_EQ(text_of(*bar, bar->FindItem(c)), st.c_text) << st.line;
            EXPECT_EQ(bold(*bar, bar->FindItem(c)), st.c_bold) << st.line;
            // The active channel must stay plain in every step, also in the one that writes to it.
            EXPECT_EQ(text_of(*bar, bar->FindItem(b)), L"#b") << st.line;
            EXPECT_FALSE(bold(*bar, bar->FindItem(b))) << st.line;
            EXPECT_EQ(text_of(*bar, bar->FindItem(*s)), session_name + st.session_count) << st.line;
            EXPECT_TRUE(bold(*bar, bar->FindItem(*s))) << st.line;
        }
    }

    // Reading #a takes its 2 off the session's 3. The session stays bold with the 1 left from #c,
    // until that is read too.
    a.activate();
    EXPECT_EQ(text_of(explorer(), explorer().FindItem(a)), L"#a");
    EXPECT_FALSE(bold(explorer(), explorer().FindItem(a)));
    EXPECT_EQ(text_of(explorer(), session_item), session_name + L" (1)");
    EXPECT_TRUE(bold(explorer(), session_item));
    c.activate();
    EXPECT_EQ(text_of(explorer(), session_item), session_name);
    EXPECT_FALSE(bold(explorer(), session_item));
}

TEST_F(ConnectionExplorer, TheCountFollowsTheChannelsOwnNameBeforeItsModesAndTopic)
{
    chat_target& a = join("#a");
    // The topic (332) and the modes (324) become part of the target's name, so the item's text is
    // more than the channel's own name.
    serve(":irc.test 332 Ann #a :a long topic that a narrow tree cuts off");
    serve(":irc.test 324 Ann #a +nt");
    chat_target& b = join("#b");
    read_all();
    b.activate();
    const std::wstring title = utf8_to_utf16(a.name());
    ASSERT_EQ(title, L"#a (+nt) - a long topic that a narrow tree cuts off");
    for (CConnectionExplorer* bar : {&explorer(), &monitor()}) EXPECT_EQ(text_of(*bar, bar->FindItem(a)), title);

    serve(":Bob!b@h PRIVMSG #a :one");
    serve(":Bob!b@h PRIVMSG #a :two");
    // The count goes in right after #a, ahead of modes and topic, not at the end of the text.
    for (CConnectionExplorer* bar : {&explorer(), &monitor()})
        EXPECT_EQ(text_of(*bar, bar->FindItem(a)), L"#a (2) (+nt) - a long topic that a narrow tree cuts off");
}

TEST_F(ConnectionExplorer, AFloodIntoABackgroundChannelSetsItsItemOnceWhenThePassEnds)
{
    chat_target& a = join("#a");
    chat_target& b = join("#b");
    read_all();
    b.activate();
    const HWND tree = explorer().tree.GetSafeHwnd();
    message_counter settings_of_items(tree, TVM_SETITEMW);
    // Until end_pass the messages only gather; the tree must still show the plain name after all
    // 1000.
    app.output_batch.begin_pass();
    for (int i = 0; i < 1000; ++i) say("#a", "line " + std::to_string(i));
    EXPECT_EQ(text_of(explorer(), explorer().FindItem(a)), L"#a") << "nothing reaches the tree inside the pass";
    app.output_batch.end_pass(GetTickCount64());
    // Right after another flush the pass's changes wait for one that brings nothing.
    app.output_batch.begin_pass();
    app.output_batch.end_pass(GetTickCount64());
    EXPECT_EQ(text_of(explorer(), explorer().FindItem(a)), L"#a (1000)");
    EXPECT_TRUE(bold(explorer(), explorer().FindItem(a)));
    // The counter has watched since before the pass, so updating for each message would have given
    // about a thousand or more.
    EXPECT_LE(settings_of_items.count(), 2) << "the target's item and its session's, once each";
}

TEST_F(ConnectionExplorer, ASessionThatAlreadyHoldsTargetsBringsThemAlong)
{
    chat_target& a = join("#a");
    chat_target& zed = query_from("Zed");
    CConnectionExplorer bar(app.core(), *app.theme_manager, true);
    ASSERT_TRUE(bar.Create(&frame(), WS_CHILD | CBRS_LEFT, AFX_IDW_CONTROLBAR_LAST));
    // The program does not know this bar, so the test announces the session itself, after its
    // targets already exist.
    bar.session_added(*s);
    EXPECT_EQ(target_order(bar, *s), (std::vector<chat_target*>{s->get_server_target(false), &a, &zed}));
    // The window is a child of the main frame but the bar is a local object, so the window is
    // destroyed before the object goes.
    bar.DestroyWindow();
}

// Counts the items put into a tree while it draws and while its drawing is
// held. One put in while it draws is drawn over every row below it, one call
// to the window manager each: with thousands of conversations held, thousands.
class tree_insertions {
public:
    explicit tree_insertions(HWND tree) : tree_(tree)
    {
        // The window keeps a pointer to this object until the destructor removes the procedure.
        // That is why copying is deleted, and why the object must not outlive its use on this
        // tree.
        SetWindowSubclass(tree_, &procedure, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~tree_insertions() { RemoveWindowSubclass(tree_, &procedure, 1); }
    tree_insertions(const tree_insertions&) = delete;
    tree_insertions& operator=(const tree_insertions&) = delete;
    int drawn() const { return drawn_; }
    int held() const { return held_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                      DWORD_PTR data)
    {
        auto* const self = reinterpret_cast<tree_insertions*>(data);
        // Follows the drawing state from the messages themselves. It starts as drawing, so the
        // object has to be made while the tree's drawing is not held.
        if (message == WM_SETREDRAW) self->drawing_ = wparam != FALSE;
        // Counts the requests as they arrive, before the tree handles them, and then passes every
        // message on.
        if (message == TVM_INSERTITEMW) ++(self->drawing_ ? self->drawn_ : self->held_);
        return DefSubclassProc(window, message, wparam, lparam);
    }

    HWND tree_;
    bool drawing_ = true;
    int drawn_ = 0;
    int held_ = 0;
};

TEST_F(ConnectionExplorer, NewConversationsGoIntoBothTreesWithTheirDrawingHeld)
{
    chat_target& channel = join("#a");
    // The ways run in this order against one session, each bringing names that the ones before did
    // not, so each has to insert new items.
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"a private chat the user asks for",
         [&] {
             type_in(channel);
             type_keys(L"/query Zed");
             press_enter();
         }},
        {"a message from a new sender", [&] { say("Ann", "hello", "Yan"); }},
        {"new senders in one pass",
         [&] {
             app.output_batch.begin_pass();
             for (const char* nick : {"Xi", "Wu", "Vic"}) say("Ann", "hello", nick);
             app.output_batch.end_pass(GetTickCount64());
             // The first pass may leave its changes waiting if a flush came just before; this
             // empty one lets them through.
             app.output_batch.begin_pass();
             app.output_batch.end_pass(GetTickCount64());
         }},
        {"a channel joined", [&] { join("#b"); }},
    };
    for (const auto& [way, bring] : ways) {
        const tree_insertions in_explorer(explorer().tree.GetSafeHwnd());
        const tree_insertions in_monitor(monitor().tree.GetSafeHwnd());
        bring();
        pump();
        for (const tree_insertions* counted : {&in_explorer, &in_monitor}) {
            // Without this check the next one would also hold if nothing had been inserted at all.
            EXPECT_GT(counted->held(), 0) << way;
            EXPECT_EQ(counted->drawn(), 0) << way;
        }
    }
    for (const char* name : {"Zed", "Yan", "Xi", "Wu", "Vic", "#b"}) {
        const chat_target* target = s->find_target(name);
        ASSERT_NE(target, nullptr) << name;
        EXPECT_NE(explorer().FindItem(*target), nullptr) << name;
        EXPECT_NE(monitor().FindItem(*target), nullptr) << name;
    }
}

enum class closed { nothing, root, session_item, server_no, server_yes, channel };

// What closing one kind of item should do: whether QUIT is sent, whether the channel goes while
// the session stays, and how many boxes are shown. The channel's fate is checked only when no QUIT
// is sent.
struct close_case {
    const char* name;
    closed item;
    bool quits;
    bool channel_gone;
    std::size_t questions;
};

class ConnectionExplorerClose : public ConnectionBars, public testing::WithParamInterface<close_case> {};

TEST_P(ConnectionExplorerClose, CloseActsOnTheItemUnderThePointer)
{
    const close_case& c = GetParam();
    chat_target& channel = join("#a");
    // Only the case that wants yes gets it; an unexpected question is answered no and then shows
    // up in the count of boxes.
    app.answer_box = [&c](const shown_box&) { return c.item == closed::server_yes ? IDYES : IDNO; };
    HTREEITEM item = nullptr;
    switch (c.item) {
    case closed::nothing: break;
    case closed::root: item = explorer().tree.GetRootItem(); break;
    case closed::session_item: item = explorer().FindItem(*s); break;
    // Both cases close the same item; only the answer to the box differs.
    case closed::server_no:
    case closed::server_yes: item = explorer().FindItem(*s->get_server_target(false)); break;
    case closed::channel: item = explorer().FindItem(channel); break;
    }
    if (c.item != closed::nothing) {
        ASSERT_NE(item, nullptr);
    }
    // Sets the item directly, in place of a right click; null stands for the empty area below the
    // items.
    explorer().SetContextItem(item);
    explorer().SendMessage(WM_COMMAND, ID_CONNECTION_CLOSE);

    EXPECT_EQ(s->quit_sent(), c.quits);
    // QUIT ends every conversation of the session.
    if (!c.quits) {
        EXPECT_EQ(s->find_target("#a") == nullptr, c.channel_gone);
    }
    EXPECT_EQ(app.boxes.size(), c.questions);
    if (c.channel_gone) {
        // PART goes out over the network, so the peer sees it only after some pumping.
        EXPECT_TRUE(pump_until(app, [&] { return peer_received("PART #a"); }));
    }
    // The command took the item: a second one does nothing.
    const std::size_t questions = app.boxes.size();
    explorer().SendMessage(WM_COMMAND, ID_CONNECTION_CLOSE);
    EXPECT_EQ(app.boxes.size(), questions);
}

// The case names become part of the test names, where the framework allows only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Items, ConnectionExplorerClose,
                         testing::Values(close_case{"empty", closed::nothing, false, false, 0},
                                         close_case{"root", closed::root, true, false, 0},
                                         close_case{"session", closed::session_item, true, false, 0},
                                         // The question is whether to stay connected.
                                         close_case{"server_answered_no", closed::server_no, true, false, 1},
                                         close_case{"server_answered_yes", closed::server_yes, false, false, 1},
                                         close_case{"channel", closed::channel, false, true, 0}),
                         [](const testing::TestParamInfo<close_case>& info) { return std::string(info.param.name); });

TEST_F(ConnectionExplorer, TheKeyboardsMenuOpensAtTheSelectedItemAndActsOnIt)
{
    chat_target& a = join("#a");
    explorer().tree.SelectItem(explorer().FindItem(a));
    pump();
    RECT item{};
    // TRUE asks for the rectangle of the text, not of the whole row, so its left edge is where the
    // label starts.
    ASSERT_TRUE(explorer().tree.GetItemRect(explorer().FindItem(a), &item, TRUE));
    // The left edge at half height: a label from 20 to 36 gives 28. The tree reports client
    // coordinates and the menu takes screen ones, hence the conversion.
    POINT expected{item.left, (item.top + item.bottom) / 2};
    ClientToScreen(explorer().tree.m_hWnd, &expected);

    // Starts at the value that marks a menu opened by the keyboard, so if the hook is not called,
    // or gets that value unconverted, the comparison fails.
    POINT where{-1, -1};
    fw::ui_hooks hooks;
    hooks.popup_menu = [&](HMENU, UINT, POINT point, HWND) {
        where = point;
        // Zero means that nothing was picked from the menu; the test sends the command itself
        // afterwards.
        return 0u;
    };
    {
        fw::scoped_ui_hooks scope(std::move(hooks));
        // As the tree passes Shift+F10 on to its parent.
        explorer().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(explorer().tree.m_hWnd), -1);
    }
    EXPECT_EQ(where.x, expected.x);
    EXPECT_EQ(where.y, expected.y);
    // No item was set by the test: the command must find the one that opening the menu took from
    // the selection.
    explorer().SendMessage(WM_COMMAND, ID_CONNECTION_CLOSE);
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("PART #a"); }));
}

TEST_F(ConnectionExplorer, TheArrowsMoveTheSelectionOnlyAndEnterOrAClickOpensTheSelectedWindow)
{
    chat_target& zed = query_from("Zed");
    chat_target& a = join("#a");
    chat_target& b = join("#b");
    main_frame().MDIActivate(frame_of(a)->GetSafeHwnd());
    pump();
    ASSERT_EQ(main_frame().MDIGetActive(), frame_of(a));
    CTreeCtrl& tree = explorer().tree;
    tree.SetFocus();
    // As the keyboard gives a key: down, and the character Enter makes.
    const auto key = [&](WPARAM code) {
        tree.SendMessage(WM_KEYDOWN, code, 1);
        // A message sent straight to the window skips the translation of keys to characters, so
        // the character that Enter makes is sent by hand.
        if (code == VK_RETURN) tree.SendMessage(WM_CHAR, L'\r', 1);
        pump();
    };

    // The server window, #a, #b and Zed under the session: the arrows walk
    // them and the keyboard stays.
    tree.SelectItem(explorer().FindItem(*s->get_server_target(false)));
    // Zed was opened first but comes last, because queries follow channels. At each stop the
    // active window must still be #a.
    for (chat_target* next : {&a, &b, &zed}) {
        key(VK_DOWN);
        EXPECT_EQ(tree.GetSelectedItem(), explorer().FindItem(*next));
        EXPECT_EQ(GetFocus(), tree.m_hWnd);
        EXPECT_EQ(main_frame().MDIGetActive(), frame_of(a));
    }
    key(VK_RETURN);
    EXPECT_TRUE(pump_until(app, [&] { return main_frame().MDIGetActive() == frame_of(zed); }));
    EXPECT_EQ(app.core().sessions().last_activated(), &zed);

    RECT item{};
    ASSERT_TRUE(tree.GetItemRect(explorer().FindItem(b), &item, TRUE));
    // The middle of the label, in the tree's client coordinates, so that the click lands on the
    // item itself.
    const LPARAM middle = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    // Queued: the tree waits in the press for the release.
    tree.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, middle);
    tree.PostMessage(WM_LBUTTONUP, 0, middle);
    EXPECT_TRUE(pump_until(app, [&] { return main_frame().MDIGetActive() == frame_of(b); }));

    tree.SetFocus();
    tree.SelectItem(explorer().FindItem(*s));
    key(VK_RETURN);
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(b)) << "a session item opens nothing";

    // The other direction: activating a window moves the explorer's selection, here away from the
    // session item.
    main_frame().MDIActivate(frame_of(a)->GetSafeHwnd());
    EXPECT_TRUE(pump_until(app, [&] { return explorer().tree.GetSelectedItem() == explorer().FindItem(a); }));
    EXPECT_EQ(monitor().tree.GetSelectedItem() == monitor().FindItem(a), false) << "the monitor does not follow";
}

TEST_F(ConnectionExplorer, HostileNamesBecomeItemsAndTheirTargetsGoWithThem)
{
    const std::string long_name = "#" + std::string(10000, 'x');
    // The literal is split after \x03 because a hex escape takes every hex digit that follows;
    // joined, it would read the 4 as part of the same character.
    const std::string control_name = "#\x02\x03" "4\x0F\x16\x1F\x01\x7F";
    chat_target& long_channel = join(long_name);
    chat_target& control_channel = join(control_name);
    say(long_name, "hello");
    say(control_name, "hello");
    for (chat_target* target : {&long_channel, &control_channel}) {
        const HTREEITEM item = explorer().FindItem(*target);
        ASSERT_NE(item, nullptr);
        // The item must lead back to its target through its data, whatever the tree makes of the
        // text.
        EXPECT_EQ(reinterpret_cast<chat_target*>(explorer().tree.GetItemData(item)), target);
    }
    // Ann is the session's own nick, so this PART closes the channel here. The reference to it is
    // not used after this line.
    serve(":Ann!a@h PART " + long_name);
    EXPECT_EQ(s->find_target(long_name), nullptr);
    EXPECT_EQ(target_order(explorer(), *s).size(), 2u) << "the server and the other channel";
}

TEST_F(ConnectionExplorer, ABurstsItemsGoInAsEachPassesBudgetAllowsInOrderAndNoneIsLost)
{
    // Thousands of new conversations in one network pass, and then a network
    // that takes each pass's whole budget: the trees take the least share a
    // pass leaves them, the rest in the passes after, and the passes go on.
    constexpr int senders = 2000;
    // The explorer sorts by name while the monitor stays with time, so one burst checks both
    // orders.
    explorer().SendMessage(WM_COMMAND, ID_SORT_ALPHABETICALLY);
    chat_target* server = s->get_server_target(false);
    ASSERT_NE(server, nullptr);
    std::vector<std::string> burst;
    // Named so that the order by name is the reverse of the order of coming.
    for (int i = senders; i > 0; --i) burst.push_back("s" + std::to_string(100000 + i));
    int passes = 0;
    app.network_pass = [&] {
        ++passes;
        // The exchange empties the list, so the first pass brings all 2000 senders and later ones
        // only use up time.
        for (const std::string& nick : std::exchange(burst, {})) say("Ann", "hello", nick);
        Sleep(static_cast<DWORD>((output_batch::pass_budget + 5ms).count()));
        // Busy: the windows wait, and come at most four a second.
        return true;
    };
    app.OnWaitHandleSignalled();
    std::vector<chat_target*> by_time{server};
    for (int i = senders; i > 0; --i) by_time.push_back(s->find_target("s" + std::to_string(100000 + i)));
    // Every conversation exists after the first pass; only the items in the trees lag behind.
    ASSERT_EQ(std::count(by_time.begin(), by_time.end(), nullptr), 0);
    for (const CConnectionExplorer* bar : {&explorer(), &monitor()})
        EXPECT_LT(target_order(*bar, *s).size(), by_time.size()) << "the pass had no room for every item";

    // A conversation that goes while its item waits never gets one.
    chat_target* gone = by_time[senders - 1];
    gone->close();
    std::erase(by_time, gone);
    // The limit on passes ends the loop if an item is lost, and the comparisons below then fail
    // instead of the test hanging.
    while (passes < senders && (target_order(explorer(), *s).size() < by_time.size() ||
                                target_order(monitor(), *s).size() < by_time.size()))
        app.OnWaitHandleSignalled();
    EXPECT_GT(passes, 2);
    EXPECT_EQ(target_order(monitor(), *s), by_time);
    std::vector<chat_target*> by_name{server};
    // Reversed without its last step, which would be the server at the front of by_time; the
    // server is already in place.
    by_name.insert(by_name.end(), by_time.rbegin(), by_time.rend() - 1);
    EXPECT_EQ(target_order(explorer(), *s), by_name) << "sorted once the burst is in";
}

TEST_F(ConnectionExplorer, WhileABurstGoesOnABatchOfItemsLeavesTheNetworkThreeTimesWhatItTook)
{
    // Under load a batch of items costs hundreds of milliseconds, whatever it
    // holds: the tree lays itself out and scrolls after it. Each step brings
    // a new conversation and ends with a flush due.
    constexpr std::uint64_t batch_ms = 400;
    constexpr std::uint64_t step_ms = 150;
    constexpr int senders = 40;
    std::uint64_t now = 1000000;
    std::size_t items = target_order(explorer(), *s).size();
    // Stands in for a slow tree: whenever the number of items has changed since the last reading,
    // the clock jumps by 400 ms, as if the batch had taken that long.
    app.clock = [&] {
        if (const std::size_t shown = target_order(explorer(), *s).size(); shown != items) {
            items = shown;
            now += batch_ms;
        }
        return now;
    };
    std::vector<std::uint64_t> batches;
    for (int i = 0; i < senders; ++i) {
        output_batch::scoped_pass pass(app.output_batch);
        say("Ann", "hello", "s" + std::to_string(i));
        // Kept apart because reading the clock inside end may update items; comparing with items
        // afterwards could miss the batch.
        const std::size_t before = items;
        pass.end(now);
        if (target_order(explorer(), *s).size() != before) batches.push_back(now);
        now += step_ms;
    }
    ASSERT_GE(batches.size(), 2u);
    // Three times 400 gives at least 1200 ms between batches, far more than one step of 150, so
    // most passes must end without touching the tree.
    for (std::size_t i = 1; i < batches.size(); ++i)
        EXPECT_GE(batches[i] - batches[i - 1], 3 * batch_ms) << "batch " << i;
    // With everything in there would be 41 items, so fewer than 40 means that some are still held
    // back.
    EXPECT_LT(target_order(explorer(), *s).size(), static_cast<std::size_t>(senders));

    // Once the network had its share, the pass that brings nothing puts in the rest.
    now += 3 * batch_ms;
    {
        output_batch::scoped_pass pass(app.output_batch);
        pass.end(now);
    }
    // The clock refers to local variables, and the program outlives the test body, so it must be
    // taken away before they go.
    app.clock = nullptr;
    EXPECT_EQ(target_order(explorer(), *s).size(), static_cast<std::size_t>(senders) + 1) << "the server's and each sender's";
}

}  // namespace
