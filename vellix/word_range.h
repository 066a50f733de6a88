#pragma once
// The word around a text position, and the copy of a text range into a flat
// buffer. A word is a run of word characters: anything but space, CR and LF
// and, when the caller names a set of word characters, only those. So a word
// never crosses a line break or a space, but may cross a wrap or a change of
// style.

#include "vellix/chunked_sequence.h"

#include <cstddef>
#include <string>

namespace vellix {

template <typename CharT>
class word_characters {
public:
    // Null or empty: every character but space, CR and LF.
    explicit word_characters(const CharT* set)
        : set_(set), length_(set ? std::char_traits<CharT>::length(set) : 0)
    {
    }

    bool contains(CharT c) const
    {
        if (c == CharT(' ') || c == CharT('\r') || c == CharT('\n')) return false;
        return length_ == 0 || std::char_traits<CharT>::find(set_, length_, c) != nullptr;
    }

private:
    const CharT* set_;
    std::size_t length_;
};

// [first, last) of a text; {end(), end()} for no word.
template <typename CharT>
struct text_range {
    typename lib::chunked_sequence<CharT>::iterator first;
    typename lib::chunked_sequence<CharT>::iterator last;

    std::size_t length() const { return last.index - first.index; }
};

// The longest run of word characters around the character at pos; none when
// pos is the end or not a word character.
template <typename CharT>
text_range<CharT> word_around(lib::chunked_sequence<CharT>& text, typename lib::chunked_sequence<CharT>::iterator pos,
                              const word_characters<CharT>& chars)
{
    const auto end = text.end();
    if (pos.index >= text.size() || !chars.contains(*pos)) return {end, end};
    auto first = pos;
    while (first.index > 0) {
        auto before = first;
        --before;
        if (!chars.contains(*before)) break;
        first = before;
    }
    auto last = pos;
    while (last.index < text.size() && chars.contains(*last)) ++last;
    return {first, last};
}

// Copies the characters of [first, last) to out, without a terminator, and
// returns out advanced past the last one written.
template <typename Iterator, typename CharT>
CharT* copy_to_buffer(Iterator first, Iterator last, CharT* out)
{
    for (; first.index < last.index; ++first) *out++ = *first;
    return out;
}

} // namespace vellix
