#pragma once
// The kerning pairs of a font as a flat table. Layout asks for the pair of
// every two neighbouring characters of every line, and most pairs have no
// entry: a bit per first character answers those at once, and the rest are
// found by a binary search of one sorted array.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vellix {

class kerning_table {
public:
    void clear()
    {
        firsts_.clear();
        pairs_.clear();
    }

    // Pairs may come in any order; when one is given twice, its first amount stays.
    void add(std::uint16_t first, std::uint16_t second, std::int32_t amount)
    {
        pairs_.emplace_back(key_of(first, second), amount);
        sorted_ = false;
    }

    // Call once all pairs are added.
    void seal()
    {
        std::stable_sort(pairs_.begin(), pairs_.end(),
                         [](const entry& a, const entry& b) { return a.first < b.first; });
        pairs_.erase(std::unique(pairs_.begin(), pairs_.end(),
                                 [](const entry& a, const entry& b) { return a.first == b.first; }),
                     pairs_.end());
        pairs_.shrink_to_fit();
        firsts_.assign(pairs_.empty() ? 0 : 65536 / 64, 0);
        for (const entry& e : pairs_) {
            const std::uint32_t first = e.first >> 16;
            firsts_[first >> 6] |= std::uint64_t{1} << (first & 63);
        }
        sorted_ = true;
    }

    // 0 when the font has no such pair.
    std::int32_t find(std::uint16_t first, std::uint16_t second) const
    {
        if (!sorted_ || firsts_.empty() || !((firsts_[first >> 6] >> (first & 63)) & 1)) return 0;
        const std::uint32_t key = key_of(first, second);
        const auto found = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                            [](const entry& e, std::uint32_t k) { return e.first < k; });
        return found != pairs_.end() && found->first == key ? found->second : 0;
    }

    std::size_t size() const { return pairs_.size(); }

private:
    using entry = std::pair<std::uint32_t, std::int32_t>;

    static std::uint32_t key_of(std::uint16_t first, std::uint16_t second)
    {
        return (std::uint32_t{first} << 16) | second;
    }

    std::vector<std::uint64_t> firsts_;  // a bit per first character that begins a pair
    std::vector<entry> pairs_;           // sorted by key
    bool sorted_ = true;
};

} // namespace vellix
