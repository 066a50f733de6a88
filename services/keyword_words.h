#pragma once
// Where keyword text is cut into words: the keyword manager stores one keyword
// per word of what the user typed, and a whole-word keyword matches only a word
// of chat text cut at the same characters. All are ASCII, so cutting UTF-8 or
// UTF-16 text never splits a character.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/lib/ascii_set.h"

inline constexpr std::string_view keyword_delimiters{" \t\r\n,.;:\"'?!`&(){}[]"};
static_assert(keyword_delimiters.size() == 20);

inline constexpr lib::ascii_set keyword_delimiter_set{keyword_delimiters};

template <typename Char>
constexpr bool is_keyword_delimiter(Char c)
{
    return keyword_delimiter_set.contains(c);
}

// The non-empty words of the text, in order.
std::vector<std::string> split_keyword_text(std::string_view text);
