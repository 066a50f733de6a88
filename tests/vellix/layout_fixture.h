/*
 * Runs the line layout on text in memory, with no window and no device context. A text_store owns
 * the characters, the style records, the line table and a set of eight fake fonts, one of which
 * the layout asks for by style. Appending stores the characters, turns the runs into records and
 * lays out from the first added character; relayout starts from the beginning and is needed after
 * fonts or settings were changed in place. Results are read as spans, whose positions are
 * converted through the origin so that they count from the first character still held.
 */
#pragma once
// A control's text, style records and lines laid out as the control lays
// them out, with made-up fonts whose every width is known.

#include "vellix/line_layout.h"
#include "vellix/style_runs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vellix::fixture {

// A run as the program sends it.
struct run {
    // The range is half-open and counts from the start of the text appended with it, not from the
    // start of the stored text.
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::int32_t category = 0;
    std::uint32_t font_style = 0;
    std::uint32_t text_colour = 0;
    std::uint8_t has_background = 0;
    std::uint32_t background_colour = 0;
};

// Every character is `advance` wide unless listed; A and C widths, kerning
// and pair widths as listed.
struct fake_font {
    std::int32_t advance = 8;
    std::int32_t height = 16;
    std::int32_t style = 0;
    std::map<std::uint32_t, std::int32_t> widths;
    std::map<std::uint32_t, glyph_abc> abcs;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> kernings;
    std::int32_t surrogate_pair = 12;

    template <typename CharT>
    static std::uint32_t code(CharT c)
    {
        // Goes through the unsigned type first, because a signed char would extend its sign: 0xE9
        // would become 0xFFFFFFE9 and miss its entry in the maps.
        return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<CharT>>(c));
    }

    template <typename CharT>
    std::int32_t char_width(CharT c)
    {
        if (c == CharT('\r') || c == CharT('\n')) return 0;
        const auto found = widths.find(code(c));
        return found == widths.end() ? advance : found->second;
    }

    template <typename CharT>
    glyph_abc abc(CharT c)
    {
        const auto found = abcs.find(code(c));
        return found == abcs.end() ? glyph_abc{} : found->second;
    }

    template <typename CharT>
    std::int32_t kerning(CharT first, CharT second) const
    {
        const auto found = kernings.find({code(first), code(second)});
        return found == kernings.end() ? 0 : found->second;
    }

    template <typename CharT>
    std::int32_t pair_width(CharT, CharT)
    {
        return surrogate_pair;
    }

    std::int32_t text_height() const { return height; }
    std::int32_t style_flags() const { return style; }
};

struct fake_fonts {
    std::array<fake_font, 8> variants;

    fake_fonts()
    {
        for (std::int32_t i = 0; i < 8; ++i) variants[i].style = i;
    }

    // The low three bits choose the variant, so 5 | 8 gives variant 5 and 0xFF gives variant 7.
    fake_font& for_style(std::uint32_t style) { return variants[style & 7]; }
};

// A line as the tests compare it.
struct span {
    std::uint32_t begin;
    std::uint32_t end;
    int wraps;

    friend bool operator==(const span&, const span&) = default;
    friend std::ostream& operator<<(std::ostream& out, const span& s)
    {
        return out << "[" << s.begin << ", " << s.end << ")" << (s.wraps ? " wraps" : "");
    }
};

// A control's text, style records and lines, laid out as the control does it.
template <typename CharT>
struct text_store {
    lib::chunked_sequence<CharT> text;
    lib::chunked_sequence<style_record<CharT>> styles;
    line_table<CharT> lines;
    fake_fonts fonts;
    layout_settings settings;
    record_origin origin;
    std::uint64_t total_height = 0; // kept by the layout

    // Read as a signed number this is -1, and a negative width wraps nothing. A test that sets no
    // width gets its paragraphs unwrapped.
    text_store() { settings.wrap_width = 0xFFFFFFFFu; }

    void append(std::basic_string_view<CharT> added, const std::vector<run>& runs = {})
    {
        const std::uint32_t old_length = text.size();
        const auto length = static_cast<std::uint32_t>(added.size());
        text.insert(text.end(), added.data(), added.data() + added.size());
        append_style_records<CharT>(styles, origin.stored_text(old_length), length, runs.data(), runs.size());
        // Taken after the insertion, by stepping back from the new end over what was added. For an
        // empty append it equals the end.
        auto from = text.end();
        from -= static_cast<std::ptrdiff_t>(length);
        lay_out_lines(text, styles, lines, fonts, settings, from, origin, &total_height);
    }

    void relayout() { lay_out_lines(text, styles, lines, fonts, settings, text.begin(), origin, &total_height); }

    std::vector<span> spans() const
    {
        std::vector<span> result;
        for (const auto& line : lines)
            result.push_back({origin.held_text(line.begin_pos), origin.held_text(line.end_pos), line.wraps});
        return result;
    }
};

} // namespace vellix::fixture
