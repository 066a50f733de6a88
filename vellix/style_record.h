#pragma once
// One styled run of a control's text. Its positions are stored counted from
// the control's record origin (record_origin.h); readers that need the
// characters make an iterator from them, and nothing caches one, so removing
// old text moves no record.
//
// No Windows header here, so the layout can be built and tested on its own:
// the colours are COLORREF values (0x00BBGGRR) held as 32-bit numbers.

#include <cstdint>

namespace vellix {

template <typename CharT>
struct style_record {
    std::uint32_t begin_pos = 0;
    std::uint32_t end_pos = 0; // exclusive
    std::int32_t category = 0;
    std::uint32_t font_style = 0; // 1 bold, 2 italic, 4 underline, 8 inverse (no effect)
    std::uint32_t text_colour = 0;
    std::uint8_t has_background = 0;
    std::uint32_t background_colour = 0;
};

} // namespace vellix
