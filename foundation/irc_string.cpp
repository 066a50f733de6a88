/*
 * Folds and compares names under an IRC case mapping, in two ways. fold_name, names_equal and
 * name_less are given the mapping and look bytes up in a prebuilt table; compare_scoped and equals
 * use them with the string's own mapping. The traits, and through them compare and compare_range,
 * instead read the top of casemapping_stack for each character, so their callers must have the
 * right casemapping_scope open.
 */
#include "foundation/irc_string.h"

#include <algorithm>
#include <stdexcept>

namespace {

int three_way(const char* a, std::size_t a_length, const char* b, std::size_t b_length)
{
    const int r = irc_char_traits::compare(a, b, std::min(a_length, b_length));
    if (r != 0) return r;
    if (a_length == b_length) return 0;
    return a_length < b_length ? -1 : 1;
}

} // namespace

const std::array<char, 256>& casemapping_table(casemapping cm)
{
    // Built once, on the first call. The mapping constants 0, 1 and 2 are the row numbers, so a
    // further mapping needs a longer array, a place in the loop and a place in the test below.
    static const auto tables = [] {
        std::array<std::array<char, 256>, 3> made{};
        for (casemapping mapping : {casemapping_ascii, casemapping_rfc1459, casemapping_strict_rfc1459}) {
            for (int c = 0; c < 256; ++c) made[static_cast<std::size_t>(mapping)][static_cast<std::size_t>(c)] =
                casemapping_fold(mapping, c);
        }
        return made;
    }();
    // Any other value folds like ascii, as casemapping_fold does.
    const bool known = cm == casemapping_rfc1459 || cm == casemapping_strict_rfc1459;
    return tables[known ? static_cast<std::size_t>(cm) : 0];
}

std::string fold_name(casemapping cm, std::string_view text)
{
    const std::array<char, 256>& table = casemapping_table(cm);
    std::string key(text.size(), '\0');
    // Without the cast a byte of 0x80 or above could become a negative char and index outside the
    // table.
    for (std::size_t i = 0; i < text.size(); ++i) key[i] = table[static_cast<unsigned char>(text[i])];
    return key;
}

bool names_equal(casemapping cm, std::string_view a, std::string_view b)
{
    // Folding replaces byte for byte, so names of different length cannot be equal.
    if (a.size() != b.size()) return false;
    const std::array<char, 256>& table = casemapping_table(cm);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (table[static_cast<unsigned char>(a[i])] != table[static_cast<unsigned char>(b[i])]) return false;
    }
    return true;
}

bool name_less(casemapping cm, std::string_view a, std::string_view b)
{
    const std::array<char, 256>& table = casemapping_table(cm);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // As signed values, bytes of 0x80 and above come before ASCII: 0xE9 is -23 and sorts
        // before 'a', 97. irc_char_traits::lt must keep the same order.
        const auto x = static_cast<signed char>(table[static_cast<unsigned char>(a[i])]);
        const auto y = static_cast<signed char>(table[static_cast<unsigned char>(b[i])]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::vector<casemapping>& casemapping_stack()
{
    static std::vector<casemapping> stack{casemapping_rfc1459};
    return stack;
}

int irc_char_traits::compare(const char* p, const char* q, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (!eq(p[i], q[i])) return lt(p[i], q[i]) ? -1 : 1;
    }
    return 0;
}

const char* irc_char_traits::find(const char* p, std::size_t n, char c)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (eq(p[i], c)) return p + i;
    }
    return nullptr;
}

int irc_string::compare(const irc_string& other) const
{
    return three_way(data(), size(), other.data(), other.size());
}

int irc_string::compare_range(std::size_t pos, std::size_t n, const char* s, std::size_t count) const
{
    // A pos equal to size() is allowed and compares an empty range.
    if (pos > size()) throw std::out_of_range("irc_string::compare_range");
    return three_way(data() + pos, std::min(n, size() - pos), s, count);
}

int irc_string::compare_scoped(const irc_string& other) const
{
    // The same order as compare() under this string's mapping, without a scope.
    const std::string_view mine(data(), size());
    const std::string_view theirs(other.data(), other.size());
    if (name_less(casemapping_, mine, theirs)) return -1;
    return names_equal(casemapping_, mine, theirs) ? 0 : 1;
}

bool irc_string::equals(const std::string& other) const
{
    return names_equal(casemapping_, std::string_view(data(), size()), other);
}
