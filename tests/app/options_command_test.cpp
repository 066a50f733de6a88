// The options command: the sheet runs modal over the main window on the
// application's own options, and what it applies reaches the application.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/app_test_support.h"
#include "appearance/background_image_cache.h"
#include "foundation/text_conversion.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/options_sheet.h"
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/mdi.h"
#include "framework/ui_hooks.h"
#include "framework/view.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "support/png_writer.h"

namespace {

using namespace app_test;

// A chat view's stand-in: what it was told.
class recording_view : public CView {
public:
    // Every call is appended in order with its hint and hint object, so a test can clear the list
    // and then compare it with a whole expected sequence, which catches extra calls as well as
    // missing ones.
    std::vector<std::pair<LPARAM, LPARAM>> updates;

    void OnUpdate(CView*, LPARAM hint, LPARAM hint_object) override { updates.emplace_back(hint, hint_object); }
};

// Runs the options command with the sheet driven by `drive`, which returns
// after pressing the sheet's OK or Cancel.
void run_options(test_app& app, const std::function<void(COptionsSheet&)>& drive)
{
    // Starting from the hooks in force keeps the others as they are; only modal_dialog is replaced
    // for this command.
    fw::ui_hooks hooks = fw::current_ui_hooks();
    // The hook takes the place of the modal loop: `drive` runs while the command is still inside
    // its modal call. It captures by reference, which holds because the command is sent and
    // finished before this function returns. A window of another type fails the test but still
    // gets an answer, so nothing waits for a user.
    hooks.modal_dialog = [&](CWnd& window, UINT) -> INT_PTR {
        if (auto* sheet = dynamic_cast<COptionsSheet*>(&window))
            drive(*sheet);
        else
            ADD_FAILURE() << "not the options sheet";
        return IDCANCEL;
    };
    const fw::scoped_ui_hooks scoped(hooks);
    // SendMessage returns only when the command has been handled, so callers can check the results
    // straight after run_options.
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_OPTIONS);
}

TEST(OptionsCommand, TheDialogsWorkOnTheApplicationsOwnOptionsListsAndLooks)
{
    // The profile is declared before the application and so outlives it: locals are destroyed in
    // reverse order.
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());
    dialog_shell& shell = get_dialog_shell();
    // Addresses are compared, not values: a copy with equal contents would fail, since changes
    // made through it would not reach the application.
    EXPECT_EQ(&shell.core(), &app.core());
    EXPECT_EQ(&shell.live_settings(), &app.settings);
    EXPECT_EQ(&shell.themes(), app.theme_manager.get());
    EXPECT_EQ(&shell.images(), app.image_lists.get());
    EXPECT_EQ(&shell.window_settings(), &app.window_settings_table);
    EXPECT_EQ(&shell.keywords(), &app.keyword_list);
    EXPECT_EQ(&shell.favourites(), &app.favourites());
    app.end();
}

TEST(OptionsCommand, EveryOpenDocumentHearsOnceThatTheOptionsChanged)
{
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());
    auto made = std::make_unique<CMultiDocTemplate>(IDR_CHILD_FRAME, fw::make_document<CDocument>(),
                                                    fw::make_frame<CMDIChildWnd>(), fw::make_view<recording_view>());
    // The plain pointer is taken before ownership moves to the application on the next line, after
    // which `made` is empty.
    CDocTemplate* chat = made.get();
    app.AddDocTemplate(std::move(made));
    std::vector<recording_view*> views;
    for (int i = 0; i < 2; ++i) {
        CDocument* document = chat->OpenDocumentFile(nullptr);
        ASSERT_NE(document, nullptr);
        views.push_back(dynamic_cast<recording_view*>(document->GetFirstView()));
        // Updates that came while the document was opening are dropped, so that only those caused
        // by the command are counted.
        views.back()->updates.clear();
    }
    std::vector<CDocument*> documents;
    app.GetDocuments(documents);
    EXPECT_EQ(documents.size(), 2u);

    run_options(app, [](COptionsSheet& sheet) {
        sheet.SetActivePage(1);   // two pages apply
        sheet.PressButton(PSBTN_OK);
    });
    // One pair, hint 0 with object 1, is expected in each view. If each of the two applied pages
    // sent its own notice, the list would hold two pairs and the comparison would fail.
    for (const recording_view* view : views)
        EXPECT_EQ(view->updates, (std::vector<std::pair<LPARAM, LPARAM>>{{0, 1}}));
    app.CloseAllDocuments(FALSE);
    app.end();
}

TEST(OptionsCommand, RunsTheSheetModalAndItsFloodOptionsDriveTheApplicationsTimer)
{
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());
    // The checks inside the lambda run only if the sheet opens. Without this count, a command that
    // did nothing would skip them silently.
    int runs = 0;
    run_options(app, [&](COptionsSheet& sheet) {
        ++runs;
        // This is seen from inside the hook, so the main window is disabled by the code around the
        // modal call; the check after the run shows that it is enabled again.
        EXPECT_FALSE(app.m_pMainWnd->IsWindowEnabled());
        const int misc_page = sheet.GetPageCount() - 1;   // the miscellaneous page is the last
        sheet.SetActivePage(misc_page);
        const HWND misc = sheet.GetPage(misc_page)->GetSafeHwnd();
        // BM_CLICK acts as a user's click and notifies the page, which setting the check state
        // alone would not do. The box starts checked, so this click clears it and the one after
        // Apply sets it again.
        SendDlgItemMessageW(misc, IDC_MISC_FLOOD_PREVENTION, BM_CLICK, 0, 0);
        // Apply leaves the sheet open, so the same page handle serves for the second change.
        sheet.PressButton(PSBTN_APPLYNOW);
        EXPECT_FALSE(app.settings.FloodPrevention);
        EXPECT_EQ(app.flood_prevention_timer(), nullptr);

        SendDlgItemMessageW(misc, IDC_MISC_FLOOD_PREVENTION, BM_CLICK, 0, 0);
        SetDlgItemTextW(misc, IDC_MISC_FLOOD_DELAY, L"200");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(app.m_pMainWnd->IsWindowEnabled());
    ASSERT_NE(app.flood_prevention_timer(), nullptr);
    EXPECT_EQ(app.flood_prevention_timer()->interval(), 200u);
    EXPECT_TRUE(app.core().sessions().flood_prevention());
    // The default of 0 makes a missing value fail. The value is read before app.end(), so it has
    // to be stored by OK and not by the exit.
    EXPECT_EQ(app.GetProfileInt(L"Settings", L"FloodPreventionDelay", 0), 200u);
    app.end();
}

TEST(OptionsCommand, OpeningTheSheetDecodesTheThemesBackgroundImageAtMostOnce)
{
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());
    // Three bytes for each pixel of a 2 by 2 image, 12 in all.
    const unsigned char pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::wstring path = profile.root() + L"back.png";
    write_file(path, png_test::rgb_file(pixels, 2, 2));
    theme changed = app.GetCurrentTheme();
    changed.background_image = utf16_to_utf8(path);
    app.theme_manager->change_theme(app.GetCurrentTheme(), changed);

    // The counter runs for the whole process, so the difference from `before` is taken. It is read
    // before Cancel and covers just the opening and the two page changes.
    const auto decodes_while_open = [&app] {
        const std::uint64_t before = background_images().decodes();
        std::uint64_t open = 0;
        run_options(app, [&](COptionsSheet& sheet) {
            sheet.SetActivePage(1);
            sheet.SetActivePage(0);
            open = background_images().decodes() - before;
            sheet.PressButton(PSBTN_CANCEL);
        });
        return open;
    };
    EXPECT_EQ(decodes_while_open(), 1u) << "the Themes page's sample, however often it is shown";
    // A window that shows the image already shares it with the sample.
    const shared_bitmap shown = background_images().acquire(utf16_to_utf8(path));
    ASSERT_TRUE(shown);
    EXPECT_EQ(decodes_while_open(), 0u);
    app.end();
}

}  // namespace
