#pragma once
// Where a background image goes in the client area for each of the eight
// placements, and which tiles of a tiled image meet a rectangle. No
// window-system calls; products are formed in 64 bits before the division that
// follows them, and divisions truncate toward zero.

#include "vellix/line_placement.h"

#include <algorithm>
#include <cstdint>

namespace vellix {

enum class background_placement_value : std::int32_t {
    top_left = 0,
    top_right = 1,
    bottom_left = 2,
    bottom_right = 3,
    centred = 4,
    tiled = 5,
    fitted = 6,
    stretched = 7,
};

struct background_layout {
    enum class drawing { none, unscaled, tiled, scaled };

    // The parent's brush fills the update rectangle first.
    bool fill = true;
    drawing image = drawing::none;
    // Where the whole image goes: x, y and, for a scaled image, its drawn size.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// client_* is the client size, image_* the bitmap's. An image of no size, or a
// placement outside 0 to 7, draws nothing over the brush.
inline background_layout place_background(std::int32_t placement, std::int32_t client_width,
                                          std::int32_t client_height, std::int32_t image_width,
                                          std::int32_t image_height)
{
    using drawing = background_layout::drawing;
    const std::int64_t cw = client_width;
    const std::int64_t ch = client_height;
    const std::int64_t w = image_width;
    const std::int64_t h = image_height;
    background_layout result;
    if (w <= 0 || h <= 0) return result;
    const auto unscaled = [&](std::int64_t x, std::int64_t y) {
        result.image = drawing::unscaled;
        result.x = clamp_to_int32(x);
        result.y = clamp_to_int32(y);
        result.width = image_width;
        result.height = image_height;
    };
    const auto scaled = [&](std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
        result.image = drawing::scaled;
        result.x = clamp_to_int32(x);
        result.y = clamp_to_int32(y);
        result.width = clamp_to_int32(width);
        result.height = clamp_to_int32(height);
    };
    switch (static_cast<background_placement_value>(placement)) {
    case background_placement_value::top_left: unscaled(0, 0); break;
    case background_placement_value::top_right: unscaled(cw - w, 0); break;
    case background_placement_value::bottom_left: unscaled(0, ch - h); break;
    case background_placement_value::bottom_right: unscaled(cw - w, ch - h); break;
    case background_placement_value::centred: unscaled((cw - w) / 2, (ch - h) / 2); break;
    case background_placement_value::tiled:
        result.fill = false;
        unscaled(0, 0);
        result.image = drawing::tiled;
        break;
    case background_placement_value::fitted:
        // The client area's shorter side decides, not the aspect ratios.
        if (cw < ch) {
            const std::int64_t height = h * cw / w;
            scaled(0, (ch - height) / 2, cw, height);
        } else {
            const std::int64_t width = w * ch / h;
            scaled((cw - width) / 2, 0, width, ch);
        }
        break;
    case background_placement_value::stretched:
        result.fill = false;
        scaled(0, 0, cw, ch);
        break;
    default: break;
    }
    return result;
}

// The columns and rows of the tiles, each tile_width by tile_height from the
// client origin, that lie in the client area and meet the area.
struct tile_span {
    std::int32_t first_column = 0;
    std::int32_t end_column = 0; // exclusive
    std::int32_t first_row = 0;
    std::int32_t end_row = 0;
};

inline tile_span tiles_meeting(const paint_rect& area, std::int32_t client_width, std::int32_t client_height,
                               std::int32_t tile_width, std::int32_t tile_height)
{
    tile_span span;
    if (tile_width <= 0 || tile_height <= 0) return span;
    const auto range = [](std::int64_t from, std::int64_t to, std::int64_t limit, std::int64_t size,
                          std::int32_t& first, std::int32_t& end) {
        from = std::max<std::int64_t>(from, 0);
        to = std::min<std::int64_t>(to, limit);
        if (from >= to) return;
        first = clamp_to_int32(from / size);
        end = clamp_to_int32((to + size - 1) / size);
    };
    range(area.left, area.right, client_width, tile_width, span.first_column, span.end_column);
    range(area.top, area.bottom, client_height, tile_height, span.first_row, span.end_row);
    if (span.first_column >= span.end_column || span.first_row >= span.end_row) return tile_span{};
    return span;
}

} // namespace vellix
