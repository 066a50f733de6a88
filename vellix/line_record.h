#pragma once
// One laid-out display line. begin_pos, end_pos and style_index survive the
// removal of old paragraphs; the iterators are re-derived from them.

#include "vellix/chunked_sequence.h"
#include "vellix/style_record.h"

#include <cstdint>

namespace vellix {

// Paragraph spacing above and below one line, in pixels.
struct line_spacing {
    std::int32_t before = 0;
    std::int32_t after = 0;
};

template <typename CharT>
struct line_record {
    using text_iterator = typename lib::chunked_sequence<CharT>::iterator;
    using style_iterator = typename lib::chunked_sequence<style_record<CharT>>::iterator;

    std::uint32_t begin_pos = 0;
    std::uint32_t end_pos = 0;
    text_iterator begin;
    text_iterator end; // the break, the wrapping space, the next line's first character or end()
    std::uint32_t style_index = 0;
    style_iterator style; // first record whose end lies after the line's first character
    std::int32_t width = 0; // to the right edge of the last character, overhang included
    std::uint32_t height = 0;
    std::uint32_t spacing_before = 0;
    std::uint32_t spacing_after = 0;
    std::uint8_t wraps = 0; // 1: the paragraph goes on in the next line

    // The vertical room the line takes.
    std::uint32_t pitch() const { return height + spacing_before + spacing_after; }

    line_spacing spacing() const
    {
        return {static_cast<std::int32_t>(spacing_before), static_cast<std::int32_t>(spacing_after)};
    }
};

} // namespace vellix
