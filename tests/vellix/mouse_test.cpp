// Clicks, drags, double clicks, copy-and-drop, focus, capture and automatic
// scrolling, with mouse messages sent to real windows, and one double click
// that goes through the system's input queue. These tests move the cursor and
// use the focus, the capture and the clipboard, so they run alone.
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace vellix_test {
namespace {

// The system headers define these codes as unsigned values that wrap below zero: NM_CLICK becomes
// -2 as an int and NM_DBLCLK -3. The same cast is applied to recorded codes before they are
// compared.
constexpr int click = static_cast<int>(NM_CLICK);
constexpr int double_click = static_cast<int>(NM_DBLCLK);

// Goes through short so that negative coordinates keep their 16-bit pattern: -10 becomes 0xFFF6,
// which a signed read turns back into -10. The tests that leave the control to the left or above
// depend on this.
LPARAM lparam_of(POINT point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

// A release is sent without MK_LBUTTON because the button is already up by then. Moves do carry
// it, so to the control they look like moves with the button held.
void send_mouse(HWND window, UINT message, POINT point)
{
    SendMessageW(window, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, lparam_of(point));
}

// The assertion returns from this helper alone; a caller goes on even when the clipboard could not
// be opened.
void put_on_clipboard(HWND owner, const wchar_t* text)
{
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // Counts the terminator as well, because readers of CF_UNICODETEXT find the end of the text by
    // it.
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    // From here on the block belongs to the system, so it is neither freed nor touched again.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

// A clipboard that cannot be opened gives a marker text, so that a failed comparison tells it from
// a clipboard without Unicode text, which gives an empty string.
std::wstring unicode_clipboard(HWND owner)
{
    std::wstring result;
    if (!OpenClipboard(owner)) return L"<clipboard busy>";
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied while the block is locked and the clipboard open. The handle stays
        // the clipboard's and must not be freed here.
        result = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return result;
}

// Reads CF_TEXT, the counterpart of the Unicode helper above, so that the bytes can be compared in
// the ANSI class's own character type.
std::string ansi_clipboard(HWND owner)
{
    std::string result;
    if (!OpenClipboard(owner)) return "<clipboard busy>";
    if (const HANDLE data = GetClipboardData(CF_TEXT)) {
        result = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return result;
}

class vellix_mouse : public view_fixture {
protected:
    // A place in character cells, which cell() turns into a client point. It may lie outside the
    // text or the control, as column -10 or 30 does.
    struct at {
        int column;
        int line;
    };
    struct step {
        UINT message;
        at where;
    };

    // The messages are sent, not posted, so each step is fully handled before the next one starts.
    void run(HWND window, const std::vector<step>& steps)
    {
        for (const step& s : steps) send_mouse(window, s.message, cell(s.where.column, s.where.line));
    }

    // Keeps the order of arrival and compares codes as int, matching the signed constants at the
    // top.
    std::vector<vx_click> notifications(int code) const
    {
        std::vector<vx_click> result;
        for (const auto& n : parent.notifications())
            if (static_cast<int>(n.click.hdr.code) == code) result.push_back(n.click);
        return result;
    }

    // Gives the codes unfiltered and in order, so a comparison with a list also catches a
    // notification too many.
    std::vector<int> notification_codes() const
    {
        std::vector<int> result;
        for (const auto& n : parent.notifications()) result.push_back(static_cast<int>(n.click.hdr.code));
        return result;
    }
};

TEST_F(vellix_mouse, a_click_is_a_press_and_release_on_one_character_that_removed_no_selection)
{
    // The clicks field is the number of NM_CLICK notifications expected. A drag away and back
    // still counts as one, since press and release fall on the same character.
    struct click_case {
        const char* name;
        const wchar_t* text;
        bool selected_before;
        std::vector<step> steps;
        int clicks;
    };
    const std::vector<click_case> cases{
        {"press and release on one character", L"hello world", false,
         {{WM_LBUTTONDOWN, {1, 0}}, {WM_LBUTTONUP, {1, 0}}}, 1},
        {"a press that removed a selection", L"hello world", true,
         {{WM_LBUTTONDOWN, {1, 0}}, {WM_LBUTTONUP, {1, 0}}}, 0},
        {"release outside the control", L"hello world", false,
         {{WM_LBUTTONDOWN, {1, 0}}, {WM_LBUTTONUP, {-10, 0}}}, 0},
        {"a drag away and back", L"hello world", false,
         {{WM_LBUTTONDOWN, {1, 0}}, {WM_MOUSEMOVE, {6, 0}}, {WM_MOUSEMOVE, {1, 0}}, {WM_LBUTTONUP, {1, 0}}}, 1},
        {"a drag to another character", L"hello world", false,
         {{WM_LBUTTONDOWN, {1, 0}}, {WM_MOUSEMOVE, {6, 0}}, {WM_LBUTTONUP, {6, 0}}}, 0},
        {"below the last line", L"hello world", false, {{WM_LBUTTONDOWN, {1, 4}}, {WM_LBUTTONUP, {1, 4}}}, 1},
        {"an empty control", L"", false, {{WM_LBUTTONDOWN, {1, 0}}, {WM_LBUTTONUP, {1, 0}}}, 1},
        {"a release without a press", L"hello world", false, {{WM_LBUTTONUP, {1, 0}}}, 0},
    };
    for (const click_case& c : cases) {
        const unique_window window = create(300, height_for(6));
        // Empty text is not appended at all, so that case runs on a control that never received a
        // line.
        if (*c.text) append_line(window, std::wstring_view(c.text));
        if (c.selected_before) SendMessageW(window, EM_SETSEL, 0, 3);
        // Forgets whatever the setup sent to the parent; only the steps may add to the count.
        parent.clear();
        run(window, c.steps);

        const std::vector<vx_click> clicks = notifications(click);
        // Must be an assertion that stops the test, because clicks[0] is read further down.
        ASSERT_EQ(static_cast<int>(clicks.size()), c.clicks) << c.name;
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        if (c.clicks == 0) continue;
        // The notification carries the client point of the release, which is the last step in each
        // case.
        const POINT release = cell(c.steps.back().where.column, c.steps.back().where.line);
        EXPECT_EQ(clicks[0].x, release.x) << c.name;
        EXPECT_EQ(clicks[0].y, release.y) << c.name;
        EXPECT_EQ(clicks[0].hdr.hwndFrom, window.get()) << c.name;
        EXPECT_EQ(clicks[0].hdr.idFrom, 100u) << c.name;
        EXPECT_EQ(parent.notifications()[0].id, 100u) << c.name;
        // Dragging back leaves no selection.
        EXPECT_EQ(selection_of(window).result, -1) << c.name;
    }
}

TEST_F(vellix_mouse, a_drag_selects_from_the_character_pressed_to_the_one_under_the_mouse)
{
    // With WS_TABSTOP the selection outlives the release and can be read afterwards; without it
    // the drag would be copied and dropped.
    const unique_window window = create(300, height_for(6), WS_TABSTOP);
    append_line(window, std::wstring_view(L"hello world"));
    run(window, {{WM_LBUTTONDOWN, {3, 0}}, {WM_MOUSEMOVE, {5, 0}}, {WM_LBUTTONUP, {5, 0}}});
    // The result packs the start into the low word and the end, which is exclusive, into the high
    // word. 0x50003 is therefore characters 3 and 4.
    EXPECT_EQ(selection_of(window).result, 0x50003);
    // Dragging backwards gives the same value, so start and end are reported in text order and not
    // in the order of the drag.
    run(window, {{WM_LBUTTONDOWN, {5, 0}}, {WM_MOUSEMOVE, {3, 0}}, {WM_LBUTTONUP, {3, 0}}});
    EXPECT_EQ(selection_of(window).result, 0x50003);
    // Right of the line's end: up to the end of the line, not its break.
    run(window, {{WM_LBUTTONDOWN, {0, 0}}, {WM_MOUSEMOVE, {30, 0}}, {WM_LBUTTONUP, {30, 0}}});
    // 0xB is 11, the length of "hello world".
    EXPECT_EQ(selection_of(window).result, 0xB0000);
}

TEST_F(vellix_mouse, without_tab_stop_a_drag_is_copied_and_dropped_with_it_the_selection_stays)
{
    // "VellixW": Unicode text.
    {
        // A known text goes in before each block, so that a copy left over from an earlier one
        // cannot make a check pass.
        put_on_clipboard(parent.hwnd(), L"before");
        const unique_window window = create(300, height_for(6));
        append_line(window, std::wstring_view(L"hello world"));
        run(window, {{WM_LBUTTONDOWN, {0, 0}}, {WM_MOUSEMOVE, {5, 0}}, {WM_LBUTTONUP, {5, 0}}});
        EXPECT_EQ(unicode_clipboard(parent.hwnd()), L"hello");
        // With nothing selected the packed result is -1 and the start 0xFFFFFFFF, while the view
        // itself holds an end position.
        EXPECT_EQ(selection_of(window).result, -1);
        EXPECT_EQ(selection_of(window).start, 0xFFFFFFFFu);
        EXPECT_TRUE(view_of(window).selection_start.is_end());
    }
    // "Vellix": ANSI text.
    {
        put_on_clipboard(parent.hwnd(), L"before");
        control_options options;
        options.bounds = {0, 0, 300, height_for(6)};
        const unique_window window = create_vellix(parent.hwnd(), "", options);
        // This window does not come from the fixture's create, so it is given the fixed-width font
        // here; cell() would otherwise miss the characters.
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(mono.get()), FALSE);
        // The byte 0xF6 lies outside ASCII, so the comparison below also shows that the copy keeps
        // such a character. Cells 6 to 11 cover the five bytes of the second word.
        append_line(window, std::string_view("hello w\xF6rld"));
        run(window, {{WM_LBUTTONDOWN, {6, 0}}, {WM_MOUSEMOVE, {11, 0}}, {WM_LBUTTONUP, {11, 0}}});
        EXPECT_EQ(ansi_clipboard(parent.hwnd()), "w\xF6rld");
    }
    // With WS_TABSTOP the selection stays until the owner copies it.
    {
        put_on_clipboard(parent.hwnd(), L"before");
        const unique_window window = create(300, height_for(6), WS_TABSTOP);
        append_line(window, std::wstring_view(L"hello world"));
        run(window, {{WM_LBUTTONDOWN, {0, 0}}, {WM_MOUSEMOVE, {5, 0}}, {WM_LBUTTONUP, {5, 0}}});
        EXPECT_EQ(unicode_clipboard(parent.hwnd()), L"before");
        EXPECT_EQ(selection_of(window).result, 0x50000);
        // An explicit copy fills the clipboard but leaves the selection in place, unlike the
        // automatic copy after a drag.
        SendMessageW(window, WM_COPY, 0, 0);
        EXPECT_EQ(unicode_clipboard(parent.hwnd()), L"hello");
        EXPECT_EQ(selection_of(window).result, 0x50000);
    }
}

TEST_F(vellix_mouse, a_double_click_tells_the_parent_and_selects_the_word)
{
    const unique_window window = create(300, height_for(6));
    append_line(window, std::wstring_view(L"hello world"));
    parent.clear();
    // This is the order in which the system delivers a double click: the second press arrives as
    // WM_LBUTTONDBLCLK. The release after it must not produce another NM_CLICK.
    run(window, {{WM_LBUTTONDOWN, {7, 0}}, {WM_LBUTTONUP, {7, 0}}, {WM_LBUTTONDBLCLK, {7, 0}}, {WM_LBUTTONUP, {7, 0}}});
    EXPECT_EQ(notification_codes(), (std::vector<int>{click, double_click}));
    ASSERT_EQ(notifications(double_click).size(), 1u);
    EXPECT_EQ(notifications(double_click)[0].x, cell(7, 0).x);
    EXPECT_EQ(notifications(double_click)[0].y, cell(7, 0).y);
    // Start 6 and end 0xB, which is 11, enclose "world".
    EXPECT_EQ(selection_of(window).result, 0xB0006);
    EXPECT_EQ(GetCapture(), nullptr);

    // On a space, or beside the text: no word, the selection empty at the end.
    for (const int column : {5, 30}) {
        // A fresh control for each column, so no selection is carried over. Column 5 is the space
        // between the words, and 30 lies right of the text.
        const unique_window other = create(300, height_for(6));
        append_line(other, std::wstring_view(L"hello world"));
        run(other, {{WM_LBUTTONDOWN, {column, 0}}, {WM_LBUTTONUP, {column, 0}}, {WM_LBUTTONDBLCLK, {column, 0}},
                    {WM_LBUTTONUP, {column, 0}}});
        EXPECT_EQ(selection_of(other).start, 0xFFFFFFFFu) << column;
        EXPECT_TRUE(view_of(other).selection_start.is_end()) << column;
    }
}

// The other tests send WM_LBUTTONDBLCLK themselves. Here the system generates it, which it does
// only for windows whose class has the CS_DBLCLKS style.
TEST_F(vellix_mouse, a_double_click_through_the_input_queue)
{
    // The parent stands at the screen's origin, above every other window of
    // this process; the cursor goes over "world" and the system makes the
    // double click out of two presses.
    const unique_window window = create(300, height_for(6), 0, 20, 20);
    append_line(window, std::wstring_view(L"hello world"));
    SetForegroundWindow(parent.hwnd());
    // Lets the messages caused by the activation run before the recorded ones are cleared.
    pump_messages();
    POINT target = cell(7, 0);
    ClientToScreen(window, &target);
    ASSERT_TRUE(SetCursorPos(target.x, target.y));
    // Injected presses go to whichever window is under the cursor, so the test stops here if that
    // is not the control.
    ASSERT_EQ(WindowFromPoint(target), window.get());
    parent.clear();

    // Zeroed, so no movement is included and the presses happen where the cursor stands. Even
    // entries press and odd ones release, which makes two full clicks.
    INPUT presses[4]{};
    for (int i = 0; i < 4; ++i) {
        presses[i].type = INPUT_MOUSE;
        presses[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    ASSERT_EQ(SendInput(4, presses, sizeof(INPUT)), 4u);
    const DWORD deadline = GetTickCount() + 10000;
    // Injected input arrives later, through the queue, so the test pumps until the double click
    // shows up or ten seconds have passed. The wait of 50 ms lets the deadline be checked even
    // when no message comes.
    while (notifications(double_click).empty() && GetTickCount() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        pump_messages();
    }
    EXPECT_EQ(notification_codes(), (std::vector<int>{click, double_click}));
    EXPECT_EQ(selection_of(window).result, 0xB0006);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(vellix_mouse, a_press_on_a_tab_stop_control_takes_the_focus_and_the_capture)
{
    const unique_window stop = create(300, height_for(3), WS_TABSTOP);
    append_line(stop, std::wstring_view(L"hello world"));
    // The focus starts on the parent, so that the press causes a real change and exactly one
    // EN_SETFOCUS is recorded after the clear.
    SetFocus(parent.hwnd());
    parent.clear();

    send_mouse(stop, WM_LBUTTONDOWN, cell(1, 0));
    EXPECT_EQ(GetFocus(), stop.get());
    EXPECT_EQ(GetCapture(), stop.get());
    ASSERT_EQ(parent.commands().size(), 1u);
    EXPECT_EQ(parent.commands()[0].code, EN_SETFOCUS);
    EXPECT_EQ(parent.commands()[0].id, 100);
    EXPECT_EQ(parent.commands()[0].control, stop.get());
    send_mouse(stop, WM_LBUTTONUP, cell(1, 0));
    EXPECT_EQ(GetCapture(), nullptr);

    // Losing the focus during a drag ends it; the selection stays.
    send_mouse(stop, WM_LBUTTONDOWN, cell(0, 0));
    // Five characters are selected while the button is still down; the loss of focus below has to
    // end this drag without undoing the selection.
    send_mouse(stop, WM_MOUSEMOVE, cell(5, 0));
    parent.clear();
    SetFocus(parent.hwnd());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(view_of(stop).captured, 0);
    ASSERT_EQ(parent.commands().size(), 1u);
    EXPECT_EQ(parent.commands()[0].code, EN_KILLFOCUS);
    EXPECT_EQ(selection_of(stop).result, 0x50000);
    // The move claims a held button, yet the drag is over: a control that still followed it would
    // extend the selection to character 8.
    send_mouse(stop, WM_MOUSEMOVE, cell(8, 0));
    EXPECT_EQ(selection_of(stop).result, 0x50000);

    // Without WS_TABSTOP the focus stays where it is; the capture is taken.
    const unique_window plain = create(300, height_for(3), 0, 0, 100);
    append_line(plain, std::wstring_view(L"hello world"));
    send_mouse(plain, WM_LBUTTONDOWN, cell(1, 0));
    // The parent got the focus back above, and a press on a control without a tab stop must not
    // take it away.
    EXPECT_EQ(GetFocus(), parent.hwnd());
    EXPECT_EQ(GetCapture(), plain.get());
    send_mouse(plain, WM_LBUTTONUP, cell(1, 0));
}

TEST_F(vellix_mouse, a_focus_change_repaints_only_a_control_with_a_selection)
{
    const unique_window window = create(300, height_for(3), WS_TABSTOP);
    append_line(window, std::wstring_view(L"hello world"));
    SetFocus(parent.hwnd());
    // Validates the window, so that an update region found later can only come from the focus
    // change. The same call precedes the checks with a selection.
    UpdateWindow(window);
    SetFocus(window);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    SetFocus(parent.hwnd());
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));

    SendMessageW(window, EM_SETSEL, 0, 5);
    // Setting the selection may itself invalidate the window, so that repaint is finished before
    // the focus moves.
    UpdateWindow(window);
    SetFocus(window);
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    // Without this, the region left from gaining the focus would let the check for losing it pass
    // by itself.
    UpdateWindow(window);
    SetFocus(parent.hwnd());
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_EQ(selection_of(window).result, 0x50000);
}

TEST_F(vellix_mouse, dragging_outside_scrolls_a_line_at_once_and_on_every_tick_until_it_ends)
{
    const unique_window window = create(300, height_for(5), WS_VSCROLL, 20, 20);
    for (int i = 0; i < 30; ++i) append_line(window, L"line " + std::to_wstring(i));
    // A reference to the control's live state, so the fields read below follow each message. It is
    // valid only while the window exists.
    view_type& view = view_of(window);
    SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10 * height), 0);
    ASSERT_EQ(position_of(window), 10 * height);

    // Moves the real cursor along with the message, since a timer tick carries no mouse position
    // of its own. Both must tell the same story.
    const auto move_cursor_to = [&](POINT client) {
        POINT screen = client;
        ClientToScreen(window, &screen);
        SetCursorPos(screen.x, screen.y);
        send_mouse(window, WM_MOUSEMOVE, client);
    };
    const POINT above{cell(1, 0).x, -10};
    send_mouse(window, WM_LBUTTONDOWN, cell(1, 1)); // on line 11
    const std::uint32_t anchor = view.anchor.index;
    move_cursor_to(above);
    // The move itself scrolls one line, from 10 to 9, without waiting for the first tick.
    EXPECT_EQ(position_of(window), 9 * height);
    EXPECT_NE(view.autoscroll_timer, 0u);
    // The selection reaches from the top line to the press.
    const selection dragged = selection_of(window);
    EXPECT_EQ(dragged.end, anchor);
    EXPECT_EQ(dragged.start, view.lines[9].begin_pos);

    // The autoscroll timer has the id 1. A tick sent by hand scrolls one line exactly, where the
    // real timer may fire several times.
    SendMessageW(window, WM_TIMER, 1, 0);
    EXPECT_EQ(position_of(window), 8 * height);
    SendMessageW(window, WM_TIMER, 2, 0); // not the autoscroll timer
    EXPECT_EQ(position_of(window), 8 * height);
    // The timer itself.
    const DWORD deadline = GetTickCount() + 10000;
    while (position_of(window) == 8 * height && GetTickCount() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        pump_messages();
    }
    // Only the direction is checked, because more than one tick can pass before the loop looks
    // again.
    EXPECT_LT(position_of(window), 8 * height);

    // Back inside: the timer stops.
    move_cursor_to(cell(1, 2));
    EXPECT_EQ(view.autoscroll_timer, 0u);
    // The number of ticks so far is not known, so the checks below count from this position.
    const int still = position_of(window);

    // Below: a line down.
    move_cursor_to({cell(1, 0).x, height_for(5) + 10});
    EXPECT_EQ(position_of(window), still + height);

    // Another window takes the capture: the drag and the timer end, and a
    // late tick does nothing.
    SetCapture(parent.hwnd());
    EXPECT_EQ(view.captured, 0);
    EXPECT_EQ(view.autoscroll_timer, 0u);
    SendMessageW(window, WM_TIMER, 1, 0);
    EXPECT_EQ(position_of(window), still + height);
    ReleaseCapture();
    // The press belonged to a drag that has ended, so this release makes no click. The
    // notifications were never cleared, which makes the count cover the whole test.
    send_mouse(window, WM_LBUTTONUP, cell(1, 2));
    EXPECT_EQ(notifications(click).size(), 0u);
}

TEST_F(vellix_mouse, the_cursor_follows_a_mouse_that_enters_moves_and_leaves_while_lines_arrive)
{
    // Both are shared system cursors: their handles can be compared directly and need not be
    // destroyed.
    const HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    const HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    const unique_window window = create(300, height_for(5), WS_VSCROLL, 20, 20);
    // The cursor that a line leaves, from a cross set just before it.
    const auto after_line = [&](const wchar_t* text) {
        SetCursor(cross);
        append_line(window, std::wstring_view(text));
        return GetCursor();
    };
    // Takes the point by value, as ClientToScreen overwrites it. It moves the cursor without
    // sending anything; the tests send the mouse messages separately.
    const auto put_cursor = [&](POINT client) {
        ClientToScreen(window, &client);
        SetCursorPos(client.x, client.y);
    };
    // The control is 300 wide, so this point lies outside it.
    put_cursor({400, 400});
    EXPECT_EQ(after_line(L"the mouse is elsewhere"), cross);

    put_cursor(cell(1, 1));
    send_mouse(window, WM_MOUSEMOVE, cell(1, 1));
    EXPECT_EQ(after_line(L"the mouse came in"), beam);
    // Set once, the shape is left alone while nothing of the control's can
    // have changed it: the cross set behind its back shows that no call came.
    EXPECT_EQ(after_line(L"the mouse stays"), cross);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    // The mouse has not moved since the last line, yet the changed style calls for another shape,
    // which the next line must bring.
    SetWindowLongW(window, GWL_STYLE, style | ES_READONLY);
    EXPECT_EQ(after_line(L"read-only now"), LoadCursorW(nullptr, IDC_ARROW)) << "a new shape is set at once";
    SetWindowLongW(window, GWL_STYLE, style);

    // A mouse that left may come back to another window's cursor.
    SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    send_mouse(window, WM_MOUSEMOVE, cell(3, 2));
    SetCursor(cross);
    // Removes a paragraph instead of adding one, after the mouse has left and come back.
    SendMessageW(window, VXM_REMOVEPARAGRAPHS, 0, 1);
    EXPECT_EQ(GetCursor(), beam) << "a trim sets it as well";

    // Over the scroll bar the window is still the one under the cursor.
    SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    SendMessageW(window, WM_NCMOUSEMOVE, HTVSCROLL, 0);
    EXPECT_EQ(after_line(L"over the scroll bar"), beam);

    put_cursor({400, 400});
    SendMessageW(window, WM_NCMOUSELEAVE, 0, 0);
    EXPECT_EQ(after_line(L"the mouse went"), cross);
    // Handles mouse messages the system may have queued for the real cursor moves; the control
    // must not claim the cursor afterwards.
    pump_messages();
    EXPECT_EQ(after_line(L"and stays away"), cross);
}

TEST_F(vellix_mouse, a_parent_that_destroys_the_control_inside_a_notification_ends_the_handler)
{
    // The code is 0 for WM_CTLCOLOREDIT, which is no notification. Its row has no steps either,
    // because painting sets it off and not the mouse.
    struct trigger {
        const char* name;
        UINT message; // what the parent reacts to
        int code; // its notification code, or 0
        DWORD style;
        std::vector<step> steps;
    };
    const std::vector<trigger> triggers{
        {"EN_SETFOCUS", WM_COMMAND, EN_SETFOCUS, WS_TABSTOP, {{WM_LBUTTONDOWN, {1, 0}}}},
        {"NM_CLICK", WM_NOTIFY, click, 0, {{WM_LBUTTONDOWN, {1, 0}}, {WM_LBUTTONUP, {1, 0}}}},
        {"NM_DBLCLK", WM_NOTIFY, double_click, 0,
         {{WM_LBUTTONDOWN, {1, 0}}, {WM_LBUTTONUP, {1, 0}}, {WM_LBUTTONDBLCLK, {1, 0}}}},
        {"WM_CTLCOLOREDIT", WM_CTLCOLOREDIT, 0, 0, {}},
        {"EN_KILLFOCUS", WM_COMMAND, EN_KILLFOCUS, WS_TABSTOP, {{WM_LBUTTONDOWN, {1, 0}}}},
    };
    for (const trigger& t : triggers) {
        // Each round begins with the focus on the parent, so that a press on a tab stop control
        // changes it.
        SetFocus(parent.hwnd());
        unique_window window = create(300, height_for(3), t.style);
        append_line(window, std::wstring_view(L"hello world"));
        // Kept as a plain handle, which can still be compared and tested after the window is gone.
        const HWND control = window.get();
        unique_window replacement;
        parent.set_reaction([&, control](UINT message, WPARAM wparam, LPARAM lparam) {
            // The IsWindow test makes the reaction run once: messages from the replacement, or
            // sent after the destruction, find the first control gone and return.
            if (message != t.message || !IsWindow(control)) return;
            // WM_COMMAND has its code in the high word of wparam, while WM_NOTIFY points to a
            // header through lparam.
            if (message == WM_COMMAND && HIWORD(wparam) != t.code) return;
            if (message == WM_NOTIFY && static_cast<int>(reinterpret_cast<const NMHDR*>(lparam)->code) != t.code)
                return;
            // The control's own handler is still on the call stack here, and it goes on running
            // when the parent returns.
            DestroyWindow(control);
            // A new control in its place, which the ended handler must leave alone.
            replacement = create(300, height_for(3), t.style);
            append_line(replacement, std::wstring_view(L"the new one"));
            // Gives the new control a state of its own, three characters selected, so that
            // interference by the old handler would show.
            SendMessageW(replacement, EM_SETSEL, 0, 3);
        });
        run(window, t.steps);
        if (t.message == WM_CTLCOLOREDIT) {
            // Painting asks the parent for colours. UpdateWindow makes that happen now and not at
            // some later pump.
            InvalidateRect(control, nullptr, TRUE);
            UpdateWindow(control);
        }
        // The press in this row's steps gave the control the focus; taking it away sends the
        // notification that the row waits for.
        if (t.code == EN_KILLFOCUS) SetFocus(parent.hwnd());
        // The reaction refers to locals of this round, so it is removed before they go and before
        // the cleanup sends further messages.
        parent.set_reaction(nullptr);

        EXPECT_FALSE(IsWindow(control)) << t.name;
        // The system may hand out a destroyed window's handle again, so an entry under the old
        // handle is accepted if it belongs to the replacement.
        EXPECT_EQ(vellix::registry_for<wchar_t>().find(control) == nullptr || control == replacement.get(), true)
            << t.name;
        EXPECT_NE(GetCapture(), control) << t.name;
        ASSERT_TRUE(IsWindow(replacement)) << t.name;
        EXPECT_EQ(selection_of(replacement).result, 0x30000) << t.name;
        EXPECT_EQ(view_of(replacement).captured, 0) << t.name;
        // The window was destroyed by the reaction, so the wrapper gives up its handle and does
        // not destroy it a second time.
        window.release();
        replacement.reset();
        ReleaseCapture();
    }
}

} // namespace
} // namespace vellix_test
