#pragma once
// Where the laid-out lines stand in the client area: the vertical placement
// that painting draws with, the horizontal start of a line by the alignment,
// the spreading of a justified line's spare pixels over its spaces, and the
// line under a point with the snapping rule of a drag, which must find the
// lines exactly where painting put them.
//
// No window-system calls: the window's sizes and style bits come in as
// numbers. Line offsets are relative to the top of the text area (the client
// area less `margin` on every side); points are in client coordinates. Sums
// that a huge window or image could push past 32 bits are formed in 64 bits.

#include "vellix/line_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vellix {

// The window style bits that the control reads.
namespace view_style {
inline constexpr std::uint32_t alignment_mask = 0x0003;
inline constexpr std::uint32_t centre = 0x0001; // ES_CENTER
inline constexpr std::uint32_t right = 0x0002; // ES_RIGHT
inline constexpr std::uint32_t justify = 0x0003; // VXS_JUSTIFY: both of the above
inline constexpr std::uint32_t no_hide_selection = 0x0100; // ES_NOHIDESEL
inline constexpr std::uint32_t read_only = 0x0800; // ES_READONLY
inline constexpr std::uint32_t vertical_centre = 0x4000; // VXS_VCENTER
inline constexpr std::uint32_t bottom = 0x8000; // VXS_BOTTOM
inline constexpr std::uint32_t tab_stop = 0x10000; // WS_TABSTOP
} // namespace view_style

struct view_geometry {
    std::int32_t margin = 2;
    std::int32_t client_width = 0;
    std::int32_t client_height = 0;
    std::uint32_t style = 0;

    std::int32_t text_width() const { return client_width - 2 * margin; }
    std::int32_t text_height() const { return client_height - 2 * margin; }
    std::uint32_t alignment() const { return style & view_style::alignment_mask; }
};

struct client_point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A rectangle; left and top inside, right and bottom outside.
struct paint_rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool contains(std::int32_t x, std::int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
    friend bool operator==(const paint_rect&, const paint_rect&) = default;
};

struct line_placement {
    std::uint32_t first = 0; // index of the first line drawn
    std::int32_t offset = 0; // its top in the text area; negative when it starts above it
};

constexpr std::int32_t clamp_to_int32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Halving that rounds down, also for negative values.
constexpr std::int64_t half_rounded_down(std::int64_t value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

// The first line drawn and its top. A vertically centred page (only when it is
// shorter than the client height) is centred in the whole client height. A
// bottom-placed page ends at the text area's bottom edge, and with pull_in the
// lines before it are drawn above it while there is room, the last of them
// possibly starting above the text area. The line search below does not pull
// lines in: a point above the first visible line finds that line.
template <typename CharT>
line_placement place_lines_vertically(const line_table<CharT>& lines, const view_geometry& view,
                                      std::uint32_t first_visible, std::uint32_t page_height, bool pull_in = true)
{
    line_placement placement{first_visible, 0};
    const std::int64_t page = page_height;
    if ((view.style & view_style::vertical_centre) && page < view.client_height) {
        placement.offset = clamp_to_int32(half_rounded_down(view.client_height - page) - view.margin);
        return placement;
    }
    if (view.style & view_style::bottom) {
        std::int64_t offset = std::int64_t{view.client_height} - page - 2 * std::int64_t{view.margin};
        if (pull_in) {
            while (offset > 0 && placement.first > 0 && placement.first <= lines.size()) {
                --placement.first;
                offset -= lines[placement.first].pitch();
            }
        }
        placement.offset = clamp_to_int32(offset);
    }
    return placement;
}

// The line whose box holds the point's height, the height first brought into
// the client area; the last line when the point lies below them all; 0
// without lines. The box of a line runs from its top to the top of the next.
template <typename CharT>
std::uint32_t line_at_y(const line_table<CharT>& lines, const view_geometry& view, std::uint32_t first_visible,
                        std::uint32_t page_height, std::int32_t y)
{
    if (lines.empty()) return 0;
    const std::int64_t clamped = std::clamp<std::int64_t>(y, 0, std::max<std::int64_t>(view.client_height - 1, 0));
    const std::int64_t text_y = clamped - view.margin;
    const line_placement placement = place_lines_vertically(lines, view, first_visible, page_height, false);
    std::uint32_t i = placement.first;
    std::int64_t offset = placement.offset;
    while (i < lines.size() && offset < view.client_height) {
        const std::int64_t below = offset + lines[i].pitch();
        if (below > text_y) break;
        offset = below;
        ++i;
    }
    return i < lines.size() ? i : static_cast<std::uint32_t>(lines.size() - 1);
}

// The top-left corner of a line's box in client coordinates. A line above the
// first one drawn gets the top of the first one drawn.
template <typename CharT>
client_point line_origin(const line_table<CharT>& lines, const view_geometry& view, std::uint32_t first_visible,
                         std::uint32_t page_height, std::uint32_t line)
{
    const line_placement placement = place_lines_vertically(lines, view, first_visible, page_height);
    std::int64_t offset = placement.offset;
    for (std::uint32_t i = placement.first; i < line && i < lines.size(); ++i) offset += lines[i].pitch();
    return {view.margin, clamp_to_int32(offset + view.margin)};
}

enum class line_side { begin, end };

// Which end of a line a point that hit no character snaps to: the beginning
// above the line or before its text, the end below it or after its text.
template <typename CharT>
line_side snap_to_line(const line_record<CharT>& line, std::int32_t top, const view_geometry& view,
                       client_point point)
{
    if (point.y < top) return line_side::begin;
    if (std::int64_t{point.y} >= std::int64_t{top} + line.pitch()) return line_side::end;
    std::int64_t threshold = view.margin;
    switch (view.alignment()) {
    case view_style::centre: threshold = (std::int64_t{view.client_width} - line.width) / 2; break;
    case view_style::right: threshold = std::int64_t{view.client_width} - line.width - view.margin; break;
    default: break;
    }
    return point.x < threshold ? line_side::begin : line_side::end;
}

// The text-area x at which a line of the given width (the effects included)
// starts. Justified lines start at 0 like left-aligned ones; a centred line
// wider than the client area is cut on both sides.
inline std::int32_t line_start_x(const view_geometry& view, std::int32_t effective_width)
{
    switch (view.alignment()) {
    case view_style::centre:
        return clamp_to_int32(half_rounded_down(std::int64_t{view.client_width} - effective_width) - view.margin);
    case view_style::right:
        return clamp_to_int32(std::int64_t{view.client_width} - effective_width - 2 * std::int64_t{view.margin});
    default: return 0;
    }
}

// Hands the spare pixels of a justified line out to its spaces so that they
// add up exactly: the k-th of n spaces gets q + 1 pixels when
// floor(k r / n) > floor((k - 1) r / n), else q (q and r the quotient and
// remainder of spare / n). 3 spaces and 2 pixels give 0, 1, 1.
class justification {
public:
    justification(std::uint32_t spaces, std::uint32_t spare)
        : count_(spaces), quotient_(spaces ? spare / spaces : 0), remainder_(spaces ? spare % spaces : 0)
    {
        previous_ = step();
    }

    // The extra pixels of the next space.
    std::int32_t next_space()
    {
        const std::int64_t handed_out = step();
        const std::int64_t extra = handed_out - previous_;
        previous_ = handed_out;
        return clamp_to_int32(extra);
    }

private:
    std::int64_t step()
    {
        error_ += remainder_;
        const std::int64_t result = total_;
        if (error_ < count_) {
            total_ += quotient_;
        } else {
            error_ -= count_;
            total_ += quotient_ + 1;
        }
        return result;
    }

    std::uint32_t count_;
    std::uint32_t quotient_;
    std::uint32_t remainder_;
    std::uint32_t error_ = 0;
    std::int64_t total_ = 0;
    std::int64_t previous_ = 0;
};

} // namespace vellix
