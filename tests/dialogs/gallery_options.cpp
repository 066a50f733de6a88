// The gallery's pictures of the options sheet: one per page, with the options
// a first run has.

#include "app/settings_store.h"
#include "dialog_gallery.h"
#include "dialogs/options_sheet.h"
#include "res/appearance_ids.h"
#include "res/dialogs_ids.h"
#include "vellix_message_log.h"

namespace dialog_gallery {

namespace {

entry options_page(unsigned template_id, const char* name)
{
    return {template_id, name, [template_id](dialog_test::environment& env) -> shot {
                // The Themes page draws its sample in a text view control.
                if (!dialog_test::load_vellix()) return {};
                load_settings(env.shell.live);
                env.shell.live.LogfileDirectory = "C:\\Users\\ann\\AppData\\Roaming\\Ombrix Software\\Quillmere\\logs";
                auto* sheet = new COptionsSheet(&env.main());
                if (!sheet->Create(&env.main())) {
                    delete sheet;
                    return {};
                }
                sheet->SetActivePage(dialog_test::page_index(*sheet, template_id));
                return {sheet->GetSafeHwnd(), [sheet] { delete sheet; }};
            }};
}

}  // namespace

std::vector<entry> options_entries()
{
    return {
        options_page(IDD_THEMES_PAGE, "themes"),
        options_page(IDD_FORMAT_PAGE, "format"),
        options_page(IDD_WINDOWS_PAGE, "windows"),
        options_page(IDD_CONNECTION_PAGE, "connection"),
        options_page(IDD_MESSAGES_PAGE_1, "messages-1"),
        options_page(IDD_MESSAGES_PAGE_2, "messages-2"),
        options_page(IDD_MISCELLANEOUS_PAGE, "miscellaneous"),
    };
}

}  // namespace dialog_gallery
