// The character and the word under a point, the snapping of a drag beside the
// text, the cursor and the copy to the clipboard, in real windows with a
// monospaced font whose metrics are measured here.
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellix_test {
namespace {

// Adds nothing to view_fixture, so these tests get a suite name of their own and share its parent
// window, its monospaced font with the measured advance and height, and its helpers create, cell,
// word_at and view_of.
class vellix_hit_test : public view_fixture {};

// Without a set, whether null or empty, a word runs from space to space and keeps its punctuation.
// With a set it is the stretch of listed characters around the point, and a point on an unlisted
// character yields an empty word.
TEST_F(vellix_hit_test, the_word_under_a_point_by_the_set_of_word_characters)
{
    const wchar_t* const letters_and_digits = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Adds the punctuation of an address to the first set but leaves out the comma. From column 15
    // the word therefore ends at the 1 in column 24, and the comma in column 25 is no word at all.
    const wchar_t* const address = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:/.?=&-_%#~";
    const unique_window window = create(L"", 400, 200);
    //                                   0         1         2         3
    //                                   0123456789012345678901234567890123456
    append_line(window, std::wstring_view(L"Go to http://ex.org/a?b=1, (now) ok"));
    append_line(window, std::wstring_view(L"x9 y"));
    const struct {
        POINT point;
        const wchar_t* word_chars;
        const wchar_t* word;
    } rows[] = {
        {cell(8, 0), nullptr, L"http://ex.org/a?b=1,"},
        {cell(8, 0), L"", L"http://ex.org/a?b=1,"},
        {cell(8, 0), letters_and_digits, L"http"},
        {cell(12, 0), letters_and_digits, L""}, // ':' is outside the set
        {cell(15, 0), address, L"http://ex.org/a?b=1"},
        {cell(25, 0), address, L""}, // the comma
        {cell(28, 0), nullptr, L"(now)"},
        {cell(28, 0), letters_and_digits, L"now"},
        {cell(0, 0), nullptr, L"Go"}, // the text's first character
        {cell(2, 0), nullptr, L""}, // a space
        {cell(36, 0), nullptr, L""}, // past the line's end
        {cell(0, 1), letters_and_digits, L"x9"},
        {cell(3, 1), nullptr, L"y"},
        {cell(0, 5), nullptr, L""}, // below the text
        {{-5, 2 + height / 2}, nullptr, L""}, // in front of the line
    };
    for (const auto& r : rows) {
        EXPECT_EQ(word_at(window, r.point, r.word_chars), r.word)
            << "at (" << r.point.x << ", " << r.point.y << ")";
    }

    // A word that the layout cut over two lines is found from either.
    const unique_window narrow = create(L"", 2 * 2 + 10 * advance + advance / 2, 200);
    // The client area holds ten and a half cells between margins of 2 pixels. The 17 letters are
    // cut into 10 and 7, and " end" no longer fits behind the 7 letters.
    append_line(narrow, std::wstring_view(L"see abcdefghijklmnopq end"));
    ASSERT_EQ(view_of(narrow).lines.size(), 4u); // see / abcdefghij / klmnopq / end
    // One point lies on b in the first part and the next on p in the second. The search must cross
    // the cut in both directions, because no space stands there.
    EXPECT_EQ(word_at(narrow, cell(1, 1), nullptr), L"abcdefghijklmnopq");
    EXPECT_EQ(word_at(narrow, cell(5, 2), nullptr), L"abcdefghijklmnopq");
    // The space between q and "end" is where the line wrapped. It still separates the words
    // although neither line shows it.
    EXPECT_EQ(word_at(narrow, cell(1, 3), nullptr), L"end");
}

TEST_F(vellix_hit_test, the_word_goes_into_the_buffer_as_far_as_it_fits)
{
    const unique_window window = create(L"", 400, 200);
    append_line(window, std::wstring_view(L"hello world"));
    const struct {
        POINT point;
        std::uint32_t buffer_size;
        // The terminator is counted when it was written: hello gives 6 in a buffer of 16 or of 6.
        // With a size of 5 or 3 the letters use up the whole buffer, no terminator follows, and
        // the count is 5 or 3.
        LRESULT written;
        std::wstring expected; // what the buffer holds afterwards, the rest left as it was
    } rows[] = {
        {cell(1, 0), 16, 6, std::wstring(L"hello\0*********", 15)},
        {cell(1, 0), 6, 6, std::wstring(L"hello\0*********", 15)},
        {cell(1, 0), 5, 5, L"hello**********"},
        {cell(1, 0), 3, 3, L"hel************"},
        {cell(1, 0), 0, 0, L"***************"},
        {cell(5, 0), 16, 1, std::wstring(L"\0**************", 15)}, // the space: the terminator alone
        {cell(5, 0), 0, 0, L"***************"},
    };
    for (const auto& r : rows) {
        std::wstring buffer(15, L'*');
        vx_word_request request{nullptr, buffer.data(), r.buffer_size};
        POINT point = r.point;
        EXPECT_EQ(SendMessageW(window, VXM_GETWORDATPOINT, reinterpret_cast<WPARAM>(&point),
                               reinterpret_cast<LPARAM>(&request)),
                  r.written)
            << "buffer of " << r.buffer_size;
        // Compares all 15 units, the embedded zero included, so a write past the reported count
        // would show as a missing asterisk.
        EXPECT_EQ(buffer, r.expected) << "buffer of " << r.buffer_size;
    }
    // Without a word request the length uses no set.
    POINT point = cell(1, 0);
    // The length leaves out the terminator: 5 here, against the 6 units written above. A caller
    // that sizes its buffer by this message has to add one.
    EXPECT_EQ(SendMessageW(window, VXM_GETWORDLENGTH, reinterpret_cast<WPARAM>(&point), 0), 5);

    // The narrow class alike.
    control_options options;
    options.bounds = {0, 0, 400, 200};
    const unique_window ansi = create_vellix(parent.hwnd(), "", options);
    // This window is not made by the fixture's create, so it is given the monospaced font here.
    // Otherwise cell(6, 0) would not be sure to lie on the first l of hello.
    SendMessageA(ansi, WM_SETFONT, reinterpret_cast<WPARAM>(mono.get()), FALSE);
    append_line(ansi, std::string_view("say hello, world"));
    char word[8] = "*******";
    // The set names the distinct letters of hello, so the word stops at the space before it and at
    // the comma after it. Five letters and the terminator make the 6 expected below.
    vx_word_request_a request{"helo", word, 8};
    point = cell(6, 0);
    EXPECT_EQ(SendMessageA(ansi, VXM_GETWORDATPOINT, reinterpret_cast<WPARAM>(&point),
                           reinterpret_cast<LPARAM>(&request)),
              6);
    // The comparison reads up to the first zero, so it also shows that the terminator replaced one
    // of the asterisks.
    EXPECT_STREQ(word, "hello");
}

// A snapped point beside a line goes to the end of the line it is nearer to in reading order.
// Below the last line it goes to the end of that line whatever its x is, as the row at 2 + a
// shows, which lies under e and still gives 9.
TEST_F(vellix_hit_test, a_point_beside_the_text_snaps_to_the_beginning_or_the_end_of_its_line)
{
    struct row {
        const char* name;
        POINT point;
        std::uint32_t snapped; // with snap
        std::uint32_t unsnapped; // without: 11, the end, when no character is there
    };
    const unique_window window = create(L"", 300, 100);
    append_line(window, std::wstring_view(L"abc")); // [0, 3) and its break
    append_line(window, std::wstring_view(L"defg")); // [5, 9)
    const int a = advance;
    const int h = height;
    // With a margin of 2, b covers x from 2 + a up to but not including 2 + 2a. Both of its halves
    // give 1, because the hit test names the character under the point and does not round to the
    // nearest gap between characters.
    const std::vector<row> rows{
        {"left half of b", {2 + a + 1, 2 + h / 2}, 1, 1},
        {"right half of b", {2 + 2 * a - 1, 2 + h / 2}, 1, 1},
        {"right edge of b, which is c's", {2 + 2 * a, 2 + h / 2}, 2, 2},
        {"right of c", {2 + 10 * a, 2 + h / 2}, 3, 11},
        {"right of c on the line's last row", {2 + 10 * a, 2 + h - 1}, 3, 11},
        {"in the left margin of the second line", {0, 2 + h + 1}, 5, 11},
        {"left of the client area", {-20, 2 + h + 1}, 5, 11},
        {"right of g", {250, 2 + h + h / 2}, 9, 11},
        {"below the text", {2 + a, 90}, 9, 11},
        {"far below the client area", {2 + a, 1000}, 9, 11},
        {"above the client area, on a", {2 + a / 2, -30}, 0, 11},
    };
    view_type& view = view_of(window);
    // Both modes are asked about the same point. They agree over a character and differ beside the
    // text, where the unsnapped call reports 11, the length of both lines with their two-unit
    // breaks.
    for (const row& r : rows) {
        EXPECT_EQ(view.hit_test(r.point, true).index, r.snapped) << r.name;
        EXPECT_EQ(view.hit_test(r.point, false).index, r.unsnapped) << r.name;
    }

    // A wrapped line ends at its wrapping space.
    const unique_window wrapped = create(L"", 2 * 2 + 5 * a + a / 2, 100);
    append_line(wrapped, std::wstring_view(L"abc defgh"));
    // The point lies on the first line behind abc. The answer is 3, the position of the space, and
    // not 4, where the next line begins, so a drag to the right stays on its own line.
    EXPECT_EQ(view_of(wrapped).hit_test({2 + 5 * a, 2 + h / 2}, true).index, 3u);

    // Centred and right-aligned lines: before the text is the beginning.
    for (const DWORD alignment : {DWORD{ES_CENTER}, DWORD{ES_RIGHT}}) {
        const unique_window aligned = create(L"", 300, 100, alignment);
        append_line(aligned, std::wstring_view(L"abc"));
        view_type& v = view_of(aligned);
        // Three cells of text leave most of the 300 pixels free, so under either alignment x = 10
        // is in front of the text and x = 299 is behind it.
        EXPECT_EQ(v.hit_test({10, 2 + h / 2}, true).index, 0u) << alignment;
        EXPECT_EQ(v.hit_test({299, 2 + h / 2}, true).index, 3u) << alignment;
    }

    // Above a short text placed at the bottom is its beginning.
    const unique_window bottom = create(L"", 300, 100, VXS_BOTTOM);
    append_line(bottom, std::wstring_view(L"abc"));
    append_line(bottom, std::wstring_view(L"defg"));
    view_type& b = view_of(bottom);
    // The last line ends at y = 98, above the bottom margin, which leaves y = 10 over both lines.
    // The result is 0 although x = 150 is far to the right of the text.
    EXPECT_EQ(b.hit_test({150, 10}, true).index, 0u);
    // Half a line above 98 is the middle of the second line, so x over its first cell gives d at
    // 5, and x = 150 below gives the end of defg at 9.
    EXPECT_EQ(b.hit_test({2 + a / 2, 98 - h / 2}, true).index, 5u);
    EXPECT_EQ(b.hit_test({150, 98 - h / 2}, true).index, 9u);

    // Without lines nothing is under any point.
    const unique_window empty = create(L"", 300, 100);
    EXPECT_EQ(view_of(empty).hit_test({5, 5}, true).index, 0u);
}

TEST_F(vellix_hit_test, a_surrogate_pair_is_one_cell_found_by_its_high_unit)
{
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    // The width of the pair is measured with the same font as the control uses, since it need not
    // be a multiple of advance.
    SIZE size{};
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, mono.get());
    GetTextExtentPoint32W(dc, pair, 2, &size);
    // The font has to leave the device context again, because GDI cannot delete an object that is
    // still selected into one.
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    // With more than one pixel of width, the first and the last pixel tested below are different
    // points.
    ASSERT_GT(size.cx, 1);

    const unique_window window = create(L"", 300, 100);
    append_line(window, L"a" + std::wstring(pair) + L"b c");
    view_type& view = view_of(window);
    const int y = 2 + height / 2;
    // The positions are a at 0, the pair at 1 and 2, and b at 3. The first and last pixel of the
    // pair both give 1 and the next pixel gives 3, so no point leads to the low unit at 2.
    EXPECT_EQ(view.hit_test({2 + advance, y}, false).index, 1u);
    EXPECT_EQ(view.hit_test({2 + advance + static_cast<int>(size.cx) - 1, y}, false).index, 1u);
    EXPECT_EQ(view.hit_test({2 + advance + static_cast<int>(size.cx), y}, false).index, 3u);
    EXPECT_EQ(word_at(window, {2 + advance + 1, y}, nullptr), L"a" + std::wstring(pair) + L"b");
}

TEST_F(vellix_hit_test, the_cursor_is_the_arrow_over_a_read_only_control_and_the_i_beam_otherwise)
{
    // Cursors loaded without a module are shared system cursors, so their handles can be compared
    // with what GetCursor returns.
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    // The parent's class has no cursor of its own, so the control decides.
    SetClassLongPtrW(parent.hwnd(), GCLP_HCURSOR, 0);
    for (const DWORD style : {DWORD{0}, DWORD{ES_READONLY}}) {
        const unique_window window = create(L"text", 200, 100, style);
        // Clears the cursor first, so that one left over from the previous round cannot satisfy
        // the check.
        SetCursor(nullptr);
        EXPECT_EQ(SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window.get()),
                               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  TRUE);
        EXPECT_EQ(GetCursor(), style ? arrow : beam);

        // For another window under the cursor, or outside the client area, the
        // control declines.
        EXPECT_EQ(SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(parent.hwnd()),
                               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  FALSE);
        EXPECT_EQ(SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window.get()),
                               MAKELPARAM(HTVSCROLL, WM_MOUSEMOVE)),
                  FALSE);
    }
}

TEST_F(vellix_hit_test, copy_puts_the_selected_characters_on_the_clipboard)
{
    const unique_window window = create(L"", 200, 100);
    append_line(window, std::wstring_view(L"hello world"));
    view_type& view = view_of(window);
    // The selection is half-open. Positions 6 to 12 are world and its CR LF, and 13 is the end of
    // the text, so the break is copied too.
    view.selection_start = view.position_at(6);
    view.selection_end = view.position_at(13);
    ASSERT_EQ(SendMessageW(window, WM_COPY, 0, 0), 0);
    ASSERT_TRUE(OpenClipboard(parent.hwnd()));
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(data))), L"world\r\n");
    // The clipboard owns the memory, so the test unlocks it but must not free it.
    GlobalUnlock(data);
    CloseClipboard();

    // An empty selection leaves the clipboard as it was.
    view.selection_start = view.selection_end;
    SendMessageW(window, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(parent.hwnd()));
    EXPECT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
    CloseClipboard();

    control_options options;
    const unique_window ansi = create_vellix(parent.hwnd(), "abcdef", options);
    auto& narrow = *vellix::registry_for<char>().find(ansi);
    // Positions 1 to 3 of abcdef are bcd. The clipboard held world before, so finding bcd below
    // proves that the narrow control made a copy of its own.
    narrow.selection_start = narrow.position_at(1);
    narrow.selection_end = narrow.position_at(4);
    SendMessageA(ansi, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(parent.hwnd()));
    const HANDLE narrow_data = GetClipboardData(CF_TEXT);
    ASSERT_NE(narrow_data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(narrow_data)), "bcd");
    GlobalUnlock(narrow_data);
    CloseClipboard();
}

} // namespace
} // namespace vellix_test
