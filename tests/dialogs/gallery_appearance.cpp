// The gallery's pictures of the appearance dialogs, in a theme whose every
// colour differs, with outline, shadow and a tiled PNG background made at run
// time.

#include <string>

#include "appearance_fixtures.h"
#include "dialog_gallery.h"
#include "dialogs/edit_appearance_dialog.h"
#include "dialogs/font_style_dialog.h"
#include "res/appearance_ids.h"
#include "support/temp_folder.h"
#include "vellix_message_log.h"

namespace dialog_gallery {

namespace {

// The gallery's theme, its background image in a folder that lasts the run.
theme gallery_theme()
{
    static temp_folder folder;
    static const std::string image = dialog_test::write_checker_png(folder.path(), L"checker.png");
    theme t = dialog_test::distinct_theme();
    t.background_image = image;
    return t;
}

shot font_style(dialog_test::environment& env)
{
    auto* dialog = new CFontStyleDialog(&env.main());
    dialog->set_style(9);  // bold and inverse
    if (!dialog->CreateModeless(IDD_FONT_STYLE, &env.main())) return {};
    const HWND window = dialog->m_hWnd;
    return {window, [window] { DestroyWindow(window); }};
}

entry edit_appearance(unsigned template_id, const char* name, int mode, bool existing)
{
    return {template_id, name, [=](dialog_test::environment& env) -> shot {
                if (!dialog_test::load_vellix()) return {};
                return open_modeless<CEditAppearanceDialog>(template_id, env, mode, existing, gallery_theme(),
                                                            &env.main());
            }};
}

}  // namespace

std::vector<entry> appearance_entries()
{
    return {
        {IDD_FONT_STYLE, "bold-inverse", font_style},
        edit_appearance(IDD_EDIT_THEME, "new", CEditAppearanceDialog::edit_theme, false),
        edit_appearance(IDD_EDIT_APPEARANCE, "window", CEditAppearanceDialog::edit_appearance, true),
    };
}

}  // namespace dialog_gallery
