/*
 * Compares mersenne_twister with std::mt19937 started from the same seed, output by output, both
 * raw and reduced to a limit.
 */
#include "foundation/mersenne_twister.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(MersenneTwister, MatchesTheReferenceSequence)
{
    for (std::uint32_t seed : {5489u, 0u, 0xDEADBEEFu}) {
        mersenne_twister ours(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.next(mersenne_twister::raw), reference()) << seed << " #" << i;
    }
}

TEST(MersenneTwister, LimitsConsumeOneOutputEach)
{
    mersenne_twister ours(42);
    std::mt19937 reference(42);
    for (int i = 0; i < 700; ++i) {
        // The reference advances on each pass, so next(0) must use up an output too; next(9) gives
        // 0 to 9.
        const std::uint32_t expected = reference();
        switch (i % 3) {
        case 0: EXPECT_EQ(ours.next(0), 0u); break;
        case 1: EXPECT_EQ(ours.next(1), expected % 2); break;
        default: EXPECT_EQ(ours.next(9), expected % 10); break;
        }
    }
}

} // namespace
