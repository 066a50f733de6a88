/*
 * Runs the chunked sequence beside a std::vector that receives the same edits and compares the two
 * after them. A fixture builds a sequence with a chosen number of elements in each chunk; a test
 * edits it, then checks the chunk fills against literal numbers and the contents by walking
 * forwards, backwards and by jumps. The elements of a test have distinct values, so a lost,
 * doubled or misplaced one shows up as a mismatch. The last test applies the same check to a long
 * run of random edits.
 */
#include "vellix/chunked_sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using sequence = lib::chunked_sequence<int>;
using fills = std::vector<std::uint32_t>;
// The fixture and the limits use this constant, but the expected fills are written out for 1024
// elements per chunk. Changing the capacity means working those tables out again.
constexpr std::uint32_t capacity = sequence::chunk_capacity;

// Gives one count per chunk in the order for_each_chunk visits them, and an empty list for a
// sequence without chunks. The list shows how the elements are spread, which size() and the
// contents cannot.
fills chunk_fills(const sequence& s)
{
    fills result;
    s.for_each_chunk([&](const sequence::items_type& items) { result.push_back(items.size()); });
    return result;
}

// Values next, next + 1, ...; every element of a test is distinct.
std::vector<int> values(std::size_t count, int& next)
{
    std::vector<int> result(count);
    std::iota(result.begin(), result.end(), next);
    // The caller's counter moves on, so the next call continues where this one stopped: a count of
    // 3 from 5 gives 5, 6, 7 and leaves next at 8.
    next += static_cast<int>(count);
    return result;
}

// A sequence whose chunks hold exactly the given numbers of elements, built
// with appends and erases only, and its contents.
struct fixture_sequence {
    sequence seq;
    std::vector<int> model;
    int next = 0;

    explicit fixture_sequence(const fills& layout)
    {
        // One full chunk is made per entry, whatever the entry says. This relies on an append
        // filling each chunk before it starts the next.
        const std::vector<int> all = values(layout.size() * capacity, next);
        seq.insert(seq.end(), all.data(), all.data() + all.size());
        model = all;
        // Trim every chunk from its back, last chunk first, so earlier indices hold.
        for (std::size_t i = layout.size(); i-- > 0;) {
            // For {10, 20}, chunk 1 first loses [1044, 2048) and then chunk 0 loses [10, 1024),
            // leaving 30 elements. In the other order the first erase would shift chunk 1 away
            // from i * capacity. An entry equal to the capacity erases an empty range; an entry of
            // 0 would free the chunk, so entries must be at least 1.
            const auto first = static_cast<std::ptrdiff_t>(i * capacity + layout[i]);
            const auto last = static_cast<std::ptrdiff_t>((i + 1) * capacity);
            seq.erase(seq.begin() + first, seq.begin() + last);
            model.erase(model.begin() + first, model.begin() + last);
        }
    }
};

// Every structural invariant, and the contents against the model, walked
// forwards, backwards and by jumps.
void expect_matches(const sequence& s, const std::vector<int>& model)
{
    // A wrong size ends the check here, since the loops below use positions of one side to index
    // the other. The ASSERT macros return from this function only, not from the test that called
    // it.
    ASSERT_EQ(s.size(), model.size());
    std::uint32_t total = 0;
    std::uint32_t chunks = 0;
    s.for_each_chunk([&](const sequence::items_type& items) {
        // A chunk that has lost its last element must be unlinked, so an empty one in the list is
        // an error.
        EXPECT_GE(items.size(), 1u);
        EXPECT_LE(items.size(), capacity);
        total += items.size();
        ++chunks;
    });
    EXPECT_EQ(total, s.size());
    EXPECT_EQ(chunks, s.chunk_count());

    std::uint32_t i = 0;
    for (auto it = s.begin(); !it.is_end(); ++it, ++i) {
        // Keeps model[i] in range should the walk fail to stop at the end.
        ASSERT_LT(i, model.size());
        ASSERT_EQ(it.index, i);
        ASSERT_EQ(*it, model[i]);
    }
    EXPECT_EQ(i, model.size());
    EXPECT_EQ(s.end().index, s.size());

    auto back = s.end();
    // The iterator steps before it is read, because end() refers to no element. An empty model
    // skips the loop altogether.
    for (std::size_t k = model.size(); k-- > 0;) {
        --back;
        ASSERT_EQ(back.index, k);
        ASSERT_EQ(*back, model[k]);
    }

    // Reaches every 97th index from both ends. As 97 shares no factor with 1024, the targets fall
    // at varying offsets within full chunks. With 1000 elements and k = 97, the second iterator
    // goes back 903 from end().
    for (std::size_t k = 0; k < model.size(); k += 97) {
        const auto forward = s.begin() + static_cast<std::ptrdiff_t>(k);
        ASSERT_EQ(*forward, model[k]) << "begin() + " << k;
        const auto backward = s.end() - static_cast<std::ptrdiff_t>(model.size() - k);
        ASSERT_EQ(*backward, model[k]) << "end() - " << model.size() - k;
    }
}

TEST(chunked_sequence, starts_empty)
{
    const sequence s;
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.chunk_count(), 0u);
    EXPECT_TRUE(s.begin() == s.end());
    EXPECT_TRUE(s.begin().is_end());
}

TEST(chunked_sequence, single_insert_into_empty_makes_one_chunk)
{
    sequence s;
    const auto it = s.insert(s.end(), 42);
    EXPECT_EQ(chunk_fills(s), fills{1});
    EXPECT_TRUE(it == s.begin());
    // Equal addresses show that both iterators refer to the same stored element, not merely to
    // equal values.
    EXPECT_EQ(&*it, &*s.begin());
    EXPECT_EQ(*it, 42);
}

TEST(chunked_sequence, empty_range_links_no_chunk)
{
    sequence empty;
    const int value = 1;
    // Both pointers are the same, so the range holds nothing and value itself must not be
    // inserted.
    empty.insert(empty.end(), &value, &value);
    EXPECT_EQ(empty.chunk_count(), 0u);

    fixture_sequence f({5});
    f.seq.insert(f.seq.begin() + 2, &value, &value);
    EXPECT_EQ(chunk_fills(f.seq), fills{5});
    expect_matches(f.seq, f.model);
}

TEST(chunked_sequence, appending_one_at_a_time_fills_chunks_in_turn)
{
    sequence s;
    std::vector<int> model;
    sequence::iterator last;
    for (int i = 0; i < 1025; ++i) {
        last = s.insert(s.end(), i);
        model.push_back(i);
    }
    // 1025 elements are one more than a chunk holds, so the last one opens a second chunk, and the
    // iterator returned for it names another chunk than begin() does.
    EXPECT_EQ(chunk_fills(s), (fills{1024, 1}));
    EXPECT_EQ(last.index, 1024u);
    EXPECT_NE(last.chunk, s.begin().chunk);
    EXPECT_EQ(*last, 1024);
    expect_matches(s, model);
}

TEST(chunked_sequence, push_back_matches_insert_at_end)
{
    sequence pushed;
    std::vector<int> model;
    for (int i = 0; i < 2100; ++i) {
        pushed.push_back(i);
        model.push_back(i);
    }
    // 2100 is 1024 + 1024 + 52.
    EXPECT_EQ(chunk_fills(pushed), (fills{1024, 1024, 52}));
    expect_matches(pushed, model);
}

// One row of the table: inserting count elements at index position into chunks filled as before
// must leave them filled as after. A position equal to the sum of before means end(), and after
// must add up to that sum plus count.
struct insert_case {
    const char* name;
    fills before;
    std::uint32_t position;
    std::uint32_t count;
    fills after;
};

class chunked_sequence_insert : public ::testing::TestWithParam<insert_case> {};

TEST_P(chunked_sequence_insert, keeps_order_and_fills_chunks_as_specified)
{
    const insert_case& c = GetParam();
    fixture_sequence f(c.before);
    // Checks the starting layout first, so that a later mismatch can be put down to the insertion.
    ASSERT_EQ(chunk_fills(f.seq), c.before);

    const std::vector<int> added = values(c.count, f.next);
    const auto pos = f.seq.begin() + c.position;
    // A count of 1 takes the overload for a single element, whose returned iterator must stand at
    // the insertion index. Other counts take the pointer range and are judged by fills and
    // contents.
    if (c.count == 1) {
        const auto it = f.seq.insert(pos, added[0]);
        EXPECT_EQ(it.index, c.position);
        EXPECT_EQ(*it, added[0]);
    } else {
        f.seq.insert(pos, added.data(), added.data() + added.size());
    }
    f.model.insert(f.model.begin() + c.position, added.begin(), added.end());

    EXPECT_EQ(chunk_fills(f.seq), c.after);
    expect_matches(f.seq, f.model);
}

// Overflow goes into the next chunk if it fits there: 100 elements at 990 of {1000, 500} make 1100
// in the first chunk, so 66 new and 10 old ones move on and give {1024, 576}. Otherwise new chunks
// are linked between the two. The old tail joins the last new chunk if there is room, as in 472 +
// 4 = 476 for the short tail; at the front of {300, 1024}, 300 does not fit beside 976 and gets
// its own chunk.
INSTANTIATE_TEST_SUITE_P(
    cases, chunked_sequence_insert,
    ::testing::Values(
        insert_case{"room_in_chunk", {10, 20}, 5, 1, {11, 20}},
        insert_case{"range_with_room", {100, 20}, 50, 900, {1000, 20}},
        insert_case{"end_with_room", {10}, 10, 1, {11}},
        insert_case{"end_of_full_chunk", {1024}, 1024, 1, {1024, 1}},
        insert_case{"end_range_over_several_chunks", {1000}, 1000, 3000, {1024, 1024, 1024, 928}},
        insert_case{"front_of_full_chunk_spills_last_into_next", {1024, 1000}, 0, 1, {1024, 1001}},
        insert_case{"full_last_chunk_links_new_chunk", {1024}, 500, 1, {1024, 1}},
        insert_case{"full_chunk_before_full_next_links_new_chunk", {1024, 1024}, 3, 1, {1024, 1, 1024}},
        insert_case{"spill_of_tail_only", {1000, 500}, 100, 30, {1024, 506}},
        insert_case{"spill_of_tail_and_new_elements", {1000, 500}, 990, 100, {1024, 576}},
        insert_case{"range_into_new_chunks", {1024, 1024}, 100, 3000, {1024, 1024, 1024, 952, 1024}},
        insert_case{"range_into_new_chunks_short_tail", {1024, 1024}, 1020, 1500, {1024, 1024, 476, 1024}},
        insert_case{"range_at_front", {300, 1024}, 0, 2000, {1024, 976, 300, 1024}}),
    [](const ::testing::TestParamInfo<insert_case>& info) { return std::string(info.param.name); });

TEST(chunked_sequence, erase_one_returns_following_element)
{
    // The fills go {3, 1, 4}, {2, 1, 4}, {1, 1, 4}, {1, 4}, {1, 3}. Erasing index 1 three times
    // thus meets the middle of a chunk, the end of a chunk and a chunk of one element.
    fixture_sequence f({3, 1, 4});
    // Inside a chunk: the follower takes the erased element's place.
    auto it = f.seq.erase(f.seq.begin() + 1);
    f.model.erase(f.model.begin() + 1);
    EXPECT_EQ(it.index, 1u);
    EXPECT_EQ(*it, f.model[1]);
    expect_matches(f.seq, f.model);

    // The last element of a chunk: the follower is the next chunk's first.
    it = f.seq.erase(f.seq.begin() + 1);
    f.model.erase(f.model.begin() + 1);
    EXPECT_EQ(it.index, 1u);
    EXPECT_EQ(*it, f.model[1]);
    EXPECT_EQ(chunk_fills(f.seq), (fills{1, 1, 4}));

    // The only element of a chunk frees the chunk.
    it = f.seq.erase(f.seq.begin() + 1);
    f.model.erase(f.model.begin() + 1);
    EXPECT_EQ(chunk_fills(f.seq), (fills{1, 4}));
    EXPECT_EQ(*it, f.model[1]);
    expect_matches(f.seq, f.model);

    // The very last element: end().
    it = f.seq.erase(f.seq.end() - 1);
    f.model.pop_back();
    EXPECT_TRUE(it.is_end());
    EXPECT_EQ(it.index, f.seq.size());
    expect_matches(f.seq, f.model);
}

TEST(chunked_sequence, erase_range_frees_whole_chunks_and_moves_the_rest_down)
{
    fixture_sequence f({1024, 1024, 600, 50});
    // The cut at 2148 covers two whole chunks and 100 elements of the third, which keeps 600 - 100
    // = 500.
    const auto cut = f.seq.begin() + 2048 + 100;
    f.seq.erase(f.seq.begin(), cut);
    f.model.erase(f.model.begin(), f.model.begin() + 2148);
    EXPECT_EQ(chunk_fills(f.seq), (fills{500, 50}));
    EXPECT_EQ(f.seq.size(), 550u);
    expect_matches(f.seq, f.model);

    f.seq.erase(f.seq.begin() + 3, f.seq.begin() + 3);
    EXPECT_EQ(chunk_fills(f.seq), (fills{500, 50}));

    // The first chunk keeps 10 of its 500 elements, and the chunk of 50 behind it is freed.
    f.seq.erase(f.seq.begin() + 10, f.seq.end());
    f.model.resize(10);
    EXPECT_EQ(chunk_fills(f.seq), fills{10});
    expect_matches(f.seq, f.model);
}

TEST(chunked_sequence, clear_frees_every_chunk)
{
    fixture_sequence f({7, 1024, 3});
    f.seq.clear();
    EXPECT_EQ(f.seq.size(), 0u);
    EXPECT_EQ(f.seq.chunk_count(), 0u);
    EXPECT_TRUE(f.seq.begin().is_end());
    // Still usable after emptying.
    f.seq.push_back(5);
    expect_matches(f.seq, {5});
}

TEST(chunked_sequence, iterator_arithmetic_at_both_ends)
{
    fixture_sequence f({3, 1024, 2});
    sequence& s = f.seq;

    // Past the end: end() with the element count as index, not old index + n.
    auto it = s.begin() + 5;
    // The sequence holds 1029 elements, so the index stops at 1029 instead of reaching 5005.
    it += 5000;
    EXPECT_TRUE(it.is_end());
    EXPECT_EQ(it.index, s.size());

    auto end = s.end();
    end += 3;
    EXPECT_TRUE(end.is_end());
    EXPECT_EQ(end.index, s.size());

    // Amounts of zero or less leave the iterator where it is, in += as well as in -=, so the index
    // is still 2 after all four steps. Moving back takes -= with a positive amount.
    it = s.begin() + 2;
    it += 0;
    it += -4;
    it -= 0;
    it -= -4;
    EXPECT_EQ(it.index, 2u);
    EXPECT_EQ(*it, f.model[2]);

    it = s.end();
    it -= 1;
    EXPECT_EQ(it.index, s.size() - 1);
    EXPECT_EQ(*it, f.model.back());

    it = s.end() - static_cast<std::ptrdiff_t>(s.size());
    EXPECT_EQ(it.index, 0u);
    EXPECT_EQ(*it, f.model.front());

    // Onto the first element of a chunk from behind, and across a chunk end.
    it = s.begin() + 1028;
    // Index 1028 lies in the last chunk, and going back 1025 crosses the middle chunk to its first
    // element, index 3. One step further back is the last element of the first chunk, and the step
    // forward crosses the same border again.
    it -= 1025;
    EXPECT_EQ(*it, f.model[3]);
    it -= 1;
    EXPECT_EQ(*it, f.model[2]);
    it += 1;
    EXPECT_EQ(*it, f.model[3]);

    it = s.end();
    --it;
    ++it;
    EXPECT_TRUE(it.is_end());
    EXPECT_EQ(s.end() - s.begin(), static_cast<std::ptrdiff_t>(s.size()));
    EXPECT_TRUE(s.begin() + 3 < s.begin() + 4);
}

TEST(chunked_sequence, at_finds_every_index_from_either_end)
{
    fixture_sequence f({3, 1024, 2, 700});
    sequence& s = f.seq;
    const std::uint32_t size = s.size();
    // The 1729 elements lie in chunks starting at 0, 3, 1027 and 1029. The list takes indices on
    // both sides of these borders, the two at the middle, 863 and 864, and the very last.
    for (const std::uint32_t index : {0u, 2u, 3u, 1026u, 1027u, size / 2 - 1, size / 2, size - 700, size - 1}) {
        const auto it = s.at(index);
        ASSERT_FALSE(it.is_end()) << index;
        EXPECT_EQ(it.index, index);
        EXPECT_EQ(*it, f.model[index]) << index;
    }
    // An index past the end gives end() with the size as its index, even for the largest 32-bit
    // value.
    for (const std::uint32_t past : {size, size + 1, 0xFFFFFFFFu}) {
        EXPECT_TRUE(s.at(past).is_end()) << past;
        EXPECT_EQ(s.at(past).index, size);
    }
    sequence empty;
    EXPECT_TRUE(empty.at(0).is_end());
}

TEST(chunked_sequence, copy_compacts_into_full_chunks)
{
    fixture_sequence f({10, 1024, 5});
    const sequence copy(f.seq);
    // The 1039 elements are packed anew as 1024 + 15; the copy does not take over the fills of its
    // source.
    EXPECT_EQ(chunk_fills(copy), (fills{1024, 15}));
    expect_matches(copy, f.model);

    // The copy must not share elements with its source. f.model stays whole, since from here on it
    // describes the copy and no longer f.seq.
    f.seq.erase(f.seq.begin(), f.seq.begin() + 500);
    expect_matches(copy, f.model);

    sequence assigned;
    assigned.push_back(1);
    assigned = copy;
    expect_matches(assigned, f.model);
    // Through the reference, source and target are one object. An assignment that emptied the
    // target before reading the source would lose everything here.
    const sequence& same = assigned;
    assigned = same;
    expect_matches(assigned, f.model);

    const sequence empty;
    const sequence empty_copy(empty);
    EXPECT_EQ(empty_copy.chunk_count(), 0u);
}

TEST(chunked_sequence, swap_exchanges_contents_with_empty_and_full)
{
    fixture_sequence a({1024, 6});
    sequence b;
    a.seq.swap(b);
    expect_matches(b, a.model);
    expect_matches(a.seq, {});

    fixture_sequence c({2});
    // After the first swap b holds the elements of a, so this one must hand them on to c.seq.
    b.swap(c.seq);
    expect_matches(b, c.model);
    expect_matches(c.seq, a.model);
}

TEST(chunked_sequence, random_inserts_and_erases_match_a_vector)
{
    // The fixed seed makes a failing step repeatable. The standard leaves the distribution's
    // algorithm open, so another standard library may draw other steps.
    std::mt19937 random(20240607);
    sequence s;
    std::vector<int> model;
    int next = 0;
    // Both bounds are included: pick(9) has ten outcomes, and pick(model.size()) may name the end.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };

    for (int step = 0; step < 1500; ++step) {
        // Below 12000 elements about six steps in ten insert; from 12000 on each step erases until
        // the size is below it again. A step that would erase from an empty model changes nothing.
        const bool grow = model.size() < 12000 && pick(9) < 6;
        const auto pos = static_cast<std::ptrdiff_t>(pick(model.size()));
        if (grow) {
            // About one insertion in four is a range of 0 to 2500 elements, so empty ranges occur
            // as well.
            const std::size_t count = pick(3) == 0 ? pick(2500) : 1;
            const std::vector<int> added = values(count, next);
            if (count == 1) {
                const auto it = s.insert(s.begin() + pos, added[0]);
                ASSERT_EQ(it.index, static_cast<std::uint32_t>(pos));
                ASSERT_EQ(*it, added[0]);
            } else {
                s.insert(s.begin() + pos, added.data(), added.data() + added.size());
            }
            model.insert(model.begin() + pos, added.begin(), added.end());
        } else if (!model.empty()) {
            if (pick(1) == 0) {
                // pos may be the end, where there is nothing to erase, so it is held to the last
                // element.
                const auto at = std::min<std::ptrdiff_t>(pos, static_cast<std::ptrdiff_t>(model.size()) - 1);
                const auto it = s.erase(s.begin() + at);
                model.erase(model.begin() + at);
                ASSERT_EQ(it.index, static_cast<std::uint32_t>(at));
                if (static_cast<std::size_t>(at) < model.size()) {
                    ASSERT_EQ(*it, model[at]);
                } else {
                    ASSERT_TRUE(it.is_end());
                }
            } else {
                // The range ends between pos and the size, both included, and may therefore be
                // empty.
                const auto last = pos + static_cast<std::ptrdiff_t>(pick(model.size() - pos));
                s.erase(s.begin() + pos, s.begin() + last);
                model.erase(model.begin() + pos, model.begin() + last);
            }
        }
        // A fatal failure inside the check returns only from the check; this wrapper stops the run
        // at the first bad step and names it.
        ASSERT_NO_FATAL_FAILURE(expect_matches(s, model)) << "step " << step;
    }
}

} // namespace
