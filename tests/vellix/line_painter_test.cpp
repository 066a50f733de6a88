// Line painting and the point test with made-up fonts and a device that
// records what it is asked to draw; the placement of lines, backgrounds and
// words that painting and hit testing share.
#include "vellix/background_placement.h"
#include "vellix/line_painter.h"
#include "vellix/line_placement.h"
#include "vellix/word_range.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vellix {
namespace {

// Every character is 8 wide unless listed; A and C widths and kerning as listed.
struct fake_font {
    // Written by fake_fonts to the variant's own index, so a device that records this number shows
    // which variant was selected.
    std::int32_t style = 0;
    std::int32_t height = 16;
    std::map<char, std::int32_t> widths;
    std::map<char, glyph_abc> abcs;
    std::map<std::pair<char, char>, std::int32_t> kernings;

    // Carriage return and line feed are 0 wide even when listed in widths, so a line break adds no
    // pixels to the line it ends. The contains test keeps operator[] from inserting an entry for
    // an unlisted character.
    std::int32_t char_width(char c) { return c == '\r' || c == '\n' ? 0 : widths.contains(c) ? widths[c] : 8; }
    glyph_abc abc(char c) { return abcs.contains(c) ? abcs[c] : glyph_abc{}; }
    std::int32_t kerning(char a, char b) const
    {
        const auto found = kernings.find({a, b});
        return found == kernings.end() ? 0 : found->second;
    }
    // Zero for all pairs, so the spacing between two characters in these tests comes from kernings
    // and abcs alone.
    std::int32_t pair_width(char, char) { return 0; }
    std::int32_t text_height() const { return height; }
    std::int32_t style_flags() const { return style; }
};

struct fake_fonts {
    // Numbers the variants 0 to 7. Without this all of them would report style 0, and the recorded
    // font selections could not be told apart.
    fake_fonts()
    {
        for (std::int32_t i = 0; i < 8; ++i) variants[i].style = i;
    }
    // Uses the low three bits of a style as the index, which keeps it inside the array of 8. A
    // reference is handed out, so a test that changes variants[2] changes what a run with
    // font_style 2 is measured and drawn with.
    fake_font& for_style(std::uint32_t style) { return variants[style & 7]; }
    fake_font& base() { return variants[0]; }
    std::array<fake_font, 8> variants;
};

struct drawn_text {
    std::int32_t x, y;
    std::uint32_t colour;
    std::string text;
    std::vector<std::int32_t> advances;
};

struct filled {
    paint_rect rect;
    std::uint32_t colour;
};

// Stands in for a real drawing surface. Each call is appended in the order it arrives, separately
// for fonts, fills and texts, so tests can check the order within one list but not between two of
// them.
struct recording_device {
    void select_font(fake_font& font) { selected.push_back(font.style); }
    bool places_characters(fake_font&) const { return true; }
    void fill(const paint_rect& rect, std::uint32_t colour) { fills.push_back({rect, colour}); }
    void text_out(std::int32_t x, std::int32_t y, std::uint32_t colour, const char* units, std::size_t count,
                  const std::int32_t* advances)
    {
        // The characters and advances are copied, since the pointers may refer to a working buffer
        // that is reused for the next piece. A null advances pointer is recorded as an empty
        // vector.
        texts.push_back({x, y, colour, std::string(units, count),
                         advances ? std::vector<std::int32_t>(advances, advances + count) : std::vector<std::int32_t>{}});
    }

    std::vector<std::int32_t> selected;
    std::vector<filled> fills;
    std::vector<drawn_text> texts;
};

// Colours hold red in the lowest byte and blue in the highest, hence 0x0000FF for red.
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t red = 0x0000FF;
constexpr std::uint32_t yellow = 0x00FFFF;
constexpr std::uint32_t highlight = 0xFF0000;
constexpr std::uint32_t highlight_text = 0xFFFFFF;

// Short form of a style record for use in a test's braces. The range is half open: {0, 2, ...}
// covers characters 0 and 1.
struct run {
    std::uint32_t begin, end;
    std::uint32_t font_style;
    std::uint32_t text_colour;
    std::uint8_t has_background;
    std::uint32_t background_colour;
};

// A text laid out with the fake fonts, painted with a settings record.
class painted : public ::testing::Test {
protected:
    // Replaces the text and styles and lays the lines out at once with the settings and fonts as
    // they are now. A test that changes the client width, the view style, the outline or the
    // shadow has to do so before this call; the selection can be changed afterwards, as it is not
    // passed to the layout.
    void set_text(const std::string& value, const std::vector<run>& runs = {})
    {
        text.clear();
        styles.clear();
        text.insert(text.end(), value.data(), value.data() + value.size());
        for (const run& r : runs) {
            style_record<char> record;
            record.begin_pos = r.begin;
            record.end_pos = r.end;
            record.font_style = r.font_style;
            record.text_colour = r.text_colour;
            record.has_background = r.has_background;
            record.background_colour = r.background_colour;
            styles.push_back(record);
        }
        layout_settings layout;
        // Outline and shadow take room beside the text, so lines wrap earlier by that width; their
        // height goes into the line heights through effects_height.
        layout.wrap_width = static_cast<std::uint32_t>(settings.view.text_width() - settings.effects_width());
        layout.effects_height = static_cast<std::uint32_t>(settings.effects_height());
        lay_out_lines(text, styles, lines, fonts, layout, text.begin());
    }

    painted_text<char> content() { return {text, styles, {}}; }

    void paint()
    {
        // Starts each painting with empty records, so a test can paint several times and count
        // only what the last call drew.
        device = recording_device{};
        line_painter<char, fake_fonts, recording_device> painter(content(), lines, fonts, device, settings, buffer);
        painter.draw_lines({0, 0, settings.view.client_width, settings.view.client_height});
    }

    // The text-pass copies of the text colour only, in drawing order.
    std::vector<drawn_text> texts_in(std::uint32_t colour) const
    {
        std::vector<drawn_text> found;
        for (const drawn_text& t : device.texts)
            if (t.colour == colour) found.push_back(t);
        return found;
    }

    // Runs the painter in its point-test form and returns the index of the character under the
    // point. The result starts as text.end(), so a miss comes back as the length of the text: 4
    // for "AVxy", 1 for "a".
    std::uint32_t hit_at(std::int32_t x, std::int32_t y)
    {
        point_test<char> test{{x, y}, text.end()};
        recording_device untouched;
        line_painter<char, fake_fonts, recording_device> painter(content(), lines, fonts, untouched, settings, buffer,
                                                                 &test);
        painter.draw_lines({0, 0, settings.view.client_width - 1, settings.view.client_height - 1});
        // Passing a point test turns painting off altogether: not even a font may be selected on
        // the device.
        EXPECT_TRUE(untouched.texts.empty() && untouched.fills.empty() && untouched.selected.empty());
        return test.hit.index;
    }

    // The base case: a margin of 2 in a 200 by 100 client area, which leaves 196 by 96 for text,
    // with no outline or shadow and the selection shown but empty at 0. Tests change single fields
    // from here.
    paint_settings settings{{2, 200, 100, 0}, {0, 0}, false, 0, false, 0, black, 0, 0, {true, highlight, highlight_text}};
    lib::chunked_sequence<char> text;
    lib::chunked_sequence<style_record<char>> styles;
    line_table<char> lines;
    fake_fonts fonts;
    recording_device device;
    std::vector<char> buffer;
};

TEST_F(painted, segments_meet_with_their_junction_gap_filled_in_the_background_pass)
{
    // An italic "AV" whose V overhangs to the right, then an upright "xy".
    fonts.variants[2].abcs['V'] = {0, 8, -3};
    fonts.variants[0].abcs['x'] = {-1, 8, 0};
    fonts.variants[2].kernings[{'A', 'V'}] = -2;
    // The two runs differ in text colour so that texts_in can separate them, and only the first
    // has a background, so both fills must come from it.
    set_text("AVxy", {{0, 2, 2, red, 1, yellow}, {2, 4, 0, black, 0, 0}});
    paint();

    const std::vector<drawn_text> italic = texts_in(red);
    const std::vector<drawn_text> upright = texts_in(black);
    ASSERT_EQ(italic.size(), 1u);
    ASSERT_EQ(upright.size(), 1u);
    EXPECT_EQ(italic[0].x, 2);
    EXPECT_EQ(italic[0].text, "AV");
    // The kerning of a pair goes into the advance of its first character: 8 - 2 = 6 for A, and 8
    // for V, 14 in all.
    EXPECT_EQ(italic[0].advances, (std::vector<std::int32_t>{6, 8}));
    // 14 for "AV", then |C(V)| + |A(x)| between the slants.
    EXPECT_EQ(upright[0].x, 2 + 14 + 4);
    // The background of "AV", then the gap after it in the run's colour.
    ASSERT_EQ(device.fills.size(), 2u);
    EXPECT_EQ(device.fills[0].rect, (paint_rect{2, 2, 16, 18}));
    EXPECT_EQ(device.fills[1].rect, (paint_rect{16, 2, 20, 18}));
    EXPECT_EQ(device.fills[1].colour, yellow);
    // The text of a line sits on the line's bottom; runs are drawn in their fonts.
    EXPECT_EQ(upright[0].y, 2);
    // Style 0 is selected once ahead of the two runs, which then select 2 and 0.
    EXPECT_EQ(device.selected, (std::vector<std::int32_t>{0, 2, 0}));

    // The gap belongs to the character before it.
    EXPECT_EQ(hit_at(2 + 13, 5), 1u);
    // V covers x 8 to 15 and the gap 16 to 19; x = 16 is the first gap pixel and x = 19 the last,
    // and both give V. The x begins at 20.
    EXPECT_EQ(hit_at(2 + 14, 5), 1u);
    EXPECT_EQ(hit_at(2 + 17, 17), 1u);
    EXPECT_EQ(hit_at(2 + 18, 5), 2u);
    EXPECT_EQ(hit_at(2 + 18, 18), 4u); // below the line: nothing
    EXPECT_EQ(hit_at(1, 5), 4u);
}

TEST_F(painted, a_justified_line_spreads_its_spare_pixels_over_its_spaces)
{
    settings.view.style = view_style::justify;
    // 36 pixels of text area: "aa bb c" (56 wide) does not fit, "aa b" lines do.
    settings.view.client_width = 2 * 2 + 60;
    set_text("aa b  c ddddd");
    ASSERT_EQ(lines.size(), 2u); // "aa b  c" wraps, "ddddd" ends the paragraph
    ASSERT_EQ(lines[0].end_pos, 7u);
    paint();
    // 7 characters, 56 pixels; spare 60 - 56 - 1 = 3 over 3 spaces: 1, 1, 1.
    const std::vector<drawn_text> pieces = texts_in(black);
    ASSERT_EQ(pieces.size(), 5u);
    // A justified line is cut after each space, so that the following piece can be shifted. Each x
    // is the margin, plus 8 for every character before the piece, plus the spare handed out so
    // far: "c" has six characters and three spaces before it, giving 2 + 48 + 3. The last line of
    // the paragraph gets no spare and stays at 2.
    const std::vector<std::pair<std::string, std::int32_t>> expected{
        {"aa ", 2}, {"b ", 2 + 24 + 1}, {" ", 2 + 40 + 2}, {"c", 2 + 48 + 3}, {"ddddd", 2}};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].text, expected[i].first);
        EXPECT_EQ(pieces[i].x, expected[i].second) << pieces[i].text;
    }
    // A point in the pixel after "aa " is the space that ends the word.
    EXPECT_EQ(hit_at(2 + 24, 5), 2u);
    // The piece "b " begins at 2 + 24 + 1 = 27, so the shifted position, not the unjustified one
    // at 26, decides the hit.
    EXPECT_EQ(hit_at(2 + 25, 5), 3u);

    // A line that its last character's overhang makes wider than the text
    // area has a negative spare and stays left.
    fonts.variants[0].abcs['a'] = {0, 8, -30};
    set_text("a aaa bbbbbbb");
    ASSERT_EQ(lines[0].end_pos, 5u);
    // The five characters advance 40 pixels, which alone would leave 60 - 40 - 1 = 19 to spread.
    // The negative value shows that the overhang of 30 is counted in the line's width, and that
    // the case below is really reached.
    ASSERT_LT(settings.view.text_width() - lines[0].width - 1, 0);
    paint();
    // With nothing to hand out the line is not cut at its space either, but drawn as one piece.
    EXPECT_EQ(texts_in(black).front().text, "a aaa");
    EXPECT_EQ(texts_in(black).front().x, 2);
}

TEST_F(painted, the_selection_cuts_a_segment_into_three_parts_measured_apart)
{
    // The pair lies right across the start of the selection at 2. Kerning is not applied over a
    // cut, so the first part stays 16 wide and the selection starts at 18, not 15.
    fonts.variants[0].kernings[{'b', 'c'}] = -3;
    set_text("abcdef", {{0, 6, 0, red, 1, yellow}});
    settings.selection_start = 2;
    settings.selection_end = 4;
    paint();
    ASSERT_EQ(device.fills.size(), 3u);
    EXPECT_EQ(device.fills[0].rect, (paint_rect{2, 2, 18, 18}));
    EXPECT_EQ(device.fills[1].rect, (paint_rect{18, 2, 34, 18}));
    EXPECT_EQ(device.fills[1].colour, highlight);
    EXPECT_EQ(device.fills[2].rect, (paint_rect{34, 2, 50, 18}));
    ASSERT_EQ(device.texts.size(), 3u);
    EXPECT_EQ(device.texts[1].text, "cd");
    EXPECT_EQ(device.texts[1].colour, highlight_text);
    EXPECT_EQ(device.texts[1].x, 18);
    EXPECT_EQ(device.texts[2].x, 34);

    // Without the selection shown the segment is one part, kerned inside.
    settings.selection.shown = false;
    paint();
    ASSERT_EQ(device.texts.size(), 1u);
    // With the cut gone, b and c are neighbours in one part again and b advances 8 - 3 = 5.
    // Showing or hiding the selection can therefore move the text after it.
    EXPECT_EQ(device.texts[0].advances, (std::vector<std::int32_t>{8, 5, 8, 8, 8, 8}));
    ASSERT_EQ(device.fills.size(), 1u);

    // An empty selection inside a segment still cuts it, and no fill comes of it.
    settings.selection.shown = true;
    settings.selection_start = settings.selection_end = 2;
    paint();
    ASSERT_EQ(device.texts.size(), 2u);
    EXPECT_EQ(device.texts[1].x, 2 + 16);
    // Both fills are the yellow background of the two parts, "ab" and "cdef"; the empty middle
    // part adds neither a fill nor a text.
    EXPECT_EQ(device.fills.size(), 2u);
}

TEST_F(painted, outline_and_shadow_copies_come_in_order_with_their_colours)
{
    settings.outline = true;
    settings.outline_colour = red; // as the text: drawn in the inverse
    settings.shadow = true;
    settings.shadow_colour = inverse_colour(red); // as the outline drawn: the inverse again
    set_text("a", {{0, 1, 0, red, 0, 0}});
    paint();
    std::vector<std::tuple<std::int32_t, std::int32_t, std::uint32_t>> copies;
    // All copies are taken in order rather than through texts_in, because the shadow ends up in
    // the same red as the text and a filter by colour would mix them.
    for (const drawn_text& t : device.texts) copies.emplace_back(t.x, t.y, t.colour);
    const std::uint32_t o = inverse_colour(red);
    const std::uint32_t s = red;
    // The line is 16 + 3 high, the text block 16 + 3: its top is the line's.
    const std::vector<std::tuple<std::int32_t, std::int32_t, std::uint32_t>> expected{
        {2, 5, s}, {3, 2, o}, {4, 2, o}, {5, 2, o}, {3, 3, o}, {5, 3, o}, {3, 4, o}, {4, 4, o}, {5, 4, o}, {4, 3, red}};
    EXPECT_EQ(copies, expected);
    // The point test looks where the text is, 2 pixels right.
    EXPECT_EQ(hit_at(2 + 1, 5), 1u);
    // The text covers x 4 to 11. The outline at 3 and 12 does not count as a hit, so those points
    // return 1, the length of the text.
    EXPECT_EQ(hit_at(2 + 2, 5), 0u);
    EXPECT_EQ(hit_at(2 + 9, 5), 0u);
    EXPECT_EQ(hit_at(2 + 10, 5), 1u);
}

TEST_F(painted, lines_outside_the_update_rectangle_are_skipped_and_the_text_sits_on_the_bottom_of_its_box)
{
    set_text("a\nb\nc", {{2, 3, 1, red, 0, 0}});
    fonts.variants[1].height = 10;
    lines[1].spacing_before = 5;
    lines[1].spacing_after = 3;
    device = recording_device{};
    line_painter<char, fake_fonts, recording_device> painter(content(), lines, fonts, device, settings, buffer);
    // Line 1's box is [18, 42) in client coordinates.
    painter.draw_lines({0, 40, 200, 41});
    ASSERT_EQ(device.texts.size(), 1u);
    EXPECT_EQ(device.texts[0].text, "b");
    // The box is 5 + 16 + 3 = 24 high. Counting up from its bottom at 42, the spacing after takes
    // 3 and the text 10, so the text starts at 29 and the free space stays above it.
    EXPECT_EQ(device.texts[0].y, 18 + 24 - (10 + 3));
}

TEST(line_placement, vertical_placement_and_the_line_under_a_point)
{
    line_table<char> lines(8);
    for (auto& line : lines) line.height = 16;
    view_geometry view{2, 200, 100, view_style::vertical_centre};
    // The text area is 96 high, so a page of 30 is centred at (96 - 30) / 2 = 33.
    EXPECT_EQ(place_lines_vertically(lines, view, 0, 30).offset, 33);
    view.style = view_style::bottom;
    // A page of 80 after line 4: one earlier line is pulled in and starts at the top.
    line_placement pulled = place_lines_vertically(lines, view, 4, 80);
    EXPECT_EQ(pulled.first, 3u);
    EXPECT_EQ(pulled.offset, 0);
    pulled = place_lines_vertically(lines, view, 4, 70);
    EXPECT_EQ(pulled.first, 2u);
    EXPECT_EQ(pulled.offset, -6);
    EXPECT_EQ(place_lines_vertically(lines, view, 4, 70, false).offset, 26);
    view.style = view_style::vertical_centre | view_style::bottom;
    // With both styles set, bottom wins: 96 - 100 = -4, where centring would give -2.
    EXPECT_EQ(place_lines_vertically(lines, view, 0, 100).offset, -4);

    // Line boxes from the top: [2, 18), [18, 34), ...
    view.style = 0;
    const struct {
        std::int32_t y;
        std::uint32_t line;
    } rows[] = {{-50, 0}, {0, 0}, {17, 0}, {18, 1}, {33, 1}, {34, 2}, {99, 6}, {500, 6}};
    for (const auto& r : rows) EXPECT_EQ(line_at_y(lines, view, 0, 96, r.y), r.line) << r.y;
    EXPECT_EQ(line_origin(lines, view, 0, 96, 2).y, 34);
    EXPECT_EQ(line_origin(lines, view, 3, 80, 5).y, 34);
    // Above a bottom-placed page the first visible line is found.
    view.style = view_style::bottom;
    EXPECT_EQ(line_at_y(lines, view, 4, 70, 5), 4u);
    EXPECT_EQ(line_origin(lines, view, 4, 70, 4).y, 28);
    // An empty table gives 0, which is then no valid line index; a caller has to check for that
    // before using it.
    EXPECT_EQ(line_at_y(line_table<char>{}, view, 0, 0, 5), 0u);
}

TEST(line_placement, horizontal_start_and_snapping_by_alignment)
{
    // Starts are relative to the text area, without the margin. The half pixel is rounded down: 95
    // / 2 gives 47, and for the wider line below -9 / 2 gives -5 rather than the -4 of C++ integer
    // division.
    EXPECT_EQ(line_start_x({2, 200, 100, view_style::centre}, 101), 47);
    EXPECT_EQ(line_start_x({2, 200, 100, view_style::right}, 50), 146);
    EXPECT_EQ(line_start_x({2, 200, 100, view_style::justify}, 50), 0);
    EXPECT_EQ(line_start_x({2, 200, 100, view_style::centre}, 205), -5); // wider: cut on both sides

    line_record<char> line;
    line.width = 50;
    line.height = 16;
    // The line's top is 20, so its rows are 20 to 35. Above them the answer is begin and below
    // them end, whatever x is. Between them x is compared with the line's start, margin included:
    // 2 at the left, 2 + 73 = 75 centred and 2 + 146 = 148 at the right; a point on the start
    // already gives end.
    const struct {
        std::uint32_t alignment;
        std::int32_t x, y;
        line_side side;
    } rows[] = {
        {0, 100, 5, line_side::begin}, {0, 1, 20, line_side::begin}, {0, 2, 20, line_side::end},
        {0, 100, 36, line_side::end}, {view_style::justify, 1, 25, line_side::begin},
        {view_style::centre, 74, 25, line_side::begin}, {view_style::centre, 75, 25, line_side::end},
        {view_style::right, 147, 25, line_side::begin}, {view_style::right, 148, 25, line_side::end},
    };
    for (const auto& r : rows)
        EXPECT_EQ(snap_to_line(line, 20, {2, 200, 100, r.alignment}, {r.x, r.y}), r.side)
            << r.alignment << " at " << r.x << ", " << r.y;
}

TEST(line_placement, justification_hands_out_the_spare_exactly)
{
    // The shares fit running totals rounded down, each space getting the difference to the total
    // before it. For 13 pixels over 5 spaces the totals are 2, 5, 7, 10 and 13, so the shares are
    // 2, 3, 2, 3, 3 and no pixel is lost.
    const struct {
        std::uint32_t spaces, spare;
        std::vector<std::int32_t> shares;
    } rows[] = {
        {3, 2, {0, 1, 1}},
        {2, 5, {2, 3}},
        {4, 0, {0, 0, 0, 0}},
        {1, 7, {7}},
        {5, 13, {2, 3, 2, 3, 3}},
    };
    for (const auto& r : rows) {
        justification spread(r.spaces, r.spare);
        std::vector<std::int32_t> shares;
        // The object keeps the running state, so next_space has to be called once per space, from
        // left to right.
        for (std::uint32_t i = 0; i < r.spaces; ++i) shares.push_back(spread.next_space());
        EXPECT_EQ(shares, r.shares) << r.spaces << " spaces, " << r.spare << " pixels";
    }
}

TEST(background_placement, each_placement_puts_the_image_where_it_belongs)
{
    using drawing = background_layout::drawing;
    // Client size, then image size, then the expected drawing. Placement 4 centres, so a larger
    // image gets a negative start: (100 - 300) / 2 = -100. In the rows of placement 6 the image
    // takes the client's height, or its width where the client is taller than wide, and keeps its
    // proportions: 800 by 100 in a height of 300 becomes 2400 wide and starts at (400 - 2400) / 2
    // = -1000. In the large row, 60000 * 50000 is more than a signed 32-bit number holds.
    const struct {
        std::int32_t placement, cw, ch, w, h;
        bool fill;
        drawing image;
        std::int32_t x, y, width, height;
    } rows[] = {
        {3, 300, 200, 100, 50, true, drawing::unscaled, 200, 150, 100, 50},
        {4, 100, 60, 300, 200, true, drawing::unscaled, -100, -70, 300, 200},
        {4, 101, 60, 100, 50, true, drawing::unscaled, 0, 5, 100, 50},
        {5, 100, 100, 64, 64, false, drawing::tiled, 0, 0, 64, 64},
        {6, 400, 300, 200, 200, true, drawing::scaled, 50, 0, 300, 300},
        {6, 300, 400, 200, 200, true, drawing::scaled, 0, 50, 300, 300},
        {6, 400, 300, 800, 100, true, drawing::scaled, -1000, 0, 2400, 300},
        {6, 300, 300, 100, 50, true, drawing::scaled, -150, 0, 600, 300},
        {6, 60000, 60000, 50000, 50000, true, drawing::scaled, 0, 0, 60000, 60000}, // past 32 bits on the way
        {7, 300, 200, 100, 50, false, drawing::scaled, 0, 0, 300, 200},
        {8, 300, 200, 100, 50, true, drawing::none, 0, 0, 0, 0},
        {0, 300, 200, 0, 50, true, drawing::none, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        const background_layout layout = place_background(r.placement, r.cw, r.ch, r.w, r.h);
        EXPECT_EQ(layout.fill, r.fill) << r.placement;
        EXPECT_EQ(layout.image, r.image) << r.placement;
        // Without an image the position and size mean nothing, and the zeros in those rows are not
        // compared.
        if (r.image == drawing::none) continue;
        EXPECT_EQ(layout.x, r.x) << r.placement;
        EXPECT_EQ(layout.y, r.y) << r.placement;
        EXPECT_EQ(layout.width, r.width) << r.placement;
        EXPECT_EQ(layout.height, r.height) << r.placement;
    }

    // Only the tiles that meet the area are drawn, and none outside the client area.
    const tile_span all = tiles_meeting({0, 0, 100, 100}, 100, 100, 64, 64);
    // Spans are half open. 100 pixels with tiles of 64 need two columns, the second one cut by the
    // client edge.
    EXPECT_EQ(all.end_column - all.first_column, 2);
    EXPECT_EQ(all.end_row - all.first_row, 2);
    const tile_span one = tiles_meeting({70, 10, 90, 20}, 100, 100, 64, 64);
    // The area from 70 to 90 lies wholly in the second tile, 64 to 128, so the columns are 1 up to
    // 2.
    EXPECT_EQ(one.first_column, 1);
    EXPECT_EQ(one.end_column, 2);
    EXPECT_EQ(one.first_row, 0);
    EXPECT_EQ(one.end_row, 1);
    const tile_span tiny = tiles_meeting({10, 10, 12, 11}, 1000, 800, 1, 1);
    // Two by one pixels need two tiles of one pixel each, although the client area would hold
    // 800000.
    EXPECT_EQ((tiny.end_column - tiny.first_column) * (tiny.end_row - tiny.first_row), 2);
    // The area begins at x = 100, exactly where the client area ends. It has to come out as an
    // empty column span, so that a loop over the columns does nothing.
    const tile_span outside = tiles_meeting({100, 0, 200, 50}, 100, 100, 64, 64);
    EXPECT_EQ(outside.end_column, outside.first_column);
}

TEST(word_range, a_word_runs_over_word_characters_and_copies_across_chunks)
{
    lib::chunked_sequence<char> text;
    // The long run of x makes the text fill more than one chunk, which the assertion below
    // confirms. "hello," then starts at 1025, "world" at 1032 and "next" at 1039.
    const std::string value = std::string(1020, 'x') + " say hello, world\r\nnext";
    text.insert(text.end(), value.data(), value.data() + value.size());
    ASSERT_GT(text.chunk_count(), 1u);
    const auto at = [&](std::uint32_t index) { return text.begin() + index; };
    // A null set uses the default word characters, to which the comma belongs but a space or line
    // break does not; a given set replaces them, so "helo" ends the word before the comma. An
    // index on a space gives no word, even at 1020, directly after the run of x.
    const struct {
        std::uint32_t index;
        const char* set;
        std::string word;
    } rows[] = {
        {1027, nullptr, "hello,"}, {1027, "", "hello,"}, {1027, "helo", "hello"}, {1031, "helo", ""},
        {1020, nullptr, ""}, {1033, nullptr, "world"}, {1039, nullptr, "next"}, {5, nullptr, std::string(1020, 'x')},
        {static_cast<std::uint32_t>(value.size()), nullptr, ""},
    };
    for (const auto& r : rows) {
        const text_range<char> word = word_around(text, at(r.index), word_characters<char>(r.set));
        std::string copied(word.length(), '?');
        // The returned pointer is one past the last character written, which shows that exactly
        // word.length() characters were copied.
        EXPECT_EQ(copy_to_buffer(word.first, word.last, copied.data()), copied.data() + copied.size());
        EXPECT_EQ(copied, r.word) << r.index;
        if (r.word.empty()) {
            // No word is reported as an empty range at the end of the text, not at the index asked
            // for.
            EXPECT_EQ(word.first.index, text.size());
        }
    }
}

} // namespace
} // namespace vellix
