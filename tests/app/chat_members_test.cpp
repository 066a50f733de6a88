// A channel window's member list, its context menus, the links and nicks of
// the output, the clipboard commands and the file offer, against a scripted
// server.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/chat_window_fixture.h"
#include "app/list_drawing.h"
#include "app/main_frame.h"
#include "app/message_counter.h"
#include "foundation/text_conversion.h"
#include "framework/cmd_target.h"
#include "framework/cstring_text.h"
#include "framework/standard_ids.h"
#include "framework/ui_hooks.h"
#include "irc/channel.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "services/dcc_manager.h"
#include "support/dib_canvas.h"
#include "support/temp_folder.h"

namespace {

using namespace app_test;

// Whose pop-up of the context menus a menu is, by its first item.
int popup_index(HMENU menu)
{
    // The first item's command stands for the whole pop-up. A first item that opens a submenu has
    // no command of its own and gives -1, as an unknown command does.
    switch (GetMenuItemID(menu, 0)) {
    case ID_PRIVATE_CHAT: return 0;
    case ID_EDIT_COPY: return 1;
    case ID_CHANNEL_MODES: return 2;
    case ID_SEND_FILE: return 3;
    default: return -1;
    }
}

// The buffer starts zeroed, so a request the list refuses, such as one for row -1, reads as an
// empty string. Longer texts are cut to 63 characters.
std::wstring item_text(HWND list, int index)
{
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

// A request that fails leaves image 0, which differs from the 3, 12 and 13 the tests expect.
int item_image(HWND list, int index)
{
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

// Gives an empty string both when the clipboard cannot be opened and when it holds no text. The
// data handle stays the clipboard's property, so it is unlocked but not freed, and the clipboard
// is closed on each path that opened it.
std::wstring clipboard_text()
{
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Counts the list-view messages a window gets while it lives.
class list_view_calls {
public:
    // The subclass holds this object's address as its reference data, which is why the counter
    // cannot be copied. Its id 1 differs from the 2 of bar_drawing_calls, so both can sit on one
    // list.
    explicit list_view_calls(HWND list) : list_(list) { SetWindowSubclass(list_, &count, 1, reinterpret_cast<DWORD_PTR>(this)); }
    ~list_view_calls() { RemoveWindowSubclass(list_, &count, 1); }
    list_view_calls(const list_view_calls&) = delete;
    list_view_calls& operator=(const list_view_calls&) = delete;

    int calls = 0;

private:
    static LRESULT CALLBACK count(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR self)
    {
        // The range covers the list-view messages from 0x1000 to 0x10FF. The test's own queries
        // are counted too, so a test has to read the count before it asks the list anything
        // itself.
        if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) ++reinterpret_cast<list_view_calls*>(self)->calls;
        return DefSubclassProc(window, message, wparam, lparam);
    }

    HWND list_;
};

// What a window shows, its frame included: its window device context copied.
std::vector<unsigned char> window_pixels(HWND window)
{
    // The size comes from the window's outer rectangle and the source is the window's own device
    // context, whose origin is the frame's corner. The scroll bars are therefore part of the
    // picture, which a client-area copy would miss.
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const dib_canvas canvas(bounds.right - bounds.left, bounds.bottom - bounds.top, RGB(0, 0, 0));
    const HDC dc = GetWindowDC(window);
    BitBlt(canvas.dc(), 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    return canvas.rgb();
}

// Counts the list's calls that draw its scroll bars at once while it is
// visible (a new count, a column width, a scroll), and those it took visible.
class bar_drawing_calls {
public:
    explicit bar_drawing_calls(HWND list) : list_(list) { SetWindowSubclass(list_, &count, 2, reinterpret_cast<DWORD_PTR>(this)); }
    ~bar_drawing_calls() { RemoveWindowSubclass(list_, &count, 2); }
    bar_drawing_calls(const bar_drawing_calls&) = delete;
    bar_drawing_calls& operator=(const bar_drawing_calls&) = delete;

    int calls = 0;
    int visible = 0;

private:
    static LRESULT CALLBACK count(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR self)
    {
        if (message == LVM_SETITEMCOUNT || message == LVM_SETCOLUMNWIDTH || message == LVM_SCROLL) {
            auto& counter = *reinterpret_cast<bar_drawing_calls*>(self);
            ++counter.calls;
            // The style bit is read rather than IsWindowVisible, so the parents do not matter.
            // WM_SETREDRAW with FALSE clears this very bit, so a list whose drawing is switched
            // off counts as not visible.
            if (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) ++counter.visible;
        }
        return DefSubclassProc(window, message, wparam, lparam);
    }

    HWND list_;
};

// Fills channels through scripted 353 and 366 replies and then questions the real list control by
// messages. Its contents are compared with the order the channel itself keeps, so the view's own
// bookkeeping of rows is tested and not relied on. Words and menus of the output are reached by
// position, as a pointer would reach them.
class ChatMembers : public ChatWindows {
protected:
    // Ann and members m00 to m59 on the channel; m00 is on row 1.
    chat_target& crowded_channel(const std::string& name)
    {
        chat_target& room = join(name);
        std::string names = "Ann";
        // Two digits keep the sorted order equal to the numeric one. With Ann on row 0, member mNN
        // stands on row NN + 1, and the list has 61 rows.
        for (int i = 0; i < 60; ++i) names += (i < 10 ? " m0" : " m") + std::to_string(i);
        serve(":irc.test 353 Ann = " + name + " :" + names);
        serve(":irc.test 366 Ann " + name + " :End of NAMES list");
        return room;
    }

    // Ann, Al, Alan and Bob on #chat, and a line of Bob's that names Alan and Al.
    chat_target& channel_with_nicks_in_a_line()
    {
        chat_target& room = join("#chat");
        serve(":irc.test 353 Ann = #chat :Ann Al Alan Bob");
        serve(":irc.test 366 Ann #chat :End");
        serve(":Bob!b@h PRIVMSG #chat :Alan, Al plain");
        return room;
    }

    HWND list_of(const chat_target& target) const { return view_of(target)->member_list.GetSafeHwnd(); }

    // Compares the whole row text, status prefix included: once m07 is an operator, "m07" gives -1
    // and "@m07" gives its row.
    int row_of(const chat_target& target, const std::wstring& text) const
    {
        const HWND list = list_of(target);
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            if (item_text(list, i) == text) return i;
        return -1;
    }

    // In report view LVM_SCROLL takes pixels and moves relative to the present position. The row
    // height times the row therefore puts that row at the top only when the list starts at its own
    // top.
    void scroll_to(const chat_target& target, int top)
    {
        const HWND list = list_of(target);
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        SendMessageW(list, LVM_SCROLL, 0, (row.bottom - row.top) * top);
    }

    int top_of(const chat_target& target) const
    {
        return static_cast<int>(SendMessageW(list_of(target), LVM_GETTOPINDEX, 0, 0));
    }

    // The lines in one idle pass, and a pass that brings nothing, which shows
    // whatever the first held back.
    void serve_in_one_pass(const std::vector<std::string>& lines)
    {
        app.output_batch.begin_pass();
        for (const std::string& line : lines) serve(line);
        app.output_batch.end_pass(GetTickCount64());
        app.output_batch.begin_pass();
        app.output_batch.end_pass(GetTickCount64());
    }

    // Row by row the channel's order: each member's name and image (every
    // stride-th row).
    void expect_list_is_channel(const chat_target& target, int stride = 1)
    {
        // Operators show image 12, voiced members 13 and the others 3; operator is asked first, so
        // it wins for a member who has both. The count is checked before the rows so that no row
        // is asked for in vain. A stride of 7 over 10,000 rows still looks at 1,429 of them.
        const HWND list = list_of(target);
        const auto& members = dynamic_cast<const channel&>(target).members();
        ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(members.size()));
        int row = 0;
        for (const channel_member& member : members) {
            if (row % stride == 0) {
                ASSERT_EQ(item_text(list, row), utf8_to_utf16(member.display_nick())) << row;
                ASSERT_EQ(item_image(list, row), member.is_op() ? 12 : member.is_voice() ? 13 : 3) << row;
            }
            ++row;
        }
    }

    // Where the word of the output lies, in the output's client coordinates.
    std::optional<POINT> point_of(const CQuillmereView& view, const std::string& word) const
    {
        // Asks the view about every second pixel from the top left until it names exactly this
        // word. That makes the view's own hit test the judge, and a word scrolled out of sight
        // gives nothing.
        RECT client{};
        GetClientRect(view.output.GetSafeHwnd(), &client);
        for (int y = 1; y < client.bottom; y += 2)
            for (int x = 1; x < client.right; x += 2)
                if (view.GetWordAtPoint(POINT{x, y}, false) == word) return POINT{x, y};
        return std::nullopt;
    }

    // Press and release fall on the same point, so the click does not drag out a selection.
    void click(const CQuillmereView& view, POINT point)
    {
        const HWND output = view.output.GetSafeHwnd();
        SendMessageW(output, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        SendMessageW(output, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }

    // The pop-up the view opens for a right click at the output's point, and
    // what the menu chose.
    int context_menu_at(const CQuillmereView& view, POINT point, UINT choose = 0)
    {
        // Stays -1 when no menu opens, which a test can tell from the pop-ups 0 to 3. The hook's
        // return value stands for the chosen command, with 0 for a menu that was dismissed.
        int shown = -1;
        fw::ui_hooks hooks;
        hooks.popup_menu = [&](HMENU menu, UINT, POINT, HWND) {
            shown = popup_index(menu);
            return choose;
        };
        // The hook refers to the locals above it; the scope is declared after them and so ends
        // before they do.
        fw::scoped_ui_hooks scope(std::move(hooks));
        POINT screen = point;
        ClientToScreen(view.output.GetSafeHwnd(), &screen);
        // The real pointer is moved as well, so the position in the message and the one the system
        // reports agree.
        SetCursorPos(screen.x, screen.y);
        SendMessageW(view.GetSafeHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view.output.GetSafeHwnd()),
                     MAKELPARAM(screen.x, screen.y));
        return shown;
    }

    // The enabled state the view's update handler gives the command.
    bool enabled(CQuillmereView& view, UINT id)
    {
        // Stands in for a menu item: it keeps the state given to Enable and touches no menu. It
        // starts disabled, so a command that nobody enables reads as false.
        struct probe final : CCmdUI {
            bool on = false;
            void Enable(BOOL state) override
            {
                on = state != FALSE;
                // This override replaces the base method, so it has to mark by itself that a
                // handler has decided the state.
                m_bEnableChanged = TRUE;
            }
        } ui;
        ui.m_nID = id;
        ui.DoUpdate(&view, TRUE);
        return ui.on;
    }
};

TEST_F(ChatMembers, TheListFollowsTheChannelAndKeepsItsTopMember)
{
    // The rows begin Ann, m00, m01, m02, m03, m04. When m02x joins it takes row 4 and m04 slides
    // from row 5 to 6, so the list must scroll by one row to keep m04 on top. When m04 itself
    // becomes an operator it leaves for row 0, and its old neighbour m05 takes over the top.
    struct change_case {
        const char* what;
        std::vector<std::string> lines;
        const wchar_t* top_after;  // the member shown at the top afterwards
    };
    // The list is scrolled to m04 (row 5) each time.
    const change_case cases[] = {
        {"join before the top", {":m02x!u@h JOIN #chat"}, L"m04"},
        {"join at the top", {":m03x!u@h JOIN #chat"}, L"m04"},
        {"join after the top", {":m10x!u@h JOIN #chat"}, L"m04"},
        {"op before the top", {":irc.test MODE #chat +o m01"}, L"m04"},
        {"op of the top member", {":irc.test MODE #chat +o m04"}, L"m05"},
        {"op after the top", {":irc.test MODE #chat +o m10"}, L"m04"},
        {"part before the top", {":m01!u@h PART #chat"}, L"m04"},
        {"part of the top member", {":m04!u@h PART #chat"}, L"m05"},
        {"part after the top", {":m10!u@h PART #chat"}, L"m04"},
        {"rename from before the top to just above it", {":m01!u@h NICK :m03x"}, L"m04"},
        {"rename from just above the top to before it", {":m03!u@h NICK :m00x"}, L"m04"},
        {"rename from after the top to before it", {":m10!u@h NICK :m00y"}, L"m04"},
        {"rename of the top member to after it", {":m04!u@h NICK :m30x"}, L"m05"},
        {"changes in one idle pass",
         {":m02x!u@h JOIN #chat", ":irc.test MODE #chat +v m00", ":m01!u@h PART #chat", ":m20!u@h PART #chat"},
         L"m04"},
    };
    int channels = 0;
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A channel of its own for each case, since the changes of one would shift the rows the
        // next counts on.
        const std::string name = "#c" + std::to_string(channels++);
        chat_target& room = crowded_channel(name);
        const HWND list = list_of(room);
        ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 61);
        scroll_to(room, 5);
        ASSERT_EQ(item_text(list, top_of(room)), L"m04");

        // Several lines are bracketed into one pass to test the collected update; a single line is
        // served outside a pass and has to reach the list at once.
        const bool batched = c.lines.size() > 1;
        if (batched) app.output_batch.begin_pass();
        for (std::string line : c.lines) {
            // A nick change names no channel.
            if (const std::size_t at = line.find("#chat"); at != std::string::npos) line.replace(at, 5, name);
            serve(line);
        }
        if (batched) app.output_batch.end_pass(GetTickCount64());

        EXPECT_EQ(item_text(list, top_of(room)), c.top_after) << top_of(room);
        // Row by row the channel's order.
        const auto& members = dynamic_cast<channel&>(room).members();
        ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(members.size()));
        int row = 0;
        for (const channel_member& member : members) EXPECT_EQ(item_text(list, row++), utf8_to_utf16(member.display_nick()));
    }
}

TEST_F(ChatMembers, AMemberWhoGainsStatusMovesWithItsSelectionImageAndPrefix)
{
    chat_target& room = crowded_channel("#chat");
    CQuillmereView& view = *view_of(room);
    const HWND list = list_of(room);
    EXPECT_EQ(item_image(list, row_of(room, L"m07")), 3);
    // Selected by its row, but the selection has to follow the member: the rows asked for below
    // are 0 and then 9.
    view.member_list.SetItemState(row_of(room, L"m07"), LVIS_SELECTED, LVIS_SELECTED);

    serve(":irc.test MODE #chat +o m07");
    EXPECT_EQ(row_of(room, L"m07"), -1);
    EXPECT_EQ(row_of(room, L"@m07"), 0) << "the operators come first";
    EXPECT_EQ(item_image(list, 0), 12);
    EXPECT_EQ(view.GetSelectedMember(), 0);

    serve(":irc.test MODE #chat +v m30");
    EXPECT_EQ(row_of(room, L"+m30"), 1);
    EXPECT_EQ(item_image(list, 1), 13);
    // The voiced m30 slides in below the operator on row 0, so the selected row number does not
    // change either.
    EXPECT_EQ(view.GetSelectedMember(), 0) << "another member's change keeps the selection";

    serve(":irc.test MODE #chat -o m07");
    EXPECT_EQ(row_of(room, L"m07"), 9) << "after +m30, Ann and m00 to m06";
    EXPECT_EQ(item_image(list, 9), 3);
    EXPECT_EQ(view.GetSelectedMember(), 9);
}

TEST_F(ChatMembers, AChannelOfTenThousandCostsTheListAFewCallsAPassAndTheRowsAFewStepsAChange)
{
    constexpr int member_count = 10'000;
    chat_target& room = join("#big");
    CQuillmereView& view = *view_of(room);
    const HWND list = list_of(room);
    // About 13.3 for ten thousand members. The limits below thus allow some 48 comparisons and 266
    // row steps a change, while walking the rows one by one would take thousands.
    const double depth = std::log2(member_count);

    // A fixed seed, so that a failing order comes back on the next run.
    std::mt19937 random(49);
    std::vector<int> order(member_count);
    for (int i = 0; i < member_count; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    const auto nick = [](char kind, int i) { return kind + std::to_string(i); };

    struct phase {
        const char* what;
        std::vector<std::string> lines;
        int changes;
    };
    std::vector<phase> phases;
    // The last value is what the costs are divided by. For the names that is the number of members
    // and not the number of lines.
    phase names{"NAMES", {}, member_count};
    std::string line;
    for (const int i : order) {
        // A full line is moved out and left empty, which makes the next nick start a new 353
        // header. With the check at 400 and at most 7 characters added, a line stays within 407,
        // below the 512 that IRC allows.
        if (line.size() > 400) names.lines.push_back(std::exchange(line, {}));
        // Multiples of 50 are operators and other multiples of 20 are voiced: 200 operators, 400
        // voiced and 9,400 plain members, so the three groups of the order are all well filled.
        line += (line.empty() ? ":irc.test 353 Ann = #big :" : " ") + std::string(i % 50 == 0 ? "@" : i % 20 == 0 ? "+" : "") +
                nick('m', i);
    }
    names.lines.push_back(line);
    names.lines.push_back(":irc.test 366 Ann #big :End");
    phases.push_back(names);
    // The phases build on one another: the parts take away exactly those who joined, and the modes
    // use the nicks that the renames gave. They have to run in this order.
    phase joins{"joins", {}, 300}, parts{"parts", {}, 300}, nicks{"nicks", {}, 300}, modes{"modes", {}, 600};
    for (int i = 0; i < 300; ++i) {
        const int member = order[static_cast<std::size_t>(i)];
        joins.lines.push_back(":" + nick('j', i * 31) + "!u@h JOIN #big");
        parts.lines.push_back(":" + nick('j', i * 31) + "!u@h PART #big :bye");
        // The new number runs against the old one, so m1 becomes r9999 and m9999 becomes r1. The
        // renamed members land in places unrelated to the ones they left, and no two get the same
        // nick.
        nicks.lines.push_back(":" + nick('m', member) + "!u@h NICK :" + nick('r', member_count - member));
        modes.lines.push_back(":irc.test MODE #big +o " + nick('r', member_count - member));
    }
    // Each line takes both operator and voice from one member and counts as one change, which with
    // the 300 lines before makes the 600 of this phase.
    for (int i = 0; i < 300; ++i)
        modes.lines.push_back(":irc.test MODE #big -ov " + nick('r', member_count - order[static_cast<std::size_t>(i)]) +
                              " " + nick('r', member_count - order[static_cast<std::size_t>(i)]));
    phases.insert(phases.end(), {joins, parts, nicks, modes});

    // A member of the middle selected and one further down at the top: both stay
    // through every phase, however the rows move around them.
    const std::string keep_selected = nick('m', order[5000]);
    // Both positions lie beyond the first 300 that are renamed and given modes, so these nicks
    // last through the test. They are looked up as row texts without a prefix, so both have to be
    // plain members.
    const std::string keep_on_top = nick('m', order[6000]);
    for (const phase& p : phases) {
        SCOPED_TRACE(p.what);
        const list_view_calls counted(list);
        // The comparison and step counters keep running from phase to phase, so the cost of one
        // phase is a difference.
        const std::uint64_t comparisons = channel_member::comparisons();
        const std::uint64_t steps = view.member_row_steps();
        serve_in_one_pass(p.lines);
        // Read before the checks below, whose own queries to the list would be counted as well.
        EXPECT_LE(counted.calls, 16) << "the list's calls for the whole pass";
        EXPECT_LE(static_cast<double>(channel_member::comparisons() - comparisons) / p.changes, 3 * depth + 8);
        EXPECT_LE(static_cast<double>(view.member_row_steps() - steps) / p.changes, 20 * depth);
        expect_list_is_channel(room, 7);
        // The rows exist only once the names are in, so the selection and the scroll position are
        // set after the first phase. The later phases must then keep them without help.
        if (&p == &phases.front()) {
            view.member_list.SetItemState(row_of(room, utf8_to_utf16(keep_selected)), LVIS_SELECTED, LVIS_SELECTED);
            scroll_to(room, row_of(room, utf8_to_utf16(keep_on_top)));
        }
        EXPECT_EQ(view.GetSelectedMember(), row_of(room, utf8_to_utf16(keep_selected)));
        EXPECT_EQ(item_text(list, top_of(room)), utf8_to_utf16(keep_on_top));
    }

    // Outside an idle pass each change reaches the list at once, for a few calls.
    const list_view_calls counted(list);
    // These joins have no pass around them, so no batching can hide their cost: the limit is 12
    // list calls for each of the 50.
    for (int i = 0; i < 50; ++i) serve(":" + nick('k', i) + "!u@h JOIN #big");
    EXPECT_LE(counted.calls, 50 * 12);
    expect_list_is_channel(room);
    EXPECT_EQ(item_text(list, top_of(room)), utf8_to_utf16(keep_on_top));
}

TEST_F(ChatMembers, ChangesOfAPassReachTheListUnseenAndRepaintOnlyTheRowsInSightTheyChanged)
{
    chat_target& room = crowded_channel("#chat");
    const HWND list = list_of(room);
    ASSERT_TRUE(IsWindowVisible(list));
    const int per_page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // More than five rows in sight keep the rows 0 to 3 of the cases visible. At most 53 full rows
    // keep m58 and m59, on rows 59 and 60, hidden.
    ASSERT_GT(per_page, 5);
    ASSERT_LT(per_page + 1, 55) << "the test needs rows out of sight";
    const auto row_rect = [&](int row) {
        RECT rect{};
        rect.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        return rect;
    };
    RECT client{};
    GetClientRect(list, &client);

    // The voice moves m02 from row 3 to row 0 and pushes Ann, m00 and m01 down by one, so rows 0
    // to 3 change and row 4 still shows m03. The member b then sorts in after +m02 and Ann, on row
    // 2, and everything from there on shifts. The cases share one channel and depend on their
    // order.
    struct change_case {
        const char* what;
        std::vector<std::string> lines;
        // The rows repainted, first and last; none when first is -1, down to
        // the end of what is in sight when last is -1.
        int first;
        int last;
    };
    // Ann, m00 to m59: the nicks beginning with z and m5x lie out of sight.
    const change_case cases[] = {
        {"joins, a part and a nick change out of sight",
         {":zz1!u@h JOIN #chat", ":zz2!u@h JOIN #chat", ":m59!u@h PART #chat", ":m58!u@h NICK :m58x"}, -1, 0},
        {"a voice in sight moves the rows above it", {":irc.test MODE #chat +v m02"}, 0, 3},
        {"a join in sight moves every row below it", {":b!u@h JOIN #chat"}, 2, -1},
        {"its part moves them back", {":b!u@h PART #chat"}, 2, -1},
    };
    // The thumb's two edges, compared before and after a pass to tell whether the scroll bar looks
    // different.
    const auto thumb = [&] {
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof bar;
        GetScrollBarInfo(list, OBJID_VSCROLL, &bar);
        return std::pair(bar.xyThumbTop, bar.xyThumbBottom);
    };
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Painting first leaves nothing waiting, so whatever is invalid after the pass was
        // invalidated by the pass.
        UpdateWindow(list);
        RECT waiting{};
        ASSERT_FALSE(GetUpdateRect(list, &waiting, FALSE));
        const auto thumb_before = thumb();
        const int count_before = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        const bar_drawing_calls drawing(list);
        serve_in_one_pass(c.lines);
        // A count the list already has is not given again: it would cost it as much as a new one.
        EXPECT_EQ(drawing.calls > 0, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != count_before);
        // The new count has to be given while the list's visible style is off. The check after
        // this one makes sure that the style came back.
        EXPECT_EQ(drawing.visible, 0) << "each would have drawn the scroll bar";
        EXPECT_TRUE(IsWindowVisible(list));
        expect_list_is_channel(room);

        // The rows to repaint: GetUpdateRect tells of the frame too, with an empty rectangle.
        RECT update{};
        GetUpdateRect(list, &update, FALSE);
        if (c.first < 0) {
            EXPECT_TRUE(IsRectEmpty(&update)) << update.top << ".." << update.bottom;
        } else {
            // The row rectangles are taken after the change, when the rows are in their new
            // places.
            EXPECT_EQ(update.top, row_rect(c.first).top);
            if (c.last >= 0) EXPECT_EQ(update.bottom, row_rect(c.last).bottom);
            else EXPECT_GE(update.bottom, std::min(row_rect(per_page - 1).bottom, client.bottom));
        }
        // A thumb that moved is drawn anew; in this small list each count moves it.
        const message_counter frame(list, WM_NCPAINT);
        UpdateWindow(list);
        EXPECT_EQ(frame.count() > 0, thumb() != thumb_before);
        // What the list shows then is what it shows painted whole.
        const std::vector<unsigned char> shown = window_pixels(list);
        // Everything is painted afresh and compared with what the partial repaint left. A row that
        // changed without being invalidated would still show its old text in the first picture.
        RedrawWindow(list, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_TRUE(window_pixels(list) == shown);
    }
}

TEST_F(ChatMembers, AListFilledInOnePassFollowsTheChangesThatPassBroughtAfterTheNames)
{
    chat_target& room = join("#fresh");
    // Seven names come first; j1 joins, m02 leaves, m03 becomes a03, m05 becomes an operator and
    // j1 becomes m00. What remains is @m05, a03, Ann, m00, m01, m04 and m06: seven rows again,
    // though not the seven of the names.
    serve_in_one_pass({":irc.test 353 Ann = #fresh :Ann m01 m02 m03 m04 m05 m06", ":irc.test 366 Ann #fresh :End",
                       ":j1!u@h JOIN #fresh", ":m02!u@h PART #fresh :bye", ":m03!u@h NICK :a03",
                       ":irc.test MODE #fresh +o m05", ":j1!u@h NICK :m00"});
    expect_list_is_channel(room);
    const HWND list = list_of(room);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 7);
    EXPECT_EQ(item_text(list, 0), L"@m05");
    // Filling the list must not select a row by itself.
    EXPECT_EQ(view_of(room)->GetSelectedMember(), -1);

    // The next pass changes the rows one by one again.
    serve_in_one_pass({":m04!u@h PART #fresh :bye", ":irc.test MODE #fresh +v a03"});
    expect_list_is_channel(room);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 6);
}

TEST_F(ChatMembers, TheFirstPaintOfAFilledListDrawsItsRowsWithoutLayingTheListOutAgain)
{
    // The list lays itself out in its first paint that has rows, its header
    // and each scroll bar setting with it, unless it did so unseen before.
    chat_target& room = join("#fresh");
    const HWND list = list_of(room);
    ASSERT_TRUE(IsWindowVisible(list));
    // Paints the list while it has next to no rows, so the paint measured below is the first after
    // the filling.
    UpdateWindow(list);
    std::string names = "Ann";
    // With Ann these are 201 rows, enough to need the vertical scroll bar whose layout is at
    // issue.
    for (int i = 0; i < 200; ++i) names += " m" + std::to_string(i);
    serve_in_one_pass({":irc.test 353 Ann = #fresh :" + names, ":irc.test 366 Ann #fresh :End of NAMES list"});

    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(header);
    {
        // The counter covers the paint alone: layouts the list did during the pass are over by now
        // and are not counted.
        const message_counter layouts(header, HDM_LAYOUT);
        UpdateWindow(list);
        EXPECT_EQ(layouts.count(), 0);
    }
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);
    RECT waiting{};
    // A paint that changed the layout on its way could leave parts to be painted again; nothing
    // may be waiting here.
    EXPECT_FALSE(GetUpdateRect(list, &waiting, FALSE));
    expect_list_is_channel(room, 13);
}

TEST_F(ChatMembers, TheViewDrawsTheListsPlainRowsAsTheListDrawsThemAndLeavesItTheSelectedOne)
{
    chat_target& room = crowded_channel("#chat");
    // An operator, a voiced member and a nick longer than the list is wide.
    serve(":irc.test MODE #chat +o m01");
    serve(":irc.test MODE #chat +v m03");
    // The rows now begin @m01, +m03, Ann, m00, m02, m04 and the long nick on row 6, so the pages
    // of more than eight rows demanded below show each kind.
    serve(":m05!u@h NICK :m05_has_a_nick_far_longer_than_the_member_list_is_wide");
    CQuillmereView& view = *view_of(room);
    const HWND list = list_of(room);
    const int per_page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(per_page, 8);
    LVITEMW selected{};
    // Row 4, m02, is selected and focused; its drawing stays with the list in both pictures.
    selected.stateMask = selected.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&selected));

    std::vector<DWORD> by_the_list;
    {
        // While this object lives the list draws its rows itself, which gives the reference
        // picture. The view's painter is back in charge once the block ends.
        const rows_drawn_by_the_list default_drawing(list);
        by_the_list = list_pixels(list);
    }
    const std::uint64_t drawn_before = view.member_painter().rows_drawn();
    const std::vector<DWORD> by_the_view = list_pixels(list);
    // Every row in sight, the one cut by the bottom edge too, but the selected one.
    EXPECT_GE(view.member_painter().rows_drawn() - drawn_before, static_cast<std::uint64_t>(per_page - 1));
    EXPECT_LE(view.member_painter().rows_drawn() - drawn_before, static_cast<std::uint64_t>(per_page));
    ASSERT_EQ(by_the_view.size(), by_the_list.size());
    EXPECT_TRUE(by_the_view == by_the_list) << pixels_differing(by_the_view, by_the_list) << " pixels differ";

    // A list laid out from the right is left to draw itself.
    SetWindowLongPtrW(list, GWL_EXSTYLE, GetWindowLongPtrW(list, GWL_EXSTYLE) | WS_EX_RTLREADING);
    // The painter's counter must stand still while the list is drawn, which shows that the view
    // stepped aside.
    const std::uint64_t drawn_left_to_right = view.member_painter().rows_drawn();
    list_pixels(list);
    EXPECT_EQ(view.member_painter().rows_drawn(), drawn_left_to_right);
}

TEST_F(ChatMembers, TypingOrFindingANameReachesItsRow)
{
    chat_target& room = join("#chat");
    serve(":irc.test 353 Ann = #chat :Ann @Op Bob Bobby Carl");
    serve(":irc.test 366 Ann #chat :End");
    CQuillmereView& view = *view_of(room);
    // The rows are @Op, Ann, Bob, Bobby and Carl. A start of -1 searches from the first row, any
    // other start from the row after it. From row 3 only Carl is left, so "an" is found nowhere
    // unless wrapping brings the search round to Ann on row 1.
    struct find_case {
        UINT flags;
        const wchar_t* text;
        int start;
        int row;
    };
    const find_case cases[] = {
        {LVFI_STRING, L"bobby", -1, 3},                 // the whole text, any letter case
        {LVFI_STRING, L"Bo", -1, -1},
        {LVFI_PARTIAL | LVFI_STRING, L"bo", -1, 2},     // the first that begins so
        {LVFI_PARTIAL | LVFI_STRING, L"bo", 3, 3},      // from the row after the start
        {LVFI_PARTIAL | LVFI_STRING, L"an", 3, -1},
        {LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, L"an", 3, 1},
        {LVFI_STRING, L"@op", -1, 0},
    };
    for (const find_case& c : cases) {
        SCOPED_TRACE(to_utf8(CString(c.text)));
        LVFINDINFOW find{};
        find.flags = c.flags;
        find.psz = c.text;
        EXPECT_EQ(view.member_list.FindItem(&find, c.start), c.row);
    }
}

TEST_F(ChatMembers, ContextMenusChooseByWindowAndByTheNickUnderThePointer)
{
    chat_target& room = channel_with_nicks_in_a_line();
    CQuillmereView& view = *view_of(room);

    // "Alan," holds both Al and Alan, and the longer one must win. The brackets around Bob are
    // part of the word in the output, not of the nick. "plain" holds no member's nick, so the
    // channel's own menu opens.
    struct word_case {
        const char* word;
        int popup;
        const wchar_t* selected;  // null: the selection is not asked about
    };
    const word_case cases[] = {
        {"Alan,", 0, L"Alan"},  // the longest nick the word holds
        {"Al", 0, L"Al"},       // a nick that is the whole word
        {"<Bob>", 0, L"Bob"},
        {"plain", 2, nullptr},
    };
    for (const word_case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::optional<POINT> point = point_of(view, c.word);
        ASSERT_TRUE(point);
        EXPECT_EQ(context_menu_at(view, *point), c.popup);
        if (c.selected) {
            EXPECT_EQ(item_text(list_of(room), view.GetSelectedMember()), c.selected);
        }
    }

    // The member list: the row under the pointer becomes the selection.
    const HWND list = list_of(room);
    // Row 2 is Ann, after Al and Alan. The point lies just inside the row's left edge at half its
    // height, and the pointer itself is not moved: the position in the message has to be enough.
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    POINT screen{row.left + 2, (row.top + row.bottom) / 2};
    ClientToScreen(list, &screen);
    int shown = -1;
    {
        fw::ui_hooks hooks;
        hooks.popup_menu = [&](HMENU menu, UINT, POINT, HWND) {
            shown = popup_index(menu);
            return 0u;
        };
        fw::scoped_ui_hooks scope(std::move(hooks));
        SendMessageW(view.GetSafeHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(screen.x, screen.y));
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(view.GetSelectedMember(), 2);
    // Once the menu is gone the focus belongs to the input line.
    EXPECT_EQ(GetFocus(), view.input.GetSafeHwnd());

    // The server's and a private chat's output have their own menus.
    chat_target* server = s->get_server_target(false);
    chat_target* query = s->get_target("Bob", true, false);
    // No word has to lie at this point, since here the kind of window settles which menu opens.
    EXPECT_EQ(context_menu_at(*view_of(*server), POINT{5, 5}), 1);
    EXPECT_EQ(context_menu_at(*view_of(*query), POINT{5, 5}), 3);
}

// Runs the view's command, whose modal dialog runs its own loop, as the
// program's does: every 50 ms of that loop `look` sees the dialog, until it
// says it is done or the time is up; the dialog is then cancelled. False when
// the time ran out.
bool drive_modal_command(CWnd& view, UINT command, const std::function<bool(HWND)>& look,
                         std::chrono::milliseconds limit)
{
    // Lives on the stack of the call and is reached through a static pointer, because a timer
    // procedure gets no data of its own. Calls must therefore not nest.
    struct driver {
        const std::function<bool(HWND)>* look;
        std::chrono::steady_clock::time_point deadline;
        bool timed_out = false;
    };
    static driver* current = nullptr;
    driver d{&look, std::chrono::steady_clock::now() + limit};
    current = &d;
    const auto tick = [](HWND, UINT, UINT_PTR, DWORD) {
        HWND dialog = nullptr;
        // The dialog is recognised among this thread's visible top-level windows by its key field.
        // The enumeration stops at the first match, and a tick before the dialog shows finds none
        // and does nothing.
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) -> BOOL {
                if (!IsWindowVisible(window) || !GetDlgItem(window, IDC_MODES_KEY)) return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&dialog));
        if (!current || !dialog) return;
        // The time is read before `look` runs, so a `look` that succeeds in a tick past the
        // deadline still counts as timed out.
        const bool late = std::chrono::steady_clock::now() >= current->deadline;
        if ((*current->look)(dialog) || late) {
            current->timed_out = late;
            // Posted, so that the dialog closes from its own loop after this tick has returned.
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    };
    // A timer without a window is served by whichever message loop runs on this thread, the
    // dialog's modal loop included.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, tick);
    // Does not return until the dialog has closed. If the command opens none, it returns at once
    // and the result is true, so a caller needs its own proof that `look` saw a dialog.
    view.SendMessage(WM_COMMAND, command);
    KillTimer(nullptr, timer);
    current = nullptr;
    return !d.timed_out;
}

// Each opening of Channel Modes asks the server again, however quiet the
// network was before, and shows the key the server holds now: an operator's
// key set since, a topic changed meanwhile, the user's own status come and gone.
TEST_F(ChatMembers, ChannelModesAsksTheServerEachTimeItOpensAndShowsTheKeyItHoldsNow)
{
    chat_target& tea = join("#tea");
    serve(":irc.test 353 Ann = #tea :Ann Bob");
    serve(":irc.test 366 Ann #tea :End");
    ASSERT_TRUE(pump_until(app, [&] { return view_of(tea) != nullptr; }));
    CQuillmereView& view = *view_of(tea);
    // Counts whole lines, so "MODE #tea +b" does not count as a "MODE #tea".
    const auto asked = [&](const std::string& line) {
        const std::vector<std::string> lines = peer.received_lines();
        return std::count(lines.begin(), lines.end(), line);
    };
    // What others do before the opening, and the key the server will report in its answer.
    struct opening {
        std::vector<std::string> meanwhile;
        const char* key;
    };
    const opening openings[] = {
        {{}, "first"},
        {{":Bob!b@h MODE #tea +o Ann", ":Bob!b@h TOPIC #tea :changed"}, "second"},
        {{":Bob!b@h MODE #tea +k third", ":Bob!b@h MODE #tea -o Ann"}, "third"},
    };
    for (const opening& o : openings) {
        SCOPED_TRACE(o.key);
        for (const std::string& line : o.meanwhile) serve(line);
        // The network goes quiet before the dialog opens: nothing brings the
        // next network pass within a few seconds.
        const auto* frame = dynamic_cast<const CMainFrame*>(app.m_pMainWnd);
        ASSERT_TRUE(pump_until(app, [&] {
            return frame->network_timer_interval() == 0 || frame->network_timer_interval() > 5000;
        }));
        // Requests from earlier openings stay in the peer's record, so a new one shows only as a
        // higher count.
        const auto modes_asked = asked("MODE #tea");
        const auto bans_asked = asked("MODE #tea +b");
        bool answered = false;
        std::wstring shown_key;
        const bool in_time = drive_modal_command(view, ID_CHANNEL_MODES, [&](HWND dialog) {
            // The answer is held back until both requests have arrived, and it is given once. The
            // 324 carries the key, and the 368 ends a ban list that has no entries.
            if (!answered && asked("MODE #tea") > modes_asked && asked("MODE #tea +b") > bans_asked) {
                serve(std::string(":irc.test 324 Ann #tea +ntk ") + o.key);
                serve(":irc.test 368 Ann #tea :End of Channel Ban List");
                answered = true;
            }
            // Read again at each tick, because the answer still has to pass through the network to
            // the dialog; the dialog is done when the key appears.
            wchar_t key[64] = {};
            GetDlgItemTextW(dialog, IDC_MODES_KEY, key, 64);
            shown_key = key;
            return answered && shown_key == utf8_to_utf16(o.key);
        }, std::chrono::seconds(20));
        EXPECT_TRUE(in_time);
        EXPECT_TRUE(answered) << "the server was asked nothing";
        EXPECT_EQ(shown_key, utf8_to_utf16(o.key));
    }
}

TEST_F(ChatMembers, ANicksBidirectionalControlsShowAsCodesInTheListAndTheOutputStillNamesTheMember)
{
    // A hex escape runs on over any hex digits that follow, so the literals are split after it:
    // joined, the "b" of the second nick would become part of the escape. The bytes E2 80 AE are
    // U+202E, which the row spells out as <U+202E>.
    struct nick_case {
        const char* nick;  // as the server lists it
        const wchar_t* row;
    };
    // What stands in front of a nick's first nick character is no part of it.
    const nick_case cases[] = {
        {"ev\xE2\x80\xAE" "il", L"ev<U+202E>il"},
        {"@a\xE2\x81\xA6" "b", L"@a<U+2066>b"},
        {"b\xE2\x81\xA7" "c", L"b<U+2067>c"},
        {"+c\xE2\x81\xA8" "d", L"+c<U+2068>d"},
        {"d\xE2\x81\xA9", L"d<U+2069>"},
        {"e\xE2\x80\x8F" "f", L"e<U+200F>f"},
    };
    chat_target& room = join("#chat");
    std::string names = "Ann";
    for (const nick_case& c : cases) names += std::string(" ") + c.nick;
    serve(":irc.test 353 Ann = #chat :" + names);
    serve(":irc.test 366 Ann #chat :End");
    for (const nick_case& c : cases) EXPECT_GE(row_of(room, c.row), 0) << to_utf8(CString(c.row));

    serve(":ev\xE2\x80\xAE" "il!e@h PRIVMSG #chat :hi");
    CQuillmereView& view = *view_of(room);
    // The word under the pointer holds the code as shown, while the member's nick holds the
    // control character itself. The view has to bring the two together to open the member's menu
    // and select the row.
    const std::optional<POINT> nick = point_of(view, "<ev<U+202E>il>");
    ASSERT_TRUE(nick) << "the output shows the nick as the list does";
    EXPECT_EQ(context_menu_at(view, *nick), 0);
    EXPECT_EQ(item_text(list_of(room), view.GetSelectedMember()), L"ev<U+202E>il");
}

TEST_F(ChatMembers, TheKeyboardsMenusOpenAtTheSelectionNotAtMinusOne)
{
    chat_target& room = channel_with_nicks_in_a_line();
    CQuillmereView& view = *view_of(room);
    const HWND list = list_of(room);
    const HWND output = view.output.GetSafeHwnd();
    // Row 2 has to be in sight, since the menu is expected at its place on the screen.
    SendMessageW(list, LVM_ENSUREVISIBLE, 2, FALSE);
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    selected.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&selected));
    RECT row{};
    // The label's left edge at half the row's height is where the list's menu should open; for the
    // output it is the client area's top left corner.
    row.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    POINT at_row{row.left, (row.top + row.bottom) / 2};
    ClientToScreen(list, &at_row);
    POINT at_output{0, 0};
    ClientToScreen(output, &at_output);
    // With the pointer on a nick: the keyboard's menu is the channel's all the same.
    if (const std::optional<POINT> nick = point_of(view, "Alan,")) {
        POINT pointer = *nick;
        ClientToScreen(output, &pointer);
        SetCursorPos(pointer.x, pointer.y);
    }

    const struct {
        const char* name;
        HWND window;
        int popup;
        POINT where;
    } cases[] = {
        {"member list", list, 0, at_row},
        {"output", output, 2, at_output},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int shown = -1;
        // Starts at the value the message carries, so a position passed on unconverted, or a menu
        // that never opens, fails the comparison.
        POINT where{-1, -1};
        fw::ui_hooks hooks;
        hooks.popup_menu = [&](HMENU menu, UINT, POINT point, HWND) {
            shown = popup_index(menu);
            where = point;
            return 0u;
        };
        fw::scoped_ui_hooks scope(std::move(hooks));
        // A position of -1 is how WM_CONTEXTMENU says that the keyboard asked for the menu.
        SendMessageW(view.GetSafeHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c.window), -1);
        EXPECT_EQ(shown, c.popup);
        EXPECT_EQ(where.x, c.where.x);
        EXPECT_EQ(where.y, c.where.y);
    }
    // The pointer was left on a nick, and the output's menu must not have selected that member.
    EXPECT_EQ(view.GetSelectedMember(), 2);
}

TEST_F(ChatMembers, ClicksOpenLinksThroughTheShellAndNicksAsPrivateChats)
{
    chat_target& room = join("#chat");
    serve(":irc.test 353 Ann = #chat :Ann Al Alan Bob");
    serve(":irc.test 366 Ann #chat :End");
    serve(":Bob!b@h PRIVMSG #chat :Alan, Al see:http://q.org/z?a=1 ftp://q.org/y plain");
    CQuillmereView& view = *view_of(room);
    std::vector<std::wstring> opened;
    fw::ui_hooks hooks;
    hooks.shell_execute = [&](HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*, const wchar_t*, int) {
        opened.push_back(std::wstring(verb) + L" " + file);
        // ShellExecute reports success with a value above 32.
        return reinterpret_cast<HINSTANCE>(33);
    };
    fw::scoped_ui_hooks scope(std::move(hooks));

    // The link starts inside its word: "see:" is dropped and the shell gets the address from
    // "http" on. The ftp address counts as plain text, so a click on it opens nothing and gives
    // the output the focus.
    struct click_case {
        const char* word;
        const wchar_t* opened;   // what reaches the shell, or null
        const char* query;       // the private chat opened, or null
        bool output_focused;
    };
    const click_case cases[] = {
        {"see:http://q.org/z?a=1", L"open http://q.org/z?a=1", nullptr, false},
        {"Alan,", nullptr, "Alan", false},
        {"Al", nullptr, "Al", false},
        {"ftp://q.org/y", nullptr, nullptr, true},
        {"plain", nullptr, nullptr, true},
    };
    for (const click_case& c : cases) {
        SCOPED_TRACE(c.word);
        opened.clear();
        // The case before may have brought a private chat to the front, so the channel's window
        // and the focus on its input are restored first.
        main_frame().MDIActivate(frame_of(room)->GetSafeHwnd());
        view.input.SetFocus();
        const std::optional<POINT> point = point_of(view, c.word);
        ASSERT_TRUE(point);
        click(view, *point);
        // Lets what the click posted run before the results are read.
        pump();
        EXPECT_EQ(opened.empty() ? std::wstring() : opened.front(), c.opened ? c.opened : L"");
        if (c.query) {
            chat_target* chat = s->find_target(c.query);
            ASSERT_NE(chat, nullptr);
            EXPECT_NE(document_of(*chat), nullptr);
            EXPECT_EQ(chat->type(), target_type::query);
        }
        if (c.output_focused) {
            EXPECT_EQ(GetFocus(), view.output.GetSafeHwnd());
        }
        if (c.opened) {
            EXPECT_EQ(GetFocus(), view.input.GetSafeHwnd()) << "a link leaves the focus";
        }
    }
}

TEST_F(ChatMembers, AWideOutputGivesUnitsBelow256AsBytesAndEndsTheWordBeforeOthers)
{
    chat_target& room = join("#chat");
    app.GetWindowSettings(room).encoding = option<encoding_mode>(1);
    document_of(room)->UpdateAllViews(nullptr, 0, update_hint::options_changed);
    // The bytes C3 A9 are U+00E9, which fits in one byte and is given as E9. E2 82 AC is U+20AC,
    // above 255, so the word ends there and "zz" is not part of it.
    serve(":Bob!b@h PRIVMSG #chat :caf\xC3\xA9\xE2\x82\xACzz tail");
    CQuillmereView& view = *view_of(room);
    ASSERT_TRUE(IsWindowUnicode(view.output.GetSafeHwnd()));
    EXPECT_TRUE(point_of(view, "caf\xE9")) << "é as its one byte, and nothing from the euro sign on";
    EXPECT_TRUE(point_of(view, "tail"));
}

TEST_F(ChatMembers, CopyFromTheOutputsMenuCopiesTheOutputAndTheNextCopyTheInput)
{
    chat_target& room = join("#chat");
    serve(":Bob!b@h PRIVMSG #chat :plain words");
    CQuillmereView& view = *view_of(room);
    const HWND output = view.output.GetSafeHwnd();
    const HWND input = view.input.GetSafeHwnd();
    // Both the output and the input have everything selected, so the text on the clipboard tells
    // which of them was copied.
    SendMessageW(output, EM_SETSEL, 0, -1);
    SetWindowTextW(input, L"typed");
    SendMessageW(input, EM_SETSEL, 0, -1);
    view.input.SetFocus();
    pump();

    const std::optional<POINT> point = point_of(view, "plain");
    ASSERT_TRUE(point);
    EXPECT_EQ(context_menu_at(view, *point, ID_EDIT_COPY), 2);
    // Still set here, because the chosen command waits in the queue; the flag is what sends that
    // one copy to the output although the input has the focus.
    EXPECT_EQ(app.menu_command_flag, 1);
    // The posted command, as the message loop runs it.
    MSG waiting{};
    while (app.menu_command_flag == 1 && PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) app.PumpMessage();
    EXPECT_NE(clipboard_text().find(L"plain words"), std::wstring::npos) << to_utf8(CString(clipboard_text().c_str()));
    EXPECT_EQ(app.menu_command_flag, 0);
    EXPECT_EQ(GetFocus(), input);

    // With the flag back at 0 the same command goes by the focus and copies the input.
    SendMessageW(view.GetSafeHwnd(), WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(clipboard_text(), L"typed");
}

TEST_F(ChatMembers, TheClipboardCommandsAreEnabledByTheirWindowsState)
{
    chat_target& room = join("#chat");
    serve(":Bob!b@h PRIVMSG #chat :words");
    CQuillmereView& view = *view_of(room);
    const HWND output = view.output.GetSafeHwnd();
    const HWND input = view.input.GetSafeHwnd();

    // The focus picks the window whose state counts, unless the flag is 1, which picks the output
    // even while the input has the focus. The output offers copy and select all but no cut or
    // delete, and with the focus on neither window everything is disabled.
    struct enable_case {
        const char* what;
        HWND focus;
        int flag;
        bool output_selected;
        const wchar_t* input_text;
        bool input_selected;
        // copy, select all, cut, delete, undo
        bool copy, select_all, cut, erase, undo;
    };
    const enable_case cases[] = {
        {"input, empty", input, 0, true, L"", false, false, false, false, false, false},
        {"input, text", input, 0, true, L"abc", false, false, true, false, false, false},
        {"input, selected", input, 0, false, L"abc", true, true, true, true, true, false},
        {"output, selected", output, 0, true, L"abc", true, true, true, false, false, false},
        {"output, nothing selected", output, 0, false, L"abc", true, false, true, false, false, false},
        {"menu on the output", input, 1, true, L"", false, true, true, false, false, false},
        {"neither", nullptr, 0, true, L"abc", true, false, false, false, false, false},
    };
    for (const enable_case& c : cases) {
        SCOPED_TRACE(c.what);
        // An end of -1 selects to the end of the text; 0 to 0 selects nothing.
        SendMessageW(output, EM_SETSEL, 0, c.output_selected ? -1 : 0);
        SetWindowTextW(input, c.input_text);
        SendMessageW(input, EM_SETSEL, 0, c.input_selected ? -1 : 0);
        // Clears what the case before may have left to undo, since each case expects undo to be
        // disabled.
        SendMessageW(input, EM_EMPTYUNDOBUFFER, 0, 0);
        SetFocus(c.focus);
        app.menu_command_flag = c.flag;
        EXPECT_EQ(enabled(view, ID_EDIT_COPY), c.copy);
        EXPECT_EQ(enabled(view, ID_EDIT_SELECT_ALL), c.select_all);
        EXPECT_EQ(enabled(view, ID_EDIT_CUT), c.cut);
        EXPECT_EQ(enabled(view, ID_EDIT_DELETE), c.erase);
        EXPECT_EQ(enabled(view, ID_EDIT_UNDO), c.undo);
    }
    // Back to the resting state, so that the commands below go by the focus.
    app.menu_command_flag = 0;

    // Undo once the line was changed by the user's edit; paste by the clipboard.
    SetFocus(input);
    SetWindowTextW(input, L"abc");
    SendMessageW(input, EM_SETSEL, 0, -1);
    // Deleting through the command has to go into the edit control's undo buffer; the undo after
    // it brings the three characters back.
    SendMessageW(view.GetSafeHwnd(), WM_COMMAND, ID_EDIT_DELETE, 0);
    EXPECT_EQ(GetWindowTextLengthW(input), 0) << "delete removes the selection";
    EXPECT_TRUE(enabled(view, ID_EDIT_UNDO));
    SendMessageW(view.GetSafeHwnd(), WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(GetWindowTextLengthW(input), 3);
    SendMessageW(input, EM_SETSEL, 0, -1);
    SendMessageW(view.GetSafeHwnd(), WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_TRUE(enabled(view, ID_EDIT_PASTE));
}

TEST_F(ChatMembers, EnterOrADoubleClickOnTheListOpensAPrivateChatWithTheSelectedMember)
{
    chat_target& room = join("#chat");
    serve(":irc.test 353 Ann = #chat :Ann Bob Carl");
    serve(":irc.test 366 Ann #chat :End");
    CQuillmereView& view = *view_of(room);
    // This text is the witness: had Enter on the list sent the line, its eight characters would be
    // gone.
    SetWindowTextW(view.input.GetSafeHwnd(), L"not sent");

    view.member_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    view.member_list.SetFocus();
    SendMessageW(view.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
    EXPECT_NE(s->find_target("Bob"), nullptr);
    EXPECT_EQ(GetWindowTextLengthW(view.input.GetSafeHwnd()), 8) << "nothing was sent";

    view.member_list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    // The notification is built by hand as the list would send it. The code needs the cast because
    // NM_DBLCLK is a negative number and the field is unsigned.
    NMITEMACTIVATE activate{};
    activate.hdr = {view.member_list.GetSafeHwnd(), IDC_MEMBER_LIST, static_cast<UINT>(NM_DBLCLK)};
    activate.iItem = 2;
    SendMessageW(view.GetSafeHwnd(), WM_NOTIFY, IDC_MEMBER_LIST, reinterpret_cast<LPARAM>(&activate));
    EXPECT_NE(s->find_target("Carl"), nullptr);
}

TEST_F(ChatMembers, SendFileOffersAShortNameWithoutSpacesAndAPathWithSlashes)
{
    chat_target& room = join("#chat");
    serve(":irc.test 353 Ann = #chat :Ann Bob");
    serve(":irc.test 366 Ann #chat :End");
    CQuillmereView& view = *view_of(room);
    temp_folder folder;
    const std::wstring files[] = {L"plain.txt", L"my long file.txt", L"\x0444\x0430\x0439\x043B.txt"};
    for (const std::wstring& name : files) write_file(folder.path() + name, "data");

    std::vector<std::wstring> chosen(std::begin(files), std::end(files));
    // Also counts how often the file dialog was opened, so 0 after the first command shows that
    // nothing was asked without a selected member.
    std::size_t next = 0;
    fw::ui_hooks hooks;
    hooks.file_dialog = [&](OPENFILENAMEW& request, fw::file_dialog_kind) {
        const std::wstring path = folder.path() + chosen[next++];
        // Copies at most nMaxFile - 1 characters, which leaves room for the terminator; a shorter
        // path is padded with zeros.
        wcsncpy(request.lpstrFile, path.c_str(), request.nMaxFile - 1);
        return TRUE;
    };
    fw::scoped_ui_hooks scope(std::move(hooks));

    // Nothing without a selection.
    SendMessageW(view.GetSafeHwnd(), WM_COMMAND, ID_SEND_FILE, 0);
    EXPECT_EQ(next, 0u);
    EXPECT_TRUE(app.core().dcc().transfers().empty());

    view.member_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(to_utf8(CString(files[i].c_str())));
        SendMessageW(view.GetSafeHwnd(), WM_COMMAND, ID_SEND_FILE, 0);
        ASSERT_EQ(app.core().dcc().transfers().size(), i + 1);
        std::string path;
        std::string offered;
        // The view's own function gives the name the offer on the wire is compared with below. The
        // path it gives has to use forward slashes throughout.
        ASSERT_TRUE(CQuillmereView::OfferedFile(folder.path() + files[i], path, offered));
        EXPECT_EQ(path.find('\\'), std::string::npos) << path;
        EXPECT_NE(path.find('/'), std::string::npos) << path;
        // The literal is split because the "D" and "C" after \x01 are hex digits and would be
        // taken into the escape.
        const std::string offer = "PRIVMSG Bob :\x01" "DCC SEND ";
        std::string name;
        // The peer's record keeps the earlier offers, so the name is cut from the offer with
        // number i + 1, up to the next space. The file name is the first word after "DCC SEND ".
        EXPECT_TRUE(pump_until(app, [&] {
            std::size_t offers = 0;
            for (const std::string& line : peer.received_lines())
                if (line.rfind(offer, 0) == 0 && ++offers == i + 1)
                    name = line.substr(offer.size(), line.find(' ', offer.size()) - offer.size());
            return offers == i + 1;
        }));
        // The names with spaces or Cyrillic letters are expected in the form with a tilde, so the
        // temporary folder's volume has to create short names for this test to pass.
        EXPECT_EQ(name, offered);
        // The name is one word of the offer; the short (8.3) form stands in for the others.
        if (i == 0)
            EXPECT_EQ(name, "plain.txt");
        else
            EXPECT_NE(name.find('~'), std::string::npos) << name;
    }
}

}  // namespace
