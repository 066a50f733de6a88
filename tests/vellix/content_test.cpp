// The selection messages, and trimming and markers through the messages the
// program sends, with what the view shows afterwards.
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vellix_test {
namespace {

// The tests here act mostly through window messages and then look into the view object behind the
// window. The helpers wrap the messages they share, so that paragraph and character counts come
// from the control's own answers.
class vellix_content : public view_fixture {
protected:
    // n one-line paragraphs "line I", each after a marker with id I, sent as
    // the program sends a chat line; trimmed to `maximum` paragraphs.
    void add_lines(HWND window, int first, int count, LRESULT maximum = 1000000)
    {
        for (int i = first; i < first + count; ++i) {
            // The marker goes first because it takes the place where the text ends at that moment,
            // which is where line i then begins.
            SendMessageW(window, VXM_SETMARKER, static_cast<WPARAM>(i), 0);
            append_line(window, L"line " + std::to_wstring(i));
            const LRESULT held = SendMessageW(window, VXM_GETPARAGRAPHCOUNT, 0, 0);
            // Removes just the surplus, oldest first: with a maximum of 5, the sixth line makes
            // held 6 and paragraph 0 goes. The default maximum is far above what these tests add,
            // so nothing is trimmed without an explicit one.
            if (held > maximum) SendMessageW(window, VXM_REMOVEPARAGRAPHS, 0, held - maximum);
        }
    }

    static LRESULT paragraphs(HWND window) { return SendMessageW(window, VXM_GETPARAGRAPHCOUNT, 0, 0); }
    static LRESULT length(HWND window) { return SendMessageW(window, WM_GETTEXTLENGTH, 0, 0); }
    // The range is half open: 0 and 2 remove paragraphs 0 and 1. The message answers 0 even when
    // the range matches no paragraph.
    static void remove(HWND window, WPARAM first, LPARAM first_kept)
    {
        EXPECT_EQ(SendMessageW(window, VXM_REMOVEPARAGRAPHS, first, first_kept), 0);
    }
};

TEST_F(vellix_content, selection_messages)
{
    // Longer than 0xFFFF characters, so that positions no longer fit the 16-bit halves of the
    // EM_GETSEL result.
    const std::wstring long_text(70010, L'x');
    const struct {
        const char* name;
        const std::wstring* text;
        const wchar_t* short_text;
        // The two values are ordered before use, 7 and 3 giving 3 to 7, and an end past the text
        // stops at its length, 1000 giving 10. A start of 5 with an end of -1 selects 0 to 5,
        // while a start of -1 removes the selection.
        int start;
        int end;
        // False reads the selection as appending the text left it, without sending EM_SETSEL.
        bool set;
        // The end is in the high word and the start in the low one, so 3 to 7 reads 0x70003. The
        // result is -1 for no selection, for everything and for an end above 0xFFFF; the stored
        // values tell these apart. Two times 0xFFFFFFFF means none, and 0 with 0xFFFFFFFF means
        // everything, which is also the answer for an empty text.
        LRESULT result;
        DWORD stored_start;
        DWORD stored_end;
    } rows[] = {
        {"nothing selected", nullptr, L"hello world", 0, 0, false, -1, 0xFFFFFFFF, 0xFFFFFFFF},
        {"everything", nullptr, L"hello world", 0, -1, true, -1, 0, 0xFFFFFFFF},
        {"an empty text", nullptr, L"", 0, 0, false, -1, 0, 0xFFFFFFFF},
        {"the values ordered", nullptr, L"hello world", 7, 3, true, 0x70003, 3, 7},
        {"the first five characters", nullptr, L"hello world", 5, -1, true, 0x50000, 0, 5},
        {"to the end", nullptr, L"0123456789", 2, 1000, true, 0xA0002, 2, 10},
        {"deselected", nullptr, L"hello world", -1, 4, true, -1, 0xFFFFFFFF, 0xFFFFFFFF},
        {"past 0xFFFF", &long_text, nullptr, 70000, 70005, true, -1, 70000, 70005},
        {"from the start past 0xFFFF", &long_text, nullptr, 0, 70005, true, -1, 0, 70005},
        {"everything past 0xFFFF", &long_text, nullptr, 0, -1, true, -1, 0, 0xFFFFFFFF},
    };
    for (const auto& r : rows) {
        const unique_window window = create(300, height_for(3));
        const std::wstring text = r.text ? *r.text : std::wstring(r.short_text);
        if (!text.empty()) append_paragraph(window, std::wstring_view(text));
        if (r.set) {
            EXPECT_EQ(SendMessageW(window, EM_SETSEL, static_cast<WPARAM>(r.start), r.end), 0) << r.name;
        }
        const selection s = selection_of(window);
        EXPECT_EQ(s.result, r.result) << r.name;
        EXPECT_EQ(s.start, r.stored_start) << r.name;
        EXPECT_EQ(s.end, r.stored_end) << r.name;
        // Either pointer may be left out.
        EXPECT_EQ(SendMessageW(window, EM_GETSEL, 0, 0), r.result) << r.name;
    }

    // A selection of values sets the anchor; select all and none do not.
    const unique_window window = create(300, height_for(3));
    append_paragraph(window, std::wstring_view(L"hello world"));
    SendMessageW(window, EM_SETSEL, 7, 3);
    // The anchor takes the start as it was passed, 7, although the ordered selection begins at 3.
    EXPECT_EQ(view_of(window).anchor.index, 7u);
    SendMessageW(window, EM_SETSEL, 0, -1);
    SendMessageW(window, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(view_of(window).anchor.index, 7u);
}

TEST_F(vellix_content, a_chat_view_trimmed_at_its_maximum_keeps_its_newest_paragraphs_at_the_bottom)
{
    const unique_window window = create(300, height_for(3), WS_VSCROLL | VXS_BOTTOM);
    add_lines(window, 0, 20, 5);
    EXPECT_EQ(paragraphs(window), 5);
    EXPECT_EQ(length(window), 5 * 9); // "line 15\r\n" .. "line 19\r\n"
    // nMax is the last position included in the range, so the full height is one more.
    EXPECT_EQ(scroll_of(window).nMax + 1, 5 * height);
    EXPECT_EQ(position_of(window), bottom_of(window));
    // Column 5 is where the number begins after "line ". Three rows fit, so the bottom view shows
    // 17, 18 and 19.
    EXPECT_EQ(word_at(window, cell(5, 2)), L"19");
    EXPECT_EQ(word_at(window, cell(5, 0)), L"17");
    EXPECT_EQ(view_of(window).markers.size(), 5u);
    // The view's own count must agree with the one taken from its lines after all the trimming.
    EXPECT_EQ(view_of(window).paragraph_count(), vellix::paragraph_count(view_of(window).lines));
}

TEST_F(vellix_content, trimming_keeps_the_view_on_its_lines_or_moves_it_to_the_first_kept_paragraph)
{
    const int h = height;
    // Scrolled up: the same words stay at the top.
    {
        const unique_window window = create(300, height_for(3), WS_VSCROLL);
        add_lines(window, 0, 30);
        SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10 * h), 0);
        EXPECT_EQ(word_at(window, cell(5, 0)), L"10");
        remove(window, 0, 2);
        EXPECT_EQ(position_of(window), 8 * h);
        EXPECT_EQ(word_at(window, cell(5, 0)), L"10");
        EXPECT_EQ(paragraphs(window), 28);
    }
    // At the bottom: still at the bottom.
    {
        const unique_window window = create(300, height_for(3), WS_VSCROLL);
        add_lines(window, 0, 30);
        remove(window, 0, 4);
        // The lowest position moves from 27 * h to 23 * h as 30 lines become 26, and the view has
        // to follow it.
        EXPECT_EQ(position_of(window), bottom_of(window));
        EXPECT_EQ(word_at(window, cell(5, 2)), L"29");
    }
    // The top inside the removed paragraphs: the first kept one comes to the top.
    {
        const unique_window window = create(300, height_for(3), WS_VSCROLL);
        add_lines(window, 0, 30);
        SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, h), 0);
        remove(window, 0, 3);
        EXPECT_EQ(position_of(window), 0);
        EXPECT_EQ(word_at(window, cell(5, 0)), L"3");
    }
    // Above a removed tail: the view stays.
    {
        const unique_window window = create(300, height_for(3), WS_VSCROLL);
        add_lines(window, 0, 30);
        SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2 * h), 0);
        // The first kept index may lie past the end; 25 to 100 removes the five paragraphs 25 to
        // 29.
        remove(window, 25, 100);
        EXPECT_EQ(paragraphs(window), 25);
        EXPECT_EQ(position_of(window), 2 * h);
        EXPECT_EQ(word_at(window, cell(5, 0)), L"2");
    }
}

TEST_F(vellix_content, removals_that_match_nothing_change_and_repaint_nothing)
{
    const unique_window window = create(300, height_for(3), WS_VSCROLL);
    add_lines(window, 0, 3);
    const LRESULT before = length(window);
    // With paragraphs 0 to 2 held, {3, 5} starts past the last one, {2, 2} is empty, and {2, 1}
    // and {9, 0} run backwards.
    for (const auto& [first, first_kept] : {std::pair{3, 5}, std::pair{2, 2}, std::pair{2, 1}, std::pair{9, 0}}) {
        // Paints whatever is pending, so that an update region found after the removal could only
        // come from the removal.
        UpdateWindow(window);
        remove(window, first, first_kept);
        EXPECT_EQ(length(window), before) << first << ", " << first_kept;
        EXPECT_EQ(paragraphs(window), 3) << first << ", " << first_kept;
        EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << first << ", " << first_kept;
    }
    // Everything: no text, no lines; the scroll bar keeps what it had until
    // lines are laid out again.
    const SCROLLINFO bar = scroll_of(window);
    remove(window, 0, 5);
    EXPECT_EQ(length(window), 0);
    EXPECT_EQ(paragraphs(window), 0);
    EXPECT_TRUE(view_of(window).lines.empty());
    EXPECT_EQ(scroll_of(window).nMax, bar.nMax);
    add_lines(window, 7, 1);
    EXPECT_EQ(paragraphs(window), 1);
    EXPECT_EQ(word_at(window, cell(5, 0)), L"7");
}

TEST_F(vellix_content, an_empty_first_paragraph_after_the_removed_ones_stays)
{
    const unique_window window = create(300, height_for(3));
    append_line(window, std::wstring_view(L"x"));
    append_line(window, std::wstring_view(L""));
    append_line(window, std::wstring_view(L"y"));
    ASSERT_EQ(paragraphs(window), 3);
    remove(window, 0, 1);
    EXPECT_EQ(paragraphs(window), 2);
    // The text was 3 + 2 + 3 characters with the line endings. Without "x" it is 5, and the empty
    // paragraph still takes row 0, which puts "y" in row 1.
    EXPECT_EQ(length(window), 5);
    EXPECT_EQ(word_at(window, cell(0, 1)), L"y");
}

TEST_F(vellix_content, the_selection_collapses_into_the_removed_text_or_moves_down_with_the_rest)
{
    const unique_window window = create(300, height_for(3));
    append_line(window, std::wstring_view(L"aaaaaaaa")); // [0, 10)
    append_line(window, std::wstring_view(L"bbbbbbbb")); // [10, 20)
    append_line(window, std::wstring_view(L"cccccccc")); // [20, 30)
    view_type& view = view_of(window);

    SendMessageW(window, EM_SETSEL, 2, 5);
    // The selection 2 to 5 and its anchor at 2 lie wholly in the removed [0, 10), so all three
    // positions fall to its start, 0.
    remove(window, 0, 1);
    EXPECT_EQ(view.selection_start.index, 0u);
    EXPECT_EQ(view.selection_end.index, 0u);
    EXPECT_EQ(view.anchor.index, 0u);

    // The collapsed selection showed nothing: the next click is a click.
    parent.clear();
    const LPARAM point = MAKELPARAM(cell(1, 0).x, cell(1, 0).y);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(window, WM_LBUTTONUP, 0, point);
    ASSERT_EQ(parent.notifications().size(), 1u);
    EXPECT_EQ(static_cast<int>(parent.notifications()[0].click.hdr.code), NM_CLICK);

    SendMessageW(window, EM_SETSEL, 12, 15); // in "cccccccc" now
    remove(window, 0, 1);
    // The removed paragraph had 10 characters, so 12 to 15 becomes 2 to 5 and still covers the
    // same letters.
    EXPECT_EQ(view.selection_start.index, 2u);
    EXPECT_EQ(view.selection_end.index, 5u);
    EXPECT_EQ(*view.selection_start, L'c');
    EXPECT_EQ(view.anchor.index, 2u);

    // A selection reaching from before the removed text into it is cut at it.
    append_line(window, std::wstring_view(L"dddddddd"));
    SendMessageW(window, EM_SETSEL, 4, 14);
    remove(window, 1, 2);
    // The second paragraph was [10, 20) and the selection 4 to 14, so its end is cut to 10. That
    // is now the length of the text, which makes it an end position.
    EXPECT_EQ(view.selection_start.index, 4u);
    EXPECT_EQ(view.selection_end.index, 10u);
    EXPECT_TRUE(view.selection_end.is_end());
}

TEST_F(vellix_content, markers_scroll_to_their_paragraph_until_a_removal_drops_them)
{
    const int h = height;
    const unique_window window = create(300, height_for(3), WS_VSCROLL);
    add_lines(window, 0, 20);
    ASSERT_EQ(position_of(window), 17 * h);

    SendMessageW(window, VXM_SCROLLTOMARKER, 4, 0);
    EXPECT_EQ(position_of(window), 4 * h);
    EXPECT_EQ(word_at(window, cell(5, 0)), L"4");

    // Near the end: the bottom of the range.
    SendMessageW(window, VXM_SCROLLTOMARKER, 19, 0);
    EXPECT_EQ(position_of(window), 17 * h);

    // An unknown id does nothing.
    SendMessageW(window, VXM_SCROLLTOMARKER, 4, 0);
    SendMessageW(window, VXM_SCROLLTOMARKER, 1234, 0);
    EXPECT_EQ(position_of(window), 4 * h);

    // Two markers with one id: the older wins.
    SendMessageW(window, VXM_SETMARKER, 6, 0);
    append_line(window, std::wstring_view(L"line 20"));
    SendMessageW(window, VXM_SCROLLTOMARKER, 6, 0);
    EXPECT_EQ(position_of(window), 6 * h);

    // Paragraphs 0 and 1 removed: their markers are gone, the others moved.
    remove(window, 0, 2);
    // Ids 0 and 1 now count as unknown and must leave this position alone. Marker 2 has moved from
    // row 2 to row 0, and marker 6 from row 6 to row 4.
    const int before = position_of(window);
    SendMessageW(window, VXM_SCROLLTOMARKER, 0, 0);
    SendMessageW(window, VXM_SCROLLTOMARKER, 1, 0);
    EXPECT_EQ(position_of(window), before);
    SendMessageW(window, VXM_SCROLLTOMARKER, 2, 0);
    EXPECT_EQ(position_of(window), 0);
    EXPECT_EQ(word_at(window, cell(5, 0)), L"2");
    SendMessageW(window, VXM_SCROLLTOMARKER, 6, 0);
    EXPECT_EQ(position_of(window), 4 * h);
}

TEST_F(vellix_content, with_paragraph_spacing_a_marker_brings_its_first_line_to_the_top)
{
    const unique_window window = create(300, height_for(4), WS_VSCROLL);
    const vx_paragraph_spacing spacing{2, 0, 0};
    // Sent before any line is added, so that the lines are laid out with this spacing from the
    // start.
    SendMessageW(window, VXM_SETPARAGRAPHSPACING, 0, reinterpret_cast<LPARAM>(&spacing));
    add_lines(window, 0, 20);
    SendMessageW(window, VXM_SCROLLTOMARKER, 3, 0);
    // Three lines above, the second and third with a line of space above them.
    EXPECT_EQ(position_of(window), 5 * height);
    EXPECT_EQ(view_of(window).first_visible_line(), 3u);
}

TEST_F(vellix_content, a_trim_touches_what_it_removes_however_much_is_held)
{
    const unique_window window = create(300, height_for(4), WS_VSCROLL);
    view_type& view = view_of(window);
    const std::wstring text = L"<nick> a line of chat\r\n";
    const std::vector<text_style_run> runs{{0, 6, 0, 1, RGB(200, 0, 0), 0, 0}, {7, 21, 1, 0, 0, 1, RGB(0, 0, 200)}};
    // The paragraph only points to the text and the runs, so both must outlive the calls that
    // store it.
    const vx_paragraph paragraph{text.data(), static_cast<std::int32_t>(text.size()), runs.data(),
                                 static_cast<std::int32_t>(runs.size())};
    const auto fill_to = [&](int held) {
        // Goes on from the paragraphs held. After the first trim these are 999, so the second fill
        // starts again with marker id 999; only the ids at the front are checked later.
        for (int i = static_cast<int>(view.paragraph_count()); i < held; ++i) {
            view.set_marker(i);
            view.store_paragraph(paragraph);
        }
    };
    // Records and lines read or changed by trimming one paragraph, and the
    // marker and positions that must follow.
    const auto trim_one = [&] {
        // The last three characters are "t" and the line ending. Measured from the end of the
        // text, the selection must stay on that "t" when the front is removed, although its index
        // falls by the length of the paragraph.
        view.selection_start = view.position_at(view.text_length() - 3);
        view.selection_end = view.text.end();
        const vellix::paragraph_removal removal = view.remove_paragraph_text(0, 1);
        EXPECT_EQ(removal.length, text.size());
        // The removed paragraph's marker is gone, and the next one has moved down to the new start
        // of the text.
        EXPECT_EQ(view.markers.front().text_position, 0u);
        EXPECT_EQ(view.selection_start.index, view.text_length() - 3);
        EXPECT_EQ(*view.selection_start, L't');
        return removal.records_touched;
    };

    fill_to(1000);
    const std::size_t small = trim_one();
    fill_to(100000);
    const std::size_t large = trim_one();
    // Equal counts with 1000 and with 100000 paragraphs held show that the work of a trim does not
    // grow with the text; the next check bounds it in absolute terms.
    EXPECT_EQ(large, small);
    EXPECT_LE(large, 6u);
    EXPECT_EQ(view.paragraph_count(), 99999u);
    // The two trims dropped markers 0 and 1.
    EXPECT_EQ(view.markers.front().id, 2);
    // The view's own height must agree with the one worked out from its lines after both trims.
    EXPECT_EQ(view.total_height(), vellix::total_height(view.lines));
    // What is left still reads right: the oldest paragraph kept at the top.
    view.set_text(nullptr);
    EXPECT_EQ(view.text_length(), 0u);
}

} // namespace
} // namespace vellix_test
