// The arithmetic of scrolling (lines, the wheel, the thumb) and of the
// selection messages, without a window.
#include "layout_fixture.h"

#include "vellix/scroll_steps.h"
#include "vellix/selection_range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vellix {
namespace {

// Lines of pitches 10, 20, 30, 40 and 50.
line_table<wchar_t> five_lines()
{
    line_table<wchar_t> lines(5);
    for (std::uint32_t i = 0; i < 5; ++i) {
        lines[i].height = 6 + 10 * i;
        lines[i].spacing_before = 2;
        lines[i].spacing_after = 2;
    }
    return lines;
}

TEST(scroll_steps, a_line_up_is_the_line_before_the_top_and_a_line_down_the_top_line)
{
    const line_table<wchar_t> lines = five_lines();
    EXPECT_EQ(line_up_distance(lines, 0), 10u); // line 0 itself
    EXPECT_EQ(line_up_distance(lines, 3), 30u);
    EXPECT_EQ(line_down_distance(lines, 0), 10u);
    EXPECT_EQ(line_down_distance(lines, 3), 40u);
    EXPECT_EQ(line_down_distance(lines, 9), 50u); // past the end: the last line
    EXPECT_EQ(line_up_distance(line_table<wchar_t>{}, 0), 0u);
    EXPECT_EQ(line_down_distance(line_table<wchar_t>{}, 0), 0u);
}

TEST(scroll_steps, the_wheel_scrolls_its_setting_per_notch_and_at_least_one_line)
{
    const struct {
        std::int32_t delta;
        std::uint32_t setting;
        std::size_t lines;
        std::uint32_t count;
    } rows[] = {
        {-120, 3, 100, 3}, {120, 3, 100, 3}, {-240, 3, 100, 6}, // whole notches
        {-30, 3, 100, 1},  {30, 3, 100, 1}, // a fine wheel's part of a notch
        {-80, 3, 100, 2}, // 240 / 120
        {0, 3, 100, 1},
        {-120, 1000, 50, 50}, // never more than there are lines
        {std::numeric_limits<short>::min(), std::numeric_limits<std::uint32_t>::max() - 1, 7, 7}, // no overflow
        {-120, 3, 0, 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(wheel_line_count(r.delta, r.setting, r.lines), r.count) << r.delta << " x " << r.setting;
}

TEST(scroll_steps, the_wheel_adds_the_pitches_of_its_lines_and_stops_at_either_end)
{
    const line_table<wchar_t> lines = five_lines();
    EXPECT_EQ(wheel_distance(lines, 1, 3, true), 20u + 30u + 40u);
    EXPECT_EQ(wheel_distance(lines, 3, 3, true), 40u + 50u); // the last line stops it
    EXPECT_EQ(wheel_distance(lines, 4, 3, false), 40u + 30u + 20u);
    EXPECT_EQ(wheel_distance(lines, 2, 3, false), 20u + 10u); // line 0 stops it
    EXPECT_EQ(wheel_distance(lines, 0, 3, false), 0u);
    EXPECT_EQ(wheel_distance(line_table<wchar_t>{}, 0, 3, true), 0u);
}

TEST(scroll_steps, a_thumb_past_65535_comes_from_the_track_position)
{
    EXPECT_EQ(thumb_position(100, 100), 100); // an ordinary drag
    EXPECT_EQ(thumb_position(70000 & 0xFFFF, 70000), 70000); // a drag past 16 bits
    EXPECT_EQ(thumb_position(0xFFFF, 65535), 65535);
    EXPECT_EQ(thumb_position(300, 0), 300); // a message without a drag: the bar tracks nothing
    EXPECT_EQ(thumb_position(300, 70000), 300);
}

TEST(selection_range, what_the_selection_reports)
{
    const struct {
        std::uint32_t start, end, length;
        std::uint32_t reported_start, reported_end;
        bool fits;
        std::uint32_t packed;
    } rows[] = {
        {10, 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, false, 0}, // none
        {4, 4, 10, 0xFFFFFFFF, 0xFFFFFFFF, false, 0}, // none, wherever it stands
        {0, 10, 10, 0, 0xFFFFFFFF, false, 0}, // everything
        {0, 0, 0, 0, 0xFFFFFFFF, false, 0}, // everything of an empty text
        {3, 7, 100, 3, 7, true, 0x70003},
        {0, 5, 10, 0, 5, true, 0x50000},
        {0xFFFF, 0xFFFF + 1, 0x20000, 0xFFFF, 0x10000, false, 0},
        {70000, 70005, 80000, 70000, 70005, false, 0},
    };
    for (const auto& r : rows) {
        const selection_report report = report_selection(r.start, r.end, r.length);
        EXPECT_EQ(report.start, r.reported_start) << r.start << ", " << r.end;
        EXPECT_EQ(report.end, r.reported_end) << r.start << ", " << r.end;
        EXPECT_EQ(report.fits_in_words(), r.fits) << r.start << ", " << r.end;
        if (r.fits) {
            EXPECT_EQ(report.packed(), r.packed);
        }
    }
}

TEST(selection_range, what_a_selection_request_selects)
{
    const struct {
        std::int32_t a, b;
        std::uint32_t length;
        bool moves_anchor;
        std::uint32_t anchor, start, end;
    } rows[] = {
        {0, -1, 10, false, 0, 0, 10}, // everything
        {-1, 5, 10, false, 0, 10, 10}, // nothing, at the end
        {-1, -1, 10, false, 0, 10, 10},
        {5, -1, 10, true, 5, 0, 5}, // the first five characters
        {2, 1000, 10, true, 2, 2, 10},
        {7, 3, 100, true, 7, 3, 7},
        {-5, -2, 10, true, 0, 0, 0},
        {70000, 70005, 80000, true, 70000, 70000, 70005},
        {3, 3, 10, true, 3, 3, 3},
    };
    for (const auto& r : rows) {
        const selection_request request = request_selection(r.a, r.b, r.length);
        EXPECT_EQ(request.moves_anchor, r.moves_anchor) << r.a << ", " << r.b;
        if (r.moves_anchor) {
            EXPECT_EQ(request.anchor, r.anchor) << r.a << ", " << r.b;
        }
        EXPECT_EQ(request.start, r.start) << r.a << ", " << r.b;
        EXPECT_EQ(request.end, r.end) << r.a << ", " << r.b;
    }
}

} // namespace
} // namespace vellix
