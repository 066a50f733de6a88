#pragma once
// Plain case-insensitive strings: ci_string for command words, protocol keywords
// and macro names (only A-Z fold, as in the "C" locale), ci_wstring for displayed
// wide text (folded with towlower).

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// Folded by hand: the C library's tolower must never see a negative char.
constexpr char ascii_to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char ascii_to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// Whether the text begins with the prefix, A-Z folded: what upper-casing a copy
// of a chat line and comparing its start would say, without the copy.
constexpr bool ci_starts_with(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ascii_to_upper(text[i]) != ascii_to_upper(prefix[i])) return false;
    return true;
}

struct ci_char_traits : std::char_traits<char> {
    static bool eq(char a, char b) { return ascii_to_lower(a) == ascii_to_lower(b); }
    static bool lt(char a, char b)
    {
        return static_cast<signed char>(ascii_to_lower(a)) < static_cast<signed char>(ascii_to_lower(b));
    }
    static int compare(const char* p, const char* q, std::size_t n);
    static const char* find(const char* p, std::size_t n, char c);
};

using ci_string = std::basic_string<char, ci_char_traits>;

struct ci_wchar_traits : std::char_traits<wchar_t> {
    static wchar_t fold(wchar_t c);
    static bool eq(wchar_t a, wchar_t b) { return fold(a) == fold(b); }
    static bool lt(wchar_t a, wchar_t b)
    {
        using unit = std::make_unsigned_t<wchar_t>;
        return static_cast<unit>(fold(a)) < static_cast<unit>(fold(b));
    }
    static int compare(const wchar_t* p, const wchar_t* q, std::size_t n);
    static const wchar_t* find(const wchar_t* p, std::size_t n, wchar_t c);
};

using ci_wstring = std::basic_string<wchar_t, ci_wchar_traits>;
