#include "foundation/lib/ranked_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using list = lib::ranked_list<std::string>;

// The list against a vector of (handle, value) that holds the same order.
class ranked_list_model {
public:
    void insert_before(std::size_t index, const std::string& value)
    {
        const list::handle before = index < model_.size() ? model_[index].first : list::none;
        const list::placed added = list_.insert_ranked(before, value);
        ASSERT_EQ(added.rank, index);
        model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(index), {added.at, value});
    }
    void erase(std::size_t index)
    {
        ASSERT_EQ(list_.erase(model_[index].first), index);
        model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void check() const
    {
        ASSERT_EQ(list_.size(), model_.size());
        for (std::size_t i = 0; i < model_.size(); ++i) {
            ASSERT_EQ(list_.rank(model_[i].first), i);
            ASSERT_EQ(list_.at(i), model_[i].second);
            ASSERT_EQ(list_.value(model_[i].first), model_[i].second);
        }
    }
    std::size_t size() const { return model_.size(); }
    const list& ranked() const { return list_; }

private:
    list list_;
    std::vector<std::pair<list::handle, std::string>> model_;
};

TEST(RankedList, KeepsTheCallersOrderThroughRandomInsertsAndErases)
{
    std::mt19937 random(7);
    ranked_list_model m;
    int next = 0;
    for (int round = 0; round < 3000; ++round) {
        // Grows, then shrinks to nothing, so slots are reused and the root goes.
        const bool grow = round < 2000 ? random() % 3 != 0 : random() % 4 == 0;
        if (grow || m.size() == 0)
            m.insert_before(random() % (m.size() + 1), std::to_string(next++));
        else
            m.erase(random() % m.size());
        if (round % 97 == 0) m.check();
    }
    m.check();
    while (m.size() > 0) m.erase(0);
    m.check();
    EXPECT_TRUE(m.ranked().empty());
}

TEST(RankedList, EachOperationPassesThroughLogarithmicallyManyNodes)
{
    // Appended in order (the worst case of a plain search tree) and at the
    // front, then asked and erased at random: on average a few times the depth
    // of a balanced tree per operation, however large the list.
    constexpr std::size_t count = 50'000;
    const double depth = std::log2(static_cast<double>(count));
    list l;
    std::vector<list::handle> handles;
    for (std::size_t i = 0; i < count; ++i) handles.push_back(i % 2 || handles.empty() ? l.push_back("x") : l.insert(handles.front(), "y"));
    std::mt19937 random(11);
    std::uint64_t before = l.steps();
    for (int i = 0; i < 1000; ++i) static_cast<void>(l.rank(handles[random() % handles.size()]));
    EXPECT_LT(static_cast<double>(l.steps() - before) / 1000, 3 * depth);
    before = l.steps();
    for (int i = 0; i < 1000; ++i) static_cast<void>(l.at(random() % l.size()));
    EXPECT_LT(static_cast<double>(l.steps() - before) / 1000, 3 * depth);
    std::shuffle(handles.begin(), handles.end(), random);
    before = l.steps();
    for (int i = 0; i < 1000; ++i) l.erase(handles[static_cast<std::size_t>(i)]);
    EXPECT_LT(static_cast<double>(l.steps() - before) / 1000, 6 * depth);
}

}  // namespace
