#pragma once
// appearance: the complete look of a chat window (font, a colour and a font
// style for each message category, outline, shadow, background). It is what a
// theme holds and what a window's own `display` option overrides it with.
// Colours are in the Win32 COLORREF layout so that the record needs no Windows
// header.

#include <array>
#include <cstdint>
#include <string>

using colour_ref = std::uint32_t;

constexpr colour_ref make_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return colour_ref{red} | (colour_ref{green} << 8) | (colour_ref{blue} << 16);
}

inline constexpr colour_ref white_colour = make_colour(255, 255, 255);

// Index into appearance::category_styles, and the category of every style run a
// view sends to its text view window.
enum text_category : std::int32_t {
    category_normal = 0,
    category_action,
    category_join,
    category_part,
    category_quit,
    category_notice,
    category_kick,
    category_mode,
    category_other,
    category_hyperlink,
};

inline constexpr int text_category_count = 10;

// Bits of a font style, in any combination. The text view leaves inverse out
// when it picks a font; it is kept and edited like the others.
inline constexpr std::int32_t font_style_bold = 1;
inline constexpr std::int32_t font_style_italic = 2;
inline constexpr std::int32_t font_style_underline = 4;
inline constexpr std::int32_t font_style_inverse = 8;

// Where the background image goes; values outside the table are kept as they are.
inline constexpr std::int32_t image_top_left = 0;
inline constexpr std::int32_t image_top_right = 1;
inline constexpr std::int32_t image_bottom_left = 2;
inline constexpr std::int32_t image_bottom_right = 3;
inline constexpr std::int32_t image_centred = 4;
inline constexpr std::int32_t image_tiled = 5;
inline constexpr std::int32_t image_fitted = 6;  // stretched, keeping the aspect ratio
inline constexpr std::int32_t image_stretched = 7;

struct category_style {
    colour_ref text_colour = 0;
    std::int32_t font_style = font_style_bold;

    bool operator==(const category_style&) const = default;
};

inline constexpr std::array<category_style, text_category_count> default_category_styles{{
    {make_colour(0, 0, 0), font_style_bold},
    {make_colour(204, 0, 153), font_style_bold},
    {make_colour(255, 102, 0), font_style_bold},
    {make_colour(0, 102, 204), font_style_bold},
    {make_colour(0, 51, 102), font_style_bold},
    {make_colour(0, 153, 0), font_style_bold},
    {make_colour(128, 0, 0), font_style_bold},
    {make_colour(51, 204, 255), font_style_bold},
    {make_colour(102, 51, 0), font_style_bold},
    {make_colour(128, 128, 128), font_style_underline},
}};

struct appearance {
    std::string font_face = "Arial";
    std::int32_t font_height = -11;  // LOGFONT height: negative is the character height
    std::uint8_t font_charset = 0;   // LOGFONT character set
    std::array<category_style, text_category_count> category_styles = default_category_styles;
    bool outline = false;
    colour_ref outline_colour = white_colour;
    bool shadow = false;
    colour_ref shadow_colour = white_colour;
    colour_ref background_colour = white_colour;
    std::string background_image;  // a PNG path; empty for none
    std::int32_t background_image_position = image_tiled;

    bool operator==(const appearance&) const = default;
};
