// Appending, layout and the scroll range of real windows with real fonts.
#include "layout_fixture.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vellix_test {
namespace {

using vellix::fixture::span;

// What a line table says, for comparing one layout with another.
struct line_snapshot {
    // Positions are offsets into the whole text, and end_pos is exclusive, as the printed form
    // "[begin, end)" shows.
    std::uint32_t begin_pos, end_pos, style_index;
    std::int32_t width;
    std::uint32_t height, spacing_before, spacing_after;
    // Nonzero when the line ends because the width ran out, 0 when it ends at a line break or at
    // the end of the text.
    int wraps;

    // Compares member by member, so a field added to the struct joins the comparison by itself. It
    // must be added to operator<< and snapshot() by hand.
    friend bool operator==(const line_snapshot&, const line_snapshot&) = default;
    friend std::ostream& operator<<(std::ostream& out, const line_snapshot& s)
    {
        return out << "[" << s.begin_pos << ", " << s.end_pos << ") style " << s.style_index << " width " << s.width
                   << " height " << s.height << " spacing " << s.spacing_before << "/" << s.spacing_after
                   << (s.wraps ? " wraps" : "");
    }
};

// The tests drive a window by messages and then read the view behind it. They rely on layout and
// scroll range being up to date as soon as the call returns, since no test runs a message loop.
class view_layout : public view_fixture {
protected:
    static std::vector<span> spans(HWND window)
    {
        std::vector<span> result;
        for (const auto& line : view_of(window).lines) result.push_back({line.begin_pos, line.end_pos, line.wraps});
        return result;
    }

    static std::vector<line_snapshot> snapshot(const view_type& view)
    {
        std::vector<line_snapshot> result;
        for (const auto& line : view.lines) {
            result.push_back({line.begin_pos, line.end_pos, line.style_index, line.width, line.height,
                              line.spacing_before, line.spacing_after, line.wraps});
        }
        return result;
    }

    // The lines against a full layout of the same text, and every style
    // record in order within the text.
    static void expect_consistent(view_type& view)
    {
        // Records may touch but not overlap: each begins at or after the end of the one before,
        // holds at least one character and ends within the text.
        std::uint32_t previous_end = 0;
        for (const auto& record : view.styles) {
            EXPECT_LE(previous_end, record.begin_pos);
            EXPECT_LT(record.begin_pos, record.end_pos);
            EXPECT_LE(record.end_pos, view.text.size());
            previous_end = record.end_pos;
        }
        // The copy has to be taken first, because relayout() replaces the lines that the appends
        // built up. The view keeps the full layout afterwards, so a later append continues from
        // that.
        const std::vector<line_snapshot> appended = snapshot(view);
        view.relayout();
        EXPECT_EQ(appended, snapshot(view));
    }

    static void resize(HWND window, int width, int height)
    {
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The left overhang of 'x', which the first character of a line adds.
    int lead() const
    {
        // The screen DC is shared, so the previous font goes back in before the release. If the
        // width query fails, abc stays zero and the overhang counts as 0.
        const HDC dc = GetDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, mono.get());
        ABC abc{};
        GetCharABCWidthsW(dc, L'x', L'x', &abc);
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
        return std::abs(abc.abcA);
    }
};

TEST_F(view_layout, wraps_to_the_client_width_half_a_character_from_each_threshold)
{
    struct row {
        const wchar_t* text;
        int characters; // that fit, with half a character to spare
        std::vector<span> lines;
    };
    // The space at a wrap belongs to neither line: "xxx xxx" at 6 characters gives [0, 3) and [4,
    // 7). A word longer than the line is cut at the width. In the last row \r\n, \n and \r each
    // end one line, the empty line is [10, 10), and the break at the end of the text starts no
    // further line.
    const std::vector<row> rows{
        {L"xxx xxx", 6, {{0, 3, 1}, {4, 7, 0}}},
        {L"xxx xxx", 7, {{0, 7, 0}}},
        {L"xxxxxxxxxx", 4, {{0, 4, 1}, {4, 8, 1}, {8, 10, 0}}},
        {L"xxxx x", 4, {{0, 4, 1}, {5, 6, 0}}},
        {L"x\r\nx\nx\rx\r\n\r\nx\r\n", 10, {{0, 1, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}, {10, 10, 0}, {12, 13, 0}}},
    };
    const int margins = 2 * 2;
    // Tall enough that no scroll bar takes room from the text.
    const unique_window window = create(L"", 100, 200);
    // With a smaller advance the spare half character below would be one pixel or nothing, too
    // little to stay clear of rounding.
    ASSERT_GT(advance, 2);
    for (const row& r : rows) {
        // The size is set before the text so that the text is laid out at this width. With an
        // advance of 8 and 6 characters the room is 48 + 4 pixels beside margins and overhang: six
        // characters fit with 4 to spare, and a seventh would need 56.
        resize(window, margins + lead() + r.characters * advance + advance / 2, 200);
        SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(r.text));
        EXPECT_EQ(spans(window), r.lines) << "\"" << std::string(r.text, r.text + wcslen(r.text)) << "\" in "
                                          << r.characters << ".5 characters";
    }
}

TEST_F(view_layout, outline_and_shadow_take_room_from_the_width_and_add_it_to_the_height)
{
    const unique_window window = create(L"x", 100, 60);
    view_type& view = view_of(window);
    const std::uint32_t plain = view.lines.front().height;
    // The client width of 100 less a margin of 2 on either side.
    EXPECT_EQ(view.wrap_width(), 96u);

    const vx_effect on{1, RGB(0, 0, 0)};
    const vx_effect off{0, RGB(0, 0, 0)};
    // The shadow costs one pixel and the outline two, in width and height alike. Switching the
    // shadow off while the outline stays on shows that the two add up independently: 96, 95, 93,
    // then 94.
    SendMessageW(window, VXM_SETSHADOW, 0, reinterpret_cast<LPARAM>(&on));
    EXPECT_EQ(view.wrap_width(), 95u);
    EXPECT_EQ(view.lines.front().height, plain + 1);
    SendMessageW(window, VXM_SETOUTLINE, 0, reinterpret_cast<LPARAM>(&on));
    EXPECT_EQ(view.wrap_width(), 93u);
    EXPECT_EQ(view.lines.front().height, plain + 3);
    SendMessageW(window, VXM_SETSHADOW, 0, reinterpret_cast<LPARAM>(&off));
    EXPECT_EQ(view.wrap_width(), 94u);
    EXPECT_EQ(view.lines.front().height, plain + 2);
}

TEST_F(view_layout, the_view_follows_the_bottom_unless_scrolled_up)
{
    const unique_window window = create(L"", 200, 100, WS_VSCROLL);
    // The view refers to a temporary string, which lives until the end of the full expression and
    // so outlasts the call.
    for (int i = 0; i < 20; ++i) append_line(window, std::wstring_view(L"line " + std::to_wstring(i)));
    const view_type& view = view_of(window);
    SCROLLINFO info = scroll_of(window);
    EXPECT_EQ(info.nMin, 0);
    // nMax is the last pixel of the range, not the count, hence the + 1 wherever it is compared
    // with a height.
    EXPECT_EQ(info.nMax + 1, static_cast<int>(view.total_height()));
    EXPECT_EQ(info.nPage, 96u);
    EXPECT_EQ(info.nPos, bottom_of(info));
    const auto height = static_cast<int>(view.lines.front().height);
    EXPECT_EQ(view.first_visible_line(), static_cast<std::uint32_t>((info.nPos + height - 1) / height));

    // SetScrollPos sends no WM_VSCROLL, so the next append must find out from the bar itself that
    // the view is no longer at the bottom.
    SetScrollPos(window, SB_VERT, 0, TRUE);
    append_line(window, std::wstring_view(L"one more"));
    info = scroll_of(window);
    EXPECT_EQ(info.nPos, 0);
    EXPECT_EQ(info.nMax + 1, static_cast<int>(view.total_height()));
    EXPECT_EQ(view.first_visible_line(), 0u);

    // nMax lies beyond the last reachable position; Windows limits it to the range less the page,
    // which is the bottom.
    SetScrollPos(window, SB_VERT, info.nMax, TRUE);
    append_line(window, std::wstring_view(L"and another"));
    info = scroll_of(window);
    EXPECT_EQ(info.nPos, bottom_of(info));
}

TEST_F(view_layout, the_scroll_bar_shows_only_once_the_text_needs_it)
{
    // Windows clears and sets WS_VSCROLL in the window style as it hides and shows the bar, so the
    // style tells what is visible now, not what was asked for at creation.
    const auto bar_shown = [](HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0; };
    const unique_window window = create(L"", 200, height_for(3), WS_VSCROLL);
    EXPECT_FALSE(bar_shown(window)) << "empty";
    append_line(window, std::wstring_view(L"one"));
    EXPECT_FALSE(bar_shown(window)) << "one line";
    append_line(window, std::wstring_view(L"two"));
    EXPECT_FALSE(bar_shown(window)) << "two lines that fit";
    for (int i = 0; i < 5; ++i) append_line(window, std::wstring_view(L"more"));
    EXPECT_TRUE(bar_shown(window)) << "more than fit";

    // A text given at creation that needs the bar keeps it.
    const unique_window tall = create(L"1\r\n2\r\n3\r\n4\r\n5\r\n6", 200, height_for(3), WS_VSCROLL);
    EXPECT_TRUE(bar_shown(tall));
}

// While everything fits, the position is 0, the same as for a view scrolled to the top. It still
// has to count as the bottom, or the view would stay at 0 once the text outgrows the window.
TEST_F(view_layout, a_short_text_counts_as_being_at_the_bottom)
{
    const unique_window window = create(L"", 200, 300, WS_VSCROLL);
    append_line(window, std::wstring_view(L"one"));
    append_line(window, std::wstring_view(L"two"));
    for (int i = 0; i < 30; ++i) append_line(window, std::wstring_view(L"more"));
    const SCROLLINFO info = scroll_of(window);
    // Makes sure that the text really exceeds the page; otherwise the position check would hold
    // without any scrolling.
    EXPECT_GT(info.nMax, static_cast<int>(info.nPage));
    EXPECT_EQ(info.nPos, bottom_of(info));
}

TEST_F(view_layout, resizing_rewraps_and_keeps_the_bottom)
{
    const unique_window window = create(L"", 300, 100, WS_VSCROLL);
    for (int i = 0; i < 10; ++i) append_line(window, std::wstring_view(L"some words that wrap"));
    const view_type& view = view_of(window);
    // A copy of the count, since view is a live reference and its lines change with the resize.
    const std::size_t wide_lines = view.lines.size();
    EXPECT_EQ(scroll_of(window).nPos, bottom_of(scroll_of(window)));

    resize(window, 120, 100);
    EXPECT_GT(view.lines.size(), wide_lines);
    SCROLLINFO info = scroll_of(window);
    EXPECT_EQ(info.nMax + 1, static_cast<int>(view.total_height()));
    EXPECT_EQ(info.nPos, bottom_of(info));

    // Down to nothing and back, as when the window is minimised: the page is
    // 0 meanwhile and the view is still at the bottom afterwards.
    resize(window, 0, 0);
    // A client height of 0 less the margins must stop at 0 rather than wrap round as an unsigned
    // value.
    EXPECT_EQ(view.text_area_height(), 0u);
    EXPECT_EQ(scroll_of(window).nPage, 0u);
    resize(window, 120, 100);
    info = scroll_of(window);
    EXPECT_EQ(info.nPos, bottom_of(info));

    // Scrolled up, the position stays in pixels.
    SetScrollPos(window, SB_VERT, 30, TRUE);
    // The narrower window may wrap the text differently, so other text can stand at the top; what
    // is kept is the pixel offset, not the line.
    resize(window, 100, 100);
    EXPECT_EQ(scroll_of(window).nPos, 30);
}

TEST_F(view_layout, a_text_taller_than_the_scroll_bar_counts_keeps_the_range_at_its_limit)
{
    // Lines of a huge font, more pixels than a scroll bar holds; the bar is
    // shown already, so no resize lays the lines out again.
    const unique_window window = create(L"", 200, 100, WS_VSCROLL);
    for (int i = 0; i < 10; ++i) append_line(window, std::wstring_view(L"tall"));
    view_type& view = view_of(window);
    view.lines[0].height = 0x7FFFFF9Cu; // 2^31 - 100
    view.lines[1].height = 1u << 30;
    // Recomputes the range from the line heights as they stand. The two forced heights add up to
    // more than 2^31 - 1, the largest nMax, so the range has to be limited instead of overflowing.
    view.update_scroll_range(0);
    EXPECT_EQ(scroll_of(window).nMax, 0x7FFFFFFF);

    SendMessageW(window, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(view.first_visible_line(), 2u);
    SendMessageW(window, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(view.first_visible_line(), 0u);
}

TEST_F(view_layout, paragraph_spacing_shows_in_the_scroll_range)
{
    const unique_window window = create(L"", 200, 100, WS_VSCROLL);
    // The run covers the six letters and the two characters of the line break that append_line
    // adds.
    const std::vector<text_style_run> notice{{0, 8, 5, 0, 0, 0, 0}};
    for (int i = 0; i < 3; ++i) append_line(window, std::wstring_view(L"notice"), notice);
    view_type& view = view_of(window);
    const auto h = static_cast<int>(view.lines.front().height);
    EXPECT_EQ(scroll_of(window).nMax + 1, 3 * h);

    const vx_paragraph_spacing apart{2, 1, 0};
    // Empties the update region, so that the check after the message can only succeed if the
    // message itself invalidated the window.
    ValidateRect(window, nullptr);
    SendMessageW(window, VXM_SETPARAGRAPHSPACING, 0, reinterpret_cast<LPARAM>(&apart));
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    // The spacing counts in half lines: 2 adds h, 1 adds h / 2. It applies between paragraphs
    // only, so three of them have two gaps; with h = 15 that is 45 + 2 * (15 + 7) = 89.
    EXPECT_EQ(scroll_of(window).nMax + 1, 3 * h + 2 * (h + h / 2));

    const vx_paragraph_spacing same_category_together{2, 1, 1};
    SendMessageW(window, VXM_SETPARAGRAPHSPACING, 0, reinterpret_cast<LPARAM>(&same_category_together));
    EXPECT_EQ(scroll_of(window).nMax + 1, 3 * h);
    // These runs differ from the earlier ones only in the third value, 0 instead of 5. That makes
    // a new category, so just the gap before this paragraph is opened.
    append_line(window, std::wstring_view(L"normal"), {{0, 8, 0, 0, 0, 0, 0}});
    EXPECT_EQ(scroll_of(window).nMax + 1, 4 * h + h / 2 + h);
}

TEST_F(view_layout, appended_paragraphs_are_counted_and_keep_the_selection)
{
    const unique_window window = create(L"", 200, 100);
    view_type& view = view_of(window);
    EXPECT_EQ(SendMessageW(window, VXM_GETPARAGRAPHCOUNT, 0, 0), 0);
    append_line(window, std::wstring_view(L"abcdefgh"));
    // Both ends of the selection were at the end of the empty text and move along with it: 8
    // letters plus the line break make 10.
    EXPECT_EQ(view.selection_start.index, 10u);
    view.selection_start = view.position_at(2);
    append_line(window, std::wstring_view(L"ij"));
    EXPECT_EQ(view.selection_start.index, 2u);
    // Checks that the kept position still reaches its character, not merely that its index is
    // unchanged.
    EXPECT_EQ(*view.selection_start, L'c');
    EXPECT_EQ(view.selection_end.index, 14u);
    EXPECT_TRUE(view.selection_end.is_end());
    EXPECT_EQ(SendMessageW(window, VXM_GETPARAGRAPHCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 14);
}

TEST_F(view_layout, hostile_records_leave_text_and_records_consistent)
{
    const unique_window window = create(L"", 200, 100, WS_VSCROLL);
    view_type& view = view_of(window);
    // Lengths and counts are passed apart from the pointers so that they can contradict them. The
    // message answers 1 even when nothing is stored.
    const auto send = [&](const wchar_t* text, int length, const text_style_run* runs, int run_count) {
        const vx_paragraph paragraph{text, length, runs, run_count};
        EXPECT_EQ(SendMessageW(window, VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&paragraph)), 1);
    };
    // In order: a range far beyond the text, a valid range, one that overlaps the record before it
    // and runs past the text, and one that ends before it begins.
    const text_style_run wild[] = {
        {0xFFFFFFF0u, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
        {1, 3, 0, 0xFF, 0, 0, 0},
        {0, 0xFFFFFFF0u, 0, 0xFFFFFFFFu, 0, 0, 0},
        {3, 1, 0, 2, 0, 0, 0},
    };
    send(L"abc\r\n", -5, wild, 4);
    send(nullptr, 10, wild, 4);
    EXPECT_EQ(view.text.size(), 0u);
    EXPECT_EQ(view.styles.size(), 0u);
    // Null runs with a positive count, and a negative count with real runs, cost only the records:
    // the text still grows by 7 + 4 = 11.
    send(L"abcdef\n", 7, nullptr, 3);
    send(L"ghi\n", 4, wild, -1);
    EXPECT_EQ(view.text.size(), 11u);
    EXPECT_EQ(view.styles.size(), 0u);
    send(L"jklmnop\n", 8, wild, 4);
    // Only {1, 3} survives, moved by the 11 characters already there to [12, 14). The assertion
    // stops the test before begin() of an empty sequence is dereferenced.
    ASSERT_EQ(view.styles.size(), 1u);
    EXPECT_EQ(view.styles.begin()->begin_pos, 12u);
    EXPECT_EQ(view.styles.begin()->end_pos, 14u);
    send(L"q", 1, wild, 4);
    expect_consistent(view);
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 20);
}

TEST_F(view_layout, the_background_image_is_stored_with_its_size)
{
    const unique_window window = create(L"", 200, 100);
    view_type& view = view_of(window);
    const HDC screen = GetDC(nullptr);
    const vellix::unique_gdi_object<HBITMAP> bitmap{CreateCompatibleBitmap(screen, 30, 20)};
    ReleaseDC(nullptr, screen);

    const vx_background image{bitmap.get(), 5};
    ValidateRect(window, nullptr);
    EXPECT_EQ(SendMessageW(window, VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&image)), 0);
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_EQ(view.background_bitmap, bitmap.get());
    EXPECT_EQ(view.background_placement, 5);
    EXPECT_EQ(view.background_width, 30);
    EXPECT_EQ(view.background_height, 20);
    EXPECT_NE(view.background_dc, nullptr);

    // A null handle and a value that is no bitmap both have to leave a size of 0, for which
    // place_background draws no image.
    for (const HBITMAP none : {HBITMAP{}, reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(0x4321))}) {
        const vx_background cleared{none, 0};
        SendMessageW(window, VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&cleared));
        EXPECT_EQ(view.background_width, 0);
        EXPECT_EQ(view.background_height, 0);
    }
    EXPECT_EQ(GetObjectType(bitmap.get()), static_cast<DWORD>(OBJ_BITMAP)); // still the caller's
}

// Random chat in a proportional font with kerning and slanted variants, in a
// window whose scroll bar comes and goes: after every append the lines equal
// a full layout, and the control knows the client size that the scroll bar
// left it.
TEST_F(view_layout, after_each_of_200_random_appends_the_lines_equal_a_full_layout)
{
    // Declared before the window, so it is destroyed after it and the window never holds a deleted
    // font.
    const vellix::unique_gdi_object<HFONT> sans{CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                                            DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans")};
    const unique_window window = create(L"", 160, 120, WS_VSCROLL);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(sans.get()), FALSE);
    const vx_paragraph_spacing spacing{1, 3, 1};
    SendMessageW(window, VXM_SETPARAGRAPHSPACING, 0, reinterpret_cast<LPARAM>(&spacing));
    view_type& view = view_of(window);

    // Chosen for what a continued layout can get wrong: kerning pairs, runs of spaces, a long word
    // with nowhere to break, a surrogate pair, and lone \r and \n, which become one break when one
    // append ends with the first and the next begins with the second.
    const std::vector<std::wstring> fragments{L"AV", L"To ", L"fifty ", L" ", L"  ", L"\r", L"\n", L"\r\n", L"WWWWWWWWWWWWWW",
                                           L"\x4E2D\x6587", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, L"f"};
    // The fixed seed makes a failing step repeatable with the same standard library; the
    // distribution's results may differ in another.
    std::mt19937 random(20240611);
    // Yields 0 to bound - 1. The bound must be at least 1, since 0 would wrap round.
    const auto pick = [&](std::uint32_t bound) {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random);
    };
    for (int step = 0; step < 200; ++step) {
        std::wstring added;
        for (std::uint32_t i = pick(5); i > 0; --i) added += fragments[pick(static_cast<std::uint32_t>(fragments.size()))];
        std::vector<text_style_run> runs;
        // Up to two runs, in order and never empty: picks of 2 and 4 give [2, 7), and the next run
        // begins at 7 to 9. They ignore the length of the text, so they can reach past its end,
        // even when nothing was added.
        for (std::uint32_t i = pick(3), at = 0; i > 0; --i) {
            const std::uint32_t begin = at + pick(3);
            at = begin + 1 + pick(5);
            runs.push_back({begin, at, static_cast<std::int32_t>(pick(2)), pick(16), 0, 0, 0});
        }
        append_paragraph(window, std::wstring_view(added), runs);

        RECT client{};
        GetClientRect(window, &client);
        // Needed beside the layout comparison: with a stale width after the scroll bar appeared,
        // the appended lines and the full layout would agree with each other and both be wrong.
        ASSERT_EQ(view.client_width, client.right) << "after append " << step;
        SCOPED_TRACE(::testing::Message() << "after append " << step);
        expect_consistent(view);
        // Failures inside expect_consistent do not end the test, so it stops here rather than
        // repeat the same fault for the remaining steps.
        if (HasFailure()) return;
    }
}

} // namespace
} // namespace vellix_test
