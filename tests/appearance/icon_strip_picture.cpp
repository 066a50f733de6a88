// Draws the fourteen icons as the program's controls show them and saves the
// picture, four times enlarged, as a PNG file (the one argument) for a person
// to look at: the top row through the first list on white, the bottom row
// through the third list on a theme with a coloured background.

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "appearance/image_lists.h"
#include "support/png_writer.h"

namespace {

constexpr int cell = 20;  // an icon and its gap
constexpr int width = icon_count * cell + 4;
constexpr int height = 2 * cell + 4;
constexpr int scale = 4;
constexpr COLORREF theme_colour = RGB(28, 52, 92);

void fill(HDC dc, int top, COLORREF colour)
{
    const HBRUSH brush = CreateSolidBrush(colour);
    const RECT area{0, top, width, top + cell + 2};
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: appearance_icons_picture OUTPUT.png\n");
        return 2;
    }
    theme_manager manager;
    theme coloured = manager.current_theme();
    coloured.background_colour = theme_colour;
    manager.change_theme(manager.current_theme(), coloured);
    const image_lists lists(manager);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::uint32_t* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    const HGDIOBJ old = SelectObject(dc, picture);
    fill(dc, 0, RGB(255, 255, 255));
    fill(dc, cell + 2, theme_colour);
    for (int icon = 0; icon < icon_count; ++icon) {
        ImageList_Draw(lists.small_icons(), icon, dc, 4 + icon * cell, 4, ILD_NORMAL);
        ImageList_Draw(lists.tree_icons(), icon, dc, 4 + icon * cell, cell + 4, ILD_NORMAL);
    }
    GdiFlush();

    std::vector<unsigned char> rgb;
    for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < width * scale; ++x) {
            const std::uint32_t p = bits[(y / scale) * width + x / scale];
            rgb.insert(rgb.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                   static_cast<unsigned char>(p)});
        }
    }
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);

    const std::string file = png_test::rgb_file(rgb.data(), width * scale, height * scale);
    FILE* out = std::fopen(argv[1], "wb");
    const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (!out || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
