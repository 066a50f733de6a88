#pragma once
// One styled run of a control's text, at absolute text positions. The
// positions are the truth; the two iterators are caches re-derived from them
// after every change that can move characters between chunks.
//
// No Windows header here, so the layout can be built and tested on its own:
// the colours are COLORREF values (0x00BBGGRR) held as 32-bit numbers.

#include "vellix/chunked_sequence.h"

#include <cstdint>

namespace vellix {

template <typename CharT>
struct style_record {
    using text_iterator = typename lib::chunked_sequence<CharT>::iterator;

    std::uint32_t begin_pos = 0;
    std::uint32_t end_pos = 0; // exclusive
    text_iterator begin;
    text_iterator end;
    std::int32_t category = 0;
    std::uint32_t font_style = 0; // 1 bold, 2 italic, 4 underline, 8 inverse (no effect)
    std::uint32_t text_colour = 0;
    std::uint8_t has_background = 0;
    std::uint32_t background_colour = 0;
};

} // namespace vellix
