// The keyword editor: a new keyword inverted against the theme, the live
// three-paragraph preview, the duplicate rule, and the colour, style and sound
// file taken only from dialogs the user confirmed.

#include <windows.h>

#include <string>
#include <vector>

#include "appearance/theme_manager.h"
#include "dialogs/edit_keyword_dialog.h"
#include "framework/ui_hooks.h"
#include "modal_script.h"
#include "res/appearance_ids.h"
#include "res/dialogs_ids.h"
#include "stored_list_fixture.h"
#include "vellix/vellix.h"

namespace {

using namespace dialog_test;

// Runs CEditKeywordDialog modally from scripted callbacks. A callback registered in answers under
// a template id acts as the user, then returns still_open, which DoModal hands back when the
// clicks did not end the dialog; a result of IDOK therefore proves that the dialog accepted its
// input. The entry is read with GetKeyword after DoModal, and the tests compare it with what was
// typed or picked. The fixture keeps Vellix.dll loaded around the test body, and the dialogs work
// on the shell's own keyword list, so entries have to be added before a dialog looks them up.
class EditKeyword : public StoredListTest {
protected:
    EditKeyword() { vellix_ = LoadLibraryW(L"Vellix.dll"); }
    // Runs after TearDown, so the module stays loaded for every dialog a test body opens.
    ~EditKeyword() override { FreeLibrary(vellix_); }

    // The check sits here because ASSERT macros return from the function and cannot be used in a
    // constructor. A fatal failure here also makes the framework skip the test body.
    void SetUp() override { ASSERT_NE(vellix_, nullptr) << "the preview's control"; }

    void use_theme(const char* name, colour_ref background, const std::string& image = {})
    {
        theme look;
        look.name = name;
        look.background_colour = background;
        look.background_image = image;
        env.shell.themes().add_theme(look, true);
    }

    // The preview's characters: the sample words and the keyword once each
    // when it was emptied before every refill.
    static LRESULT preview_length(HWND dialog)
    {
        return SendDlgItemMessageW(dialog, IDC_KEYWORD_PREVIEW, WM_GETTEXTLENGTH, 0, 0);
    }
    // 10 + 10 characters; paragraph breaks add nothing to the count. With "tea" the length is 23.
    // A refill that appended instead of replacing would give 20 + 23 = 43, so an exact length is
    // enough to catch it.
    static constexpr LRESULT samples_length = 20;  // "cromulent " and " cupboardy"

    keyword_list& list = env.shell.keywords();

private:
    HMODULE vellix_ = nullptr;
};

// The two colours differ so that a swap of foreground and background shows up. The style is left
// at its default, which the cancelled pass of the colour test expects to be 0.
keyword_entry stored(const char* text)
{
    keyword_entry entry;
    entry.keyword = text;
    entry.foreground = 0x0000FF;
    entry.background = 0x00FF00;
    entry.sound_file = "C:\\sounds\\old.wav";
    return entry;
}

TEST_F(EditKeyword, ANewKeywordIsTheThemeInvertedAndThePreviewFollowsTheTyping)
{
    struct theme_case {
        const char* name;
        colour_ref background;
        const char* image;
        colour_ref inverted;
    };
    // The first theme names an image that does not exist, so the preview has to fall back to the
    // plain background colour. White and black are each other's inverse, which keeps the expected
    // values easy to read.
    const theme_case themes[] = {
        {"White", 0xFFFFFF, "C:\\no such folder\\missing.png", 0x000000},
        {"Black", 0x000000, "", 0xFFFFFF},
    };
    for (const theme_case& t : themes) {
        SCOPED_TRACE(t.name);
        use_theme(t.name, t.background, t.image);
        CEditKeywordDialog dialog(list, nullptr, &env.main());
        answers.on(IDD_EDIT_KEYWORD, [&](HWND d) {
            EXPECT_EQ(text_of(d), L"New Keyword");
            EXPECT_EQ(focused_control(d), IDC_KEYWORD);
            EXPECT_EQ(preview_length(d), samples_length);
            type_text(d, IDC_KEYWORD, L"tea");
            EXPECT_EQ(preview_length(d), samples_length + 3);
            type_text(d, IDC_KEYWORD, L"teapot");
            EXPECT_EQ(preview_length(d), samples_length + 6);

            // The preview is painted on the theme's background colour.
            const HWND preview = GetDlgItem(d, IDC_KEYWORD_PREVIEW);
            const HDC dc = GetDC(preview);
            // The test sends the message an edit control would send to its parent, and the answer
            // is the brush the dialog wants behind the text. The brush stays the dialog's, so it
            // is not deleted here.
            const auto brush = reinterpret_cast<HBRUSH>(
                SendMessageW(d, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(preview)));
            ReleaseDC(preview, dc);
            LOGBRUSH shown{};
            // GetObjectW returns the number of bytes it copied, or 0 for a null handle, so a
            // missing brush fails here and a wrong colour on the next check.
            EXPECT_EQ(GetObjectW(brush, sizeof shown, &shown), static_cast<int>(sizeof shown));
            EXPECT_EQ(shown.lbColor, t.background);
            click(d, IDOK);
            return still_open;
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        keyword_entry out;
        dialog.GetKeyword(out);
        EXPECT_EQ(out.keyword, "teapot");
        // Inverted means that the theme's background becomes the text colour: under the white
        // theme a new keyword is white on black, 0xFFFFFF on 0x000000.
        EXPECT_EQ(out.foreground, t.background);
        EXPECT_EQ(out.background, t.inverted);
        EXPECT_TRUE(out.enabled);
        EXPECT_TRUE(out.whole_word);
        EXPECT_FALSE(out.play_sound);
    }
}

TEST_F(EditKeyword, AKeywordTheListHoldsOrAnEmptyOneKeepsTheDialogOpen)
{
    list.add(stored("Tea"));
    list.add(stored("Cake"));
    struct text_case {
        const char* name;
        const wchar_t* typed;
        bool passes;
        bool told;  // string 255 shown
    };
    // Leaving the text exactly as it was passes, although the list holds it. Any other text is
    // looked up without regard to case: "tea" meets the edited entry "Tea" itself and is refused,
    // and "CAKE" meets "Cake". An empty text is refused without a message.
    const text_case cases[] = {
        {"unchanged", L"Tea", true, false},
        {"only the letter case changed", L"tea", false, true},
        {"another stored keyword", L"CAKE", false, true},
        {"a new text", L"Scones", true, false},
        {"empty", L"", false, false},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes add up over the cases. Without this the message for "tea" would still be
        // counted for "CAKE", giving two where one is expected.
        env.boxes.clear();
        CEditKeywordDialog dialog(list, list.find("Tea"), &env.main());
        answers.on(IDD_EDIT_KEYWORD, [&](HWND d) {
            EXPECT_EQ(text_of(d), L"Edit Keyword");
            type_text(d, IDC_KEYWORD, c.typed);
            click(d, IDOK);
            if (!c.passes) {
                EXPECT_EQ(focused_control(d), IDC_KEYWORD);
            }
            return still_open;
        });
        EXPECT_EQ(dialog.DoModal(), c.passes ? IDOK : still_open);
        ASSERT_EQ(env.boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(env.boxes[0].text, L"This keyword already exists.");
        }
    }
    EXPECT_EQ(list.size(), 2u) << "the dialog never changes the list";
}

TEST_F(EditKeyword, ColourStyleAndSoundFileComeOnlyFromConfirmedDialogs)
{
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        list.add(stored("Tea"));
        std::vector<colour_ref> colours_offered;
        std::wstring file_offered, folder_offered, filter_offered;
        // The hooks stand in for the system dialogs during this pass. They write to the locals
        // above by reference, so they are declared after them and destroyed first.
        const fw::scoped_ui_hooks hooks(hooks_with([&](fw::ui_hooks& h) {
            h.colour_dialog = [&](CHOOSECOLORW& request) {
                colours_offered.push_back(request.rgbResult);
                // The new colour is written on Cancel too. The dialog must go by the return value:
                // if it copied rgbResult regardless, the cancelled pass would end with 0x123456
                // instead of 0x0000FF.
                request.rgbResult = 0x123456;
                return confirm ? TRUE : FALSE;
            };
            h.file_dialog = [&](OPENFILENAMEW& request, fw::file_dialog_kind) {
                file_offered = request.lpstrFile;
                folder_offered = request.lpstrInitialDir ? request.lpstrInitialDir : L"";
                // A filter is a run of strings separated by nulls. The assignment stops at the
                // first null, so only the description is kept and compared, not the pattern behind
                // it.
                filter_offered = request.lpstrFilter ? request.lpstrFilter : L"";
                wcscpy_s(request.lpstrFile, request.nMaxFile, L"C:\\sounds\\ding.wav");
                return confirm ? TRUE : FALSE;
            };
        }));
        // This dialog opens inside the outer callback, while the click on the style button is
        // still being handled. Answers are found by template id, so both have to be registered
        // before DoModal.
        answers.on(IDD_FONT_STYLE, [&](HWND d) {
            click(d, IDC_STYLE_BOLD);
            click(d, confirm ? IDOK : IDCANCEL);
            return still_open;
        });
        CEditKeywordDialog dialog(list, list.find("Tea"), &env.main());
        answers.on(IDD_EDIT_KEYWORD, [&](HWND d) {
            click(d, IDC_FOREGROUND_COLOUR);
            click(d, IDC_BACKGROUND_COLOUR);
            click(d, IDC_KEYWORD_STYLE);
            click(d, IDC_BROWSE_SOUND);
            EXPECT_EQ(preview_length(d), samples_length + 3);
            click(d, IDOK);
            return still_open;
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        // Exactly two requests, foreground first. The second offers 0x00FF00 even after 0x123456
        // was confirmed for the first, so the two colours are kept apart.
        EXPECT_EQ(colours_offered, (std::vector<colour_ref>{0x0000FF, 0x00FF00}));
        EXPECT_EQ(file_offered, L"C:\\sounds\\old.wav");
        EXPECT_GE(folder_offered.size(), 6u);
        // Only the ending is compared, the six characters of "\\Media"; what comes before it is
        // left open.
        EXPECT_EQ(folder_offered.substr(folder_offered.size() - 6), L"\\Media");
        EXPECT_EQ(filter_offered, L"Wave Files (*.wav)");

        keyword_entry out;
        dialog.GetKeyword(out);
        EXPECT_EQ(out.foreground, confirm ? 0x123456u : 0x0000FFu);
        EXPECT_EQ(out.background, confirm ? 0x123456u : 0x00FF00u);
        EXPECT_EQ(out.style, confirm ? 1 : 0);
        EXPECT_EQ(out.sound_file, confirm ? "C:\\sounds\\ding.wav" : "C:\\sounds\\old.wav");
    }
}

// Clearing the box disables the path and its browse button but must not empty the path: the saved
// entry has play_sound off and still names old.wav, so ticking the box again later would find the
// file.
TEST_F(EditKeyword, TheSoundBoxEnablesThePathWhichIsKeptEitherWay)
{
    keyword_entry entry = stored("Tea");
    entry.play_sound = true;
    list.add(entry);
    CEditKeywordDialog dialog(list, list.find("Tea"), &env.main());
    answers.on(IDD_EDIT_KEYWORD, [](HWND d) {
        EXPECT_TRUE(checked(d, IDC_PLAY_SOUND));
        EXPECT_TRUE(enabled(d, IDC_SOUND_FILE));
        EXPECT_TRUE(enabled(d, IDC_BROWSE_SOUND));
        click(d, IDC_PLAY_SOUND);
        EXPECT_FALSE(enabled(d, IDC_SOUND_FILE));
        EXPECT_FALSE(enabled(d, IDC_BROWSE_SOUND));
        click(d, IDOK);
        return still_open;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    keyword_entry out;
    dialog.GetKeyword(out);
    EXPECT_FALSE(out.play_sound);
    EXPECT_EQ(out.sound_file, "C:\\sounds\\old.wav");
}

}  // namespace
