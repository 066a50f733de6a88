// The connection monitor's message list: which messages the selected node
// shows, how new ones join it, its columns, the double press that shows a
// message in its window, and the splitter beside the tree.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/connection_bars_fixture.h"
#include "app/list_drawing.h"
#include "app/message_counter.h"
#include "foundation/stored_files.h"
#include "foundation/text_conversion.h"
#include "irc/irc_message.h"
#include "irc/message_format.h"
#include "irc/session_manager.h"
#include "model/ignore_list.h"
#include "model/list_matching.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"

namespace {

using namespace app_test;

// Drives a live connection monitor through a test session and reads its message list back row by
// row. Lines spoken into channels reach the list directly, or wait inside an output pass until a
// pass ends far enough after the last batch. The fixture makes the monitor visible first, and then
// a selected tree node decides which messages are listed. Pass times are handed in and move
// forward, so tests need not sleep to get a batch. Further fixtures add scroll bar checks on a
// small, nearly full list, and column widths read from and written to the settings by bars created
// for that purpose.
class ConnectionMonitor : public ConnectionBars {
protected:
    // Shown, as the user sees it: a hidden monitor keeps no rows.
    void SetUp() override
    {
        // The base set-up has to come first, as the lines after it already use the app, the frame
        // and the monitor.
        ConnectionBars::SetUp();
        app.settings.DisplayMonitor = true;
        frame().ShowControlBar(&monitor(), TRUE, FALSE);
    }
    CScrolledList& rows() const { return monitor().list; }
    // Column 0 is the time, 1 the sender, 2 the target and 3 the text. The copy into a wstring
    // lets tests compare cells with plain wide literals.
    std::wstring cell(int row, int column) const { return std::wstring(rows().GetItemText(row, column)); }
    // Gives the text column only, from the top row down. As the newest message is at the bottom,
    // back() is the last one listed.
    std::vector<std::wstring> contents() const
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < rows().GetItemCount(); ++row) texts.push_back(cell(row, 3));
        return texts;
    }
    // Every message of every target at `base`, so that tests set the times they compare.
    void set_times(std::time_t base)
    {
        // The history hands out const messages, so the cast changes the stored time in place. Rows
        // already listed were placed by the old time, which is why the tests select a node again
        // after this.
        std::vector<chat_target*> all;
        s->collect_targets(all);
        for (chat_target* target : all)
            for (const irc_message& message : target->history()) const_cast<irc_message&>(message).time = base;
    }
    // Matches on the whole text, so each message of the target with that text gets the time, and a
    // text that is not there changes nothing.
    static void set_time(const chat_target& target, const std::string& text, std::time_t time)
    {
        for (const irc_message& message : target.history())
            if (message.text == text) const_cast<irc_message&>(message).time = time;
    }
    void select(HTREEITEM item) const { monitor().tree.SelectItem(item); }
    // A pass that ends a row interval after the last rows went in, so its rows go in as it ends.
    void end_pass_later()
    {
        later_ = std::max(later_, GetTickCount64()) + CConnectionExplorer::row_interval_ms;
        app.output_batch.end_pass(later_);
    }

private:
    std::uint64_t later_ = 0;
};

// Refills the list from the root, a session, a target and no selection at all, then checks that
// live messages obey the same choice. No selection lists the same messages as the root.
TEST_F(ConnectionMonitor, TheSelectedNodeChoosesTheMessagesInTimeOrderWithTiesInCollectionOrder)
{
    // The order of these joins matters: it is what puts a1 before b1 when both carry the same
    // second.
    chat_target& a = join("#a");
    chat_target& b = join("#b");
    say("#a", "a1");
    say("#a", "a2");
    say("#b", "b1");
    // Puts all messages so far, including any that the joins left, at 500. They then sort before
    // the three given times from 1000 up, and the cases can look at the end of the list alone.
    set_times(500);
    set_time(a, "a1", 1000);
    set_time(b, "b1", 1000);  // the same second as a1: #a was collected first
    set_time(a, "a2", 1001);

    struct refill_case {
        const char* name;
        HTREEITEM item;
        std::vector<std::wstring> last;
    } cases[] = {
        {"root", monitor().tree.GetRootItem(), {L"a1", L"b1", L"a2"}},
        {"session", monitor().FindItem(*s), {L"a1", L"b1", L"a2"}},
        {"target", monitor().FindItem(b), {L"b1"}},
        {"none", nullptr, {L"a1", L"b1", L"a2"}},
    };
    for (const refill_case& c : cases) {
        select(monitor().FindItem(a));  // a change of selection each time
        select(c.item);
        const std::vector<std::wstring> shown = contents();
        ASSERT_GE(shown.size(), c.last.size()) << c.name;
        // Compares only the tail, because older messages may stand above it. The size check before
        // it keeps the iterator arithmetic inside the vector.
        EXPECT_EQ(std::vector<std::wstring>(shown.end() - static_cast<std::ptrdiff_t>(c.last.size()), shown.end()),
                  c.last)
            << c.name;
        const int last = rows().GetItemCount() - 1;
        std::string expected_time;
        format_local_time("%H:%M:%S", 1001, expected_time);
        // The cases with three texts all end in a2, sent by Bob to #a at 1001, so the other
        // columns of the last row are known. The #b case ends in b1, which these values do not
        // fit.
        if (c.last.size() == 3) {
            EXPECT_EQ(cell(last, 0), std::wstring(expected_time.begin(), expected_time.end())) << c.name;
            EXPECT_EQ(cell(last, 1), L"Bob") << c.name;
            EXPECT_EQ(cell(last, 2), L"#a") << c.name;
        }
    }

    // A live message joins only the node that covers it.
    select(monitor().FindItem(b));
    const int before = rows().GetItemCount();
    {
        // The counter covers just the one line spoken in this block. The test's own question about
        // the row count comes after the block and is not counted.
        const message_counter received(rows().GetSafeHwnd(), message_counter::every_message);
        say("#a", "a3");
        EXPECT_EQ(received.count(), 0) << "what the node does not cover asks nothing of the list";
    }
    EXPECT_EQ(rows().GetItemCount(), before);
    say("#b", "b2");
    EXPECT_EQ(rows().GetItemCount(), before + 1);
    // Rows count from 0, so the old number of rows is the index of the row just added.
    EXPECT_EQ(cell(before, 3), L"b2");
}

TEST_F(ConnectionMonitor, TheListKeepsTheNewestMessagesUpToTheBufferSize)
{
    app.core().set_option_value(300);
    chat_target& a = join("#a");
    for (int i = 0; i < 150; ++i) say("#a", "line " + std::to_string(i));
    set_times(500);
    // Gives each line its own second, so time order is the same as the order of the numbers and no
    // tie has to be settled.
    for (int i = 0; i < 150; ++i) set_time(a, "line " + std::to_string(i), 1000 + i);

    struct limit_case {
        std::int32_t limit;
        std::size_t rows;
        const wchar_t* first;
    } cases[] = {{100, 100, L"line 50"}, {0, 1, L"line 149"}, {-5, 1, L"line 149"}, {1000, 0, nullptr}};
    for (const limit_case& c : cases) {
        app.settings.FormatBufferSize = c.limit;
        // The limit takes effect as the list is filled again. The round before ended on #a, so the
        // root is selected in between to make selecting #a a real change.
        select(monitor().tree.GetRootItem());
        select(monitor().FindItem(a));
        if (c.first) {
            EXPECT_EQ(static_cast<std::size_t>(rows().GetItemCount()), c.rows) << c.limit;
            EXPECT_EQ(cell(0, 3), c.first) << c.limit;
        } else {
            EXPECT_GE(rows().GetItemCount(), 150) << "everything the history holds";
        }
        EXPECT_EQ(cell(rows().GetItemCount() - 1, 3), L"line 149") << c.limit;
    }

    app.settings.FormatBufferSize = 100;
    select(monitor().tree.GetRootItem());
    select(monitor().FindItem(a));
    say("#a", "line 150");
    EXPECT_EQ(rows().GetItemCount(), 100);
    EXPECT_EQ(cell(0, 3), L"line 51");
    EXPECT_EQ(cell(99, 3), L"line 150");
}

TEST_F(ConnectionMonitor, ActionsAreFormattedAndTextIsReadAsTheWindowsEncodingSays)
{
    join("#a");
    select(monitor().FindItem(*s->find_target("#a")));
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the A and C of ACTION would become part of the first character.
    say("#a", "\x01" "ACTION waves\x01");
    const std::wstring action = cell(rows().GetItemCount() - 1, 3);
    EXPECT_NE(action.find(L"waves"), std::wstring::npos);
    EXPECT_NE(action.find(L"Bob"), std::wstring::npos);
    EXPECT_EQ(action.find(L'\x01'), std::wstring::npos);
    EXPECT_EQ(action.find_first_of(L"\r\n"), std::wstring::npos) << "a list row ends with the text";
    // Bold, reset and colour codes leave no trace in the row, and the colour number 4 goes with
    // its code. The literals are split here too, since both b and 4 are hex digits.
    say("#a", "\x02" "bold\x0F and \x03" "4red");
    EXPECT_EQ(cell(rows().GetItemCount() - 1, 3), L"bold and red");
    // A status text of several lines (a network error's) is one line of the list.
    irc_message error(static_cast<std::uint32_t>(s->next_message_id()), message_origin::received);
    // The search text runs across the places where the status changes line, so it is found only if
    // the breaks have become single spaces.
    error.text = app.core().format_network_error(10061, "Connection refused.");
    s->find_target("#a")->deliver(error);
    const std::wstring status = cell(rows().GetItemCount() - 1, 3);
    EXPECT_NE(status.find(L"occurred. Connection refused. (error 10061)"), std::wstring::npos) << utf16_to_utf8(status);

    // With the value 1 the bytes C3 A9 are read as UTF-8 and give one character, U+00E9. The
    // setting is changed between messages and holds for the next one spoken.
    app.settings.FormatEncoding = 1;
    say("#a", "caf\xC3\xA9");
    EXPECT_EQ(cell(rows().GetItemCount() - 1, 3), L"caf\u00E9");

    app.settings.FormatEncoding = 0;
    const std::string ansi = "caf\xE9 \x80";
    say("#a", ansi);
    // The expected text is worked out with the machine's own ANSI code page, so the check holds
    // whichever code page that is. The six bytes and their terminator fit well within 16
    // characters.
    wchar_t expected[16] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, expected, 16);
    EXPECT_EQ(cell(rows().GetItemCount() - 1, 3), expected) << "the bytes unchanged, in the ANSI code page";
}

// Follows one typed command to three places: the peer gets the password itself, while the
// monitor's row and the service's window show stars in its place.
TEST_F(ConnectionMonitor, APasswordTypedForAServiceGoesOutWholeAndShowsHiddenInTheListAndTheWindow)
{
    chat_target& a = join("#a");
    // The session node covers every target, so it lists the message to the service even though
    // that conversation does not exist yet when the node is selected.
    select(monitor().FindItem(*s));
    a.process_input("/msg NickServ IDENTIFY hunter2", false);
    chat_target* service = s->find_target("NickServ");
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("PRIVMSG NickServ :IDENTIFY hunter2"); }));
    ASSERT_FALSE(contents().empty());
    // Eight stars stand for a password of seven characters, so the row does not give away its
    // length.
    EXPECT_EQ(contents().back(), L"IDENTIFY ********");
    const std::wstring shown = copied_text(view_of(*service)->output.GetSafeHwnd());
    EXPECT_NE(shown.find(L"IDENTIFY ********"), std::wstring::npos) << utf16_to_utf8(shown);
    EXPECT_EQ(shown.find(L"hunter2"), std::wstring::npos);
}

// Records what the target asks its views to show.
class shown_messages final : public chat_target_observer {
public:
    // Registers for as long as the object lives and takes itself off again in the destructor. It
    // keeps only a reference, so the target must outlive it.
    explicit shown_messages(chat_target& target) : target_(target) { target.add_observer(this); }
    ~shown_messages() { target_.remove_observer(this); }
    void show_message(chat_target&, irc_message& message) override { ids.push_back(message.id); }
    std::vector<std::uint32_t> ids;

private:
    chat_target& target_;
};

// Sends the monitor the notice a list view gives for a double press, first beside the rows and
// then on one, and ends with an id that belongs to no message.
TEST_F(ConnectionMonitor, ADoublePressShowsTheMessageInItsWindowAndAGoneMessageNothing)
{
    chat_target& a = join("#a");
    say("#a", "look here");
    // Joining #b afterwards brings its window to the front. Without that #a would be active
    // already, and the press could not be seen to switch windows.
    chat_target& b = join("#b");
    pump();
    ASSERT_EQ(main_frame().MDIGetActive(), frame_of(b));
    select(monitor().FindItem(a));
    const int row = rows().GetItemCount() - 1;
    ASSERT_EQ(cell(row, 3), L"look here");
    shown_messages shown(a);

    NMITEMACTIVATE press{};
    press.hdr.hwndFrom = rows().GetSafeHwnd();
    press.hdr.idFrom = CConnectionExplorer::list_id;
    press.hdr.code = NM_DBLCLK;
    // A list view reports -1 when the press hits no item, so this must not be taken as a row
    // index.
    press.iItem = -1;
    monitor().SendMessage(WM_NOTIFY, CConnectionExplorer::list_id, reinterpret_cast<LPARAM>(&press));
    pump();
    EXPECT_TRUE(shown.ids.empty()) << "no row was hit";

    press.iItem = row;
    monitor().SendMessage(WM_NOTIFY, CConnectionExplorer::list_id, reinterpret_cast<LPARAM>(&press));
    // The notice is sent and returns at once, but the message may be shown later from the queue,
    // so the test pumps until the observer has heard of it.
    EXPECT_TRUE(pump_until(app, [&] { return !shown.ids.empty(); }));
    EXPECT_EQ(shown.ids, std::vector<std::uint32_t>{a.history().back().id});
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(a));

    // Brings #b to the front again, so that a wrongly handled id would show itself as a change of
    // window as well as a second recorded id.
    main_frame().MDIActivate(frame_of(b)->GetSafeHwnd());
    pump();
    monitor().PostMessage(CConnectionExplorer::show_message_message, 0xFFFFFFF0u);
    pump();
    EXPECT_EQ(shown.ids.size(), 1u);
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(b));
}

// Moves the mouse over the monitor while it holds the capture, as in a drag of the splitter. The
// width follows the pointer but stops at 64 and 256, and the tree and the list must agree with it
// after each move.
TEST_F(ConnectionMonitor, TheSplitterSetsTheTreeWidthBetween64And256)
{
    ASSERT_TRUE(monitor().IsWindowVisible());
    struct drag {
        int x;
        int width;
    } drags[] = {{10, 64}, {-40, 64}, {100, 100}, {1000, 256}, {256, 256}, {64, 64}};
    for (const drag& d : drags) {
        monitor().SetCapture();
        // The cast through short keeps a negative position intact in the 16-bit half of the
        // parameter. For -40 the half holds 65496: read as signed it gives the lower end, 64, but
        // read as unsigned it would give 256.
        monitor().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(static_cast<short>(d.x)), 5));
        EXPECT_EQ(monitor().width, d.width) << d.x;
        RECT tree;
        monitor().tree.GetWindowRect(&tree);
        EXPECT_EQ(tree.right - tree.left, d.width) << d.x;
        // Measures the frame around the list, not the list itself, and checks that it starts
        // exactly where the tree ends, without gap or overlap.
        RECT list;
        GetWindowRect(monitor().list.frame(), &list);
        EXPECT_EQ(list.left, tree.right) << d.x;
    }
    monitor().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 5));
    EXPECT_EQ(GetCapture(), nullptr) << "a move without the button lets go";
    EXPECT_EQ(monitor().width, 64);
}

// Covers both ways of changing visibility: between passes, where showing the monitor fills it from
// the messages that exist, and in the middle of a pass, where rows are already waiting.
TEST_F(ConnectionMonitor, AHiddenMonitorKeepsNoRowsAndShownTakesTheNewestMessages)
{
    join("#a");
    select(monitor().tree.GetRootItem());
    frame().ShowControlBar(&monitor(), FALSE, FALSE);
    app.output_batch.begin_pass();
    say("#a", "while hidden");
    // The pass is open and would hold a row for a visible monitor, so a count of zero means the
    // hidden one did not even queue it.
    EXPECT_EQ(monitor().waiting_rows(), 0u);
    end_pass_later();

    frame().ShowControlBar(&monitor(), TRUE, FALSE);
    ASSERT_GT(rows().GetItemCount(), 0);
    EXPECT_EQ(cell(rows().GetItemCount() - 1, 3), L"while hidden");

    // Shown or hidden inside a pass, it takes the messages after that as it is now.
    app.output_batch.begin_pass();
    say("#a", "shown");
    const std::size_t waiting = monitor().waiting_rows();
    EXPECT_GT(waiting, 0u);
    frame().ShowControlBar(&monitor(), FALSE, FALSE);
    say("#a", "hidden in the pass");
    // Hiding does not throw away the rows that wait, and a line spoken meanwhile adds none, so the
    // count stands still.
    EXPECT_EQ(monitor().waiting_rows(), waiting);
    frame().ShowControlBar(&monitor(), TRUE, FALSE);
    say("#a", "shown in the pass");
    end_pass_later();
    pump();
    ASSERT_GT(rows().GetItemCount(), 0);
    EXPECT_EQ(cell(rows().GetItemCount() - 1, 3), L"shown in the pass");
}

// A list change of many rows is one line in the server window and the monitor,
// however many rows it took: a line per row kept a thousand-row Delete busy for
// a minute under Wine.
TEST_F(ConnectionMonitor, DeletingAThousandIgnoreEntriesIsOneLine)
{
    select(monitor().tree.GetRootItem());
    chat_target& server_window = *s->get_server_target(false);
    {
        // Groups the thousand additions into one action. The summary line is there once the block
        // has ended, which is why it is checked only after it.
        const stored_files::action filling(app.core().stored_files());
        for (int row = 0; row < 1000; ++row)
            app.core().ignore_list().add(s->server().id(), read_stored_mask("n" + std::to_string(row)));
    }
    EXPECT_EQ(server_window.history().back().text, "1000 entries have been added to the ignore list");
    // Counted after the filling has reported itself, so the deletion has to account for exactly
    // one more line.
    const std::size_t lines = server_window.history().size();

    const auto started = std::chrono::steady_clock::now();
    with_dialogs(app, ID_IGNORE_LIST, {{IDD_IGNORE_LIST, [](CWnd& dialog) {
                     LVITEMW every{};
                     every.stateMask = every.state = LVIS_SELECTED;
                     // An item index of -1 applies the state to every row, which selects all
                     // thousand entries with one message before Delete is pressed.
                     dialog.SendDlgItemMessage(IDC_ENTRY_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(&every));
                     press(dialog, IDC_DELETE);
                 }}});
    // Pumps before the clock is read, so the time covers what the deletion leaves in the queue
    // too, and the monitor has its row when the contents are read.
    pump();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("delete_seconds", std::to_string(seconds));

    EXPECT_TRUE(app.core().ignore_list().empty());
    ASSERT_EQ(server_window.history().size(), lines + 1);
    EXPECT_EQ(server_window.history().back().text, "1000 entries have been removed from the ignore list");
    const std::vector<std::wstring> shown = contents();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), L"1000 entries have been removed from the ignore list"), 1);
    EXPECT_LT(seconds, 20.0) << "far from the minute a line per row took, whatever the machine's load";
}

TEST_F(ConnectionMonitor, TheNewestRowIsNeverUnderTheListsOwnScrollBar)
{
    join("#a");
    select(monitor().tree.GetRootItem());
    const HWND list = rows().m_hWnd;
    // Asks for the last row's bounds and checks that its top and bottom lie within the client
    // area. The count is read on each call, so it can be used again after rows are added or the
    // size changes.
    const auto newest_whole = [&] {
        RECT client{};
        GetClientRect(list, &client);
        RECT newest{};
        // LVM_GETITEMRECT takes the part wanted through the left field and then overwrites it with
        // the result, so the field must be set before the call.
        newest.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(rows().GetItemCount() - 1),
                     reinterpret_cast<LPARAM>(&newest));
        return newest.top >= client.top && newest.bottom <= client.bottom;
    };
    // The columns just fill the empty list: the vertical scroll bar that the
    // rows bring takes room, and a horizontal one comes with it.
    rows().DeleteAllItems();
    RECT client{};
    GetClientRect(list, &client);
    int others = 0;
    for (int column = 0; column < 3; ++column)
        others += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    // Gives the text column whatever the other three leave, so the four together are exactly as
    // wide as the list. With 900 pixels and 300 taken, it gets 600; any width then lost to a
    // vertical bar makes the columns too wide.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 3, client.right - others);
    ASSERT_FALSE(IsWindowVisible(rows().horizontal_bar()) || IsWindowVisible(rows().vertical_bar()));

    // The rows come in one batch as the monitor is shown again.
    frame().ShowControlBar(&monitor(), FALSE, FALSE);
    for (int i = 0; i < 40; ++i) say("#a", "line " + std::to_string(i));
    frame().ShowControlBar(&monitor(), TRUE, FALSE);
    ASSERT_EQ(cell(rows().GetItemCount() - 1, 3), L"line 39");
    EXPECT_TRUE(IsWindowVisible(rows().horizontal_bar()));
    EXPECT_TRUE(IsWindowVisible(rows().vertical_bar()));
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) << "the list draws no bars itself";
    EXPECT_TRUE(newest_whole()) << "after the batch";

    // The heights go down, up and down again, since the newest row could be cut off either way.
    // The layout has to be worked out anew for a height to take effect.
    for (const int height : {120, 200, 90}) {
        monitor().height = height;
        frame().RecalcLayout();
        EXPECT_TRUE(newest_whole()) << "at a height of " << height;
    }
}

// The list would make and free a bitmap for every image of every row it
// draws: the monitor draws the first column of the plain rows itself, from
// images drawn once, and the picture is the list's own.
TEST_F(ConnectionMonitor, TheMonitorDrawsThePlainRowsFirstColumnAsTheListDoes)
{
    join("#a");
    for (int i = 0; i < 10; ++i) say("#a", "line " + std::to_string(i));
    query_from("Zed");
    // A private message in a query gives another kind of row than the channel lines, and its 300
    // extra letters make the text run past the edge of its column.
    say("Ann", "a private line, longer than the list is wide: " + std::string(300, 'x'), "Zed");
    select(monitor().tree.GetRootItem());
    monitor().height = 200;
    frame().RecalcLayout();
    const HWND list = rows().m_hWnd;
    const int count = rows().GetItemCount();
    const int per_page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(per_page, 3);
    rows().EnsureVisible(count - 1, FALSE);
    // Selects the last row but one, which is in sight after the scroll to the end. The monitor
    // leaves a selected row to the list, so the picture mixes both ways of drawing.
    LVITEMW selected{};
    selected.stateMask = selected.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(count - 2), reinterpret_cast<LPARAM>(&selected));

    std::vector<DWORD> by_the_list;
    {
        // The list does all the drawing itself for as long as this object lives. The block ends
        // that before the second picture is taken.
        const rows_drawn_by_the_list default_drawing(list);
        by_the_list = list_pixels(list);
    }
    const std::uint64_t drawn_before = monitor().row_painter().rows_drawn();
    const std::vector<DWORD> by_the_monitor = list_pixels(list);
    // The rows in sight but the selected one.
    EXPECT_GE(monitor().row_painter().rows_drawn() - drawn_before, static_cast<std::uint64_t>(per_page - 1));
    // With 8 whole rows to a page the monitor may draw 7 to 9: the selected row is not its own,
    // and a row cut off at the edge can come on top.
    EXPECT_LE(monitor().row_painter().rows_drawn() - drawn_before, static_cast<std::uint64_t>(per_page + 1));
    ASSERT_EQ(by_the_monitor.size(), by_the_list.size());
    // Compares inside EXPECT_TRUE so that a failure prints the number of differing pixels instead
    // of two whole pictures.
    EXPECT_TRUE(by_the_monitor == by_the_list) << pixels_differing(by_the_monitor, by_the_list) << " pixels differ";
}

TEST_F(ConnectionMonitor, AFloodIntoABackgroundChannelIsOneBatchOfAtMostTheLimit)
{
    app.settings.FormatBufferSize = 100;
    chat_target& a = join("#a");
    chat_target& b = join("#b");
    // Starts with nothing unread, so that the number beside #a in the tree is that of the flood
    // alone, 1000.
    read_all();
    b.activate();
    select(monitor().tree.GetRootItem());
    const int batches = monitor().row_batches();
    const int made = monitor().rows_made();

    app.output_batch.begin_pass();
    for (int i = 0; i < 1000; ++i) say("#a", "line " + std::to_string(i));
    // Checked while the pass is still open. The limit applies to the waiting rows already, so a
    // flood does not pile up a thousand of them first.
    EXPECT_LE(monitor().waiting_rows(), 100u) << "never more than the list keeps waits";
    end_pass_later();
    pump();
    EXPECT_EQ(monitor().rows_made() - made, 100) << "only the rows the list keeps are made";

    EXPECT_EQ(rows().GetItemCount(), 100);
    EXPECT_EQ(cell(99, 3), L"line 999");
    EXPECT_EQ(cell(0, 3), L"line 900");
    EXPECT_EQ(monitor().row_batches() - batches, 1);
    EXPECT_EQ(text_of(monitor(), monitor().FindItem(a)), L"#a (1000)");
    EXPECT_TRUE(bold(monitor(), monitor().FindItem(a)));

    // The next flood pushes every row out: they go in one call, not one each.
    const message_counter deletes(rows().GetSafeHwnd(), LVM_DELETEITEM);
    app.output_batch.begin_pass();
    for (int i = 1000; i < 1200; ++i) say("#a", "line " + std::to_string(i));
    end_pass_later();
    app.output_batch.begin_pass();
    end_pass_later();
    EXPECT_EQ(rows().GetItemCount(), 100);
    EXPECT_EQ(cell(0, 3), L"line 1100");
    EXPECT_EQ(cell(99, 3), L"line 1199");
    EXPECT_EQ(deletes.count(), 0);
}

// Rows are made when the list takes them; a row whose conversation closes
// before that, or whose message no history keeps, is listed all the same.
TEST_F(ConnectionMonitor, RowsOfAConversationClosedWhileTheyWaitAndOfMessagesOutsideTheHistoryAreListed)
{
    chat_target& a = join("#a");
    chat_target& b = join("#b");
    read_all();
    b.activate();
    select(monitor().tree.GetRootItem());
    const int rows_before = rows().GetItemCount();

    app.output_batch.begin_pass();
    say("#a", "before the close");
    // A reply with the names in #b. It is the message here that no history keeps, so its row
    // cannot be fetched from there later.
    serve(":irc.test 353 Ann = #b :Ann Carl");
    say("#b", "after");
    // The conversation goes while its row still waits. The reference must not be used from here
    // on; the row has to bring its own text and target name, which the checks below read.
    s->release_target(a);
    EXPECT_EQ(monitor().waiting_rows(), 3u);
    end_pass_later();
    pump();

    ASSERT_EQ(rows().GetItemCount(), rows_before + 3);
    EXPECT_EQ(cell(rows_before, 3), L"before the close");
    EXPECT_EQ(cell(rows_before, 2), L"#a");
    EXPECT_NE(cell(rows_before + 1, 3).find(L"Ann Carl"), std::wstring::npos);
    EXPECT_EQ(cell(rows_before + 2, 3), L"after");
}

// Steady chat: a batch redraws the list, its header and its scroll bars, so
// rows that come within the interval wait for it, quiet passes or not, and the
// loop sleeps meanwhile instead of coming back at the network's pace.
TEST_F(ConnectionMonitor, RowsArrivingWithinTheIntervalWaitForItsEndWithoutKeepingTheLoopBusy)
{
    join("#a");
    chat_target& b = join("#b");
    b.activate();
    select(monitor().tree.GetRootItem());
    // The passes' times are given, not read, so a slow machine cannot stretch them.
    const std::uint64_t start = GetTickCount64() + CConnectionExplorer::row_interval_ms;
    app.output_batch.begin_pass();
    say("#a", "first");
    app.output_batch.end_pass(start);
    ASSERT_EQ(monitor().waiting_rows(), 0u) << "the first line after a quiet interval goes in at once";
    const int batches = monitor().row_batches();

    // Several rows wait, more than one budget of a pass long spent may take.
    const std::vector<std::string> later = {"second", "third", "fourth"};
    // The first round brings three rows and the second none, and both end before the row interval
    // is over. Neither a pass with rows nor a quiet one may let them in early.
    for (const std::uint64_t after : {output_batch::flush_interval_ms, 2 * output_batch::flush_interval_ms}) {
        app.output_batch.begin_pass();
        if (after == output_batch::flush_interval_ms)
            for (const std::string& text : later) say("#a", text);
        app.output_batch.end_pass(start + after);
        EXPECT_EQ(monitor().waiting_rows(), later.size()) << after << " ms after the batch";
        EXPECT_EQ(monitor().row_batches(), batches);
        EXPECT_FALSE(app.output_batch.has_waiting()) << "nothing paces the loop";
        EXPECT_TRUE(monitor().rows_timed());
        // The rows wait for a timer instead of another pass. It must be due within one interval,
        // or the rows would stay out longer than the interval allows.
        const std::optional<std::uint32_t> due = app.core().timers().next_due();
        ASSERT_TRUE(due.has_value());
        EXPECT_LE(*due, CConnectionExplorer::row_interval_ms);
    }

    // The timer ends the wait: the rows go in with the flush of the pass that
    // polls it, all of them, and the loop goes quiet again. Each round takes a
    // bounded number of messages, so a loop that keeps posting itself fails
    // here instead of hanging.
    const auto deadline = GetTickCount64() + 30000;
    while (GetTickCount64() < deadline && monitor().waiting_rows() != 0) {
        MSG message;
        for (int taken = 0; taken < 50 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++taken)
            DispatchMessageW(&message);
        // Idle work is called by hand, since no application loop is running here. The short sleep
        // after it lets real time reach the timer without spinning.
        app.OnIdle(0);
        Sleep(5);
    }
    ASSERT_EQ(monitor().waiting_rows(), 0u);
    EXPECT_GT(monitor().row_batches(), batches);
    const std::vector<std::wstring> shown = contents();
    ASSERT_GE(shown.size(), later.size());
    for (std::size_t i = 0; i < later.size(); ++i)
        EXPECT_EQ(shown[shown.size() - later.size() + i], utf8_to_utf16(later[i]));
    EXPECT_FALSE(monitor().rows_timed());
    EXPECT_FALSE(app.output_batch.carrying_on());
    EXPECT_FALSE(app.output_batch.has_waiting());
}

// A batch draws what it brings: the new rows, or in a full list the rows
// moved up by those it drops; not the rows already drawn, nor the header. What
// it asks of the list does not grow with the rows it brings, and a selected
// row stays selected as the rows before it go.
TEST_F(ConnectionMonitor, ABatchDrawsOnlyWhatItBringsWithCallsThatDoNotGrowWithItsRows)
{
    constexpr int limit = 40;
    app.settings.FormatBufferSize = limit;
    join("#a");
    chat_target& b = join("#b");
    b.activate();
    select(monitor().tree.GetRootItem());
    monitor().height = 400;
    frame().RecalcLayout();
    const HWND list = rows().m_hWnd;
    // The header is a child window with an update region of its own, so it has to be checked apart
    // from the list.
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));

    std::vector<std::wstring> said;
    const auto batch = [&](int lines) {
        app.output_batch.begin_pass();
        for (int i = 0; i < lines; ++i) {
            said.push_back(L"line " + std::to_wstring(said.size()));
            say("#a", utf16_to_utf8(said.back()));
        }
        end_pass_later();
    };
    // Compares the ends of both sequences over the shorter length. The list may hold older rows
    // that were not said here, and once full it holds fewer than were said.
    const auto newest_said = [&] {
        const std::vector<std::wstring> listed = contents();
        const std::size_t tail = std::min(listed.size(), said.size());
        return std::vector<std::wstring>(listed.end() - static_cast<std::ptrdiff_t>(tail), listed.end()) ==
               std::vector<std::wstring>(said.end() - static_cast<std::ptrdiff_t>(tail), said.end());
    };
    batch(5);
    ASSERT_GE(rows().GetCountPerPage(), 12) << "room for the batches below";
    RECT row{};
    ASSERT_TRUE(rows().GetItemRect(0, &row, LVIR_BOUNDS));
    const int row_height = row.bottom - row.top;

    std::map<bool, std::vector<int>> calls;
    for (const bool full : {false, true}) {
        for (const int lines : {1, 3, 6}) {
            // Fills the list to its limit before the first measurement on a full list, so that
            // this large batch is not part of what is counted.
            if (full && rows().GetItemCount() < limit) batch(limit);
            // Paints what is pending and clears the rest from both windows. Whatever their update
            // regions hold afterwards comes from the batch alone.
            UpdateWindow(list);
            ValidateRect(list, nullptr);
            ValidateRect(header, nullptr);
            const int count = rows().GetItemCount();
            const message_counter received(list, message_counter::every_message);
            batch(lines);
            // Read before the questions that follow, since those are messages to the list as well
            // and would be counted.
            calls[full].push_back(received.count());
            const std::string what = std::to_string(lines) + (full ? " into a full list" : "");

            EXPECT_EQ(rows().GetItemCount(), full ? limit : count + lines) << what;
            EXPECT_TRUE(newest_said()) << what;
            RECT drawn{};
            ASSERT_TRUE(GetUpdateRect(list, &drawn, FALSE)) << what;
            RECT top{};
            rows().GetItemRect(rows().GetTopIndex(), &top, LVIR_BOUNDS);
            EXPECT_GE(drawn.top, top.top) << what << ": the header's place is left alone";
            // Allows one row more than the batch brought. Three lines at a row height of 17 may
            // mark up to 68 pixels, far less than a whole page.
            EXPECT_LE(drawn.bottom - drawn.top, (lines + 1) * row_height) << what;
            EXPECT_FALSE(GetUpdateRect(header, nullptr, FALSE)) << what << ": the header is not drawn again";
        }
    }
    for (const auto& [full, counted] : calls) {
        // Batches of 1, 3 and 6 lines must cost the same number of messages. The growing and the
        // full list are held apart, as dropping rows may cost calls of its own.
        const auto [fewest, most] = std::minmax_element(counted.begin(), counted.end());
        EXPECT_EQ(*most, *fewest) << (full ? "full: " : "") << testing::PrintToString(counted);
    }

    // This is row 30 of 40. Three new lines drop the first three rows, so the same message is then
    // found at 27 with selection and focus. A batch of 40 replaces every row, and nothing is
    // selected any more.
    const int selected = limit - 10;
    const std::wstring selected_text = cell(selected, 3);
    rows().SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    batch(3);
    EXPECT_EQ(rows().GetNextItem(-1, LVNI_SELECTED), selected - 3);
    EXPECT_EQ(rows().GetNextItem(-1, LVNI_FOCUSED), selected - 3);
    EXPECT_EQ(cell(selected - 3, 3), selected_text);
    batch(limit);
    EXPECT_EQ(rows().GetNextItem(-1, LVNI_SELECTED), -1) << "its row has gone";
    EXPECT_TRUE(newest_said());
}

// The list scrolls without bars of its own: its bars are the monitor's
// controls, which show where the list stands and are drawn only when a thumb
// moves by a pixel.
class MonitorScrolling : public ConnectionMonitor {
protected:
    static constexpr int limit = 60;

    void SetUp() override
    {
        ConnectionMonitor::SetUp();
        // Set before the node is selected, so that the list is filled and kept under this limit
        // from the start.
        app.settings.FormatBufferSize = limit;
        join("#a");
        chat_target& b = join("#b");
        b.activate();
        select(monitor().tree.GetRootItem());
        monitor().height = 200;
        frame().RecalcLayout();
    }
    void batch(int lines)
    {
        app.output_batch.begin_pass();
        for (int i = 0; i < lines; ++i) say("#a", "line " + std::to_string(said_++));
        end_pass_later();
    }
    HWND bar() const { return rows().vertical_bar(); }
    // Reads range, page and position of a scroll bar that is a control of its own, hence SB_CTL.
    // The size field must be set, or the call fails.
    static SCROLLINFO values(HWND bar)
    {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(bar, SB_CTL, &info);
        return info;
    }
    // Gives the thumb's two ends in pixels. Two positions that fall on the same pixels compare
    // equal, which is what decides whether a redraw is due.
    static std::pair<LONG, LONG> thumb(HWND bar)
    {
        SCROLLBARINFO info{};
        info.cbSize = sizeof info;
        GetScrollBarInfo(bar, OBJID_CLIENT, &info);
        return {info.xyThumbTop, info.xyThumbBottom};
    }
    int top() const { return rows().GetTopIndex(); }
    // The top index when the newest row is at the bottom. With 60 rows and 9 to a page it is 51;
    // when all rows fit it is 0, not negative.
    int farthest() const { return std::max(rows().GetItemCount() - rows().GetCountPerPage(), 0); }
    // The bar shows the list's rows, its page and where it stands.
    void expect_bar_follows(const std::string& what) const
    {
        const SCROLLINFO info = values(bar());
        // The range of a scroll bar includes its end, so 60 rows run from 0 to 59. With a page of
        // 9 the farthest position is 59 - 9 + 1 = 51, the same as farthest().
        EXPECT_EQ(info.nMax, rows().GetItemCount() - 1) << what;
        EXPECT_EQ(static_cast<int>(info.nPage), rows().GetCountPerPage()) << what;
        EXPECT_EQ(info.nPos, top()) << what;
    }
    bool newest_shown() const { return top() == farthest(); }
    // Sends the monitor what a bar control sends its parent: the code in the first parameter and
    // the bar's handle in the second, with the message telling the direction.
    void scroll_bar(HWND bar, int code) const
    {
        monitor().SendMessage(bar == rows().vertical_bar() ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code),
                              reinterpret_cast<LPARAM>(bar));
    }

private:
    int said_ = 0;
};

TEST_F(MonitorScrolling, TheBarIsDrawnOnlyWhenItsThumbMovesAndTheNewestRowStaysInSight)
{
    batch(1);
    ASSERT_GT(rows().GetCountPerPage(), 3);
    int moves = 0;
    int full_draws = 0;
    // Twice the limit takes the list from one row through full and well beyond. The first line is
    // said before the loop, so round i brings line i + 1.
    for (int i = 0; i < 2 * limit; ++i) {
        const bool full = rows().GetItemCount() == limit;
        const bool shown = IsWindowVisible(bar());
        const auto before = thumb(bar());
        const int draws = rows().thumb_draws();
        // Paints anything pending on the bar, so that an update region found after the batch can
        // only come from that batch.
        UpdateWindow(bar());
        batch(1);
        const std::string what = "batch " + std::to_string(i);
        EXPECT_TRUE(newest_shown()) << what;
        EXPECT_EQ(cell(rows().GetItemCount() - 1, 3), L"line " + std::to_wstring(i + 1)) << what;
        if (!IsWindowVisible(bar())) continue;
        expect_bar_follows(what);
        if (!shown) continue;  // it came with this batch, drawn whole
        const bool moved = thumb(bar()) != before;
        moves += moved ? 1 : 0;
        // A move of the thumb costs exactly one drawing and no move costs none, however the
        // position and range changed underneath.
        EXPECT_EQ(rows().thumb_draws() - draws, moved ? 1 : 0) << what;
        if (!moved) {
            EXPECT_FALSE(GetUpdateRect(bar(), nullptr, FALSE)) << what << ": nothing of the bar drawn again";
        }
        // Counts only batches that found the list full already. Each drops one row and adds one,
        // so count, page and position stay the same and the thumb has no reason to move.
        if (full) full_draws += rows().thumb_draws() - draws;
    }
    EXPECT_GT(moves, 0) << "the thumb moved while the list grew";
    EXPECT_EQ(full_draws, 0) << "a full list at its newest row keeps its thumb";
    EXPECT_FALSE(GetWindowLongW(rows().m_hWnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(MonitorScrolling, AListScrolledUpStaysWhereTheUserLeftItUntilScrolledBackDown)
{
    batch(30);
    ASSERT_TRUE(IsWindowVisible(bar()));
    for (int i = 0; i < 5; ++i) scroll_bar(bar(), SB_LINEUP);
    // Five lines up from the newest row. From here the list must hold on to the row at its top
    // instead of following new ones.
    ASSERT_EQ(top(), farthest() - 5);
    const std::wstring shown = cell(top(), 3);

    struct step {
        const char* what;
        int lines;
    } steps[] = {{"growing", 3}, {"filling", 30}, {"full", 3}, {"full, more", 6}};
    // The steps bring 42 lines to the 30 there, so a list of 60 drops 12 from its front. The row
    // at the top has to lie beyond those 12 to survive; its index falls as they go, so its text is
    // compared.
    for (const step& s : steps) {
        batch(s.lines);
        EXPECT_EQ(cell(top(), 3), shown) << s.what;
        EXPECT_FALSE(newest_shown()) << s.what;
        expect_bar_follows(s.what);
    }

    scroll_bar(bar(), SB_BOTTOM);
    EXPECT_TRUE(newest_shown());
    batch(2);
    EXPECT_TRUE(newest_shown()) << "at the bottom again, it follows";
    expect_bar_follows("at the bottom");
}

TEST_F(MonitorScrolling, KeysTheWheelAndTheBarsScrollTheListAndTheBarFollows)
{
    batch(limit);
    const HWND list = rows().m_hWnd;
    const int page = rows().GetCountPerPage();
    // Leaves room for two page moves in a row without reaching an end, where a move would be cut
    // short.
    ASSERT_GT(farthest(), 2 * page);
    rows().SetFocus();
    const auto key = [&](UINT k) { SendMessageW(list, WM_KEYDOWN, k, 0); };
    // Positive notches mean down here, while a positive wheel delta means up, hence the minus
    // sign: wheel(1) sends -120 and wheel(-2) sends 240. The message carries screen coordinates.
    const auto wheel = [&](int notches) {
        POINT centre{10, 40};
        ClientToScreen(list, &centre);
        SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(-notches * WHEEL_DELTA))),
                     MAKELPARAM(centre.x, centre.y));
    };
    // The cases run in this order and each starts where the one before stopped. From the top, line
    // down gives 1, page down 1 + page and line up page. The Page keys are pressed twice because
    // the first press may only move the focus within the page.
    struct scroll_case {
        const char* what;
        std::function<void()> act;
        std::function<bool(int before, int after)> expected;
    } cases[] = {
        {"Home", [&] { key(VK_HOME); }, [](int, int after) { return after == 0; }},
        {"Down past the page", [&] { for (int i = 0; i < page + 2; ++i) key(VK_DOWN); },
         [](int, int after) { return after > 0; }},
        {"End", [&] { key(VK_END); }, [&](int, int after) { return after == farthest(); }},
        {"Page Up", [&] { key(VK_PRIOR); key(VK_PRIOR); }, [](int before, int after) { return after < before; }},
        {"Page Down", [&] { key(VK_NEXT); key(VK_NEXT); }, [](int before, int after) { return after > before; }},
        {"Up past the top of the page", [&] { key(VK_END); for (int i = 0; i < page + 2; ++i) key(VK_UP); },
         [&](int, int after) { return after < farthest(); }},
        {"wheel up", [&] { wheel(-2); }, [](int before, int after) { return after < before; }},
        {"wheel down", [&] { wheel(1); }, [](int before, int after) { return after > before; }},
        {"bar: top", [&] { scroll_bar(bar(), SB_TOP); }, [](int, int after) { return after == 0; }},
        {"bar: line down", [&] { scroll_bar(bar(), SB_LINEDOWN); }, [](int before, int after) { return after == before + 1; }},
        {"bar: page down", [&] { scroll_bar(bar(), SB_PAGEDOWN); }, [&](int before, int after) { return after == before + page; }},
        {"bar: line up", [&] { scroll_bar(bar(), SB_LINEUP); }, [](int before, int after) { return after == before - 1; }},
        {"bar: bottom", [&] { scroll_bar(bar(), SB_BOTTOM); }, [&](int, int after) { return after == farthest(); }},
        {"bar: past the bottom", [&] { scroll_bar(bar(), SB_PAGEDOWN); }, [&](int, int after) { return after == farthest(); }},
    };
    for (const scroll_case& c : cases) {
        const int before = top();
        c.act();
        EXPECT_TRUE(c.expected(before, top())) << c.what << ": " << before << " -> " << top();
        expect_bar_follows(c.what);
    }

    // Columns wider than the list: the bottom bar moves the rows and the header sideways.
    const HWND across = rows().horizontal_bar();
    ASSERT_TRUE(IsWindowVisible(across));
    const HWND header = rows().GetHeader();
    scroll_bar(across, SB_PAGEDOWN);
    const int shifted = GetScrollPos(list, SB_HORZ);
    EXPECT_GT(shifted, 0);
    EXPECT_EQ(values(across).nPos, shifted);
    RECT header_place{};
    GetWindowRect(header, &header_place);
    POINT origin{header_place.left, header_place.top};
    ScreenToClient(list, &origin);
    // Scrolled sideways, the header starts left of the list's edge by exactly the distance the
    // rows moved, so titles stay above their columns.
    EXPECT_EQ(origin.x, -shifted) << "the header goes along";
    scroll_bar(across, SB_TOP);
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 0);
    EXPECT_EQ(values(across).nPos, 0);
}

// The stored setting, the widths the columns get from it and the setting as written back. The last
// is always four numbers, whatever the first held.
struct widths_case {
    const char* stored;
    // From "abc,-5,99999999999,," come 100 and 100, the defaults for what is not taken as a
    // number, then 8192, the upper end, and 800 for the empty end. An empty field between commas
    // is passed over: "50,,60" reads like "50,60". Fields after the fourth are ignored.
    int widths[4];
    const char* written;
};

class MonitorColumns : public ConnectionBars, public testing::WithParamInterface<widths_case> {};

TEST_P(MonitorColumns, StoredWidthsAreReadFieldByFieldAndWrittenBackAsFour)
{
    const widths_case& c = GetParam();
    app.settings.MonitorColumnWidths = c.stored;
    {
        // Makes a bar of its own next to the fixture's monitor, because the stored widths must be
        // in the settings before the bar that reads them is created.
        CConnectionExplorer bar(app.core(), *app.theme_manager, false);
        ASSERT_TRUE(bar.Create(&frame(), WS_CHILD | CBRS_BOTTOM, AFX_IDW_CONTROLBAR_LAST));
        for (int column = 0; column < 4; ++column) EXPECT_EQ(bar.list.GetColumnWidth(column), c.widths[column]) << column;
        LVCOLUMNW info{};
        wchar_t text[64] = {};
        info.mask = LVCF_TEXT;
        info.pszText = text;
        info.cchTextMax = 64;
        bar.list.SendMessage(LVM_GETCOLUMNW, 3, reinterpret_cast<LPARAM>(&info));
        EXPECT_STRNE(text, L"") << "the titles come from the string table";
        bar.DestroyWindow();
    }
    // Read after the bar has been destroyed, by which time the widths it really had are back in
    // the settings as four fields.
    EXPECT_EQ(app.settings.MonitorColumnWidths, c.written);
}

// A field that is missing or no number takes its column's default; a number
// is kept within 16-8192 pixels, so no column is stored shut for good.
INSTANTIATE_TEST_SUITE_P(Widths, MonitorColumns,
                         testing::Values(widths_case{"100,100,100,800", {100, 100, 100, 800}, "100,100,100,800"},
                                         widths_case{"50,,60", {50, 60, 100, 800}, "50,60,100,800"},
                                         widths_case{"50,60", {50, 60, 100, 800}, "50,60,100,800"},
                                         widths_case{"abc,-5,99999999999,,", {100, 100, 8192, 800}, "100,100,8192,800"},
                                         widths_case{"0,0,0,0", {16, 16, 16, 16}, "16,16,16,16"},
                                         widths_case{"1,2,3,4,5,6,7,8,9", {16, 16, 16, 16}, "16,16,16,16"},
                                         widths_case{"", {100, 100, 100, 800}, "100,100,100,800"}));

TEST_F(ConnectionBars, AColumnDraggedShutIsStoredNarrowNotLost)
{
    app.settings.MonitorColumnWidths = "100,100,100,800";
    {
        CConnectionExplorer bar(app.core(), *app.theme_manager, false);
        ASSERT_TRUE(bar.Create(&frame(), WS_CHILD | CBRS_BOTTOM, AFX_IDW_CONTROLBAR_LAST));
        // A width of 0 hides the column, as dragging it shut does. It is stored as 16, the least
        // allowed, so the next bar shows a strip that can be dragged open; the other three keep
        // their widths.
        bar.list.SetColumnWidth(1, 0);
        bar.DestroyWindow();
    }
    EXPECT_EQ(app.settings.MonitorColumnWidths, "100,16,100,800");
}

}  // namespace
