#pragma once
// The options sheet run modeless over the harness's main window, its buttons
// pressed as the user presses them, with the options saved to the registry
// key of the harness's application and a data folder of its own.

#include <windows.h>

#include <memory>
#include <string>

#include "app/settings_store.h"
#include "dialog_fixture.h"
#include "dialogs/options_sheet.h"
#include "foundation/text_conversion.h"
#include "irc/irc_message.h"
#include "irc/message_format.h"
#include "model/settings.h"
#include "res/appearance_ids.h"
#include "res/dialogs_ids.h"
#include "support/temp_folder.h"
#include "vellix_message_log.h"

namespace dialog_test {

// The pages, by their templates.
enum options_page : UINT {
    themes_page = IDD_THEMES_PAGE,
    format_page = IDD_FORMAT_PAGE,
    windows_page = IDD_WINDOWS_PAGE,
    connection_page = IDD_CONNECTION_PAGE,
    messages_page_1 = IDD_MESSAGES_PAGE_1,
    messages_page_2 = IDD_MESSAGES_PAGE_2,
    misc_page = IDD_MISCELLANEOUS_PAGE,
};

class OptionsTest : public DialogTest {
protected:
    OptionsTest()
    {
        // The options of a first run, with a log folder of the test's own.
        load_settings(env.shell.live);
        env.shell.live.LogfileDirectory = utf16_to_utf8(data.path() + L"logs");
        env.shell.on_save = [](const settings& options) { save_settings(options); };
        env.shell.core().data_folder = utf16_to_utf8(data.path());
    }
    ~OptionsTest() override
    {
        sheet.reset();
        message_display = saved_display_;
        own_quit_message = saved_quit_message_;
    }

    void open()
    {
        // The Themes page shows its sample in a text view control.
        ASSERT_TRUE(load_vellix());
        sheet = std::make_unique<COptionsSheet>(&env.main());
        ASSERT_TRUE(sheet->Create(&env.main()));
    }

    // The Themes page, shown first, turns Apply on as it opens; applying once
    // lets a test see what its own steps change.
    void open_with_apply_off()
    {
        open();
        press(PSBTN_APPLYNOW);
        ASSERT_FALSE(apply_enabled());
    }
    // Shows the page and returns its window.
    HWND page(options_page which) const
    {
        const int index = page_index(*sheet, which);
        if (index < 0) return nullptr;
        sheet->SetActivePage(index);
        return sheet->GetPage(index)->GetSafeHwnd();
    }
    CPropertyPage* page_object(options_page which) const { return sheet->GetPage(page_index(*sheet, which)); }
    HWND sheet_button(int id) const { return GetDlgItem(sheet->GetSafeHwnd(), id); }
    bool apply_enabled() const { return IsWindowEnabled(sheet_button(0x3021)) != FALSE; }
    void press(int button) const { sheet->PressButton(button); }
    // The sheet ended itself (OK or Cancel).
    bool ended() const { return sheet->SendMessage(PSM_GETCURRENTPAGEHWND) == 0; }

    // What a press that the page refused leaves: one message (starting with
    // that text), the focus on the field, nothing saved.
    void expect_refused(HWND page, int id, const std::wstring& message) const
    {
        ASSERT_EQ(env.boxes.size(), 1u);
        EXPECT_EQ(env.boxes[0].text.substr(0, message.size()), message);
        EXPECT_EQ(GetFocus(), GetDlgItem(page, id));
        EXPECT_TRUE(env.shell.saves.empty());
    }

    // What the registry holds now.
    static settings stored()
    {
        settings options;
        load_settings(options);
        return options;
    }

    temp_folder data;
    std::unique_ptr<COptionsSheet> sheet;

private:
    // What the pages hand over to the message texts, put back afterwards.
    message_display_settings saved_display_ = message_display;
    std::string saved_quit_message_ = own_quit_message;
};

}  // namespace dialog_test
