#pragma once
// One laid-out display line. Its positions and style index are stored counted
// from the control's record origin (record_origin.h); no iterator is cached.

#include <cstdint>

namespace vellix {

// Paragraph spacing above and below one line, in pixels.
struct line_spacing {
    std::int32_t before = 0;
    std::int32_t after = 0;
};

template <typename CharT>
struct line_record {
    std::uint32_t begin_pos = 0;
    // The break, the wrapping space, the next line's first character or the end.
    std::uint32_t end_pos = 0;
    // The first style record whose end lies after the line's first character
    // (the record count when there is none).
    std::uint32_t style_index = 0;
    std::int32_t width = 0; // to the right edge of the last character, overhang included
    std::uint32_t height = 0;
    std::uint32_t spacing_before = 0;
    std::uint32_t spacing_after = 0;
    std::uint8_t wraps = 0; // 1: the paragraph goes on in the next line

    // The vertical room the line takes.
    std::uint32_t pitch() const { return height + spacing_before + spacing_after; }

    friend bool operator==(const line_record&, const line_record&) = default;

    line_spacing spacing() const
    {
        return {static_cast<std::int32_t>(spacing_before), static_cast<std::int32_t>(spacing_after)};
    }
};

} // namespace vellix
