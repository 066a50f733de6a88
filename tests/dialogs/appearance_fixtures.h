#pragma once
// Looks for the appearance dialogs' tests and pictures: a theme whose every
// colour differs and whose categories have styles of their own, and a small
// PNG background written at run time.

#include <windows.h>

#include <string>
#include <vector>

#include "appearance/theme.h"
#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "support/png_writer.h"

namespace dialog_test {

inline theme distinct_theme()
{
    theme t;
    t.name = "Dusk";
    t.font_face = "Tahoma";
    t.font_height = -12;
    t.category_styles = {{
        {make_colour(0, 0, 160), font_style_bold},                          // Normal
        {make_colour(160, 0, 160), font_style_bold | font_style_italic},    // Action
        {make_colour(0, 128, 0), font_style_bold},                          // Join
        {make_colour(0, 128, 128), 0},                                      // Part
        {make_colour(128, 0, 0), font_style_italic},                        // Quit
        {make_colour(128, 64, 0), font_style_bold},                         // Notice
        {make_colour(200, 0, 0), font_style_bold | font_style_underline},   // Kick
        {make_colour(0, 100, 200), font_style_bold},                        // Mode
        {make_colour(90, 90, 90), 0},                                       // Other
        {make_colour(0, 0, 255), font_style_underline},                     // Hyperlink
    }};
    t.outline = true;
    t.outline_colour = make_colour(255, 255, 160);
    t.shadow = true;
    t.shadow_colour = make_colour(170, 170, 170);
    t.background_colour = make_colour(255, 240, 200);
    t.background_image_position = image_tiled;
    return t;
}

// A file of the folder with these bytes; its path in UTF-8, as a theme names it.
inline std::string write_file(const std::wstring& folder, const wchar_t* name, const std::string& content)
{
    const std::wstring path = folder + name;
    rewrite_stored_file(path, content);
    return utf16_to_utf8(path);
}

// A 16 x 16 checker of two pale colours as a PNG file in the folder.
inline std::string write_checker_png(const std::wstring& folder, const wchar_t* name)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
            pixels.insert(pixels.end(), {static_cast<unsigned char>(dark ? 200 : 240),
                                         static_cast<unsigned char>(dark ? 225 : 240), 255});
        }
    return write_file(folder, name, png_test::rgb_file(pixels.data(), 16, 16));
}

}  // namespace dialog_test
