// The scroll bar, the wheel and the navigation keys, read back as the scroll
// position and as the line the window shows at its top right after the
// message returned.
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vellix_test {
namespace {

// Drives a real control through window messages and checks the scroll state, the update region,
// the frame paintings and the pixels that result. The line helpers fill a window with text,
// start_at puts it in a known, fully painted state, and top_line_shown reads the screen without
// painting first. A test therefore sees what the message itself left behind, so the order is fill,
// paint, change, then read before the next paint.
class vellix_scroll : public view_fixture {
protected:
    // Twenty one-line paragraphs "line N" in a window five lines high, each
    // with a background of its own colour.
    unique_window twenty_lines()
    {
        // The text area is exactly five lines high, so 20 lines give positions from 0 to 15 *
        // height. The expected values of the tests that use this window rest on that.
        unique_window window = create(200, height_for(5), WS_VSCROLL);
        for (int i = 0; i < 20; ++i) {
            // The run has to reach past column 4, the space after "line", because that is where
            // top_line_shown samples the background.
            const text_style_run run{0, 7, 0, 0, RGB(0, 0, 0), 1, colour_of(i)};
            append_line(window, L"line " + std::to_wstring(i), {run});
        }
        // nMax is the last position inside the range, not its size, hence the + 1. These two
        // checks make a wrong range fail here instead of in the caller's table.
        EXPECT_EQ(scroll_of(window).nMax + 1, 20 * height);
        EXPECT_EQ(static_cast<int>(scroll_of(window).nPage), 5 * height);
        return window;
    }

    static COLORREF colour_of(int line) { return RGB(40 + 9 * line, 200, 120); }

    // Numbering starts at 0 on each call, so callers pass a different prefix to tell batches
    // apart.
    void append_lines(HWND window, const wchar_t* prefix, int count)
    {
        for (int i = 0; i < count; ++i) append_line(window, prefix + std::to_wstring(i));
    }

    // The line whose background shows in the space of the window's top line,
    // as the window shows it now (no repaint first); -1 for none.
    int top_line_shown(HWND window) const
    {
        // Column 4 is the space in "line N", so the middle of its cell holds background and no
        // part of a glyph.
        const POINT space = cell(4, 0);
        const COLORREF pixel = capture_as_is(window).client_at(space.x, space.y);
        for (int i = 0; i < 20; ++i)
            if (pixel == colour_of(i)) return i;
        // No line number is negative, so a failed match cannot pass for an expected line.
        return -1;
    }

    // Sets the position behind the control's back, without a scroll message, and then repaints at
    // once. Without the repaint, the screen would still show the previous row's lines and
    // top_line_shown could not tell what the next message drew.
    void start_at(HWND window, int position)
    {
        SetScrollPos(window, SB_VERT, position, TRUE);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
};

TEST_F(vellix_scroll, the_scroll_bar_moves_the_view_by_lines_pages_and_the_thumb)
{
    // One window serves all rows, which is why each row begins with start_at and does not depend
    // on where the one before it ended.
    const unique_window window = twenty_lines();
    const int h = height;
    const struct {
        const char* name;
        int from;
        int code;
        int thumb;
        int to;
    } rows[] = {
        {"a line down from the top", 0, SB_LINEDOWN, 0, h},
        {"a line up at the top", 0, SB_LINEUP, 0, 0},
        {"a line up", 3 * h, SB_LINEUP, 0, 2 * h},
        {"a line down at the bottom", 15 * h, SB_LINEDOWN, 0, 15 * h},
        {"a page down", 0, SB_PAGEDOWN, 0, 5 * h},
        {"a page up", 10 * h, SB_PAGEUP, 0, 5 * h},
        {"the top", 10 * h, SB_TOP, 0, 0},
        {"the bottom", 0, SB_BOTTOM, 0, 15 * h},
        {"the thumb dragged", 0, SB_THUMBTRACK, 7 * h, 7 * h},
        {"the thumb dropped", 0, SB_THUMBPOSITION, 4 * h, 4 * h},
        {"the end of a scroll", 3 * h, SB_ENDSCROLL, 0, 3 * h},
    };
    for (const auto& r : rows) {
        start_at(window, r.from);
        // The thumb position travels in the high word of wparam and matters only to the two thumb
        // codes; the other rows pass 0.
        EXPECT_EQ(SendMessageW(window, WM_VSCROLL, MAKEWPARAM(r.code, r.thumb), 0), 0) << r.name;
        EXPECT_EQ(position_of(window), r.to) << r.name;
        EXPECT_EQ(top_line_shown(window), r.to / h) << r.name;
    }

    // Without lines nothing moves.
    const unique_window empty = create(200, height_for(5), WS_VSCROLL);
    SendMessageW(empty, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(position_of(empty), 0);
}

TEST_F(vellix_scroll, a_thumb_past_65535_is_not_cut_to_16_bits)
{
    const unique_window window = create(200, height_for(5), WS_VSCROLL);
    // The division loses less than one line and the ten extra lines more than make up for it. With
    // a height of 15 this is 5343 lines, or 80145 pixels, so 70000 is well inside the range.
    for (int i = 0; i < 80000 / height + 10; ++i) append_line(window, L"line " + std::to_wstring(i));
    ASSERT_GT(scroll_of(window).nMax, 75000);
    // Stands in for a real drag: the bar itself now holds the full 70000, while the message below
    // can carry only 70000 - 65536 = 4464.
    SetScrollPos(window, SB_VERT, 70000, TRUE);
    // The message carries the low word; the bar's track position the rest.
    SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 70000 & 0xFFFF), 0);
    EXPECT_EQ(position_of(window), 70000);
    SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    // 100 is not the low word of the 70000 the bar held (that is 4464), so the value sent has to
    // win. Neither 70000 nor 65536 + 100 would be right.
    EXPECT_EQ(position_of(window), 100);
}

TEST_F(vellix_scroll, the_wheel_scrolls_the_lines_of_its_setting)
{
    const unique_window window = twenty_lines();
    // The view is called directly so that the table can choose the lines per notch; through the
    // message, the result would depend on the user's setting.
    view_type& view = view_of(window);
    const int h = height;
    const struct {
        const char* name;
        int from;
        int delta;
        UINT setting;
        int to;
    } rows[] = {
        {"a notch towards the user", 0, -120, 3, 3 * h},
        {"a notch away", 10 * h, 120, 3, 7 * h},
        {"part of a notch towards the user", 0, -30, 3, h},
        {"part of a notch away", 10 * h, 30, 3, 9 * h},
        {"away, line 0 reached first", h, 120, 3, 0},
        {"towards the user, the last line reached first", 14 * h, -120, 3, 15 * h},
        {"a setting of 0", 10 * h, -120, 0, 10 * h},
        {"a page towards the user", 0, -120, WHEEL_PAGESCROLL, 5 * h},
        {"a page away", 10 * h, 120, WHEEL_PAGESCROLL, 5 * h},
        {"a setting larger than the text", 10 * h, 120, 1000, 0},
    };
    for (const auto& r : rows) {
        start_at(window, r.from);
        view.scroll_by_wheel(r.delta, r.setting);
        EXPECT_EQ(position_of(window), r.to) << r.name;
        EXPECT_EQ(top_line_shown(window), r.to / h) << r.name;
    }

    // The message itself, with the user's setting.
    UINT setting = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &setting, 0);
    // The page setting must be picked out before the cast: WHEEL_PAGESCROLL is the largest UINT
    // and would become -1 as an int, making the result -h. Other settings are capped at the 15
    // lines there are to scroll, so 3 gives 3 * h and 100 gives 15 * h.
    const int expected = setting == 0 ? 0 : setting == WHEEL_PAGESCROLL ? 5 * h : std::min<int>(setting, 15) * h;
    start_at(window, 0);
    // The delta is a signed value in the high word. The cast keeps its 16 bits (-120 becomes
    // 65416) for the receiver to read back as negative.
    EXPECT_EQ(SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0), 0);
    EXPECT_EQ(position_of(window), expected);
}

TEST_F(vellix_scroll, page_keys_home_and_end_move_the_view_and_other_keys_do_nothing)
{
    const unique_window window = twenty_lines();
    const int h = height;
    const struct {
        const char* name;
        int from;
        UINT key;
        int to;
    } rows[] = {
        {"page down", 0, VK_NEXT, 5 * h},   {"page up", 10 * h, VK_PRIOR, 5 * h},
        {"end", 0, VK_END, 15 * h},         {"home", 10 * h, VK_HOME, 0},
        {"an arrow", 3 * h, VK_DOWN, 3 * h}, {"enter", 3 * h, VK_RETURN, 3 * h},
        {"a letter", 3 * h, 'A', 3 * h},
    };
    for (const auto& r : rows) {
        start_at(window, r.from);
        // Zero is expected for the keys that do nothing as well, so the result does not tell
        // whether the view moved; the position does.
        EXPECT_EQ(SendMessageW(window, WM_KEYDOWN, r.key, 1), 0) << r.name;
        EXPECT_EQ(position_of(window), r.to) << r.name;
        EXPECT_EQ(top_line_shown(window), r.to / h) << r.name;
    }
}

TEST_F(vellix_scroll, the_scroll_bar_is_drawn_by_the_repaint_after_an_append)
{
    const unique_window window = create(200, height_for(5), WS_VSCROLL);
    for (int i = 0; i < 20; ++i) append_line(window, L"line " + std::to_wstring(i));
    // Set without drawing, the bar is part of what the next repaint draws.
    UpdateWindow(window);
    // Starts from nothing due, so that the update region found after the append can only come from
    // the append.
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    append_line(window, std::wstring_view(L"one more"));
    const auto& view = view_of(window);
    // The two thumbs differ between the append and the paint: current_thumb follows the new scroll
    // range, while drawn_thumb still describes what is on the screen.
    EXPECT_NE(view.drawn_thumb, view.current_thumb());
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    // The position follows the text to the bottom right away; only the drawing waits for the
    // paint.
    EXPECT_EQ(position_of(window), bottom_of(window));
    UpdateWindow(window);
    EXPECT_EQ(view.drawn_thumb, view.current_thumb());

    // WM_SETFONT without a redraw draws the bar itself.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(mono.get()), FALSE);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_EQ(view.drawn_thumb, view.current_thumb());
}

// Counts the frame paintings of one window at a time.
class frame_paint_counter {
public:
    // Puts proc in front of the window's own procedure for as long as the object lives. Declare it
    // after the window, so that it is destroyed first and restores the procedure while the window
    // still exists.
    explicit frame_paint_counter(HWND window) : window_(window)
    {
        // Set before proc is installed, since proc reaches the counter through this pointer.
        counted_ = this;
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&frame_paint_counter::proc)));
    }
    // A copy would restore the procedure and clear counted_ a second time when it is destroyed.
    frame_paint_counter(const frame_paint_counter&) = delete;
    frame_paint_counter& operator=(const frame_paint_counter&) = delete;
    ~frame_paint_counter()
    {
        // The old procedure goes back before counted_ is cleared, so proc is no longer the
        // window's procedure once the pointer is null.
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        counted_ = nullptr;
    }

    int paintings = 0;

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        // Counts the message however it arrives, also when a test sends it itself, and then passes
        // it on so that the frame is still painted.
        if (message == WM_NCPAINT) ++counted_->paintings;
        return CallWindowProcW(counted_->previous_, window, message, wparam, lparam);
    }

    // A window procedure has no object of its own, so the counter is found through this one static
    // pointer. Two counters alive at once would both count into the later one.
    static inline frame_paint_counter* counted_ = nullptr;
    HWND window_;
    WNDPROC previous_ = nullptr;
};

TEST_F(vellix_scroll, the_frame_is_painted_again_only_when_the_thumb_moves)
{
    // A chat window at its limit: each line in, the oldest out, the same
    // height, so the thumb stays where it is.
    const unique_window full = create(200, height_for(5), WS_VSCROLL);
    const auto line_at_limit = [&](int i) {
        append_line(full, L"line " + std::to_wstring(i));
        const LRESULT held = SendMessageW(full, VXM_GETPARAGRAPHCOUNT, 0, 0);
        // Removes the excess from index 0, the oldest paragraphs. With 101 held, one goes.
        if (held > 100) SendMessageW(full, VXM_REMOVEPARAGRAPHS, 0, held - 100);
    };
    for (int i = 0; i < 150; ++i) line_at_limit(i);
    UpdateWindow(full);
    {
        // The inner scope ends this counter before the one for the second window is made, as both
        // use the same static pointer.
        const frame_paint_counter frame(full);
        for (int i = 150; i < 160; ++i) line_at_limit(i);
        // Shows that the lines did leave something to paint, so the zero paintings below are not
        // for want of a paint.
        EXPECT_TRUE(GetUpdateRect(full, nullptr, FALSE));
        UpdateWindow(full);
        EXPECT_EQ(frame.paintings, 0);
        EXPECT_EQ(position_of(full), bottom_of(full));
    }

    // A window just past its first page: every line moves the thumb, which
    // the paint of the new line draws without the rest of the frame.
    const unique_window growing = create(200, height_for(5), WS_VSCROLL);
    // Six lines in a five-line page are just enough to need the bar, and with so few, one more
    // line changes the thumb noticeably.
    for (int i = 0; i < 6; ++i) append_line(growing, L"line " + std::to_wstring(i));
    UpdateWindow(growing);
    const frame_paint_counter frame(growing);
    const vellix::thumb_place before = view_of(growing).current_thumb();
    append_line(growing, std::wstring_view(L"one more"));
    UpdateWindow(growing);
    EXPECT_EQ(frame.paintings, 0);
    EXPECT_NE(view_of(growing).current_thumb(), before);
    EXPECT_EQ(view_of(growing).drawn_thumb, view_of(growing).current_thumb());
}

TEST_F(vellix_scroll, the_paint_draws_the_frame_when_the_bar_would_look_otherwise_than_drawn)
{
    // Each case starts from a drawn window of 100 lines, at the bottom, and
    // ends with the paint that follows its change.
    const auto trim_to = [](HWND window, LRESULT kept) {
        const LRESULT held = SendMessageW(window, VXM_GETPARAGRAPHCOUNT, 0, 0);
        if (held > kept) SendMessageW(window, VXM_REMOVEPARAGRAPHS, 0, held - kept);
    };
    // Needs this-> because inside its own initialiser the plain name already means the lambda
    // being declared.
    const auto append_lines = [this](HWND window, int count) { this->append_lines(window, L"new ", count); };
    // Twice the character height of the fixture's font. It is declared outside the loop so that it
    // outlives the windows that use it.
    const vellix::unique_gdi_object<HFONT> tall{
        CreateFontW(-26, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans Mono")};
    const auto set_font = [&](HWND window, HFONT font, BOOL redraw) {
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    };
    const struct {
        const char* name;
        std::function<void(HWND)> change;
        // Counts from the change up to and including the paint after it, so frame paintings made
        // during the change itself are part of the number.
        int frame_paintings;
    } rows[] = {
        {"lines appended", [&](HWND w) { append_lines(w, 40); }, 1},
        {"lines appended then trimmed back", [&](HWND w) { append_lines(w, 40), trim_to(w, 100); }, 0},
        {"a batch larger than the kept lines, trimmed back", [&](HWND w) { append_lines(w, 150), trim_to(w, 100); }, 0},
        // The lines shown stay: the control draws the bar alone.
        {"trimmed to fewer lines", [&](HWND w) { trim_to(w, 60); }, 0},
        {"the bar going", [&](HWND w) { trim_to(w, 2); }, 1},
        {"a taller font", [&](HWND w) { set_font(w, tall.get(), TRUE); }, 1},
        {"the same font again", [&](HWND w) { set_font(w, mono.get(), TRUE); }, 0},
        {"a taller font without a redraw, then a repaint",
         [&](HWND w) {
             // Without a redraw, the font message draws the bar itself. The invalidation that
             // follows covers the client area only, so no frame painting is expected.
             set_font(w, tall.get(), FALSE);
             InvalidateRect(w, nullptr, FALSE);
         },
         0},
        {"a page up", [](HWND w) { SendMessageW(w, WM_KEYDOWN, VK_PRIOR, 1); }, 0},
        {"a page up after lines appended",
         [&](HWND w) {
             // The appended lines have moved the thumb but nothing has painted it when the key
             // arrives. That is the difference from the plain page up, which expects 0.
             append_lines(w, 40);
             SendMessageW(w, WM_KEYDOWN, VK_PRIOR, 1);
         },
         1},
        // The window system draws the new frame before the bar has its new page.
        {"a resize", [&](HWND w) { MoveWindow(w, 0, 0, 220, height_for(6), TRUE); }, 2},
        {"a resize that redraws nothing, then a repaint",
         [&](HWND w) {
             // SWP_NOREDRAW keeps the window system from painting the frame at its new width, so
             // the one painting expected has to come from the control's next paint.
             SetWindowPos(w, nullptr, 0, 0, 240, height_for(5), SWP_NOZORDER | SWP_NOMOVE | SWP_NOREDRAW);
             InvalidateRect(w, nullptr, FALSE);
         },
         1},
        {"the whole frame invalidated by someone else",
         [](HWND w) { RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME); }, 1},
    };
    for (const auto& r : rows) {
        const unique_window window = create(200, height_for(5), WS_VSCROLL);
        append_lines(window, 100);
        UpdateWindow(window);
        // Made after the first UpdateWindow, so the paintings of the setup are not counted.
        const frame_paint_counter frame(window);
        r.change(window);
        UpdateWindow(window);
        EXPECT_EQ(frame.paintings, r.frame_paintings) << r.name;
        EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << r.name;
        const auto& view = view_of(window);
        EXPECT_EQ(view.drawn_thumb, view.current_thumb()) << r.name;
    }
}

TEST_F(vellix_scroll, a_bar_drawn_out_of_sight_of_the_control_is_drawn_again_with_the_next_paint)
{
    // The window system may draw the bar in a mouse message over the frame
    // (a highlight, a pressed arrow): what it shows is then not known.
    const unique_window window = create(200, height_for(5), WS_VSCROLL);
    append_lines(window, L"line ", 100);
    UpdateWindow(window);
    const frame_paint_counter frame(window);
    // Going from 100 to 140 lines and back to 100 returns the thumb to where it was drawn, which
    // alone needs no frame painting. The mouse message in between is what makes one necessary.
    append_lines(window, L"more ", 40);
    SendMessageW(window, WM_NCMOUSEMOVE, HTVSCROLL, 0);
    SendMessageW(window, VXM_REMOVEPARAGRAPHS, 0, 40);
    UpdateWindow(window);
    EXPECT_EQ(frame.paintings, 1);
    EXPECT_EQ(view_of(window).drawn_thumb, view_of(window).current_thumb());

    // Part of the frame painted while the thumb is elsewhere: the same.
    append_lines(window, L"again ", 40);
    const HRGN corner = CreateRectRgn(0, 0, 1, 1);
    // The message is sent directly and names a single pixel as the region to paint, so the rest of
    // the frame may still show the old thumb. The counter sees this message too.
    SendMessageW(window, WM_NCPAINT, reinterpret_cast<WPARAM>(corner), 0);
    // SendMessageW returns only after the message is handled, so the region is no longer needed
    // here.
    DeleteObject(corner);
    SendMessageW(window, VXM_REMOVEPARAGRAPHS, 0, 40);
    UpdateWindow(window);
    // One painting from the first half, the message sent by the test itself, and the repaint that
    // makes up for it.
    EXPECT_EQ(frame.paintings, 3);
    EXPECT_EQ(view_of(window).drawn_thumb, view_of(window).current_thumb());
}

TEST_F(vellix_scroll, lines_that_move_the_thumb_between_two_paints_leave_one_frame_painting)
{
    const unique_window window = create(200, height_for(5), WS_VSCROLL);
    for (int i = 0; i < 6; ++i) append_line(window, L"line " + std::to_wstring(i));
    UpdateWindow(window);
    const frame_paint_counter frame(window);
    // The first round shows that 30 moves of the thumb share one painting. The second shows that
    // the paint cleared the pending state, so that later moves ask for a frame again.
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < 30; ++i) append_line(window, L"more " + std::to_wstring(i));
        UpdateWindow(window);
        EXPECT_EQ(frame.paintings, round) << "a frame already due is not invalidated again, nor forgotten";
        EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
        EXPECT_EQ(position_of(window), bottom_of(window));
    }
}

TEST_F(vellix_scroll, a_bar_coming_or_going_is_drawn_with_the_next_paint_not_at_once)
{
    // Created with WS_VSCROLL, but three lines fit into five, so the control is expected to have
    // taken the bar away.
    const unique_window window = create(200, height_for(5), WS_VSCROLL);
    for (int i = 0; i < 3; ++i) append_line(window, L"line " + std::to_wstring(i));
    UpdateWindow(window);
    // The style bit tells whether the window has a bar now, not whether it has been drawn yet. The
    // test depends on the two being apart.
    const auto bar_shown = [&] { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VSCROLL) != 0; };
    ASSERT_FALSE(bar_shown());
    const frame_paint_counter frame(window);

    // Both the number of lines held and the number of the next one. The limit of 20 ends the loop
    // if the bar never comes, and the assertion after it then fails.
    int added = 3;
    while (!bar_shown() && added < 20) append_line(window, L"line " + std::to_wstring(added++));
    ASSERT_TRUE(bar_shown());
    EXPECT_EQ(frame.paintings, 0);
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    UpdateWindow(window);
    EXPECT_EQ(frame.paintings, 1);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_EQ(position_of(window), bottom_of(window));
    EXPECT_EQ(view_of(window).drawn_thumb, view_of(window).current_thumb());

    // Trimmed back under a page, the bar goes the same way.
    SendMessageW(window, VXM_REMOVEPARAGRAPHS, 0, added - 2);
    EXPECT_FALSE(bar_shown());
    EXPECT_EQ(frame.paintings, 1);
    UpdateWindow(window);
    EXPECT_EQ(frame.paintings, 2);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
}

TEST_F(vellix_scroll, new_lines_repaint_only_their_rows_and_move_the_rest_on_the_screen)
{
    // Each case starts from a drawn window five lines high and changes it;
    // the update region is then the rows named (whole text width, text area
    // coordinates in lines; none: nothing, all: the whole client area), and
    // the paint leaves the screen as a repaint of everything would.
    const auto trim_to = [](HWND window, LRESULT kept) {
        const LRESULT held = SendMessageW(window, VXM_GETPARAGRAPHCOUNT, 0, 0);
        if (held > kept) SendMessageW(window, VXM_REMOVEPARAGRAPHS, 0, held - kept);
    };
    // Negative, so that neither marker can be mistaken for a row number.
    constexpr int none = -1;
    constexpr int all = -2;
    const struct {
        const char* name;
        int lines_before;
        std::function<void(HWND)> change;
        int first_row; // none, all, or the first row due
        int rows;
    } cases[] = {
        {"a line at the bottom of a full window", 20, [](HWND w) { append_line(w, std::wstring_view(L"one more")); }, 4,
         1},
        {"a line into a window with room", 2, [](HWND w) { append_line(w, std::wstring_view(L"one more")); }, 2, 1},
        {"a line that wraps to three", 20,
         [](HWND w) { append_line(w, std::wstring_view(L"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk")); }, 2,
         3},
        {"a batch of two lines", 20,
         [](HWND w) {
             // The strings are named because the paragraphs hold bare pointers into them, which
             // must stay valid until SendMessageW returns.
             const std::wstring first = L"first\r\n", second = L"second\r\n";
             const vx_marked_paragraph both[] = {{{first.c_str(), static_cast<std::int32_t>(first.size()), nullptr, 0}, 0, 0},
                                                 {{second.c_str(), static_cast<std::int32_t>(second.size()), nullptr, 0}, 0, 0}};
             SendMessageW(w, VXM_APPENDPARAGRAPHS, 2, reinterpret_cast<LPARAM>(both));
         },
         3, 2},
        {"a line in, the oldest out", 20,
         [&](HWND w) {
             append_line(w, std::wstring_view(L"one more"));
             trim_to(w, 20);
         },
         4, 1},
        {"the oldest out, a line in", 20,
         [&](HWND w) {
             // The reverse order of the case above: the line goes into a window already trimmed to
             // 19, and the same single row is expected.
             trim_to(w, 19);
             append_line(w, std::wstring_view(L"one more"));
         },
         4, 1},
        {"a line below the lines shown, scrolled up", 20,
         [](HWND w) {
             SendMessageW(w, WM_KEYDOWN, VK_PRIOR, 1);
             UpdateWindow(w);
             append_line(w, std::wstring_view(L"one more"));
         },
         none, 0},
        {"two lines, each a message of its own, before one paint", 20,
         [](HWND w) {
             // The second line arrives while the row of the first is still unpainted, and the
             // whole client area is then expected instead of two rows.
             append_line(w, std::wstring_view(L"one more"));
             append_line(w, std::wstring_view(L"and another"));
         },
         all, 0},
        {"a line after the bar went with the oldest lines", 20,
         [&](HWND w) {
             // Three lines fill rows 0 to 2 and need no bar. It is painted away first, so that the
             // new line leaves only row 3 due.
             trim_to(w, 3);
             UpdateWindow(w);
             append_line(w, std::wstring_view(L"one more"));
         },
         3, 1},
    };
    for (const auto& c : cases) {
        const unique_window window = create(200, height_for(5), WS_VSCROLL);
        for (int i = 0; i < c.lines_before; ++i) append_line(window, L"line " + std::to_wstring(i));
        UpdateWindow(window);
        c.change(window);
        RECT client{};
        GetClientRect(window, &client);
        RECT due{};
        // Must be read before the UpdateWindow below, which empties the update region.
        const bool any = GetUpdateRect(window, &due, FALSE) != FALSE;
        if (c.first_row == none) {
            EXPECT_FALSE(any) << c.name;
        } else if (c.first_row == all) {
            EXPECT_TRUE(EqualRect(&due, &client)) << c.name;
        } else {
            // The text area lies 2 pixels inside the client area. For first_row 4 and one row,
            // this runs from 2 + 4 * height to 2 + 5 * height, the last of the five lines.
            const RECT rows{2, 2 + c.first_row * height, client.right - 2, 2 + (c.first_row + c.rows) * height};
            EXPECT_TRUE(EqualRect(&due, &rows)) << c.name << ": rows " << (due.top - 2) / height << " to "
                                                << (due.bottom - 2) / height;
        }
        UpdateWindow(window);
        // Taken before the repainted capture, which would replace lines that were moved wrongly on
        // the screen and hide the difference.
        const pixel_capture shown = capture_as_is(window);
        const pixel_capture repainted = capture(window);
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) differing += shown.at(x, y) != repainted.at(x, y);
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_EQ(view_of(window).drawn_thumb, view_of(window).current_thumb()) << c.name;
    }
}

// An image behind the text does not move with the lines, so the case that needs just one row in a
// plain window has to repaint everything here.
TEST_F(vellix_scroll, a_new_line_over_a_background_image_repaints_the_whole_window)
{
    const unique_window window = create(200, height_for(5), WS_VSCROLL);
    // Created without pixel data, as the test looks at the update region and not at the colours.
    const vellix::unique_gdi_object<HBITMAP> image{CreateBitmap(8, 8, 1, 32, nullptr)};
    vx_background background{image.get(), 5};
    SendMessageW(window, VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&background));
    for (int i = 0; i < 20; ++i) append_line(window, L"line " + std::to_wstring(i));
    UpdateWindow(window);
    append_line(window, std::wstring_view(L"one more"));
    RECT client{};
    GetClientRect(window, &client);
    RECT due{};
    GetUpdateRect(window, &due, FALSE);
    EXPECT_TRUE(EqualRect(&due, &client));
}

} // namespace
} // namespace vellix_test
