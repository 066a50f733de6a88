// Draws the fourteen icons as the program's controls show them and saves the
// picture, four times enlarged, as a PNG file (the one argument) for a person
// to look at: the top row through the first list on white, the bottom row
// through the third list on a theme with a coloured background.

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "appearance/image_lists.h"
#include "support/dib_canvas.h"
#include "support/png_writer.h"

namespace {

constexpr int cell = 20;  // an icon and its gap
constexpr int width = icon_count * cell + 4;
constexpr int height = 2 * cell + 4;
constexpr int scale = 4;
constexpr COLORREF theme_colour = RGB(28, 52, 92);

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

    const dib_canvas picture(width, height, RGB(255, 255, 255));
    picture.fill_rect({0, cell + 2, width, height}, theme_colour);
    for (int icon = 0; icon < icon_count; ++icon) {
        ImageList_Draw(lists.small_icons(), icon, picture.dc(), 4 + icon * cell, 4, ILD_NORMAL);
        ImageList_Draw(lists.tree_icons(), icon, picture.dc(), 4 + icon * cell, cell + 4, ILD_NORMAL);
    }

    const std::string file = png_test::rgb_file(picture.rgb(scale).data(), width * scale, height * scale);
    FILE* out = std::fopen(argv[1], "wb");
    const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (!out || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
