#pragma once
// The client's random numbers: the 32-bit Mersenne Twister (MT19937).

#include <array>
#include <cstdint>

class mersenne_twister {
public:
    explicit mersenne_twister(std::uint32_t seed);

    static constexpr std::uint32_t raw = 0xFFFFFFFF;

    // The next output: raw when limit is 0xFFFFFFFF, else a value from 0 to limit.
    std::uint32_t next(std::uint32_t limit);

    // Regenerates the whole state.
    void reload();

private:
    static constexpr std::uint32_t state_size = 624;
    std::array<std::uint32_t, state_size> state_;
    std::uint32_t index_;
};
