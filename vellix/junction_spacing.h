#pragma once
// The room between two adjacent characters, which may lie in different fonts.
// Shared by the layout and the drawing so that both place characters alike.
//
// A font here is anything with abc(unit) returning a glyph_abc, kerning(first,
// second) and style_flags(): the cached fonts of the control, or a test's own.

#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace vellix {

// The A, B and C widths of a glyph (the layout of the system's ABC record).
struct glyph_abc {
    std::int32_t a = 0; // space before the glyph; negative: it overhangs to the left
    std::uint32_t b = 0; // the glyph's ink
    std::int32_t c = 0; // space after it; negative: it overhangs to the right
};

// prev 0: no previous character (a line's first). next_font null: no next
// character (a line's last). Overhangs always widen the gap (their absolute
// value is taken); only kerning can narrow it. Fonts of one slant sit close
// enough for kerning alone; a change of slant adds both overhangs.
template <typename CharT, typename Font>
std::int32_t junction_spacing(CharT prev, CharT next, Font& prev_font, std::type_identity_t<Font>* next_font)
{
    if (!next_font) return std::abs(prev_font.abc(prev).c);
    if (prev == CharT{}) return std::abs(next_font->abc(next).a);
    constexpr std::int32_t italic = 2;
    const std::int32_t kerning = prev_font.kerning(prev, next);
    if (&prev_font == next_font || ((prev_font.style_flags() ^ next_font->style_flags()) & italic) == 0) return kerning;
    return kerning + std::abs(prev_font.abc(prev).c) + std::abs(next_font->abc(next).a);
}

} // namespace vellix
