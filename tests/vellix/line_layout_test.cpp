// Word wrap, line breaks, heights, paragraph spacing and line geometry, with
// made-up fonts whose every width is known; and the style records that feed
// the layout.
#include "layout_fixture.h"

#include "vellix/paragraph_removal.h"

#include "vellix/line_layout.h"
#include "vellix/style_runs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellix {
namespace {

using namespace fixture;

// Room for n and a half characters of the 8-pixel font: every threshold is
// half a character away.
constexpr std::uint32_t room_for(double characters)
{
    // The product is cut to whole pixels: 6.5 gives 52, which lies between the end of the sixth
    // character at 48 and that of the seventh at 56.
    return static_cast<std::uint32_t>(characters * 8);
}

struct wrap_case {
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    std::wstring_view text;
    std::uint32_t wrap_width;
    // The expected spans. Break characters and the space at which a line wraps lie in none of
    // them, which is why the positions have gaps.
    std::vector<span> lines;
};

class wrap_table : public ::testing::TestWithParam<wrap_case> {};

TEST_P(wrap_table, cuts_the_text_into_these_lines)
{
    const wrap_case& c = GetParam();
    text_store<wchar_t> store;
    store.fonts.variants[0].widths[L'W'] = 100;
    // Two of these add up to 2 to the 30, the point at which even an unwrapped line is cut. W at
    // 100 pixels is wider than the 36 pixels of the case that uses it.
    store.fonts.variants[0].widths[L'M'] = 1 << 29;
    store.settings.wrap_width = c.wrap_width;
    store.append(c.text);
    EXPECT_EQ(store.spans(), c.lines);
}

// A character fits if it ends before the wrap width. With 52 pixels, "aaa bbb" would end at 56, so
// it wraps at the space and gives [0, 3) and [4, 7). With exactly 32 pixels the fourth a ends at
// 32 and moves down. Only one space is used up by a wrap: "a   b" in 36 pixels leaves two spaces
// at the start of the second line.
INSTANTIATE_TEST_SUITE_P(
    layout, wrap_table,
    ::testing::Values(
        wrap_case{"words_wrap_at_the_space", L"aaa bbb", room_for(6.5), {{0, 3, 1}, {4, 7, 0}}},
        wrap_case{"what_fits_stays_on_one_line", L"aaa bbb", room_for(7.5), {{0, 7, 0}}},
        wrap_case{"only_the_first_space_of_a_run_breaks", L"a   b", room_for(4.5), {{0, 1, 1}, {2, 5, 0}}},
        wrap_case{"a_space_that_does_not_fit_belongs_to_no_line", L"aaaa b", room_for(4.5),
                  {{0, 4, 1}, {5, 6, 0}}},
        wrap_case{"a_long_word_is_cut_between_characters", L"abcdefghij", room_for(4.5),
                  {{0, 4, 1}, {4, 8, 1}, {8, 10, 0}}},
        wrap_case{"a_long_word_after_a_short_one", L"ab cdefghij", room_for(4.5),
                  {{0, 2, 1}, {3, 7, 1}, {7, 11, 0}}},
        wrap_case{"a_character_wider_than_the_line_stands_alone", L"aWb", room_for(4.5),
                  {{0, 1, 1}, {1, 2, 1}, {2, 3, 0}}},
        wrap_case{"a_character_ending_at_the_wrap_width_does_not_fit", L"aaaa", room_for(4), {{0, 3, 1}, {3, 4, 0}}},
        wrap_case{"no_room_puts_every_character_alone", L"ab c", 0, {{0, 1, 1}, {1, 2, 1}, {2, 2, 1}, {3, 4, 1}}},
        wrap_case{"a_negative_width_wraps_nothing", L"aaa bbb ccc", static_cast<std::uint32_t>(-3), {{0, 11, 0}}},
        // Where nothing else wraps, a line stops short of overflowing its width.
        wrap_case{"an_unwrapped_line_stops_at_2_to_the_30_pixels", L"MMMM a", static_cast<std::uint32_t>(-3),
                  {{0, 2, 1}, {2, 4, 1}, {5, 6, 0}}},
        wrap_case{"cr_lf_is_one_break", L"x\r\ny", room_for(10.5), {{0, 1, 0}, {3, 4, 0}}},
        wrap_case{"lf_breaks", L"x\ny", room_for(10.5), {{0, 1, 0}, {2, 3, 0}}},
        wrap_case{"cr_breaks", L"x\ry", room_for(10.5), {{0, 1, 0}, {2, 3, 0}}},
        wrap_case{"two_breaks_make_an_empty_line", L"x\r\n\r\ny", room_for(10.5), {{0, 1, 0}, {3, 3, 0}, {5, 6, 0}}},
        wrap_case{"a_final_break_makes_no_empty_line", L"x\r\n", room_for(10.5), {{0, 1, 0}}},
        wrap_case{"lf_cr_is_two_breaks", L"x\n\ry", room_for(10.5), {{0, 1, 0}, {2, 2, 0}, {3, 4, 0}}},
        wrap_case{"wrapped_lines_then_a_break", L"aaa bbb\nc", room_for(4.5), {{0, 3, 1}, {4, 7, 0}, {8, 9, 0}}}),
    [](const ::testing::TestParamInfo<wrap_case>& info) { return std::string(info.param.name); });

TEST(line_layout, narrow_text_wraps_alike)
{
    text_store<char> store;
    store.settings.wrap_width = room_for(6.5);
    // The bytes above 0x7F have to count as ordinary 8-pixel characters whether or not char is
    // signed. CR and LF take positions 7 and 8, so the second paragraph begins at 9.
    store.append("aaa bbb\r\n\xE9t\xE9");
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 3, 1}, {4, 7, 0}, {9, 12, 0}}));
}

TEST(line_layout, line_width_reaches_the_overhang_of_the_last_character)
{
    text_store<wchar_t> store;
    fake_font& font = store.fonts.variants[0];
    // The three numbers are the A, B and C widths. A negative A or C means that the glyph reaches
    // out of its cell on the left or on the right.
    font.abcs[L'a'] = {-1, 8, 0};
    font.abcs[L'b'] = {0, 8, -3};
    font.kernings[{L'a', L'b'}] = -2;
    store.settings.wrap_width = room_for(20.5);
    // |A| of the first character, kerning between, |C| of the last.
    store.append(L"ab\nba");
    ASSERT_EQ(store.lines.size(), 2u);
    EXPECT_EQ(store.lines[0].width, 1 + 8 - 2 + 8 + 3);
    // In "ba" both overhangs point inward, where they add nothing, and the kerning is listed for a
    // before b and not for b before a. Two advances of 8 remain.
    EXPECT_EQ(store.lines[1].width, 0 + 8 + 8 + 0);
}

TEST(line_layout, a_wrapped_line_ends_before_its_break_space)
{
    text_store<wchar_t> store;
    store.fonts.variants[0].abcs[L'a'] = {0, 8, -2};
    store.settings.wrap_width = room_for(5.5);
    store.append(L"aaa bbb");
    ASSERT_EQ(store.lines.size(), 2u);
    // The third a is the last character of the line, so its overhang of 2 counts and the 8 pixels
    // of the space behind it do not: 24 + 2 = 26.
    EXPECT_EQ(store.lines[0].width, 3 * 8 + 2);
}

TEST(junction_spacing, adds_overhangs_only_where_the_slant_changes)
{
    fake_fonts fonts;
    fake_font& roman = fonts.variants[0];
    fake_font& bold = fonts.variants[1];
    fake_font& italic = fonts.variants[2];
    roman.abcs[L'x'] = {-2, 8, -3};
    italic.abcs[L'y'] = {-4, 8, -5};
    bold.abcs[L'y'] = {-4, 8, -5};
    roman.kernings[{L'x', L'y'}] = 1;

    // A zero character stands for the edge of the line. The outer overhang then counts without its
    // sign, so an A of -2 adds 2 pixels.
    EXPECT_EQ(junction_spacing(L'\0', L'x', roman, &roman), 2); // a line's first character
    EXPECT_EQ(junction_spacing(L'x', L'\0', roman, nullptr), 3); // a line's last
    EXPECT_EQ(junction_spacing(L'x', L'y', roman, &roman), 1);
    // Roman to bold is no change of slant, so the kerning of 1 is all that counts although the
    // bold y has overhangs of its own.
    EXPECT_EQ(junction_spacing(L'x', L'y', roman, &bold), 1);
    // Roman x before italic y adds the kerning 1, the C overhang 3 of x and the A overhang 4 of y,
    // 8 in all, so that the slanted glyph does not run into the upright one.
    EXPECT_EQ(junction_spacing(L'x', L'y', roman, &italic), 1 + 3 + 4);
}

TEST(line_layout, a_line_is_as_high_as_its_tallest_font)
{
    text_store<wchar_t> store;
    store.fonts.variants[0].height = 15;
    store.fonts.variants[1].height = 16;
    // The run covers the two b at positions 2 and 3 with font style 1. Two characters are enough
    // to raise the whole first line from 15 to 16.
    const std::vector<run> bold_word{{2, 4, 0, 1}};
    store.append(L"a bb\nccc", bold_word);
    ASSERT_EQ(store.lines.size(), 2u);
    EXPECT_EQ(store.lines[0].height, 16u);
    EXPECT_EQ(store.lines[1].height, 15u);

    // The extra height goes onto each line on top of its tallest font: 16 + 3 and 15 + 3. It takes
    // effect with the relayout, not with the assignment.
    store.settings.effects_height = 3; // outline and shadow
    store.relayout();
    EXPECT_EQ(store.lines[0].height, 19u);
    EXPECT_EQ(store.lines[1].height, 18u);
}

TEST(line_layout, an_empty_paragraph_takes_the_height_of_its_break)
{
    text_store<wchar_t> store;
    store.fonts.variants[0].height = 15;
    store.fonts.variants[1].height = 20;
    // The run covers position 1, the first of the two breaks. The empty line between the breaks
    // comes out 20 high, and the line of b is back at 15.
    const std::vector<run> bold_break{{1, 2, 0, 1}};
    store.append(L"a\n\nb", bold_break);
    ASSERT_EQ(store.lines.size(), 3u);
    EXPECT_EQ(store.lines[1].height, 20u);
    EXPECT_EQ(store.lines[2].height, 15u);
}

TEST(line_layout, style_records_choose_the_font_of_each_character)
{
    text_store<wchar_t> store;
    store.fonts.variants[5].advance = 20; // bold underline
    store.settings.wrap_width = room_for(8.5);
    // Inverse (8) has no effect; 0xFF picks variant 7 like any other value.
    store.append(L"aaa aa", {{0, 3, 0, 5 | 8}});
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 3, 1}, {4, 6, 0}}));
    // The run counts from the start of this append: its position 1 is b, which stands at 7 in the
    // stored text.
    store.append(L"\nb", {{1, 2, 0, 0xFF}});
    ASSERT_EQ(store.lines.size(), 3u);
    EXPECT_EQ(store.lines[0].width, 60);
}

TEST(paragraph_spacing, codes_are_fractions_of_the_line_height)
{
    // Codes 1 to 4 are that many halves of the line height. Codes outside this range, negative
    // ones included, give no spacing.
    const std::array<std::uint32_t, 7> expected{0, 8, 16, 24, 32, 0, 0};
    for (std::int32_t code = 0; code < 7; ++code)
        EXPECT_EQ(paragraph_spacing_pixels(16, code), expected[code]) << "code " << code;
    // Halves are rounded down: 15 / 2 gives 7, and 3 * 15 / 2 gives 22.
    EXPECT_EQ(paragraph_spacing_pixels(15, 1), 7u);
    EXPECT_EQ(paragraph_spacing_pixels(15, 3), 22u);
    EXPECT_EQ(paragraph_spacing_pixels(16, -1), 0u);
}

TEST(paragraph_spacing, goes_between_paragraphs_only)
{
    text_store<wchar_t> store;
    store.settings.wrap_width = room_for(4.5);
    // The codes are 2 before and 1 after a paragraph, which is 16 and 8 pixels at a line height of
    // 16. The third member is the rule about equal categories, switched off here.
    store.settings.spacing = {2, 1, false};
    store.append(L"aaa bbb\nccc\nddd");
    ASSERT_EQ(store.lines.size(), 4u);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{0, 0}, {0, 8}, {16, 8}, {16, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(store.lines[i].spacing_before, expected[i].first) << "line " << i;
        EXPECT_EQ(store.lines[i].spacing_after, expected[i].second) << "line " << i;
    }
    // The spacing after one paragraph and before the next add up and do not overlap: twice 8 + 16
    // makes the 48.
    EXPECT_EQ(total_height(store.lines), 4 * 16u + 48u);
}

TEST(paragraph_spacing, none_between_paragraphs_of_one_category_when_asked)
{
    text_store<wchar_t> store;
    store.settings.spacing = {2, 1, true};
    // The run covers all seven characters, the break included, and gives the paragraph category 5.
    store.append(L"notice\n", {{0, 7, 5}});
    store.append(L"notice\n", {{0, 7, 5}});
    store.append(L"normal\n", {{0, 7, 0}});
    ASSERT_EQ(store.lines.size(), 3u);
    EXPECT_EQ(store.lines[0].spacing_after, 0u);
    EXPECT_EQ(store.lines[1].spacing_before, 0u);
    // This line was the last one when it was laid out and had no spacing after it then. The third
    // append therefore has to go back and change the line in front of the new paragraph.
    EXPECT_EQ(store.lines[1].spacing_after, 8u);
    EXPECT_EQ(store.lines[2].spacing_before, 16u);

    store.settings.spacing.same_category_no_space = false;
    store.relayout();
    EXPECT_EQ(store.lines[1].spacing_before, 16u);
}

TEST(append_layout, text_that_goes_on_with_the_paragraph_wraps_it_again)
{
    text_store<wchar_t> store;
    store.settings.wrap_width = room_for(6.5);
    // This text has no break, so its paragraph stays open and the following appends continue it.
    store.append(L"abc");
    store.append(L"def");
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 6, 0}}));
    store.append(L" gh");
    // Six characters filled 48 of the 52 pixels. With " gh" added the line wraps at the space, so
    // the layout has to measure the paragraph again from its beginning and cannot just place the
    // added characters.
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 6, 1}, {7, 9, 0}}));
}

TEST(append_layout, a_new_paragraph_leaves_the_earlier_lines_alone)
{
    text_store<wchar_t> store;
    store.append(L"abc\n");
    // The address is kept, not a copy, so the check below fails if the append rebuilds the first
    // line or moves it in memory.
    const auto* first = &store.lines.front();
    store.append(L"def\n");
    EXPECT_EQ(&store.lines.front(), first);
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 3, 0}, {4, 7, 0}}));
}

TEST(append_layout, a_break_split_across_appends_is_still_one_break)
{
    text_store<wchar_t> store;
    store.append(L"abc\r");
    // After the first append the CR alone had ended the line. The LF at position 4 has to join it;
    // taken as a break of its own it would leave an empty line at [4, 4).
    store.append(L"\ndef");
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 3, 0}, {5, 8, 0}}));
    store.append(L"\r\nx");
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 3, 0}, {5, 8, 0}, {10, 11, 0}}));
}

TEST(append_layout, nothing_appended_changes_nothing)
{
    text_store<wchar_t> store;
    store.settings.wrap_width = room_for(4.5);
    store.append(L"aaa bbb\n");
    const std::vector<span> before = store.spans();
    // The layout is asked to start at the very end of a text that closes with a break, and it must
    // not add an empty line there.
    store.append(L"");
    EXPECT_EQ(store.spans(), before);
}

TEST(line_layout, surrogate_pairs_are_measured_as_one_glyph)
{
    text_store<wchar_t> store;
    store.fonts.variants[0].surrogate_pair = 30;
    store.settings.wrap_width = room_for(10.5);
    const std::wstring pair{wchar_t(0xD83D), wchar_t(0xDE00)};
    store.append(L"a" + pair + L"b");
    ASSERT_EQ(store.lines.size(), 1u);
    EXPECT_EQ(store.lines[0].width, 8 + 30 + 8);

    // Alone at the end, a high surrogate is one unit; before anything else but
    // a break it takes that unit with it.
    text_store<wchar_t> lone;
    lone.append(std::wstring(L"a") + wchar_t(0xD83D));
    // No second unit follows, so the high surrogate is measured like any other character, 8 pixels
    // wide.
    EXPECT_EQ(lone.lines[0].width, 16);
    lone.append(L"b\n");
    EXPECT_EQ(lone.lines[0].width, 16);
    // A break is not swallowed like that. The surrogate at 4 stands alone on its line, and the LF
    // at 5 still ends it.
    lone.append(std::wstring(1, wchar_t(0xD83D)) + L"\nc");
    EXPECT_EQ(lone.spans(), (std::vector<span>{{0, 3, 0}, {4, 5, 0}, {6, 7, 0}}));
}

TEST(line_layout, a_surrogate_pair_that_does_not_fit_moves_whole)
{
    text_store<wchar_t> store;
    store.fonts.variants[0].surrogate_pair = 30;
    store.settings.wrap_width = room_for(4.5);
    const std::wstring pair{wchar_t(0xD83D), wchar_t(0xDE00)};
    store.append(L"aa" + pair + L"a");
    // Two a take 16 pixels and the pair would end at 46, past the 36 available, so both of its
    // units move down. On its own line the pair leaves no room for the last a, which would end at
    // 38.
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 2, 1}, {2, 4, 1}, {4, 5, 0}}));
    // In 20 pixels not even the pair of 30 fits. It still stands on a line of its own and is not
    // cut between its units.
    store.settings.wrap_width = room_for(2.5);
    store.relayout();
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 2, 1}, {2, 4, 1}, {4, 5, 0}}));
}

TEST(line_geometry, first_visible_line_and_page_height_follow_the_pitches)
{
    line_table<wchar_t> lines(5);
    const std::array<std::uint32_t, 5> heights{10, 20, 10, 10, 30};
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].height = heights[i];
    lines[1].spacing_after = 5; // pitches 10, 25, 10, 10, 30; tops 0, 10, 35, 45, 55

    EXPECT_EQ(total_height(lines), 85u);
    EXPECT_EQ(first_visible_line(lines, 0), 0u);
    EXPECT_EQ(first_visible_line(lines, 1), 1u);
    EXPECT_EQ(first_visible_line(lines, 10), 1u);
    EXPECT_EQ(first_visible_line(lines, 36), 3u);
    EXPECT_EQ(first_visible_line(lines, -5), 0u);
    EXPECT_EQ(first_visible_line(lines, 1000), 4u);
    EXPECT_EQ(first_visible_line(line_table<wchar_t>{}, 7), 0u);

    // Whole pitches are added as long as they fit: 10 + 25 + 10 fills 45 exactly, and with 44 the
    // third line is left out.
    EXPECT_EQ(page_height(lines, 0, 45), 45u);
    EXPECT_EQ(page_height(lines, 0, 44), 35u);
    EXPECT_EQ(page_height(lines, 4, 10), 30u); // the first line always counts
    EXPECT_EQ(page_height(lines, 1, 0), 25u);
    EXPECT_EQ(page_height(line_table<wchar_t>{}, 0, 100), 0u);
}

TEST(line_geometry, the_first_visible_line_found_from_the_end_is_the_one_found_from_the_start)
{
    line_table<wchar_t> lines(6);
    // The line without height shares its top, 35, with the line after it. Searching from either
    // end has to settle on the same one of the two.
    const std::array<std::uint32_t, 6> pitches{10, 25, 0, 10, 10, 30}; // tops 0, 10, 35, 35, 45, 55
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].height = pitches[i];
    // The positions start before the text and go past its total of 85, so the clamping at both
    // ends is compared too.
    for (std::int32_t position = -3; position <= 90; ++position) {
        EXPECT_EQ(first_visible_line(lines, position, total_height(lines)), first_visible_line(lines, position))
            << position;
    }
}

TEST(line_geometry, paragraphs_end_with_the_lines_that_do_not_wrap)
{
    text_store<wchar_t> store;
    EXPECT_EQ(paragraph_count(store.lines), 0u);
    store.settings.wrap_width = room_for(4.5);
    store.append(L"aaa bbb ccc\n");
    store.append(L"d\n");
    // The first paragraph takes three lines, of which two wrap. The two lines that do not wrap,
    // ccc and d, are the two paragraphs counted below.
    EXPECT_EQ(store.lines.size(), 4u);
    EXPECT_EQ(paragraph_count(store.lines), 2u);
}

// Style records.

std::vector<std::pair<std::uint32_t, std::uint32_t>> record_ranges(const text_store<wchar_t>& store)
{
    // Reads the records in the positions of the text still held. After a removal from the front
    // the stored positions are larger than these by the origin.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> result;
    for (const auto& record : store.styles)
        result.emplace_back(store.origin.held_text(record.begin_pos), store.origin.held_text(record.end_pos));
    return result;
}

using ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

TEST(style_records, stand_at_the_absolute_positions_of_their_runs)
{
    text_store<wchar_t> store;
    store.append(L"abc", {{0, 3, 1, 1, 0x0000FF, 1, 0x00FF00}});
    // Both runs count from the d, so {0, 1} is stored as {3, 4}, behind the three characters
    // already there.
    store.append(L"de", {{0, 1, 2}, {1, 2, 3}});
    EXPECT_EQ(record_ranges(store), (ranges{{0, 3}, {3, 4}, {4, 5}}));
    const style_record<wchar_t>& first = *store.styles.begin();
    EXPECT_EQ(first.category, 1);
    EXPECT_EQ(first.font_style, 1u);
    EXPECT_EQ(first.text_colour, 0x0000FFu);
    EXPECT_EQ(first.has_background, 1);
    EXPECT_EQ(first.background_colour, 0x00FF00u);
    EXPECT_EQ(*store.text.at(first.begin_pos), L'a');
    // Neither append contains a break, so two appends still make one paragraph.
    EXPECT_EQ(paragraph_count(store.lines), 1u);
}

TEST(style_records, runs_are_clamped_to_their_paragraph)
{
    text_store<wchar_t> store;
    store.append(L"0123456789");
    // The added text begins at 10 and has five characters. The run therefore starts at 12, and its
    // end is cut back from 110 to 15.
    store.append(L"abcde", {{2, 100}});
    EXPECT_EQ(record_ranges(store), (ranges{{12, 15}}));
}

TEST(style_records, runs_that_would_break_the_order_make_no_record)
{
    text_store<wchar_t> store;
    store.append(L"0123456789", {
                                    {2, 2},                   // empty
                                    {5, 3},                   // reversed
                                    {0xFFFFFFF0u, 0xFFFFFFFFu}, // past the paragraph
                                    {1, 4},
                                    {3, 6},                   // overlaps the run before
                                    {4, 6},
                                    {0, 1},                   // before the run before
                                    {8, 0xFFFFFFF0u},
                                });
    // A run may begin where the last record ended but not before it. A refused run does not move
    // that limit: {3, 6} is dropped because it starts before 4, and {4, 6} is still accepted
    // afterwards. The last run begins inside the text, so it is kept and its end is cut to 10.
    EXPECT_EQ(record_ranges(store), (ranges{{1, 4}, {4, 6}, {8, 10}}));
    // An empty paragraph's runs are all empty.
    store.append(L"", {{0, 5}});
    EXPECT_EQ(store.styles.size(), 3u);
}

struct removal_case {
    const char* name;
    ranges records;
    std::uint32_t start;
    std::uint32_t length;
    // How many records are expected to be deleted. Those that are merely cut or moved do not
    // count.
    std::uint32_t erased;
    ranges kept;
};

class style_removal : public ::testing::TestWithParam<removal_case> {};

TEST_P(style_removal, drops_cuts_and_moves_the_records)
{
    const removal_case& c = GetParam();
    text_store<wchar_t> store;
    const std::wstring text = L"0123456789abcdef";
    store.append(text);
    for (const auto& [begin, end] : c.records) {
        // The records are pushed directly and not made from runs, because append_style_records
        // would refuse the empty one at {10, 10}.
        style_record<wchar_t> record;
        record.begin_pos = begin;
        record.end_pos = end;
        store.styles.push_back(record);
    }

    std::size_t touched = 0;
    EXPECT_EQ(remove_style_records(store.styles, store.origin, store.styles.begin(), c.start, c.start + c.length,
                                   touched),
              c.erased);
    // A removal from the front moves the origin instead of the records.
    if (c.start == 0) store.origin.text += c.length;
    // The records were adjusted first, against positions in the text before the removal. The
    // characters follow here, so that both describe the same text again.
    store.text.erase(store.text.begin() + c.start, store.text.begin() + (c.start + c.length));
    EXPECT_EQ(record_ranges(store), c.kept);
    std::wstring remaining = text;
    remaining.erase(c.start, c.length);
    for (const auto& [begin, end] : record_ranges(store)) {
        // An empty record has no character of its own to compare and may stand at the very end of
        // the text.
        if (begin < end) {
            EXPECT_EQ(*store.text.at(begin), remaining[begin]);
        }
    }
}

// In the first case [4, 10) is removed. {3, 6} is cut to {3, 4}, {6, 10} and the empty {10, 10}
// are deleted, and {10, 12} moves down by 6 to {4, 6}. In the last case [0, 4) goes: {4, 8} keeps
// its stored numbers and reads as {0, 4} because the origin moved by 4.
INSTANTIATE_TEST_SUITE_P(
    style_records, style_removal,
    ::testing::Values(
        removal_case{"inside_goes_and_later_ones_move_down",
                     {{0, 3}, {3, 6}, {6, 10}, {10, 10}, {10, 12}, {12, 16}}, 4, 6, 2,
                     {{0, 3}, {3, 4}, {4, 6}, {6, 10}}},
        removal_case{"reaching_in_from_either_side_is_cut", {{0, 5}, {5, 7}, {7, 12}, {12, 16}}, 4, 6, 1,
                     {{0, 4}, {4, 6}, {6, 10}}},
        removal_case{"spanning_the_range_keeps_both_sides", {{0, 1}, {1, 15}, {15, 16}}, 4, 6, 0,
                     {{0, 1}, {1, 9}, {9, 10}}},
        removal_case{"trimming_from_the_front", {{0, 2}, {2, 4}, {4, 8}, {8, 16}}, 0, 4, 2, {{0, 4}, {4, 12}}}),
    [](const ::testing::TestParamInfo<removal_case>& info) { return std::string(info.param.name); });

TEST(style_records, records_stay_true_across_a_chunk_boundary)
{
    text_store<wchar_t> store;
    // Enough records to need a second chunk, which the chunk count below confirms. Were the chunks
    // larger, this number would have to grow with them.
    constexpr std::uint32_t paragraphs = 1025;
    for (std::uint32_t i = 0; i < paragraphs; ++i) {
        const wchar_t first = static_cast<wchar_t>(L'A' + i % 26);
        // Each paragraph is three characters long and its run leaves out the break, so record i
        // begins at 3 * i. The index also goes into the category and the colour, which makes a
        // misplaced record recognisable.
        store.append(std::wstring{first, L'x', L'\n'}, {{0, 2, static_cast<std::int32_t>(i), i % 8, i}});
    }
    ASSERT_EQ(store.styles.size(), paragraphs);
    EXPECT_EQ(store.styles.chunk_count(), 2u);
    ASSERT_EQ(store.lines.size(), paragraphs);

    std::uint32_t i = 0;
    for (const auto& record : store.styles) {
        EXPECT_EQ(record.begin_pos, 3 * i);
        EXPECT_EQ(*store.text.at(record.begin_pos), static_cast<wchar_t>(L'A' + i % 26));
        EXPECT_EQ(*store.text.at(record.end_pos), L'\n');
        EXPECT_EQ(record.text_colour, i);
        ++i;
    }
    for (std::uint32_t n = 0; n < paragraphs; ++n) {
        const auto& line = store.lines[n];
        // A line refers to its record by index into the whole sequence. The index has to lead to
        // the right record on both sides of the chunk boundary.
        EXPECT_EQ(line.style_index, n);
        EXPECT_EQ(store.styles.at(line.style_index)->category, static_cast<std::int32_t>(n));
    }
}

// After every append, the lines equal a full layout of the same text.

template <typename CharT>
void expect_same_lines(const line_table<CharT>& appended, const line_table<CharT>& full, int step)
{
    // The loop below indexes both tables by the size of one, so they must be equally long. A
    // failure here leaves this helper but not the test that called it.
    ASSERT_EQ(appended.size(), full.size()) << "after append " << step;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const auto& a = appended[i];
        const auto& f = full[i];
        SCOPED_TRACE(::testing::Message() << "after append " << step << ", line " << i);
        EXPECT_EQ(a.begin_pos, f.begin_pos);
        EXPECT_EQ(a.end_pos, f.end_pos);
        EXPECT_EQ(a.style_index, f.style_index);
        EXPECT_EQ(a.width, f.width);
        EXPECT_EQ(a.height, f.height);
        EXPECT_EQ(a.spacing_before, f.spacing_before);
        EXPECT_EQ(a.spacing_after, f.spacing_after);
        EXPECT_EQ(a.wraps, f.wraps);
    }
}

fake_fonts varied_fonts()
{
    fake_fonts fonts;
    for (std::int32_t style = 0; style < 8; ++style) {
        fake_font& font = fonts.variants[style];
        font.advance = 7 + style % 3;
        // The eight heights all differ, so a line measured with the wrong font shows in its
        // height.
        font.height = 13 + style;
        font.widths[L'W'] = 45;
        font.widths[0x4E2D] = 14;
        font.surrogate_pair = 15 + style;
        // Bit 2 marks the slanted variants. Giving overhangs to these alone makes the spacing
        // change where slanted and upright text meet.
        if (style & 2) {
            font.abcs[L'a'] = {-1, 7, -2};
            font.abcs[L'W'] = {-3, 40, -4};
        }
        font.abcs[0] = {0, 0, style - 3}; // char 0 counts on empty and lone lines
        font.kernings[{L'a', L'b'}] = -1;
        font.kernings[{L'b', L' '}] = 2;
    }
    return fonts;
}

struct property_case {
    std::uint32_t seed;
    std::uint32_t wrap_width;

    friend std::ostream& operator<<(std::ostream& out, const property_case& c)
    {
        return out << "seed " << c.seed << ", wrap width " << c.wrap_width;
    }
};

class append_equals_full_layout : public ::testing::TestWithParam<property_case> {};

TEST_P(append_equals_full_layout, after_each_of_200_random_appends)
{
    // The fragments include lone CR, LF and high surrogates, so that a break or a pair can be
    // split over two appends. W is wider than the smallest positive wrap widths, and the run of
    // sixteen a forces cuts inside a word.
    const std::vector<std::wstring> fragments{
        L"ab", L"abc ", L"b ", L" ", L"  ", L"\r", L"\n", L"\r\n", L"W", L"aWa", L"\x4E2D\x4E2D",
        std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, std::wstring(1, wchar_t(0xD83D)), L"aaaaaaaaaaaaaaaa"};
    std::mt19937 random(GetParam().seed);
    // Returns a number from 0 to bound - 1. The bound must not be zero, as the subtraction would
    // wrap around, which is why the length is passed below as length + 3. The standard does not
    // fix how the distribution uses the generator, so a seed may give other texts with another
    // standard library.
    const auto pick = [&](std::uint32_t bound) {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random);
    };

    text_store<wchar_t> store;
    store.fonts = varied_fonts();
    store.settings.wrap_width = GetParam().wrap_width;
    store.settings.effects_height = 3;
    store.settings.spacing = {2, 3, pick(2) == 1};
    store.settings.default_style = 4;

    std::wstring all_text;
    // Text and runs are kept append by append, because runs count from the start of their own
    // append and are clamped to it.
    std::vector<std::pair<std::wstring, std::vector<run>>> appends;
    for (int step = 0; step < 200; ++step) {
        std::wstring added;
        const std::uint32_t count = pick(5);
        for (std::uint32_t i = 0; i < count; ++i) added += fragments[pick(static_cast<std::uint32_t>(fragments.size()))];
        std::vector<run> runs;
        const std::uint32_t run_count = pick(4);
        const auto length = static_cast<std::uint32_t>(added.size());
        for (std::uint32_t i = 0, at = 0; i < run_count; ++i) {
            // Mostly ordered runs, now and then a stray one.
            const std::uint32_t begin = pick(6) == 0 ? pick(length + 3) : at + pick(3);
            // The end may equal the beginning or lie past the added text, so empty runs and runs
            // that need clamping occur as well.
            const std::uint32_t end = begin + pick(6);
            runs.push_back({begin, end, static_cast<std::int32_t>(pick(3)), pick(16)});
            at = end;
        }
        store.append(added, runs);

        // The reference is built from nothing after each append: all text and all records first,
        // then a single layout from the beginning.
        text_store<wchar_t> fresh;
        fresh.fonts = store.fonts;
        fresh.settings = store.settings;
        appends.emplace_back(added, runs);
        for (const auto& [text, text_runs] : appends) {
            const std::uint32_t start = fresh.text.size();
            fresh.text.insert(fresh.text.end(), text.data(), text.data() + text.size());
            append_style_records<wchar_t>(fresh.styles, start, static_cast<std::uint32_t>(text.size()),
                                          text_runs.data(), text_runs.size());
        }
        fresh.relayout();

        expect_same_lines(store.lines, fresh.lines, step);
        // The total is kept up to date by the layout while it replaces lines. Comparing it with
        // the sum over the table finds a line that was added or taken off wrongly.
        EXPECT_EQ(store.total_height, total_height(store.lines)) << "after append " << step;
        // Stops at the first difference. The helper's assertion ends only the helper, and later
        // steps build on the same lines and would repeat the failure.
        if (::testing::Test::HasFailure()) return;
    }
}

// The widths 3 and 0 are narrower than the smallest advance of 7, the last one is negative as a
// signed number and wraps nothing, and those between mix wraps at spaces with cuts inside words.
INSTANTIATE_TEST_SUITE_P(layout, append_equals_full_layout,
                         ::testing::Values(property_case{1, 37}, property_case{2, 60}, property_case{3, 100},
                                           property_case{4, 3}, property_case{5, 0},
                                           property_case{6, 0xFFFFFFFFu}));

} // namespace
} // namespace vellix
