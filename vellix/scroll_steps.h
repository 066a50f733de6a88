#pragma once
// How far the view moves for a line, a turn of the wheel and a thumb drag.
// Distances are in pixels of the laid-out lines and are summed in 64 bits;
// the scroll bar brings the position they give into its range.
//
// No window-system calls: the wheel setting and the scroll bar's values come
// in as numbers.

#include "vellix/line_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vellix {

// One line up: the pitch of the line before the first visible one, or of
// line 0 when that is the first visible one. 0 without lines.
template <typename CharT>
std::uint32_t line_up_distance(const line_table<CharT>& lines, std::uint32_t first_visible)
{
    if (lines.empty()) return 0;
    const std::size_t line = std::min<std::size_t>(first_visible, lines.size() - 1);
    return lines[line > 0 ? line - 1 : 0].pitch();
}

// One line down: the pitch of the first visible line. 0 without lines.
template <typename CharT>
std::uint32_t line_down_distance(const line_table<CharT>& lines, std::uint32_t first_visible)
{
    if (lines.empty()) return 0;
    return lines[std::min<std::size_t>(first_visible, lines.size() - 1)].pitch();
}

// The lines that one wheel message scrolls: |delta x setting / 120|, at least
// one, and never more than there are lines.
constexpr std::uint32_t wheel_line_count(std::int32_t delta, std::uint32_t setting, std::size_t line_count)
{
    const std::int64_t product = std::int64_t{delta} * setting / 120;
    const std::uint64_t count = static_cast<std::uint64_t>(product < 0 ? -product : product);
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(count, 1, std::max<std::size_t>(line_count, 1)));
}

// The pitches of `count` lines: towards the end from the first visible line
// on, stopping after the last line; towards the start from the line before
// the first visible one back, stopping after line 0.
template <typename CharT>
std::uint64_t wheel_distance(const line_table<CharT>& lines, std::uint32_t first_visible, std::uint32_t count,
                             bool towards_end)
{
    std::uint64_t distance = 0;
    if (towards_end) {
        for (std::size_t i = first_visible; i < lines.size() && count > 0; ++i, --count) distance += lines[i].pitch();
    } else {
        for (std::size_t i = std::min<std::size_t>(first_visible, lines.size()); i > 0 && count > 0; --i, --count)
            distance += lines[i - 1].pitch();
    }
    return distance;
}

// A thumb position past 65535 comes only through the scroll bar's 32-bit
// track position; the message carries its low word. A track position whose
// low word is not the thumb belongs to no drag (a message sent by a program),
// and then the thumb is the position.
constexpr std::int32_t thumb_position(std::uint16_t thumb, std::int32_t track_position)
{
    return (static_cast<std::uint32_t>(track_position) & 0xFFFFu) == thumb ? track_position : std::int32_t{thumb};
}

} // namespace vellix
