#pragma once
// A record with the text view's style-run fields, for code built where the
// Windows headers are not.

#include <cstdint>

struct plain_style_run {
    std::uint32_t begin;
    std::uint32_t end;
    std::int32_t category;
    std::uint32_t font_style;
    std::uint32_t text_colour;
    std::uint8_t has_background;
    std::uint32_t background_colour;
};
