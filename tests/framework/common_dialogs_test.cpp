/*
 * Tests the wrappers around the system's file, colour and font dialogs, and the message box and
 * folder prompts, mostly without showing them. A test installs hooks that stand in for the dialog:
 * they copy what the wrapper put in the request, write an answer into it and return whether the
 * user accepted. The test then checks the request and what the wrapper's getters return. The last
 * test posts a quit during each prompt and expects it to override the answer.
 */
#include "framework/common_dialogs.h"
#include "framework/common_dialog_library.h"
#include "framework/ui_hooks.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>

namespace {

// The NUL-separated strings of a filter, each followed by "|".
std::wstring filter_pairs(const wchar_t* filter)
{
    // The list ends at an empty string, so the loop stops at the second of two NULs; a null filter
    // gives an empty result. "PNG files\0*.png\0\0" becomes "PNG files|*.png|", which makes the
    // pairs comparable in one string.
    std::wstring shown;
    for (const wchar_t* part = filter; part && *part; part += std::wcslen(part) + 1) shown += std::wstring(part) + L"|";
    return shown;
}

TEST(CommonDialogLibrary, IsLoadedForItsFirstFunctionWhichComesWithItsOwnType)
{
    // The function type comes from the declaration through decltype, so the pointer can be called
    // without a cast by the user. An unknown name must give null rather than some other entry.
    const auto choose = fw::common_dialog_function<decltype(&ChooseColorW)>("ChooseColorW");
    ASSERT_NE(choose, nullptr);
    EXPECT_NE(GetModuleHandleW(L"comdlg32.dll"), nullptr);
    EXPECT_EQ(fw::common_dialog_entry("NoSuchDialogW"), nullptr);
}

TEST(FileDialog, BarFiltersBecomePairsAndTheChoiceComesBack)
{
    std::wstring seen_filter;
    std::wstring seen_file;
    fw::file_dialog_kind seen_kind = fw::file_dialog_kind::open;
    DWORD seen_flags = 0;
    fw::ui_hooks hooks;
    hooks.file_dialog = [&](OPENFILENAMEW& request, fw::file_dialog_kind kind) {
        seen_filter = filter_pairs(request.lpstrFilter);
        // lpstrFile is both input and output: it holds the proposed name on entry and must be
        // copied before the answer overwrites it.
        seen_file = request.lpstrFile;
        seen_kind = kind;
        seen_flags = request.Flags;
        wcsncpy(request.lpstrFile, L"C:\\Media\\ding.dong.wav", request.nMaxFile);
        return TRUE;
    };
    fw::scoped_ui_hooks scope(std::move(hooks));

    // FALSE as the first argument asks for a save dialog, which the hook sees as its kind. The
    // doubled bar at the end closes the list.
    CFileDialog dialog(FALSE, nullptr, L"old.wav", OFN_OVERWRITEPROMPT, L"Sounds (*.wav)|*.wav|All files|*.*||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen_filter, L"Sounds (*.wav)|*.wav|All files|*.*|");
    EXPECT_EQ(seen_file, L"old.wav");
    EXPECT_EQ(seen_kind, fw::file_dialog_kind::save);
    EXPECT_NE(seen_flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(dialog.GetPathName(), L"C:\\Media\\ding.dong.wav");
    // The chosen name has two dots, so the extension has to be cut at the last one:
    // "ding.dong.wav" splits into the title "ding.dong" and "wav".
    EXPECT_EQ(dialog.GetFileName(), L"ding.dong.wav");
    EXPECT_EQ(dialog.GetFileExt(), L"wav");
    EXPECT_EQ(dialog.GetFileTitle(), L"ding.dong");
}

TEST(FileDialog, CancelReturnsIdCancelAndAFilterWithoutItsEndIsClosed)
{
    std::wstring seen_filter;
    fw::ui_hooks hooks;
    hooks.file_dialog = [&](OPENFILENAMEW& request, fw::file_dialog_kind) {
        seen_filter = filter_pairs(request.lpstrFilter);
        return FALSE;
    };
    fw::scoped_ui_hooks scope(std::move(hooks));

    // The filter lacks the closing bars, yet the system reads on until it meets an empty string.
    // The wrapper must add that end itself, or the reader would run past the text.
    CFileDialog dialog(TRUE, nullptr, nullptr, 0, L"PNG files|*.png");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(seen_filter, L"PNG files|*.png|");
    EXPECT_EQ(dialog.GetPathName(), L"");
}

TEST(ColorDialog, StartsFromTheColourWithTheCustomColoursSetAndReturnsTheChoice)
{
    COLORREF seen_start = 0;
    COLORREF seen_custom = 0;
    DWORD seen_flags = 0;
    fw::ui_hooks hooks;
    hooks.colour_dialog = [&](CHOOSECOLORW& request) {
        seen_start = request.rgbResult;
        seen_custom = request.lpCustColors[10];
        seen_flags = request.Flags;
        request.rgbResult = RGB(1, 2, 3);
        return TRUE;
    };
    fw::scoped_ui_hooks scope(std::move(hooks));

    CColorDialog dialog(RGB(200, 100, 50));
    // Writes through the pointer in the request structure, so the hook must see the same array.
    // Slot 15 is not touched and is expected to be white.
    dialog.m_cc.lpCustColors[10] = RGB(0, 0, 255);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen_start, RGB(200, 100, 50));
    EXPECT_EQ(seen_custom, RGB(0, 0, 255));
    EXPECT_NE(seen_flags & CC_RGBINIT, 0u);
    EXPECT_EQ(dialog.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(dialog.GetSavedCustomColors()[15], RGB(255, 255, 255));
}

TEST(FontDialog, StartsFromTheFontGivenAndReturnsTheChosenOne)
{
    LOGFONTW start{};
    start.lfHeight = -13;
    wcscpy(start.lfFaceName, L"Tahoma");
    std::wstring seen_face;
    DWORD seen_flags = 0;
    fw::ui_hooks hooks;
    hooks.font_dialog = [&](CHOOSEFONTW& request) {
        seen_face = request.lpLogFont->lfFaceName;
        seen_flags = request.Flags;
        // Changes face, weight and italic but not the height, so the -13 checked later proves that
        // the rest of the starting font survives the round trip.
        wcscpy(request.lpLogFont->lfFaceName, L"Courier New");
        request.lpLogFont->lfWeight = FW_BOLD;
        request.lpLogFont->lfItalic = TRUE;
        return TRUE;
    };
    fw::scoped_ui_hooks scope(std::move(hooks));

    CFontDialog dialog(&start, CF_SCREENFONTS);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen_face, L"Tahoma");
    // Compared as a whole: the wrapper adds the flag that makes the dialog start from the given
    // font, and nothing else.
    EXPECT_EQ(seen_flags, static_cast<DWORD>(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT));
    LOGFONTW chosen{};
    dialog.GetCurrentFont(&chosen);
    EXPECT_STREQ(chosen.lfFaceName, L"Courier New");
    EXPECT_EQ(chosen.lfHeight, -13);
    EXPECT_TRUE(dialog.IsBold());
    EXPECT_TRUE(dialog.IsItalic());
    EXPECT_FALSE(dialog.IsUnderline());
}

// Takes a posted quit back out of the queue; whether there was one.
bool take_quit()
{
    // The filter admits WM_QUIT alone, so other messages stay queued. Removing the quit also
    // matters for the next step, which would otherwise start with one already pending.
    MSG message{};
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

TEST(QuitDuringAWait, IsNoAnswerOfTheUserAndStaysPostedForTheOuterLoop)
{
    // The system's own loops: under Wine a save dialog that meets the quit says
    // "saved" with the name it proposed, and a message box says OK.
    {
        // No hooks are installed in this block, so the calls reach the real system dialogs, and
        // the pending quit is what ends them without a user.
        PostQuitMessage(3);
        CFileDialog save(FALSE, nullptr, L"report.txt", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
        EXPECT_EQ(save.DoModal(), -1);
        EXPECT_TRUE(take_quit());
        PostQuitMessage(3);
        EXPECT_EQ(fw::message_box(nullptr, L"Replace it?", L"Question", MB_YESNO), 0);
        EXPECT_TRUE(take_quit());
    }
    // Handlers at the seams that answer while a quit comes in.
    fw::ui_hooks hooks;
    // Each hook reports success while a quit is pending. The wrappers must then answer -1, 0 or
    // FALSE and not the hook's answer, and the quit must still be in the queue for take_quit to
    // find.
    hooks.file_dialog = [](OPENFILENAMEW&, fw::file_dialog_kind) {
        PostQuitMessage(0);
        return TRUE;
    };
    hooks.colour_dialog = [](CHOOSECOLORW&) {
        PostQuitMessage(0);
        return TRUE;
    };
    hooks.font_dialog = [](CHOOSEFONTW&) {
        PostQuitMessage(0);
        return TRUE;
    };
    hooks.message_box = [](HWND, const wchar_t*, const wchar_t*, UINT) {
        PostQuitMessage(0);
        return IDYES;
    };
    hooks.browse_folder = [](HWND, const wchar_t*) -> std::optional<std::wstring> {
        PostQuitMessage(0);
        return L"C:\\";
    };
    fw::scoped_ui_hooks scope(std::move(hooks));
    CFileDialog open(TRUE);
    EXPECT_EQ(open.DoModal(), -1);
    EXPECT_TRUE(take_quit());
    CColorDialog colour;
    EXPECT_EQ(colour.DoModal(), -1);
    EXPECT_TRUE(take_quit());
    CFontDialog font;
    EXPECT_EQ(font.DoModal(), -1);
    EXPECT_TRUE(take_quit());
    EXPECT_EQ(fw::message_box(nullptr, L"Replace it?", L"Question", MB_YESNO), 0);
    EXPECT_TRUE(take_quit());
    std::wstring folder;
    // The hook did supply a folder, so the empty string shows that the output is left alone when a
    // quit cuts in.
    EXPECT_FALSE(fw::browse_for_folder(nullptr, L"Folder", folder));
    EXPECT_TRUE(folder.empty());
    EXPECT_TRUE(take_quit());
}

} // namespace
