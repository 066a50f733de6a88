#pragma once
// The options of one chat window. Every option is optional: unset, the window
// follows the program-wide setting of the same meaning (its look: the current
// theme); set, it overrides it. An option keeps whatever value it is given, in
// the tables or not; the component that reads it decides what it means.

#include <cstdint>
#include <type_traits>

#include "appearance/appearance.h"
#include "foundation/lib/vecarray.h"

// Empty for unset; one element for set. Set by assignment from option<T>(value),
// unset by clear().
template <typename T>
using option = lib::vecarray<T, 1>;

// The option's value when set, else the fallback (the program-wide setting).
template <typename T>
T effective(const option<T>& o, const std::type_identity_t<T>& fallback)
{
    return o.empty() ? fallback : o.front();
}

// An appearance is read in place; the fallback is the current theme's.
inline const appearance& effective(const option<appearance>& o, const appearance& fallback)
{
    return o.empty() ? fallback : o.front();
}

// 0 the ANSI code page, 1 UTF-8.
using encoding_mode = std::int32_t;
// 0 left, 1 centre, 2 right, 3 justified.
using alignment_mode = std::int32_t;
// 0 control codes stay in the text, 1 they are removed, 2 they become styles.
using formatting_mode = std::int32_t;

inline constexpr formatting_mode formatting_ignore = 0;
inline constexpr formatting_mode formatting_strip = 1;
inline constexpr formatting_mode formatting_display = 2;

// Top left corner of a frame: in the main window's MDI client area for a window
// inside the main frame, in screen coordinates for one on the desktop.
struct window_point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const window_point&) const = default;
};

struct window_size {
    std::int32_t cx = 0;
    std::int32_t cy = 0;

    bool operator==(const window_size&) const = default;
};

// Position and size are optional each on its own.
struct window_placement {
    option<window_point> position;
    option<window_size> size;
    bool iconic = false;  // minimised
    bool zoomed = false;  // maximised
};

// Option names, element names in appearances.xml and their order are one and
// the same: appearances_document.cpp lists them once.
struct window_settings {
    option<bool> on_desktop;
    option<bool> display_toolbar;
    option<bool> display_statusbar;
    option<window_placement> placement;
    option<appearance> display;
    option<encoding_mode> encoding;
    option<alignment_mode> alignment;
    option<formatting_mode> formatting;
    option<std::int32_t> paragraph_spacing_before;  // 0 none, 1 half a line, 2 a line, 3 one and a half, 4 two
    option<std::int32_t> paragraph_spacing_after;
    option<bool> paragraph_same_style_no_space;
    option<bool> show_joins;
    option<bool> show_parts;
    option<bool> show_quits;
};
