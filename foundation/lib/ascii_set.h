#pragma once
// lib::ascii_set: a set of ASCII characters as a 128-bit table. Chat text is
// tested against such sets once per character (delimiters, link characters),
// where a search of the set's string for each character costs a call each.

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace lib {

class ascii_set {
public:
    constexpr ascii_set() = default;
    // Characters of `members` from 0x80 up are not ASCII and are left out.
    constexpr explicit ascii_set(std::string_view members)
    {
        for (const char c : members) add_unit(static_cast<unsigned char>(c));
    }

    template <typename Char>
    constexpr void add(Char c)
    {
        add_unit(static_cast<std::make_unsigned_t<Char>>(c));
    }

    // Any character type: a unit from 0x80 up is never a member, whatever its low byte.
    template <typename Char>
    constexpr bool contains(Char c) const
    {
        const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
        return unit < 0x80 && ((bits_[unit >> 6] >> (unit & 63)) & 1) != 0;
    }

private:
    constexpr void add_unit(std::uint32_t unit)
    {
        if (unit < 0x80) bits_[unit >> 6] |= std::uint64_t{1} << (unit & 63);
    }

    std::uint64_t bits_[2] = {0, 0};
};

}  // namespace lib
