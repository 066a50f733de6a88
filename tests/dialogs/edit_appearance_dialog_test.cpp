// The Edit Theme and Edit Appearance dialogs on real text view controls: what
// every swatch is told, the colour, style, font and file dialogs they open,
// the name's rules, and looks no font or image can be made from.

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "appearance_fixtures.h"
#include "dialog_fixture.h"
#include "dialogs/edit_appearance_dialog.h"
#include "framework/ui_hooks.h"
#include "modal_script.h"
#include "res/appearance_ids.h"
#include "support/png_fixtures.h"
#include "support/temp_folder.h"
#include "vellix/harness.h"
#include "vellix_message_log.h"

namespace {

using namespace dialog_test;
using step = modal_script::step;

// The dialog's own list, paired by position with its swatch_roles: the same index gives a swatch's
// control id in one and its role in the other.
const auto& swatch_ids = CEditAppearanceDialog::swatch_ids;
constexpr int category_swatches[] = {IDC_SWATCH_NORMAL, IDC_SWATCH_ACTION, IDC_SWATCH_JOIN,   IDC_SWATCH_PART,
                                     IDC_SWATCH_QUIT,   IDC_SWATCH_NOTICE, IDC_SWATCH_KICK,   IDC_SWATCH_MODE,
                                     IDC_SWATCH_OTHER,  IDC_SWATCH_HYPERLINK};

// SetUp loads the text view library before a test body creates a dialog, since a dialog template
// cannot create a control whose window class is not registered. A failed load is fatal, so the
// body is then skipped.
class EditAppearance : public DialogTest {
protected:
    void SetUp() override { ASSERT_TRUE(load_vellix()); }

    // Runs the dialog; the first step works it, later ones the dialogs it opens.
    static INT_PTR run(CEditAppearanceDialog& dialog, std::vector<step> steps)
    {
        // The script has to exist before DoModal, which does not return until the dialog has
        // closed; nothing after that call could work the controls.
        modal_script script(std::move(steps));
        return dialog.DoModal();
    }

    temp_folder folder;
    // Keeps the messages of one test across several dialogs. Tests clear it between cases or
    // stages so that last() cannot answer with a message from an earlier one.
    vellix_message_log log;
};

// A mouse press and release on a swatch, as the user clicks it.
void press(CWnd& dialog, int id, bool right = false)
{
    const HWND swatch = dialog.GetDlgItem(id);
    const LPARAM where = MAKELPARAM(4, 4);
    // SendMessageW returns only when the swatch has handled the message, so a modal dialog opened
    // by the click has already closed when press returns. The button flag goes with the press and
    // not with the release, when the button is no longer held.
    SendMessageW(swatch, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, where);
    SendMessageW(swatch, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, where);
}

// Ends a step: the step hands back 0, while the IDOK that the tests expect from DoModal comes from
// the dialog's own handling of the click. With an empty theme name the click leaves the dialog
// open.
INT_PTR ok(CWnd& dialog)
{
    click(dialog, IDOK);
    return 0;
}

// GetFocus sees only the calling thread's windows, which is enough because the dialogs run on the
// test's thread. With no focus the result is 0.
int focused_id()
{
    return GetDlgCtrlID(GetFocus());
}

// Turns a font back into style bits: weight 700 with underline gives 1 | 4 = 5. Only exactly
// FW_BOLD counts as bold. LOGFONTW has no field for inverse, so callers mask the expected style
// with 7 before comparing.
std::int32_t font_style_of(const LOGFONTW& font)
{
    return (font.lfWeight == FW_BOLD ? font_style_bold : 0) | (font.lfItalic ? font_style_italic : 0) |
           (font.lfUnderline ? font_style_underline : 0);
}

TEST_F(EditAppearance, OpensInEitherFormWithItsCaptionAndNameRow)
{
    struct form_case {
        const char* name;
        int mode;
        bool existing;
        std::wstring caption;
        bool name_row;
    };
    const form_case cases[] = {
        {"new theme", CEditAppearanceDialog::edit_theme, false, L"New Theme", true},
        {"existing theme", CEditAppearanceDialog::edit_theme, true, L"Edit Theme", true},
        {"a window's own look", CEditAppearanceDialog::edit_appearance, true, L"Edit Appearance", false},
    };
    // Shared by all three cases: the dialog edits its own m_theme, so the name accepted in one
    // case does not show up in the next.
    theme dusk = distinct_theme();
    for (const form_case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditAppearanceDialog dialog(c.mode, c.existing, dusk, &env.main());
        const INT_PTR result = run(dialog, {[&](CWnd& d) {
            EXPECT_EQ(text_of(d.m_hWnd), c.caption);
            EXPECT_EQ(d.GetDlgItem(IDC_THEME_NAME) != nullptr, c.name_row);
            if (c.name_row) {
                EXPECT_EQ(item_text(d, IDC_THEME_NAME), L"Dusk");
            }
            EXPECT_EQ(SendDlgItemMessageW(d, IDC_IMAGE_POSITION, CB_GETCOUNT, 0, 0), 8);
            EXPECT_EQ(SendDlgItemMessageW(d, IDC_IMAGE_POSITION, CB_GETCURSEL, 0, 0), image_tiled);
            // Two spaces are not empty, so OK accepts them, and they come back untrimmed.
            if (c.name_row) type_text(d, IDC_THEME_NAME, L"  ");  // spaces alone are a name
            return ok(d);
        }});
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_theme.name, c.name_row ? "  " : "Dusk");
        // Taking the name from the result first lets one comparison check that opening and closing
        // the dialog changed no other field. Without a name row the name itself must survive as
        // well.
        theme expected = dusk;
        expected.name = dialog.m_theme.name;
        EXPECT_EQ(dialog.m_theme, expected);
        EXPECT_TRUE(env.boxes.empty());
    }
}

TEST_F(EditAppearance, AnEmptyNameKeepsTheDialogOpenAndTypingStopsAtSixtyFour)
{
    CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_theme, false, theme{}, &env.main());
    const INT_PTR result = run(dialog, {[&](CWnd& d) {
        click(d, IDOK);
        EXPECT_TRUE(IsWindow(d.m_hWnd));
        EXPECT_EQ(focused_id(), IDC_THEME_NAME);
        // Characters are sent one by one because an edit control's text limit holds back typing
        // but not text set by WM_SETTEXT. The 65th is dropped and 64 remain.
        for (int typed = 0; typed < 65; ++typed) SendDlgItemMessageW(d, IDC_THEME_NAME, WM_CHAR, L'x', 1);
        EXPECT_EQ(item_text(d, IDC_THEME_NAME), std::wstring(64, L'x'));
        return ok(d);
    }});
    ASSERT_EQ(result, IDOK);
    // One box for two OK clicks: the first was refused for the empty name, the second went
    // through.
    ASSERT_EQ(env.boxes.size(), 1u);
    EXPECT_EQ(env.boxes[0].text, L"Please enter a name for the theme.");
    EXPECT_EQ(dialog.m_theme.name, std::string(64, 'x'));
}

TEST_F(EditAppearance, EverySwatchShowsItsLabelInItsColourStyleAndEffects)
{
    const theme dusk = distinct_theme();
    CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_theme, true, dusk, &env.main());
    run(dialog, {[&](CWnd& d) {
        for (std::size_t index = 0; index < swatch_ids.size(); ++index) {
            const int id = swatch_ids[index];
            const int role = CEditAppearanceDialog::swatch_roles[index];
            SCOPED_TRACE(id);
            // Roles below text_category_count index the category styles directly. The background,
            // outline and shadow swatches have no category and borrow the label style of category
            // 0, Normal.
            const category_style& label = dusk.category_styles[role < text_category_count ? role : 0];
            const vellix_message font = log.last(WM_SETFONT, id);
            EXPECT_EQ(font_style_of(font.font), label.font_style & 7);
            // Swatch fonts carry an explicit weight, either bold or normal, and not the 0 that
            // leaves the choice to GDI.
            EXPECT_TRUE(font.font.lfWeight == FW_BOLD || font.font.lfWeight == FW_NORMAL);
            EXPECT_STREQ(font.font.lfFaceName, L"Tahoma");
            EXPECT_TRUE(font.redraw);

            const bool outline_swatch = role == CEditAppearanceDialog::role_outline;
            const bool shadow_swatch = role == CEditAppearanceDialog::role_shadow;
            // The shadow swatch gets no outline message and the outline swatch no shadow message,
            // so each shows its own effect alone. The other swatches get both.
            EXPECT_EQ(log.of(VXM_SETOUTLINE, id).empty(), shadow_swatch);
            EXPECT_EQ(log.of(VXM_SETSHADOW, id).empty(), outline_swatch);
            if (!shadow_swatch) {
                EXPECT_EQ(log.last(VXM_SETOUTLINE, id).effect.colour, dusk.outline_colour);
                EXPECT_EQ(log.last(VXM_SETOUTLINE, id).effect.enabled, 1);
            }
            if (!outline_swatch) {
                EXPECT_EQ(log.last(VXM_SETSHADOW, id).effect.colour, dusk.shadow_colour);
                EXPECT_EQ(log.last(VXM_SETSHADOW, id).effect.enabled, 1);
            }
            EXPECT_EQ(log.last(VXM_SETBACKGROUNDIMAGE, id).background.bitmap, nullptr);

            // The text colour and brush the control asks for as it paints.
            const HDC dc = GetDC(d.GetDlgItem(id));
            // Sent by hand as an edit control does before painting: the parent sets the text
            // colour in the device context and returns the background brush. The test only reads
            // that brush and does not delete it.
            const auto brush = reinterpret_cast<HBRUSH>(d.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                                      reinterpret_cast<LPARAM>(d.GetDlgItem(id))));
            EXPECT_EQ(GetTextColor(dc), label.text_colour);
            LOGBRUSH solid{};
            EXPECT_TRUE(GetObjectW(brush, sizeof solid, &solid));
            EXPECT_EQ(solid.lbColor, dusk.background_colour);
            ReleaseDC(d.GetDlgItem(id), dc);
        }
        // This look has no loaded image, so there is nothing to place and both the list and its
        // label are disabled.
        EXPECT_FALSE(IsWindowEnabled(d.GetDlgItem(IDC_IMAGE_POSITION)));
        EXPECT_FALSE(IsWindowEnabled(d.GetDlgItem(IDC_POSITION_LABEL)));

        // Drawn: the Normal swatch holds its background, its text and the outline round it.
        RECT area;
        GetWindowRect(d.GetDlgItem(IDC_SWATCH_NORMAL), &area);
        // Mapping from the null window turns screen coordinates into the dialog's client
        // coordinates, which client_at takes. The rectangle is passed as its two corner points.
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&area), 2);
        const vellix_test::pixel_capture shot = vellix_test::capture(d);
        std::set<COLORREF> seen;
        // The two-pixel inset keeps the control's edge out of the sample, and the first 60 columns
        // are where the label starts. One exact pixel of each colour is enough, so blended edge
        // pixels do no harm.
        for (int y = area.top + 2; y < area.bottom - 2; ++y)
            for (int x = area.left + 2; x < area.left + 60; ++x) seen.insert(shot.client_at(x, y));
        EXPECT_TRUE(seen.count(dusk.background_colour));
        EXPECT_TRUE(seen.count(dusk.category_styles[0].text_colour));
        EXPECT_TRUE(seen.count(dusk.outline_colour));

        // Other controls get the default answer.
        const HWND edit = d.GetDlgItem(IDC_IMAGE_PATH);
        const HDC dc = GetDC(edit);
        LOGBRUSH other{};
        GetObjectW(reinterpret_cast<HBRUSH>(
                       d.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit))),
                   sizeof other, &other);
        // The path box is an edit control too and sends the same message, so the dialog has to
        // tell swatches from other edits by their window.
        EXPECT_NE(other.lbColor, dusk.background_colour);
        ReleaseDC(edit, dc);
        return ok(d);
    }});
}

TEST_F(EditAppearance, ALeftClickChoosesTheSwatchColourFromTheOthers)
{
    // Both forms are run because the control that takes the focus before the colour dialog opens
    // differs between them.
    for (const int mode : {CEditAppearanceDialog::edit_theme, CEditAppearanceDialog::edit_appearance}) {
        SCOPED_TRACE(mode);
        theme dusk = distinct_theme();
        // With the box off, the outline swatch and the Normal swatch must be told different
        // things, which the end of the loop checks.
        dusk.outline = false;
        CEditAppearanceDialog dialog(mode, true, dusk, &env.main());
        std::vector<CHOOSECOLORW> asked;
        std::vector<std::vector<COLORREF>> custom;
        std::vector<int> focus_when_asked;
        // 0 stands for Cancel in this hook, so black cannot be used as a chosen colour here.
        COLORREF answer = 0;
        fw::scoped_ui_hooks colours(hooks_with([&](fw::ui_hooks& hooks) {
            hooks.colour_dialog = [&](CHOOSECOLORW& request) {
                asked.push_back(request);
                // The request holds only a pointer to the 16 custom colours, so they are copied
                // while the call lasts. The copy in `asked` would not keep their values.
                custom.emplace_back(request.lpCustColors, request.lpCustColors + 16);
                focus_when_asked.push_back(focused_id());
                if (answer == 0) return FALSE;
                request.rgbResult = answer;
                return TRUE;
            };
        }));
        run(dialog, {[&](CWnd& d) {
            press(d, IDC_SWATCH_NORMAL);  // cancelled: nothing changes
            answer = RGB(1, 2, 3);
            press(d, IDC_SWATCH_NORMAL);
            answer = RGB(4, 5, 6);
            // The new background has to reach the other swatches as well: the Kick swatch's brush
            // is read back below.
            press(d, IDC_SWATCH_BACKGROUND);
            answer = RGB(7, 8, 9);
            press(d, IDC_SWATCH_OUTLINE);
            LOGBRUSH brush{};
            const HWND swatch = d.GetDlgItem(IDC_SWATCH_KICK);
            const HDC dc = GetDC(swatch);
            GetObjectW(reinterpret_cast<HBRUSH>(
                           d.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(swatch))),
                       sizeof brush, &brush);
            ReleaseDC(swatch, dc);
            EXPECT_EQ(brush.lbColor, RGB(4, 5, 6));
            return ok(d);
        }});
        ASSERT_EQ(asked.size(), 4u);
        // The request was recorded before the hook wrote its answer, so rgbResult is still the
        // colour the dialog started from. CC_RGBINIT makes the colour dialog select it.
        EXPECT_EQ(asked[0].rgbResult, dusk.category_styles[category_normal].text_colour);
        EXPECT_EQ(asked[0].Flags, static_cast<DWORD>(CC_RGBINIT));
        std::vector<COLORREF> slots;
        for (int category = category_normal; category <= category_other; ++category)
            slots.push_back(dusk.category_styles[category].text_colour);
        // The nine categories from Normal to Other fill slots 0 to 8. Then come white in 9,
        // hyperlink in 10, outline in 11, shadow in 12, background in 13 and white in 14 and 15.
        slots.insert(slots.end(), {white_colour, dusk.category_styles[category_hyperlink].text_colour,
                                   dusk.outline_colour, dusk.shadow_colour, dusk.background_colour, white_colour,
                                   white_colour});
        EXPECT_EQ(custom[0], slots);
        slots[0] = RGB(1, 2, 3);
        slots[13] = RGB(4, 5, 6);
        // The fourth request is the outline's. It shows the Normal and background choices in slots
        // 0 and 13, but slot 11 still has the old outline because its answer comes after the
        // recording.
        EXPECT_EQ(custom[3], slots);  // the choices made so far
        EXPECT_EQ(asked[2].rgbResult, dusk.background_colour);
        // The focus has left the swatch by the time the colour dialog opens. It goes to the name
        // box, or to the font button in the form without a name row.
        const int away = mode == CEditAppearanceDialog::edit_theme ? IDC_THEME_NAME : IDC_CHOOSE_FONT;
        EXPECT_EQ(focus_when_asked, std::vector<int>(4, away));

        EXPECT_EQ(dialog.m_theme.category_styles[category_normal].text_colour, RGB(1, 2, 3));
        EXPECT_EQ(dialog.m_theme.background_colour, RGB(4, 5, 6));
        EXPECT_EQ(dialog.m_theme.outline_colour, RGB(7, 8, 9));
        // The outline swatch shows the outline even with the box off.
        const vellix_message outline = log.last(VXM_SETOUTLINE, IDC_SWATCH_OUTLINE);
        EXPECT_EQ(outline.effect.enabled, 1);
        EXPECT_EQ(outline.effect.colour, RGB(7, 8, 9));
        EXPECT_EQ(log.last(VXM_SETOUTLINE, IDC_SWATCH_NORMAL).effect.enabled, 0);
        log.clear();
    }
}

TEST_F(EditAppearance, ARightClickEditsACategoryStyleOnly)
{
    struct style_case {
        const char* name;
        int swatch;
        std::int32_t style;
        std::vector<int> ticked;
        std::vector<int> clicks;
        std::int32_t result;  // -1: no style dialog opens
    };
    // Bold is 1, italic 2, underline 4 and inverse 8. Kick at 5 is bold and underlined, and
    // clearing bold leaves 4; 9 is bold and inverse and passes through unchanged; hyperlink at 4
    // plus italic gives 6.
    const style_case cases[] = {
        {"kick 5, bold cleared", IDC_SWATCH_KICK, 5, {IDC_STYLE_BOLD, IDC_STYLE_UNDERLINE}, {IDC_STYLE_BOLD}, 4},
        {"inverse kept", IDC_SWATCH_KICK, 9, {IDC_STYLE_BOLD, IDC_STYLE_INVERSE}, {}, 9},
        {"hyperlink italic", IDC_SWATCH_HYPERLINK, 4, {IDC_STYLE_UNDERLINE}, {IDC_STYLE_ITALIC}, 6},
        {"background has no style", IDC_SWATCH_BACKGROUND, 5, {}, {}, -1},
        {"outline has no style", IDC_SWATCH_OUTLINE, 5, {}, {}, -1},
    };
    for (const style_case& c : cases) {
        SCOPED_TRACE(c.name);
        theme dusk = distinct_theme();
        const int category = c.swatch == IDC_SWATCH_HYPERLINK ? category_hyperlink : category_kick;
        dusk.category_styles[category].font_style = c.style;
        CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_theme, true, dusk, &env.main());
        // Built here and not through run() because script.opened is read after the dialog closes.
        // The second step is used only when the right click opens the style dialog.
        modal_script script({[&](CWnd& d) {
                                 press(d, c.swatch, true);
                                 return ok(d);
                             },
                             [&](CWnd& style) {
                                 for (const int box : {IDC_STYLE_BOLD, IDC_STYLE_ITALIC, IDC_STYLE_UNDERLINE,
                                                       IDC_STYLE_INVERSE}) {
                                     const bool on = std::count(c.ticked.begin(), c.ticked.end(), box) != 0;
                                     EXPECT_EQ(style.IsDlgButtonChecked(box), on ? BST_CHECKED : BST_UNCHECKED);
                                 }
                                 for (const int box : c.clicks) click(style, box);
                                 return ok(style);
                             }});
        ASSERT_EQ(dialog.DoModal(), IDOK);
        if (c.result < 0) {
            EXPECT_EQ(script.opened, std::vector<UINT>{IDD_EDIT_THEME});
            // Background and outline have no font style, so the right click opens nothing and the
            // whole look comes back equal.
            EXPECT_EQ(dialog.m_theme, dusk);
            continue;
        }
        EXPECT_EQ(script.opened, (std::vector<UINT>{IDD_EDIT_THEME, IDD_FONT_STYLE}));
        EXPECT_EQ(dialog.m_theme.category_styles[category].font_style, c.result);
        // The font cannot show inverse, so for style 9 the swatch is expected to have 9 & 7 = 1,
        // bold alone.
        EXPECT_EQ(font_style_of(log.last(WM_SETFONT, c.swatch).font), c.result & 7);
    }
}

TEST_F(EditAppearance, ASwatchReachedByTheKeyboardOpensNothing)
{
    CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_theme, true, distinct_theme(), &env.main());
    int colour_dialogs = 0;
    fw::scoped_ui_hooks colours(hooks_with([&](fw::ui_hooks& hooks) {
        // Counts the call, then returns FALSE as a cancelled dialog would.
        hooks.colour_dialog = [&](CHOOSECOLORW&) { return ++colour_dialogs, FALSE; };
    }));
    modal_script script({[&](CWnd& d) {
        // TRUE in the last argument says that the first is a window handle and not a direction, so
        // the focus goes straight to that swatch.
        d.SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(d.GetDlgItem(IDC_SWATCH_MODE)), TRUE);
        EXPECT_EQ(focused_id(), IDC_SWATCH_MODE);
        return ok(d);
    }});
    dialog.DoModal();
    EXPECT_EQ(colour_dialogs, 0);
    EXPECT_EQ(script.opened.size(), 1u);
}

TEST_F(EditAppearance, ChooseFontRestylesTheCategoriesThatFollowedNormal)
{
    // Four bytes in UTF-8 but a pair of UTF-16 units, which a cut must not separate.
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct font_case {
        const char* name;
        std::string face;
        std::wstring face_asked;
        std::int32_t normal, hyperlink;  // styles before
        LONG weight;
        BYTE italic;
        std::int32_t normal_after, hyperlink_after;
    };
    // lfFaceName holds 32 units with its terminator, so 40 characters are cut to 31. Thirty
    // letters and a pair make 32 units; a cut at 31 would leave half the pair, so only the 30
    // letters remain.
    const font_case cases[] = {
        {"weight 600 is not bold", "Tahoma", L"Tahoma", 1, 1, 600, 0, 0, 0},
        {"own style kept", "Tahoma", L"Tahoma", 1, 4, 400, 1, 2, 4},
        {"bold stays bold", "Tahoma", L"Tahoma", 1, 4, 700, 0, 1, 4},
        {"40 characters cut", std::string(40, 'F'), std::wstring(31, L'F'), 0, 4, 700, 0, 1, 4},
        {"pair not split", std::string(30, 'G') + emoji, std::wstring(30, L'G'), 0, 4, 400, 0, 0, 4},
    };
    for (const font_case& c : cases) {
        SCOPED_TRACE(c.name);
        theme dusk = distinct_theme();
        dusk.font_face = c.face;
        // Join is given Normal's style so that it follows in every case. Hyperlink follows only
        // when its own style equals Normal's: in the first case both go from 1 to 0, in the others
        // it keeps 4.
        dusk.category_styles[category_normal].font_style = c.normal;
        dusk.category_styles[category_join].font_style = c.normal;
        dusk.category_styles[category_hyperlink].font_style = c.hyperlink;
        CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_appearance, true, dusk, &env.main());
        LOGFONTW asked{};
        DWORD flags = 0;
        fw::scoped_ui_hooks fonts(hooks_with([&](fw::ui_hooks& hooks) {
            hooks.font_dialog = [&](CHOOSEFONTW& request) {
                // The structure is copied, not its address, because the answer below is written
                // over the same memory.
                asked = *request.lpLogFont;
                flags = request.Flags;
                LOGFONTW chosen{};
                chosen.lfHeight = -15;
                chosen.lfCharSet = 2;
                chosen.lfWeight = c.weight;
                chosen.lfItalic = c.italic;
                lstrcpyW(chosen.lfFaceName, L"Courier New");
                *request.lpLogFont = chosen;
                return TRUE;
            };
        }));
        run(dialog, {[&](CWnd& d) {
            const vellix_message before = log.last(WM_SETFONT, IDC_SWATCH_NORMAL);
            EXPECT_EQ(std::wstring(before.font.lfFaceName), c.face_asked);
            click(d, IDC_CHOOSE_FONT);
            return ok(d);
        }});
        EXPECT_EQ(std::wstring(asked.lfFaceName), c.face_asked);
        EXPECT_EQ(asked.lfHeight, dusk.font_height);
        // The font dialog is asked with weight 0 when Normal is not bold, unlike the swatch fonts,
        // which name their weight.
        EXPECT_EQ(asked.lfWeight, (c.normal & font_style_bold) ? FW_BOLD : 0);
        EXPECT_TRUE(flags & CF_SCREENFONTS);

        const theme& edited = dialog.m_theme;
        EXPECT_EQ(edited.font_face, "Courier New");
        EXPECT_EQ(edited.font_height, -15);
        EXPECT_EQ(edited.font_charset, 2);
        EXPECT_EQ(edited.category_styles[category_normal].font_style, c.normal_after);
        EXPECT_EQ(edited.category_styles[category_join].font_style, c.normal_after);
        EXPECT_EQ(edited.category_styles[category_hyperlink].font_style, c.hyperlink_after);
        // Kick was not set up for the case, so the expectation repeats the rule: it takes the new
        // style if its old one matched Normal's, and otherwise keeps its own.
        EXPECT_EQ(edited.category_styles[category_kick].font_style,
                  dusk.category_styles[category_kick].font_style == c.normal ? c.normal_after
                                                                             : dusk.category_styles[category_kick].font_style);
        // A category that keeps its own style still takes the new face and height, which belong to
        // the whole look.
        const vellix_message after = log.last(WM_SETFONT, IDC_SWATCH_HYPERLINK);
        EXPECT_STREQ(after.font.lfFaceName, L"Courier New");
        EXPECT_EQ(after.font.lfHeight, -15);
        log.clear();
    }
}

TEST_F(EditAppearance, TheImageLoadsOnceAtOpeningAndAgainAtEveryChangeOfThePath)
{
    theme dusk = distinct_theme();
    dusk.background_image = write_checker_png(folder.path(), L"checker.png");
    const std::string missing = utf16_to_utf8(folder.path()) + "missing.png";
    CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_theme, true, dusk, &env.main());
    std::wstring filter, initial;
    fw::scoped_ui_hooks files(hooks_with([&](fw::ui_hooks& hooks) {
        hooks.file_dialog = [&](OPENFILENAMEW& request, fw::file_dialog_kind) {
            // The filter is a run of null-terminated strings closed by an empty one. Each step
            // skips a string and its terminator, and the bars make the hidden breaks visible for
            // comparison.
            for (const wchar_t* p = request.lpstrFilter; *p; p += wcslen(p) + 1) filter += std::wstring(p) + L"|";
            // Read before the answer is copied in, since the same buffer carries the starting path
            // in and the chosen path out.
            initial = request.lpstrFile;
            const std::wstring chosen = utf8_to_utf16(dusk.background_image);
            lstrcpynW(request.lpstrFile, chosen.c_str(), static_cast<int>(request.nMaxFile));
            return TRUE;
        };
    }));
    run(dialog, {[&](CWnd& d) {
        const auto backgrounds = log.of(VXM_SETBACKGROUNDIMAGE);
        std::set<HBITMAP> bitmaps;
        for (const vellix_message& m : backgrounds) bitmaps.insert(m.background.bitmap);
        // One distinct bitmap and one message for each swatch together show that the file was
        // loaded once and shared, not loaded again for every swatch.
        EXPECT_EQ(bitmaps.size(), 1u);
        EXPECT_NE(*bitmaps.begin(), nullptr);
        EXPECT_EQ(backgrounds.size(), swatch_ids.size());
        EXPECT_TRUE(IsWindowEnabled(d.GetDlgItem(IDC_IMAGE_POSITION)));
        EXPECT_TRUE(IsWindowEnabled(d.GetDlgItem(IDC_POSITION_LABEL)));

        log.clear();
        SendDlgItemMessageW(d, IDC_IMAGE_POSITION, CB_SETCURSEL, image_centred, 0);
        // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification a user's choice would
        // cause is sent by hand.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IMAGE_POSITION, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_IMAGE_POSITION)));
        for (const int id : swatch_ids) EXPECT_EQ(log.last(VXM_SETBACKGROUNDIMAGE, id).background.placement, image_centred);

        log.clear();
        type_text(d, IDC_IMAGE_PATH, utf8_to_utf16(missing).c_str());
        // A path that cannot be loaded takes the old picture away from every swatch, and the
        // position controls go back to disabled.
        for (const int id : swatch_ids) EXPECT_EQ(log.last(VXM_SETBACKGROUNDIMAGE, id).background.bitmap, nullptr);
        EXPECT_FALSE(IsWindowEnabled(d.GetDlgItem(IDC_IMAGE_POSITION)));
        EXPECT_FALSE(IsWindowEnabled(d.GetDlgItem(IDC_POSITION_LABEL)));

        log.clear();
        click(d, IDC_BROWSE_IMAGE);
        // Browsing starts from the text in the box, even though no such file exists.
        EXPECT_EQ(initial, utf8_to_utf16(missing));
        EXPECT_EQ(item_text(d, IDC_IMAGE_PATH), utf8_to_utf16(dusk.background_image));
        EXPECT_NE(log.last(VXM_SETBACKGROUNDIMAGE, IDC_SWATCH_HYPERLINK).background.bitmap, nullptr);
        EXPECT_TRUE(IsWindowEnabled(d.GetDlgItem(IDC_IMAGE_POSITION)));

        type_text(d, IDC_IMAGE_PATH, utf8_to_utf16(missing).c_str());
        return ok(d);
    }});
    EXPECT_EQ(filter, L"PNG files (*.png)|*.png|");
    // OK keeps the path as typed although nothing could be loaded from it, and the position
    // survives while its list is disabled.
    EXPECT_EQ(dialog.m_theme.background_image, missing);
    EXPECT_EQ(dialog.m_theme.background_image_position, image_centred);
}

TEST_F(EditAppearance, HostileLooksOpenDrawAndClose)
{
    const std::vector<png_test::hostile_case> pngs = png_test::hostile_cases();
    // Each change spoils one field of an otherwise good look, so a failing index points at a
    // single cause: extreme heights, an overlong or malformed face name, all style bits set,
    // positions outside the list's 0 to 7.
    std::vector<std::function<void(theme&)>> changes = {
        [](theme& t) { t.font_height = INT_MIN; },
        [](theme& t) { t.font_height = INT_MAX; },
        [](theme& t) { t.font_charset = 255; },
        [](theme& t) { t.font_face = std::string(300, 'W'); },
        [](theme& t) { t.font_face = "\xFF\xFE bad UTF-8"; },
        [](theme& t) { t.category_styles[category_normal].font_style = -1; },
        [](theme& t) { t.background_image_position = 9; },
        [](theme& t) { t.background_image_position = -1; },
    };
    int serial = 0;
    for (const png_test::hostile_case& png : pngs) {
        const std::wstring name = L"hostile" + std::to_wstring(++serial) + L".png";
        const std::string path = write_file(folder.path(), name.c_str(), png.file);
        // The path is captured by value because the local string is gone before the change is
        // applied in the loop below.
        changes.push_back([path](theme& t) { t.background_image = path; });
    }
    for (std::size_t index = 0; index < changes.size(); ++index) {
        SCOPED_TRACE(index);
        theme hostile = distinct_theme();
        changes[index](hostile);
        CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_theme, true, hostile, &env.main());
        const INT_PTR result = run(dialog, {[&](CWnd& d) {
            // The picture is not looked at; taking it makes the dialog draw itself with the
            // damaged look.
            vellix_test::capture(d);
            // GDI made every font asked for.
            for (const int id : swatch_ids) EXPECT_NE(log.last(WM_SETFONT, id).font.lfHeight, 0) << id;
            press(d, IDC_SWATCH_NORMAL, true);
            return ok(d);
        }});
        EXPECT_EQ(result, IDOK);
    }
}

}  // namespace
