/*
 * Checks lib::vecarray, a container of fixed capacity, against std::vector and by counting what it
 * does to its elements. The main test applies random operations to an array and a vector side by
 * side, compares the contents after every step and, for many operations, the exact number of
 * constructions, destructions and assignments. The counters are static and shared by the tests, so
 * each test that uses them resets them first and compares snapshots taken with now() and since().
 * The remaining tests cover capacity one, overflow and copy constructors that throw.
 */
#include "foundation/lib/vecarray.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// An element that counts what the container does to it and checks that it is never
// moved bitwise: `self` must always point at the object itself.
struct tracked {
    static inline int constructed = 0;
    static inline int destroyed = 0;
    static inline int assigned = 0;
    static void reset_counts() { constructed = destroyed = assigned = 0; }
    static int alive() { return constructed - destroyed; }

    std::string value;
    // Set from the object's own address in both constructors, as neither names it in its
    // initializer list. A bitwise copy would carry the address of its source and fail check().
    const tracked* self = this;

    tracked(std::string v = {}) : value(std::move(v)) { ++constructed; }
    // Declaring the copy constructor suppresses the implicit move, so moving a tracked copies it
    // and is counted as a construction.
    tracked(const tracked& o) : value(o.value) { check(o); ++constructed; }
    tracked& operator=(const tracked& o)
    {
        check(*this);
        check(o);
        value = o.value;
        ++assigned;
        return *this;
    }
    ~tracked()
    {
        check(*this);
        // Makes a later check() on this dead element fail, which also exposes a second
        // destruction.
        self = nullptr;
        ++destroyed;
    }
    static void check(const tracked& t) { EXPECT_EQ(t.self, &t) << "element moved bitwise or used after destruction"; }
};

constexpr unsigned cap = 5;
using array = lib::vecarray<tracked, cap>;

std::vector<std::string> values(const array& a)
{
    std::vector<std::string> v;
    for (const tracked& t : a) v.push_back(t.value);
    return v;
}

// The elements made here are counted too, so a step calls this before it takes its snapshot.
std::vector<tracked> make(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

struct counts {
    int constructed, destroyed, assigned;
};
counts since(counts before)
{
    return {tracked::constructed - before.constructed, tracked::destroyed - before.destroyed,
            tracked::assigned - before.assigned};
}
counts now() { return {tracked::constructed, tracked::destroyed, tracked::assigned}; }

// Random operations against std::vector as the oracle, including the exact number of
// element constructions, destructions and assignments each operation may use.
TEST(Vecarray, MatchesVectorOverRandomOperations)
{
    tracked::reset_counts();
    // The fixed seed lets a failing step be repeated on the same build.
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Lengths from 1 to 30 give both strings stored inline and strings on the heap in the common
    // standard libraries.
    auto word = [&] { return std::string(static_cast<std::size_t>(pick(1, 30)), static_cast<char>('a' + pick(0, 25))); };

    array a;
    array other;
    std::vector<std::string> oracle;
    std::vector<std::string> other_oracle;

    for (int step = 0; step < 4000; ++step) {
        const int size = static_cast<int>(oracle.size());
        const int op = pick(0, 7);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        if (op == 0) {  // range insert
            const int pos = pick(0, size);
            std::vector<std::string> src_values;
            for (int i = pick(0, 3); i > 0; --i) src_values.push_back(word());
            const auto src = make(src_values);
            const int m = static_cast<int>(src.size());
            const auto before = now();
            if (size + m > static_cast<int>(cap)) {
                // The length of a range is checked before any element is touched, so overflow
                // leaves the array as it was. Counts are never negative, so a sum of 0 means that
                // each is 0.
                EXPECT_THROW(a.insert(a.begin() + pos, src.data(), src.data() + m), lib::vecarray_overflow);
                const auto d = since(before);
                EXPECT_EQ(d.constructed + d.destroyed + d.assigned, 0);
            } else {
                a.insert(a.begin() + pos, src.data(), src.data() + m);
                oracle.insert(oracle.begin() + pos, src_values.begin(), src_values.end());
                const auto d = since(before);
                // The m slots past the old end are constructed and the size - pos slots from pos
                // up to it are assigned. With size 3, pos 1 and m 1, slot 3 is constructed and
                // slots 1 and 2 are assigned.
                EXPECT_EQ(d.constructed, m);
                EXPECT_EQ(d.destroyed, 0);
                EXPECT_EQ(d.assigned, m == 0 ? 0 : size - pos);
            }
        } else if (op == 1) {  // n copies
            const int pos = pick(0, size);
            const int n = pick(0, 3);
            const tracked value(word());
            // Unlike the range form, inserting n copies keeps those that fit and then throws. With
            // 4 of 5 slots used and n = 3, one copy goes in, and the oracle gets that one too.
            const int fitting = std::min(n, static_cast<int>(cap) - size);
            if (fitting < n)
                EXPECT_THROW(a.insert(a.begin() + pos, static_cast<array::size_type>(n), value), lib::vecarray_overflow);
            else
                a.insert(a.begin() + pos, static_cast<array::size_type>(n), value);
            oracle.insert(oracle.begin() + pos, static_cast<std::size_t>(fitting), value.value);
        } else if (op == 2) {  // erase
            const int first = pick(0, size);
            const int last = pick(first, size);
            const auto before = now();
            tracked* r = a.erase(a.begin() + first, a.begin() + last);
            EXPECT_EQ(r, a.begin() + first);
            oracle.erase(oracle.begin() + first, oracle.begin() + last);
            const auto d = since(before);
            EXPECT_EQ(d.constructed, 0);
            // The tail moves down by assignment and the slots left over at the end are destroyed.
            // Erasing 1 to 3 of 5 elements assigns 2 and destroys 2; an empty range must not
            // assign elements to themselves.
            EXPECT_EQ(d.destroyed, last - first);
            EXPECT_EQ(d.assigned, last == first ? 0 : size - last);
        } else if (op == 3) {  // assign, possibly too long
            std::vector<std::string> src_values;
            for (int i = pick(0, 6); i > 0; --i) src_values.push_back(word());
            const auto src = make(src_values);
            const auto before = now();
            if (src.size() > cap) {
                EXPECT_THROW(a.assign(src.data(), src.data() + src.size()), lib::vecarray_overflow);
                // Only a source of 6 elements is too long; an assign() that overflows leaves the
                // array empty instead of keeping the old contents.
                oracle.clear();
            } else {
                a.assign(src.data(), src.data() + src.size());
                oracle = src_values;
            }
            // Old elements are destroyed and new ones constructed in their place, never assigned
            // over.
            EXPECT_EQ(since(before).assigned, 0);
        } else if (op == 4) {  // resize
            const int n = pick(0, static_cast<int>(cap));
            const tracked fill(word());
            a.resize(static_cast<array::size_type>(n), fill);
            oracle.resize(static_cast<std::size_t>(n), fill.value);
        } else if (op == 5) {  // push_back
            const tracked value(word());
            const auto before = now();
            if (size == static_cast<int>(cap)) {
                EXPECT_THROW(a.push_back(value), lib::vecarray_overflow);
            } else {
                a.push_back(value);
                oracle.push_back(value.value);
            }
            EXPECT_EQ(since(before).assigned, 0);
        } else if (op == 6) {  // swap with the other array (or itself)
            const auto before = now();
            if (pick(0, 4) == 0) {
                // Swapping with itself must change nothing, so the oracles stay as they are.
                a.swap(a);
            } else {
                a.swap(other);
                std::swap(oracle, other_oracle);
            }
            EXPECT_EQ(since(before).assigned, 0);
        } else {  // copy assignment and copy construction
            const auto before = now();
            if (pick(0, 1) == 0) {
                other = a;
                other_oracle = oracle;
            } else {
                const array copy(a);
                EXPECT_EQ(values(copy), oracle);
                const array& alias = a;
                // Self-assignment: destroying the elements before copying them would read dead
                // objects, which check() reports.
                a = alias;
            }
            EXPECT_EQ(since(before).assigned, 0);
        }
        ASSERT_EQ(values(a), oracle);
        ASSERT_EQ(values(other), other_oracle);
        // The locals of each branch are gone by now, so only the elements of the two arrays may be
        // alive; a higher number is a leak, a lower one a double destruction.
        ASSERT_EQ(tracked::alive(), static_cast<int>(oracle.size() + other_oracle.size()));
    }
    a.clear();
    other.clear();
    EXPECT_EQ(tracked::alive(), 0);
}

TEST(Vecarray, OneSlotArrayIsAnOptionalThatNeverAssigns)
{
    using optional = lib::vecarray<tracked, 1>;
    tracked::reset_counts();
    {
        optional held(tracked("x"));
        optional none;
        // One side is full and the other empty: the element is constructed in its new holder and
        // destroyed in the old one.
        held.swap(none);
        EXPECT_TRUE(held.empty());
        ASSERT_EQ(none.size(), 1u);
        EXPECT_EQ(none[0].value, "x");
        held = none;
        none = optional();
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(held.front().value, "x");
        none.push_back(tracked("y"));
        EXPECT_THROW(none.push_back(tracked("z")), lib::vecarray_overflow);
        EXPECT_EQ(none[0].value, "y");
        // Both sides are full here, and the values must still change places without an assignment.
        held.swap(none);
        EXPECT_EQ(held[0].value, "y");
        EXPECT_EQ(none[0].value, "x");
        held.resize(0);
        held.resize(1, tracked("w"));
        EXPECT_EQ(held[0].value, "w");
        held.clear();
        // The copy that fitted before the overflow must be destroyed again; the one element still
        // alive below is the x in none.
        EXPECT_THROW(optional(2, tracked("v")), lib::vecarray_overflow);
        EXPECT_EQ(tracked::alive(), 1);
    }
    EXPECT_EQ(tracked::assigned, 0);
    EXPECT_EQ(tracked::alive(), 0);
}

TEST(Vecarray, OverflowOfRepeatedInsertKeepsTheCopiesThatFit)
{
    lib::vecarray<std::string, 4> a;
    a.push_back("a");
    a.push_back("b");
    // Two slots are free, so two of the three copies are stored before the throw.
    EXPECT_THROW(a.insert(a.end(), 3, std::string("v")), lib::vecarray_overflow);
    EXPECT_EQ(std::vector<std::string>(a.begin(), a.end()), (std::vector<std::string>{"a", "b", "v", "v"}));

    // An empty range fits even a full array.
    const std::string none;
    a.insert(a.begin(), &none, &none);
    EXPECT_EQ(a.size(), 4u);
}

TEST(Vecarray, OverflowCarriesNoTextOfItsOwn)
{
    try {
        // One element of value 7 fills the only slot, so the push_back() overflows.
        lib::vecarray<int, 1> a(1, 7);
        a.push_back(8);
        FAIL() << "no overflow";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), std::exception().what());
    }
}

struct fragile {
    static inline int alive = 0;
    bool poison = false;
    explicit fragile(bool p) : poison(p) { ++alive; }
    fragile(const fragile& o) : poison(o.poison)
    {
        // Throws before counting: a constructor that throws has no matching destructor call, so
        // alive stays balanced.
        if (poison) throw std::runtime_error("copy");
        ++alive;
    }
    fragile& operator=(const fragile&) = default;
    ~fragile() { --alive; }
};

TEST(Vecarray, ConstructionThatThrowsLeavesNothingBehind)
{
    {
        const fragile src[] = {fragile(false), fragile(false), fragile(true)};
        lib::vecarray<fragile, 5> a;
        a.push_back(src[0]);
        // Two copies succeed and the third throws; both must be destroyed again and the size must
        // stay 1.
        EXPECT_THROW(a.insert(a.end(), std::begin(src), std::end(src)), std::runtime_error);
        EXPECT_EQ(a.size(), 1u);
        // Inserting in front also has to shift the existing element, yet a throw must still leave
        // one element and no strays past the end.
        EXPECT_THROW(a.insert(a.begin(), std::begin(src), std::end(src)), std::runtime_error);
        EXPECT_EQ(a.size(), 1u);
        // Three elements in src and one in the array.
        EXPECT_EQ(fragile::alive, 4);
    }
    EXPECT_EQ(fragile::alive, 0);
}

} // namespace
