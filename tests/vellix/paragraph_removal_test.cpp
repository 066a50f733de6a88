// Removing paragraphs from text laid out with made-up fonts: what goes, what
// moves, that the records and lines stay true to the text, and that a trim
// costs what it removes.
#include "layout_fixture.h"

#include "vellix/paragraph_removal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vellix {
namespace {

using namespace fixture;

// The element type given to marker_queue. Removal rewrites text_position, while id stays as it
// was, so the tests can tell which markers were dropped and which moved. Equality and printing let
// whole vectors be compared in one expectation.
struct marker {
    std::uint32_t text_position;
    std::int32_t id;

    friend bool operator==(const marker&, const marker&) = default;
    friend std::ostream& operator<<(std::ostream& out, const marker& m)
    {
        return out << "{" << m.text_position << ", " << m.id << "}";
    }
};

using ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using text_iterator = lib::chunked_sequence<wchar_t>::iterator;

std::wstring text_of(const text_store<wchar_t>& store)
{
    std::wstring result;
    store.text.for_each_chunk([&](const auto& items) { result.append(items.begin(), items.end()); });
    return result;
}

// Records keep stored positions, which go on counting from before earlier trims. Converting them
// through the origin gives positions in the present text, so stores with different histories can
// be compared.
ranges record_ranges(const text_store<wchar_t>& store)
{
    ranges result;
    for (const auto& record : store.styles)
        result.emplace_back(store.origin.held_text(record.begin_pos), store.origin.held_text(record.end_pos));
    return result;
}

std::vector<marker> markers_of(const marker_queue<marker>& markers)
{
    std::vector<marker> result;
    for (std::size_t i = 0; i < markers.size(); ++i) result.push_back(markers[i]);
    return result;
}

// A paragraph may take several lines, but its last one alone has wraps equal to 0, so counting
// those lines counts the paragraphs.
std::uint32_t paragraph_ends(const text_store<wchar_t>& store)
{
    std::uint32_t count = 0;
    for (const auto& line : store.lines) count += line.wraps == 0;
    return count;
}

// Records and lines lie in order inside the text, and each line's style
// index names the first record that ends after its first character.
void expect_records_true(text_store<wchar_t>& store)
{
    // Stored positions are converted before each comparison, as the length counts just the text
    // that is still there.
    const std::uint32_t length = store.text.size();
    const record_origin& origin = store.origin;
    std::uint32_t previous_end = 0;
    for (const auto& record : store.styles) {
        EXPECT_LE(previous_end, origin.held_text(record.begin_pos));
        EXPECT_LE(origin.held_text(record.begin_pos), origin.held_text(record.end_pos));
        EXPECT_LE(origin.held_text(record.end_pos), length);
        previous_end = origin.held_text(record.end_pos);
    }
    // Starts over, as the lines are checked for order separately from the records.
    previous_end = 0;
    for (const auto& line : store.lines) {
        const std::uint32_t begin = origin.held_text(line.begin_pos);
        const std::uint32_t style = origin.held_style(line.style_index);
        EXPECT_LE(previous_end, begin);
        EXPECT_LE(begin, origin.held_text(line.end_pos));
        EXPECT_LE(origin.held_text(line.end_pos), length);
        EXPECT_LE(style, store.styles.size());
        // An index equal to the number of records is allowed: it means that no record ends after
        // the line's start, and there is nothing to compare.
        if (style < store.styles.size()) {
            EXPECT_GT(origin.held_text(store.styles.at(style)->end_pos), begin);
        }
        // With the check above, this makes the index the first match, not just a match. For the
        // line at 10 with records [0, 4) and [5, 14) the index is 1: 14 lies after 10, and 4 does
        // not.
        if (style > 0 && style <= store.styles.size()) {
            EXPECT_LE(origin.held_text(store.styles.at(style - 1)->end_pos), begin);
        }
        previous_end = origin.held_text(line.end_pos);
    }
    // The running total that callers reduce by each removal's height must agree with the sum over
    // the lines.
    EXPECT_EQ(store.total_height, total_height(store.lines));
}

// Three paragraphs of 16-pixel lines, 10.5 characters wide:
//   A [0, 16): "aaaa bbbb" [0, 9) wraps, "cccc" [10, 14), CR LF
//   B [16, 20): "dd" [16, 18), CR LF
//   C [20, 25): "eee" [20, 23), CR LF
// with style records [0, 4) [5, 14) [16, 18) [21, 23), markers set before each
// append and one after the last, and three positions held at 3, 17 and 24.
struct three_paragraphs {
    text_store<wchar_t> store;
    marker_queue<marker> markers;
    std::array<text_iterator, 3> held;

    three_paragraphs()
    {
        // At 8 pixels a character, the 9 characters of "aaaa bbbb" take 72 and fit, while the 14
        // with "cccc" take 112 and wrap. The space at 9 belongs to neither line.
        store.settings.wrap_width = 84;
        // Set before the append, so the marker holds the position at which the next paragraph will
        // begin.
        markers.push_back({store.text.size(), 1});
        store.append(L"aaaa bbbb cccc\r\n", {{0, 4, 1}, {5, 14, 2}});
        markers.push_back({store.text.size(), 2});
        // Run positions count from the start of the appended text: 0 to 2 here becomes the record
        // [16, 18).
        store.append(L"dd\r\n", {{0, 2, 3}});
        markers.push_back({store.text.size(), 3});
        store.append(L"eee\r\n", {{1, 3, 4}});
        markers.push_back({store.text.size(), 4});
        held = {store.text.begin() + 3, store.text.begin() + 17, store.text.begin() + 24};
    }

    // Removes the paragraphs from first up to, but not including, first_kept. The iterators go in
    // by address so that the removal can move them. It reports the removed height but is not given
    // the store's total, so the caller has to subtract it.
    paragraph_removal remove(std::uint32_t first, std::uint32_t first_kept)
    {
        const std::array<text_iterator*, 3> positions{&held[0], &held[1], &held[2]};
        const paragraph_removal removal = remove_paragraphs(store.text, store.styles, store.lines, store.origin,
                                                            markers, std::span(positions), first, first_kept);
        store.total_height -= removal.height;
        return removal;
    }
};

// One removal on the three paragraphs and the state expected after it. The last member holds
// start, length, paragraphs, start_y, end_y and height in that order: removing B gives 16, 4, 1,
// 32, 48, 16.
struct removal_case {
    const char* name;
    std::uint32_t first;
    std::uint32_t first_kept;
    std::wstring text;
    std::vector<span> lines;
    ranges records;
    std::vector<marker> markers;
    std::array<std::uint32_t, 3> held;
    paragraph_removal removal;

    friend void PrintTo(const removal_case& c, std::ostream* out) { *out << c.name; }
};

class removal_table : public ::testing::TestWithParam<removal_case> {};

TEST_P(removal_table, removes_exactly_these_paragraphs)
{
    const removal_case& c = GetParam();
    three_paragraphs fixture;
    // The expected values in the table depend on this layout, so a different one stops the test
    // before anything is removed.
    ASSERT_EQ(fixture.store.spans(), (std::vector<span>{{0, 9, 1}, {10, 14, 0}, {16, 18, 0}, {20, 23, 0}}));

    const paragraph_removal removal = fixture.remove(c.first, c.first_kept);
    EXPECT_EQ(removal.start, c.removal.start);
    EXPECT_EQ(removal.length, c.removal.length);
    EXPECT_EQ(removal.paragraphs, c.removal.paragraphs);
    EXPECT_EQ(removal.start_y, c.removal.start_y);
    EXPECT_EQ(removal.end_y, c.removal.end_y);
    EXPECT_EQ(removal.height, c.removal.height);

    EXPECT_EQ(text_of(fixture.store), c.text);
    EXPECT_EQ(fixture.store.spans(), c.lines);
    EXPECT_EQ(record_ranges(fixture.store), c.records);
    EXPECT_EQ(markers_of(fixture.markers), c.markers);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fixture.held[i].index, c.held[i]) << "position " << i;
    }
    expect_records_true(fixture.store);
    for (const text_iterator& it : fixture.held) {
        // A position may have collapsed to the end of the text, where there is no character to
        // read.
        if (it.index < fixture.store.text.size()) {
            EXPECT_EQ(*it, c.text[it.index]);
        }
    }
}

// This and the three constants below describe the untouched fixture, which the rows that remove
// nothing expect to find again.
const std::wstring whole = L"aaaa bbbb cccc\r\ndd\r\neee\r\n";
const std::vector<span> all_lines{{0, 9, 1}, {10, 14, 0}, {16, 18, 0}, {20, 23, 0}};
const ranges all_records{{0, 4}, {5, 14}, {16, 18}, {21, 23}};
const std::vector<marker> all_markers{{0, 1}, {16, 2}, {20, 3}, {25, 4}};

// Removing B, [16, 20), shows the difference between markers and positions. Marker 2 at 16 lies in
// the range and is dropped, and marker 3 at 20 moves to 16. The position 17 is not dropped but
// collapses to 16, and 24 moves to 20. A marker at the end of the text survives even when the text
// before it goes, as marker 4 does in the rows that remove up to the end.
INSTANTIATE_TEST_SUITE_P(
    removal, removal_table,
    ::testing::Values(
        removal_case{"the_oldest_paragraph_goes_and_the_rest_moves_down", 0, 1, L"dd\r\neee\r\n",
                     {{0, 2, 0}, {4, 7, 0}}, {{0, 2}, {5, 7}}, {{0, 2}, {4, 3}, {9, 4}}, {0, 1, 8},
                     {0, 16, 1, 0, 32, 32}},
        removal_case{"a_paragraph_in_the_middle", 1, 2, L"aaaa bbbb cccc\r\neee\r\n",
                     {{0, 9, 1}, {10, 14, 0}, {16, 19, 0}}, {{0, 4}, {5, 14}, {17, 19}},
                     {{0, 1}, {16, 3}, {21, 4}}, {3, 16, 20}, {16, 4, 1, 32, 48, 16}},
        removal_case{"without_the_first_kept_paragraph_the_rest_of_the_text_goes", 1, 9, L"aaaa bbbb cccc\r\n",
                     {{0, 9, 1}, {10, 14, 0}}, {{0, 4}, {5, 14}}, {{0, 1}, {16, 4}}, {3, 16, 16},
                     {16, 9, 2, 32, 64, 32}},
        removal_case{"everything", 0, 5, L"", {}, {}, {{0, 4}}, {0, 0, 0}, {0, 25, 3, 0, 64, 64}},
        removal_case{"no_paragraph_first_removes_nothing", 3, 5, whole, all_lines, all_records, all_markers,
                     {3, 17, 24}, {}},
        removal_case{"first_kept_equal_to_first_removes_nothing", 1, 1, whole, all_lines, all_records,
                     all_markers, {3, 17, 24}, {}},
        removal_case{"first_kept_before_first_removes_nothing", 2, 1, whole, all_lines, all_records, all_markers,
                     {3, 17, 24}, {}}),
    [](const ::testing::TestParamInfo<removal_case>& info) { return std::string(info.param.name); });

// The empty line [3, 3) begins and ends exactly where the removed range [0, 3) ends. Telling
// removed lines by their end would take it too; it has to stay and become [0, 0).
TEST(paragraph_removal, an_empty_first_line_of_the_first_kept_paragraph_stays)
{
    text_store<wchar_t> store;
    store.append(L"x\r\n");
    store.append(L"\r\n");
    store.append(L"y\r\n");
    ASSERT_EQ(store.spans(), (std::vector<span>{{0, 1, 0}, {3, 3, 0}, {5, 6, 0}}));
    marker_queue<marker> markers;
    const paragraph_removal removal = remove_paragraphs(store.text, store.styles, store.lines, store.origin, markers,
                                                        std::span<text_iterator* const>(), 0, 1);
    store.total_height -= removal.height;
    EXPECT_EQ(removal.paragraphs, 1u);
    EXPECT_EQ(text_of(store), L"\r\ny\r\n");
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 0, 0}, {2, 3, 0}}));
    expect_records_true(store);
}

TEST(paragraph_removal, a_style_record_across_the_range_keeps_its_part_after_it)
{
    // Records never cross paragraphs when the program appends them; one that
    // did (a whole-text record) must not lose its kept text.
    text_store<wchar_t> store;
    // The paragraphs lie at [0, 4), [4, 8) and [8, 12). Taking out the middle one leaves the start
    // of the record [1, 10) alone and moves its end by 4, which gives [1, 6).
    store.append(L"ab\r\ncd\r\nef\r\n");
    style_record<wchar_t> spanning;
    spanning.begin_pos = 1;
    spanning.end_pos = 10;
    store.styles.push_back(spanning);
    // The lines were laid out before the record was added, and their style indices have to take it
    // into account.
    store.relayout();
    marker_queue<marker> markers;
    store.total_height -= remove_paragraphs(store.text, store.styles, store.lines, store.origin, markers,
                                            std::span<text_iterator* const>(), 1, 2)
                              .height;
    EXPECT_EQ(text_of(store), L"ab\r\nef\r\n");
    EXPECT_EQ(record_ranges(store), (ranges{{1, 6}}));
    expect_records_true(store);
}

TEST(paragraph_removal, trims_past_half_the_stored_range_move_everything_back_to_the_start)
{
    // As if two thousand million characters had been trimmed already.
    three_paragraphs fixture;
    text_store<wchar_t>& store = fixture.store;
    // Twenty characters and two records short of the threshold. Removing A and B takes 20
    // characters and three records, so both origins reach it.
    store.origin = {record_origin::rebase_threshold - 20, record_origin::rebase_threshold - 2};
    // The origin was zero until now, so the positions read here are still plain ones, and each is
    // written back once as counted from the new origin.
    for (auto& record : store.styles) {
        record.begin_pos = store.origin.stored_text(record.begin_pos);
        record.end_pos = store.origin.stored_text(record.end_pos);
    }
    for (auto& line : store.lines) {
        line.begin_pos = store.origin.stored_text(line.begin_pos);
        line.end_pos = store.origin.stored_text(line.end_pos);
        line.style_index = store.origin.stored_style(line.style_index);
    }
    // Appended with the high origin in place, so this record and line are stored near the
    // threshold from the start and must come back as well.
    store.append(L"ff\r\n", {{0, 2, 5}});

    fixture.remove(0, 2);
    EXPECT_EQ(store.origin.text, 0u);
    EXPECT_EQ(store.origin.style, 0u);
    // Reads the stored value without conversion: resetting the origin alone would not do, the
    // lines have to be rewritten with it.
    EXPECT_EQ(store.lines.front().begin_pos, 0u);
    EXPECT_EQ(text_of(store), L"eee\r\nff\r\n");
    EXPECT_EQ(store.spans(), (std::vector<span>{{0, 3, 0}, {5, 7, 0}}));
    EXPECT_EQ(record_ranges(store), (ranges{{1, 3}, {5, 7}}));
    expect_records_true(store);
}

TEST(paragraph_removal, marker_positions_survive_their_base_passing_half_the_range)
{
    // The first removal ends exactly at marker 2, which therefore stays and moves to 0, while
    // marker 3 moves to 0x2A. The second brings the total removed to 0x80000010, past half of the
    // 32-bit range, and marker 3 must still come out as 0x2A - 0x20 = 0x0A.
    marker_queue<marker> markers;
    markers.push_back({0, 1});
    markers.push_back({0x7FFFFFF0u, 2});
    markers.push_back({0x7FFFFFF0u + 0x2A, 3});
    markers.remove(0, 0x7FFFFFF0u);
    EXPECT_EQ(markers_of(markers), (std::vector<marker>{{0, 2}, {0x2A, 3}}));
    markers.remove(0, 0x20);
    EXPECT_EQ(markers_of(markers), (std::vector<marker>{{0x0A, 3}}));
    markers.push_back({0x0B, 4});
    // Removes one character before both markers. Neither lies in [2, 3), so both stay and move
    // down by 1.
    markers.remove(2, 3);
    EXPECT_EQ(markers_of(markers), (std::vector<marker>{{0x09, 3}, {0x0A, 4}}));
}

TEST(paragraph_removal, positions_collapse_into_the_gap_or_move_down)
{
    // The arguments are the index and the removed range [5, 9). An index inside it goes to 5, and
    // one at or after its end moves down by 9 - 5 = 4, so 12 becomes 8 and 9 becomes 5.
    EXPECT_EQ(index_after_removal(3, 5, 9), 3u);
    EXPECT_EQ(index_after_removal(5, 5, 9), 5u);
    EXPECT_EQ(index_after_removal(8, 5, 9), 5u);
    EXPECT_EQ(index_after_removal(9, 5, 9), 5u);
    EXPECT_EQ(index_after_removal(12, 5, 9), 8u);
}

TEST(paragraph_removal, the_view_keeps_its_lines_or_moves_to_the_first_kept_paragraph)
{
    paragraph_removal removal;
    // The shift takes away just the removed pixels that lie above the position: at 40 that is 40 -
    // 32 = 8, and from 64 on the full 32.
    removal.start_y = 32;
    removal.end_y = 64;
    removal.height = 32;
    const struct {
        std::int64_t position;
        std::int64_t shift;
    } rows[] = {
        {0, 0}, // above the removed paragraphs: stays
        {31, 0},
        {32, 0}, // at their top: stays there, now the first kept paragraph
        {40, -8}, // inside them: to where they began
        {64, -32}, // at the first kept paragraph: stays on it
        {100, -32}, // below them: the same lines stay in view
    };
    for (const auto& r : rows) {
        EXPECT_EQ(scroll_shift_after_removal(r.position, removal), r.shift) << r.position;
    }
}

TEST(paragraph_removal, a_marker_scrolls_to_the_first_line_at_or_after_it)
{
    three_paragraphs fixture;
    // A reference, so the same name shows the trimmed lines after the removal below.
    const auto& lines = fixture.store.lines;
    // Nothing has been trimmed yet, so a zero origin fits these lines. After the removal the
    // store's own origin has to be passed, as the lines keep stored positions.
    const record_origin origin;
    EXPECT_EQ(top_of_line_from(lines, origin, 0), 0u);
    EXPECT_EQ(top_of_line_from(lines, origin, 1), 16u); // the wrapped line of A starts at 10
    EXPECT_EQ(top_of_line_from(lines, origin, 16), 32u);
    EXPECT_EQ(top_of_line_from(lines, origin, 20), 48u);
    // The last line begins at 20, so none begins at or after 21, although 21 still lies inside the
    // text.
    EXPECT_EQ(top_of_line_from(lines, origin, 21), std::nullopt);
    EXPECT_EQ(top_of_line_from(line_table<wchar_t>{}, origin, 0), std::nullopt);
    // After a trim the lines count from the new origin.
    fixture.remove(0, 1);
    EXPECT_EQ(top_of_line_from(lines, fixture.store.origin, 0), 0u);
    EXPECT_EQ(top_of_line_from(lines, fixture.store.origin, 4), 16u);
}

// Random paragraphs (some empty, some wrapping, with runs) appended and
// removed in random ranges: the store always equals a store built afresh
// from the paragraphs that are left.
TEST(paragraph_removal, random_removals_leave_what_a_fresh_store_of_the_rest_holds)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(20240611);
    // Both ends are included, so pick(0, n) can return n itself.
    const auto pick = [&](std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
    };
    struct paragraph {
        std::wstring text;
        std::vector<run> runs;
    };
    const auto make_paragraph = [&] {
        paragraph p;
        const std::uint32_t words = pick(0, 12);
        for (std::uint32_t w = 0; w < words; ++w) {
            if (w > 0) p.text += L' ';
            p.text += std::wstring(pick(1, 9), static_cast<wchar_t>(L'a' + pick(0, 25)));
        }
        const auto length = static_cast<std::uint32_t>(p.text.size());
        // Adds runs in order and without overlap, going on two times out of three. A run may reach
        // over the CR LF, hence length + 2. With a length of 4 and at = 3, a start of 8 lies past
        // the limit of 6 and ends the loop.
        for (std::uint32_t at = 0; length > 0 && at < length && pick(0, 2) > 0;) {
            const std::uint32_t begin = at + pick(0, 5);
            const std::uint32_t end = std::min(length + 2, begin + pick(1, 12));
            if (begin >= end) break;
            p.runs.push_back({begin, end, static_cast<std::int32_t>(pick(0, 3)), pick(0, 7)});
            at = end;
        }
        p.text += L"\r\n";
        return p;
    };

    text_store<wchar_t> store;
    store.settings.wrap_width = 8 * 20 + 4;
    marker_queue<marker> markers;
    std::vector<paragraph> held;
    std::array<text_iterator, 2> positions{store.text.end(), store.text.end()};
    for (int round = 0; round < 400; ++round) {
        for (std::uint32_t i = pick(1, 6); i > 0; --i) {
            held.push_back(make_paragraph());
            markers.push_back({store.text.size(), round});
            store.append(held.back().text, held.back().runs);
        }
        // Set again in each round after the appends: one position anywhere in the text, the other
        // at its end.
        positions = {store.text.begin() + pick(0, store.text.size()), store.text.end()};
        const auto count = static_cast<std::uint32_t>(held.size());
        // Can equal count, which names no paragraph, and first_kept can equal first or lie past
        // the last paragraph, so the rounds also cover removals that do nothing or run to the end.
        const std::uint32_t first = pick(0, count);
        const std::uint32_t first_kept = first + pick(0, 4);
        const std::array<text_iterator*, 2> kept{&positions[0], &positions[1]};
        const paragraph_removal removal = remove_paragraphs(store.text, store.styles, store.lines, store.origin,
                                                            markers, std::span(kept), first, first_kept);
        store.total_height -= removal.height;
        if (first < count && first_kept > first) {
            // Limits the range to the paragraphs that exist: of 5 paragraphs, first 3 and
            // first_kept 7 remove 2.
            const std::uint32_t gone = std::min(first_kept, count) - first;
            EXPECT_EQ(removal.paragraphs, gone);
            held.erase(held.begin() + first, held.begin() + first + gone);
        } else {
            EXPECT_EQ(removal.length, 0u);
        }

        // Built by appending alone, so it has never been trimmed and its origin is not involved.
        // Comparing converted positions checks that the trimmed store keeps the same text, records
        // and lines.
        text_store<wchar_t> fresh;
        fresh.settings = store.settings;
        for (const paragraph& p : held) fresh.append(p.text, p.runs);
        ASSERT_EQ(text_of(store), text_of(fresh)) << "round " << round;
        ASSERT_EQ(record_ranges(store), record_ranges(fresh)) << "round " << round;
        ASSERT_EQ(store.spans(), fresh.spans()) << "round " << round;
        ASSERT_EQ(paragraph_ends(store), held.size());
        expect_records_true(store);
        for (const text_iterator& it : positions) {
            EXPECT_LE(it.index, store.text.size());
            if (it.index < store.text.size()) {
                EXPECT_EQ(*it, text_of(store)[it.index]);
            }
        }
        for (const marker& m : markers_of(markers)) {
            EXPECT_LE(m.text_position, store.text.size());
        }
        // Expectations do not end the test by themselves. Stopping here keeps later rounds from
        // repeating the same failure.
        if (::testing::Test::HasFailure()) break;
        // Keep the text from growing without end.
        if (held.size() > 60) {
            // No positions are passed, so the two held ones are out of date after this trim; the
            // next round sets them again before using them. The paragraph list drops the same 40
            // from its front, to stay in step with the store.
            const std::array<text_iterator*, 0> none{};
            store.total_height -= remove_paragraphs(store.text, store.styles, store.lines, store.origin, markers,
                                                    std::span(none), 0, 40)
                                      .height;
            held.erase(held.begin(), held.begin() + 40);
        }
    }
}

} // namespace
} // namespace vellix
