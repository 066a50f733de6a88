#pragma once
// Byte sequences that look like UTF-8 but are none: overlong forms of the
// characters that steer a path ("/", "\", ".", ":" and the zero that ends a
// string), halves of UTF-16 pairs and values beyond U+10FFFF. A reader that took
// them at their value would let a peer spell "../" without a dot or a slash;
// every reader of narrow text takes each of their bytes as a character of its own.
// The names built from network text run through this one table.

#include <string>
#include <vector>

namespace test_support {

struct ill_formed_utf8 {
    const char* what;
    std::string bytes;
};

inline const std::vector<ill_formed_utf8>& ill_formed_utf8_sequences()
{
    static const std::vector<ill_formed_utf8> sequences = {
        {"/ in 2 bytes", "\xC0\xAF"},
        {"/ in 3 bytes", "\xE0\x80\xAF"},
        {"/ in 4 bytes", "\xF0\x80\x80\xAF"},
        {"/ in 5 bytes", "\xF8\x80\x80\x80\xAF"},
        {"/ in 6 bytes", "\xFC\x80\x80\x80\x80\xAF"},
        {". in 2 bytes", "\xC0\xAE"},
        {". in 3 bytes", "\xE0\x80\xAE"},
        {". in 4 bytes", "\xF0\x80\x80\xAE"},
        {".. in 2 bytes each", "\xC0\xAE\xC0\xAE"},
        {"\\ in 2 bytes", "\xC1\x9C"},
        {"\\ in 3 bytes", "\xE0\x81\x9C"},
        {"\\ in 4 bytes", "\xF0\x80\x81\x9C"},
        {": in 2 bytes", "\xC0\xBA"},
        {": in 3 bytes", "\xE0\x80\xBA"},
        {": in 4 bytes", "\xF0\x80\x80\xBA"},
        {"NUL in 2 bytes", std::string("\xC0\x80", 2)},
        {"NUL in 3 bytes", std::string("\xE0\x80\x80", 3)},
        {"NUL in 4 bytes", std::string("\xF0\x80\x80\x80", 4)},
        {"U+07FF in 3 bytes", "\xE0\x9F\xBF"},
        {"U+FFFF in 4 bytes", "\xF0\x8F\xBF\xBF"},
        {"U+D800", "\xED\xA0\x80"},
        {"U+DBFF", "\xED\xAF\xBF"},
        {"U+DC00", "\xED\xB0\x80"},
        {"U+DFFF", "\xED\xBF\xBF"},
        {"a pair as two surrogates", "\xED\xA0\xBD\xED\xB8\x80"},
        {"U+110000", "\xF4\x90\x80\x80"},
        {"F5", "\xF5\x80\x80\x80"},
        {"F7", "\xF7\xBF\xBF\xBF"},
        {"F8", "\xF8\x88\x80\x80\x80"},
        {"FB", "\xFB\xBF\xBF\xBF\xBF"},
        {"FC", "\xFC\x84\x80\x80\x80\x80"},
        {"FD", "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {"FE", "\xFE\x80\x80\x80\x80\x80\x80"},
        {"FF", "\xFF\x80"},
    };
    return sequences;
}

// A channel that spells "#/../../chan" with `levels` times "../", every "/" and
// "." in its overlong form.
inline std::string overlong_climbing_channel(int levels)
{
    std::string name = "#\xC0\xAF";
    for (int level = 0; level < levels; ++level) name += "\xC0\xAE\xC0\xAE\xC0\xAF";
    return name + "chan";
}

}  // namespace test_support
