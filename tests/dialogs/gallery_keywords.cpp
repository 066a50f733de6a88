// The gallery's pictures of the keyword editor over a theme with a background
// image (a soft grid written to a temporary PNG file at run time), and of the
// keyword manager.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "appearance/theme_manager.h"
#include "dialog_gallery.h"
#include "dialogs/edit_keyword_dialog.h"
#include "dialogs/manage_keywords_dialog.h"
#include "res/dialogs_ids.h"
#include "support/screen_capture.h"

namespace dialog_gallery {

namespace {

// Prepares the keyword editor over a theme with a tiled picture, and the keyword manager over six
// keywords with one disabled. The editor's path writes the grid to a PNG in the temporary folder,
// names that file in a new theme, adds the theme, stores a keyword and opens the dialog on the
// stored entry. The manager's path fills the shell's keyword list first and then selects a row.
// Theme and keywords go in before their dialog opens.
std::string grid_image()
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::string path;
    for (const wchar_t* c = folder; *c; ++c) path += static_cast<char>(*c);
    path += "quillmere-gallery-grid.png";
    // 48 is a multiple of the 12-pixel spacing, so lines fall at 0, 12, 24 and 36 and the next
    // tile carries on at 48 without a wider or narrower gap.
    const int size = 48;
    std::vector<unsigned char> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool line = x % 12 == 0 || y % 12 == 0;
            // Three bytes for each pixel, row by row: 48 * 48 * 3 = 6912 in all, which has to
            // agree with the size given to write_png.
            pixels.push_back(line ? 150 : 236);
            pixels.push_back(line ? 180 : 242);
            pixels.push_back(line ? 225 : 250);
        }
    // An empty path stands for a picture that could not be written.
    return test_support::write_png(path.c_str(), pixels, size, size) ? path : std::string();
}

shot keyword(dialog_test::environment& env)
{
    // Loaded once and kept, as nothing here frees it. Without the library there is no picture, and
    // later calls see the same null.
    static const HMODULE vellix = LoadLibraryW(L"Vellix.dll");
    if (!vellix) return {};
    theme look;
    look.name = "Gallery grid";
    look.font_face = "Tahoma";
    look.font_height = -13;
    look.background_colour = 0xFAF2EC;
    look.background_image = grid_image();
    look.background_image_position = image_tiled;
    look.category_styles[category_normal] = {0x503010, 0};
    env.shell.themes().add_theme(look, true);

    keyword_entry entry;
    entry.keyword = "quillmere";
    entry.foreground = 0xFFFFFF;
    entry.background = 0x2020C0;
    entry.style = 1;
    entry.play_sound = true;
    entry.sound_file = "C:\\Windows\\Media\\ding.wav";
    env.shell.keywords().add(entry);
    // The editor gets the entry found in the list, not the local one it was filled from.
    return open_modeless<CEditKeywordDialog>(IDD_EDIT_KEYWORD, env, env.shell.keywords(),
                                             env.shell.keywords().find("quillmere"), &env.main());
}

// The manager over its own keywords, one of them disabled, in a list of their own.
shot manager(dialog_test::environment& env)
{
    keyword_list& keywords = env.shell.keywords();
    for (const char* word : {"quillmere", "tea", "release", "meeting", "Ann", "deadline"}) {
        keyword_entry entry;
        entry.keyword = word;
        // The string_view makes this a comparison of text; two char pointers would compare
        // addresses.
        entry.enabled = std::string_view(word) != "meeting";
        keywords.add(entry);
    }
    shot opened = open_modeless<CManageKeywordsDialog>(IDD_MANAGE_KEYWORDS, env, keywords, &env.main());
    // Row 1 is the second row, counted from zero.
    if (opened.window)
        ListView_SetItemState(GetDlgItem(opened.window, IDC_KEYWORD_LIST), 1, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    return opened;
}

}  // namespace

std::vector<entry> keyword_entries()
{
    return {{IDD_EDIT_KEYWORD, "grid-theme", keyword}, {IDD_MANAGE_KEYWORDS, "manage-keywords", manager}};
}

}  // namespace dialog_gallery
