#pragma once
// tokenize: the one tokenizer behind every split in the program. It appends the
// tokens of [first, last) to `out` and returns where it stopped, so a caller that
// limits the number of tokens takes the rest of the text from there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/lib/ascii_set.h"

// A token as a half-open range into the tokenized text; valid while the text is.
template <typename Char>
struct basic_token_range {
    const Char* first = nullptr;
    const Char* last = nullptr;

    basic_token_range() = default;
    basic_token_range(const Char* f, const Char* l) : first(f), last(l) {}

    std::size_t size() const { return static_cast<std::size_t>(last - first); }
    bool empty() const { return first == last; }
    std::basic_string<Char> str() const { return {first, last}; }
};

using token_range = basic_token_range<char>;
using wtoken_range = basic_token_range<wchar_t>;

// max_tokens 0 means no limit. skip_empty drops empty tokens. In sequence mode the
// whole delimiter range is one delimiter; otherwise each of its characters is one.
// An empty delimiter matches nowhere. A fixed-capacity `out` that overflows throws;
// the tokens appended before stay.
template <typename TextIt, typename DelimIt, typename Out>
TextIt tokenize(TextIt first, TextIt last, DelimIt delim_first, DelimIt delim_last, Out& out,
                std::uint32_t max_tokens, bool skip_empty, bool sequence)
{
    if (!(first < last)) return first;

    const auto delim_length = sequence ? std::distance(delim_first, delim_last) : 1;
    // Delimiter characters that are all ASCII are looked up in a table, not
    // searched for at every character of the text.
    lib::ascii_set table;
    bool tabled = !sequence;
    for (DelimIt d = delim_first; tabled && d != delim_last; ++d) {
        tabled = static_cast<std::uint32_t>(*d) < 0x80;
        table.add(*d);
    }
    auto next_delimiter = [&](TextIt from) {
        if (delim_first == delim_last) return last;
        if (tabled) return std::find_if(from, last, [&table](auto c) { return table.contains(c); });
        return sequence ? std::search(from, last, delim_first, delim_last)
                        : std::find_first_of(from, last, delim_first, delim_last);
    };
    auto append = [&](TextIt from, TextIt to) { out.push_back(typename Out::value_type(from, to)); };

    TextIt start = first;
    TextIt d = next_delimiter(start);
    std::uint32_t count = 0;
    while (d != last && (max_tokens == 0 || count < max_tokens)) {
        if (d != start || !skip_empty) {
            append(start, d);
            ++count;
        }
        start = d + delim_length;
        d = next_delimiter(start);
    }
    if (start == d || (max_tokens != 0 && count >= max_tokens)) return start;
    append(start, d);
    return d;
}

// The whole of `text` split at `delimiters`; returns the offset where tokenizing stopped.
inline std::size_t tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& out,
                            std::uint32_t max_tokens, bool skip_empty, bool sequence)
{
    const char* begin = text.data();
    const char* stop = tokenize(begin, begin + text.size(), delimiters.data(), delimiters.data() + delimiters.size(),
                                out, max_tokens, skip_empty, sequence);
    return static_cast<std::size_t>(stop - begin);
}
