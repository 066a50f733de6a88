/*
 * Fills a table of state words from the seed, renews it a block at a time and scrambles one word
 * for each number returned.
 */
#include "foundation/mersenne_twister.h"

namespace {

constexpr std::uint32_t shift_offset = 397;
constexpr std::uint32_t matrix = 0x9908b0df;

} // namespace

mersenne_twister::mersenne_twister(std::uint32_t seed)
{
    state_[0] = seed;
    for (std::uint32_t i = 1; i < state_size; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    // Marks the block as used up, so the first next() calls reload().
    index_ = state_size;
}

void mersenne_twister::reload()
{
    for (std::uint32_t i = 0; i < state_size; ++i) {
        const std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % state_size] & 0x7fffffffu);
        // Works in place: later words are built from ones already renewed, so the order matters.
        state_[i] = state_[(i + shift_offset) % state_size] ^ (y >> 1) ^ ((y & 1) ? matrix : 0);
    }
    index_ = 0;
}

std::uint32_t mersenne_twister::next(std::uint32_t limit)
{
    if (index_ >= state_size) reload();
    std::uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    // raw is handled apart because raw + 1 wraps to 0; a limit of 5 gives y % 6, so 0 to 5.
    return limit == raw ? y : y % (limit + 1);
}
