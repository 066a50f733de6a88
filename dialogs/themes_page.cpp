/*
 * Edits a private copy of the themes and lets the copy's notifications drive the page. The button
 * and selection handlers call copy_ and leave the list alone; the observer callbacks then bring
 * the combo box or the sample up to date and mark the page modified. Each combo item carries the
 * address of its theme as item data, which links a selection to a theme and back. RefreshSample
 * rebuilds the sample from the current theme and the sheet's options. OnApply hands the copy to
 * the shell and saves it when it differs.
 */
#include "dialogs/themes_page.h"

#include <string_view>

#include "appearance/appearance_font.h"
#include "appearance/themes_file.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/edit_appearance_dialog.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "client/client_core.h"
#include "model/settings.h"
#include "res/appearance_ids.h"
#include "vellix/vellix.h"

namespace {

// One message of the sample and the category whose colour and font style it is drawn in. The view
// points into a string literal, so the text needs no owner.
struct sample_paragraph {
    std::wstring_view text;
    text_category category;
};

// A channel as the user sees it after joining; the seventh paragraph is long
// enough to wrap, the last one has no line break after it.
constexpr sample_paragraph sample_conversation[] = {
    {L"* Now talking in #teahouse\r\n", category_join},
    {L"* Topic is 'Fresh leaves every Tuesday | Be kind to the kettle'\r\n"
     L"* Set by Juniper on Tue Mar 03 19:24:05\r\n",
     category_other},
    {L"<Juniper> Has anyone tried the smoky one yet?\r\n", category_normal},
    {L"<Rowan> Yes, it tastes like a campfire in a cup.\r\n", category_normal},
    {L"* Alder has quit IRC (Gone to put the kettle on)\r\n", category_quit},
    {L"* Hazel has joined #teahouse\r\n", category_join},
    {L"<Juniper> Campfire is exactly right: I had a pot of it this morning with a slice of toast and it kept me "
     L"going until well after lunch, which no other tea has ever managed.\r\n",
     category_normal},
    {L"<Hazel> Morning all!", category_normal},
};

// The alignment bits of the text view's style for an alignment option; a value
// the option does not know leaves the text on the left.
LONG alignment_style(std::int32_t alignment)
{
    switch (alignment) {
    case 1: return ES_CENTER;
    case 2: return ES_RIGHT;
    case 3: return VXS_JUSTIFY;
    // Zero is ES_LEFT: the caller has cleared the alignment bits, and they stay clear.
    default: return 0;
    }
}

// A paragraph spacing option as the text view takes it: none for unknown values.
std::int32_t spacing_code(std::int32_t spacing)
{
    // 4 passes through unchanged, while 5 and -1 both become 0.
    return spacing >= 0 && spacing <= 4 ? spacing : 0;
}

} // namespace

constinit const fw::message_entry CThemesPage::message_entries[] = {
    fw::on_control<&CThemesPage::OnNew>(BN_CLICKED, IDC_NEW_THEME),
    fw::on_control<&CThemesPage::OnEdit>(BN_CLICKED, IDC_EDIT_THEME),
    fw::on_control<&CThemesPage::OnDelete>(BN_CLICKED, IDC_DELETE_THEME),
    fw::on_control<&CThemesPage::OnSelectionChange>(CBN_SELCHANGE, IDC_THEME_LIST),
    fw::on_control<&CThemesPage::OnSampleFocus>(EN_SETFOCUS, IDC_THEME_SAMPLE),
    fw::on_message<&CThemesPage::OnCtlColorEdit>(WM_CTLCOLOREDIT),
};
constinit const fw::message_map CThemesPage::messages{&CPropertyPageEx::messages, CThemesPage::message_entries};

// copy_ is declared before sample_brush_ and therefore built first, so the brush can take its
// colour from it. Both pointers are kept, not what they point to, so the sheet's options and flag
// must outlive the page.
CThemesPage::CThemesPage(const settings* options, bool* changed)
    : CPropertyPageEx(IDD_THEMES_PAGE, IDS_THEMES_PAGE), options_(options), changed_(changed),
      copy_(get_dialog_shell().themes()),
      sample_brush_(CreateSolidBrush(copy_.current_theme().background_colour))
{
}

CThemesPage::~CThemesPage()
{
    // The control must not keep painting a bitmap that goes with this page.
    if (sample_.m_hWnd) {
        vx_background none{nullptr, 0};
        sample_.SendMessage(VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&none));
    }
}

void CThemesPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_THEME_LIST, theme_list_);
    DDX_Control(dx, IDC_THEME_SAMPLE, sample_);
}

BOOL CThemesPage::OnInitDialog()
{
    const BOOL result = CPropertyPageEx::OnInitDialog();
    // Registered after the base call, whose data exchange attaches the controls that the callbacks
    // use.
    copy_.add_observer(this);
    RefreshSample();
    return result;
}

BOOL CThemesPage::OnSetActive()
{
    const BOOL result = CPropertyPageEx::OnSetActive();
    // Alignment and spacing come from options the whole sheet shares, so they may have changed
    // while another page was in front.
    RefreshSample();
    return result;
}

BOOL CThemesPage::OnApply()
{
    CPropertyPageEx::OnApply();
    dialog_shell& shell = get_dialog_shell();
    // Apply is on from the moment the page opens: an OK that changed nothing
    // writes nothing.
    const bool changed = !shell.themes().same_themes(copy_);
    // The comparison above has to come first, since both sides are equal after this assignment.
    shell.themes() = copy_;
    if (changed)
        shell.core().stored_files().save(themes_file_name, [&shell](const std::string& folder) {
            return save_themes_xml(folder, shell.themes());
        });
    *changed_ = true;
    return TRUE;
}

// Sets style, colours, effects, font, background and spacing first and puts the text in last, so
// the paragraphs arrive in a control that is already set up. Does nothing while the control is not
// attached.
void CThemesPage::RefreshSample()
{
    if (!sample_.m_hWnd) return;
    const theme& current = copy_.current_theme();

    // The low two bits hold the alignment (ES_CENTER is 1, ES_RIGHT is 2), so they are cleared
    // before the new value goes in. Without that, going from centred to right would leave 1 | 2 =
    // 3.
    const LONG style = sample_.GetStyle();
    ::SetWindowLongW(sample_.m_hWnd, GWL_STYLE, (style & ~LONG{3}) | alignment_style(options_->FormatAlignment));

    // OnCtlColorEdit hands out this brush, so it has to follow the theme's background colour.
    sample_brush_.reset(CreateSolidBrush(current.background_colour));

    // SendMessage returns after the control has handled the message, so pointers to these locals
    // are enough.
    const vx_effect outline{current.outline, current.outline_colour};
    const vx_effect shadow{current.shadow, current.shadow_colour};
    sample_.SendMessage(VXM_SETOUTLINE, 0, reinterpret_cast<LPARAM>(&outline));
    sample_.SendMessage(VXM_SETSHADOW, 0, reinterpret_cast<LPARAM>(&shadow));

    // The control reads the new font before the old one goes.
    CFont font;
    // The control's own font takes the style of normal text; each paragraph brings the style of
    // its category in its run.
    const LOGFONTW request = appearance_font(current, current.category_styles[category_normal].font_style);
    font.CreateFontIndirect(&request);
    sample_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
    // WM_SETFONT does not pass ownership, so the member keeps the font alive while the control
    // uses it.
    sample_font_ = std::move(font);

    sample_image_.show(sample_.m_hWnd, current);

    const vx_paragraph_spacing spacing{spacing_code(options_->FormatParagraphSpacingBefore),
                                       spacing_code(options_->FormatParagraphSpacingAfter),
                                       options_->FormatParagraphSameStyleNoSpace};
    sample_.SendMessage(VXM_SETPARAGRAPHSPACING, 0, reinterpret_cast<LPARAM>(&spacing));

    // Without emptying the control, each refresh would add the conversation once more.
    sample_.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    append_sample_text();
}

void CThemesPage::append_sample_text()
{
    const theme& current = copy_.current_theme();
    for (const sample_paragraph& paragraph : sample_conversation) {
        const category_style& look = current.category_styles[static_cast<std::size_t>(paragraph.category)];
        text_style_run run{};
        run.begin = 0;
        // A single run covers the whole paragraph, line break included: the first one has 26
        // visible characters plus \r\n, so its run goes from 0 to 28.
        run.end = static_cast<std::int32_t>(paragraph.text.size());
        run.category = paragraph.category;
        run.font_style = static_cast<std::uint32_t>(look.font_style);
        run.text_colour = look.text_colour;
        run.has_background = 0;
        vx_paragraph sent{};
        sent.text = paragraph.text.data();
        sent.length = static_cast<std::int32_t>(paragraph.text.size());
        sent.runs = &run;
        sent.run_count = 1;
        sample_.SendMessage(VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&sent));
    }
}

LRESULT CThemesPage::OnCtlColorEdit(WPARAM dc, LPARAM control)
{
    // The second test keeps a null control handle from matching a sample that has no window.
    if (reinterpret_cast<HWND>(control) != sample_.m_hWnd || !sample_.m_hWnd) return Default();
    SetTextColor(reinterpret_cast<HDC>(dc), copy_.current_theme().category_styles[category_normal].text_colour);
    // The system does not delete a brush returned here; it stays the page's.
    return reinterpret_cast<LRESULT>(sample_brush_.get());
}

// Compares addresses, not names, so themes with equal names stay apart.
int CThemesPage::find_item(const theme& t) const
{
    for (int item = theme_list_.GetCount() - 1; item >= 0; --item)
        if (theme_list_.GetItemData(item) == reinterpret_cast<DWORD_PTR>(&t)) return item;
    return CB_ERR;
}

void CThemesPage::theme_added(const theme& t)
{
    const int item = theme_list_.AddString(to_cstring(t.name));
    if (item >= 0) {
        theme_list_.SetItemData(item, reinterpret_cast<DWORD_PTR>(&t));
        // If current_theme_changed came before the item existed, it left the selection alone; it
        // is made here instead.
        if (&t == &copy_.current_theme()) theme_list_.SetCurSel(item);
    }
    SetModified(TRUE);
}

// A combo box cannot rename an item in place, so the item is deleted and added again, possibly at
// another index, with the same address as item data.
void CThemesPage::theme_changed(const theme& t)
{
    const int old_item = find_item(t);
    if (old_item != CB_ERR) {
        // Deleting the selected item clears the selection, so this is noted beforehand.
        const bool was_selected = theme_list_.GetCurSel() == old_item;
        theme_list_.DeleteString(static_cast<UINT>(old_item));
        const int item = theme_list_.AddString(to_cstring(t.name));
        if (item >= 0) {
            theme_list_.SetItemData(item, reinterpret_cast<DWORD_PTR>(&t));
            if (was_selected) theme_list_.SetCurSel(item);
        }
        theme_list_.Invalidate();
    }
    if (&t == &copy_.current_theme()) RefreshSample();
    SetModified(TRUE);
}

void CThemesPage::theme_removed(const theme& t)
{
    // Only the address of the theme is used, to find its item.
    const int item = find_item(t);
    if (item != CB_ERR) {
        theme_list_.DeleteString(static_cast<UINT>(item));
        theme_list_.Invalidate();
    }
    RefreshSample();
    SetModified(TRUE);
}

void CThemesPage::current_theme_changed(const theme& t)
{
    // Before its theme_added the theme has no item yet: the selection stays.
    const int item = find_item(t);
    // SetCurSel sends no CBN_SELCHANGE, so this does not come back through OnSelectionChange.
    if (item != CB_ERR) theme_list_.SetCurSel(item);
    RefreshSample();
    SetModified(TRUE);
}

void CThemesPage::OnNew()
{
    theme_list_.SetFocus();
    CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_theme, false, theme{}, GetSheet());
    if (dialog.DoModal() == IDOK) copy_.add_theme(dialog.m_theme, true);
}

void CThemesPage::OnEdit()
{
    // The focus leaves the sample before the editor opens. If the sample got it back when the
    // editor closed, EN_SETFOCUS would open the editor again.
    theme_list_.SetFocus();
    CEditAppearanceDialog dialog(CEditAppearanceDialog::edit_theme, true, copy_.current_theme(), this);
    if (dialog.DoModal() == IDOK) copy_.change_theme(copy_.current_theme(), dialog.m_theme);
    theme_list_.SetFocus();
}

// Clicking or tabbing into the sample works as the Edit button.
void CThemesPage::OnSampleFocus()
{
    OnEdit();
}

void CThemesPage::OnDelete()
{
    theme_list_.SetFocus();
    copy_.remove_theme(copy_.current_theme());
}

void CThemesPage::OnSelectionChange()
{
    const int item = theme_list_.GetCurSel();
    // Without a selection there is no item data to turn into a theme.
    if (item == CB_ERR) return;
    copy_.set_current_theme(*reinterpret_cast<const theme*>(theme_list_.GetItemData(item)));
}
