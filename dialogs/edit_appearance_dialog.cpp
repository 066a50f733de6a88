/*
 * Edits a private copy of a theme and previews each change. The handlers write straight into
 * m_theme and call UpdateSwatches, which pushes fonts, effects and the background image to the
 * swatches. Text colour and background brush go the other way: a swatch asks for them through
 * WM_CTLCOLOREDIT when it paints. swatch_ids and swatch_roles are parallel arrays that tie a
 * control to the part of the theme it edits. By the time of OK only the name is left to store, and
 * on Cancel the caller's theme is untouched.
 */
#include "dialogs/edit_appearance_dialog.h"

#include <algorithm>
#include <string>

#include "appearance/appearance_font.h"
#include "appearance/font_face.h"
#include "dialogs/font_style_dialog.h"
#include "dialogs/title_list.h"
#include "dialogs/control_enabling.h"
#include "framework/common_dialogs.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "res/appearance_ids.h"
#include "vellix/vellix.h"

namespace {

constexpr int image_position_count = 8;

// What a theme longer than the edit allows keeps; typing stops there.
constexpr int theme_name_limit = 64;

} // namespace

const std::array<int, CEditAppearanceDialog::swatch_count> CEditAppearanceDialog::swatch_ids = {
    IDC_SWATCH_NORMAL, IDC_SWATCH_ACTION,  IDC_SWATCH_JOIN,    IDC_SWATCH_PART,       IDC_SWATCH_QUIT,
    IDC_SWATCH_NOTICE, IDC_SWATCH_KICK,    IDC_SWATCH_MODE,    IDC_SWATCH_OTHER,      IDC_SWATCH_OUTLINE,
    IDC_SWATCH_SHADOW, IDC_SWATCH_BACKGROUND, IDC_SWATCH_HYPERLINK,
};

// Must keep the order of swatch_ids: index 9 is the outline swatch in both, index 12 the hyperlink
// swatch. The three roles that are no category are numbered from text_category_count up, so a
// comparison with that count tells the two kinds apart.
const std::array<int, CEditAppearanceDialog::swatch_count> CEditAppearanceDialog::swatch_roles = {
    category_normal, category_action, category_join,  category_part,   category_quit,
    category_notice, category_kick,   category_mode,  category_other,  role_outline,
    role_shadow,     role_background, category_hyperlink,
};

constinit const fw::message_entry CEditAppearanceDialog::message_entries[] = {
    fw::on_control<&CEditAppearanceDialog::OnChooseFont>(BN_CLICKED, IDC_CHOOSE_FONT),
    fw::on_control<&CEditAppearanceDialog::OnOutlineClicked>(BN_CLICKED, IDC_OUTLINE_TEXT),
    fw::on_control<&CEditAppearanceDialog::OnShadowClicked>(BN_CLICKED, IDC_SHADOW_TEXT),
    fw::on_control<&CEditAppearanceDialog::OnPositionChanged>(CBN_SELCHANGE, IDC_IMAGE_POSITION),
    fw::on_control<&CEditAppearanceDialog::OnBrowse>(BN_CLICKED, IDC_BROWSE_IMAGE),
    fw::on_control<&CEditAppearanceDialog::OnImagePathChanged>(EN_CHANGE, IDC_IMAGE_PATH),
    fw::on_control_range<&CEditAppearanceDialog::OnSwatchFocus>(EN_SETFOCUS, IDC_SWATCH_NORMAL, IDC_SWATCH_HYPERLINK),
    fw::on_message<&CEditAppearanceDialog::OnCtlColorEdit>(WM_CTLCOLOREDIT),
};
constinit const fw::message_map CEditAppearanceDialog::messages{&CDialogBase::messages,
                                                                CEditAppearanceDialog::message_entries};

CEditAppearanceDialog::CEditAppearanceDialog(int mode, bool is_existing, const theme& edited, CWnd* parent)
    : CDialogBase(mode == edit_theme ? IDD_EDIT_THEME : IDD_EDIT_APPEARANCE, parent), m_theme(edited),
      image_path_(to_cstring(edited.background_image)), outline_check_(edited.outline ? 1 : 0),
      shadow_check_(edited.shadow ? 1 : 0), name_(to_cstring(edited.name)), mode_(mode), existing_(is_existing),
      background_brush_(CreateSolidBrush(edited.background_colour))
{
}

void CEditAppearanceDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_IMAGE_POSITION, position_combo_);
    DDX_Text(dx, IDC_IMAGE_PATH, image_path_);
    DDX_Check(dx, IDC_OUTLINE_TEXT, outline_check_);
    DDX_Check(dx, IDC_SHADOW_TEXT, shadow_check_);
    // Ties the window objects to their controls; UpdateSwatches sends messages through them and so
    // cannot run before the first exchange.
    for (int index = 0; index < swatch_count; ++index) DDX_Control(dx, swatch_ids[index], swatches_[index]);
    if (mode_ != edit_theme) return;

    DDX_Text(dx, IDC_THEME_NAME, name_);
    if (!dx->m_bSaveAndValidate) {
        // Only typing is limited: a longer name from the file is kept as it is.
        DDV_MaxChars(dx, name_, theme_name_limit);
        return;
    }
    // Fail leaves the function, so an empty name never reaches m_theme, and the name edit,
    // exchanged last, is the control it returns to.
    if (name_.IsEmpty()) {
        AfxMessageBox(IDS_THEME_NAME_REQUIRED, MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    m_theme.name = to_utf8(name_);
}

BOOL CEditAppearanceDialog::OnInitDialog()
{
    const BOOL result = CDialogBase::OnInitDialog();
    // Set only after the base call, because filling the path edit during the first exchange
    // already sends EN_CHANGE.
    initialised_ = true;
    if (!existing_) {
        CString caption;
        caption.LoadString(IDS_NEW_THEME);
        SetWindowText(caption);
    }

    CString positions;
    positions.LoadString(IDS_IMAGE_POSITIONS);
    for (const std::wstring& item : split_title_list(std::wstring(positions.GetString()), image_position_count))
        position_combo_.AddString(item.c_str());

    if (!m_theme.background_image.empty()) load_image();
    // The list index is the stored position itself, so the titles in the string resource must keep
    // their order.
    position_combo_.SetCurSel(m_theme.background_image_position);
    UpdateSwatches();
    return result;
}

void CEditAppearanceDialog::load_image()
{
    // UpdateSwatches takes a null bitmap as no image and then disables the position controls.
    background_bitmap_ = background_images().acquire(m_theme.background_image);
}

// Makes a font for each combination of the three style bits, so that a style value serves directly
// as the index: style 5, bits 1 and 4, is fonts[5].
std::array<CFont, 8> CEditAppearanceDialog::make_fonts() const
{
    std::array<CFont, 8> fonts;
    for (std::size_t style = 0; style < fonts.size(); ++style) {
        const LOGFONTW request = appearance_font(m_theme, static_cast<std::int32_t>(style));
        fonts[style].CreateFontIndirect(&request);
    }
    return fonts;
}

void CEditAppearanceDialog::UpdateSwatches()
{
    // The swatches are given the new fonts before the old ones go.
    std::array<CFont, 8> fonts = make_fonts();
    const vx_effect outline{m_theme.outline, m_theme.outline_colour};
    const vx_effect shadow{m_theme.shadow, m_theme.shadow_colour};
    // The outline and shadow swatches show their effect even while the theme has it switched off,
    // so that its colour can still be judged.
    const vx_effect outline_on{1, m_theme.outline_colour};
    const vx_effect shadow_on{1, m_theme.shadow_colour};
    vx_background background{background_bitmap_.get(), m_theme.background_image_position};
    for (int index = 0; index < swatch_count; ++index) {
        const swatch_wnd& swatch = swatches_[index];
        const int role = swatch_roles[index];
        // The mask keeps the index inside the eight fonts whatever other bits a stored style has:
        // 9 & 7 gives 1.
        swatch.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(fonts[label_style(role) & 7].m_hObject), TRUE);
        // The outline swatch gets the outline alone and the shadow swatch the shadow alone; the
        // others follow the theme in both. A null pointer here means that no message is sent for
        // that effect.
        const vx_effect* own_outline = role == role_outline ? &outline_on : role == role_shadow ? nullptr : &outline;
        const vx_effect* own_shadow = role == role_shadow ? &shadow_on : role == role_outline ? nullptr : &shadow;
        if (own_outline) swatch.SendMessage(VXM_SETOUTLINE, 0, reinterpret_cast<LPARAM>(own_outline));
        if (own_shadow) swatch.SendMessage(VXM_SETSHADOW, 0, reinterpret_cast<LPARAM>(own_shadow));
        swatch.SendMessage(VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&background));
    }
    // The move hands over the very handles just sent to the swatches, so they stay valid after the
    // local array is gone.
    fonts_ = std::move(fonts);
    const BOOL has_image = background_bitmap_ != nullptr;
    enable_dialog_control(m_hWnd, GetDlgItem(IDC_POSITION_LABEL), has_image);
    enable_dialog_control(m_hWnd, position_combo_.GetSafeHwnd(), has_image);
}

// Returns a reference, so choose_colour reads the old colour and stores the new one through the
// same mapping. The default case indexes with the role itself and therefore needs a category
// number.
colour_ref& CEditAppearanceDialog::colour_of(int role)
{
    switch (role) {
    case role_outline: return m_theme.outline_colour;
    case role_shadow: return m_theme.shadow_colour;
    case role_background: return m_theme.background_colour;
    default: return m_theme.category_styles[static_cast<std::size_t>(role)].text_colour;
    }
}

colour_ref CEditAppearanceDialog::label_colour(int role) const
{
    // The outline, shadow and background swatches have no text style of their own and borrow that
    // of normal text.
    const int category = role < text_category_count ? role : category_normal;
    return m_theme.category_styles[static_cast<std::size_t>(category)].text_colour;
}

std::int32_t CEditAppearanceDialog::label_style(int role) const
{
    const int category = role < text_category_count ? role : category_normal;
    return m_theme.category_styles[static_cast<std::size_t>(category)].font_style;
}

LRESULT CEditAppearanceDialog::OnCtlColorEdit(WPARAM dc, LPARAM control)
{
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(control));
    const auto found = std::find(swatch_ids.begin(), swatch_ids.end(), id);
    // The handle is compared as well as the id, since a window elsewhere could carry the same id
    // without being this dialog's swatch.
    if (found == swatch_ids.end() || reinterpret_cast<HWND>(control) != GetDlgItem(id)) return Default();
    SetTextColor(reinterpret_cast<HDC>(dc), label_colour(swatch_roles[static_cast<std::size_t>(found - swatch_ids.begin())]));
    // The brush stays the dialog's property; the system only paints with it and does not delete
    // it.
    return reinterpret_cast<LRESULT>(background_brush_.get());
}

// Takes the focus off the swatch before a modal dialog opens. Otherwise closing that dialog would
// give the focus back to the swatch, and the new EN_SETFOCUS would open it again; a further click
// on the same swatch would also bring no focus change to react to.
void CEditAppearanceDialog::move_focus_away() const
{
    ::SetFocus(GetDlgItem(mode_ == edit_theme ? IDC_THEME_NAME : IDC_CHOOSE_FONT));
}

void CEditAppearanceDialog::OnSwatchFocus(UINT id)
{
    const auto found = std::find(swatch_ids.begin(), swatch_ids.end(), static_cast<int>(id));
    if (found == swatch_ids.end()) return;
    const auto index = static_cast<std::size_t>(found - swatch_ids.begin());
    const int role = swatch_roles[index];
    switch (swatches_[index].last_button) {
    case 1:
        move_focus_away();
        choose_colour(role);
        break;
    case 2:
        // Outline, shadow and background have a colour but no font style, so a right press on them
        // opens nothing.
        if (role >= text_category_count) break;
        move_focus_away();
        choose_style(role);
        break;
    default: break;  // reached by the keyboard before any press
    }
}

void CEditAppearanceDialog::choose_colour(int role)
{
    CColorDialog dialog(colour_of(role), 0, this);
    COLORREF* custom = dialog.GetSavedCustomColors();
    // Offers the theme's present colours as the custom colours. A category's number doubles as its
    // slot here, and slots 9 to 15 are set one by one below.
    for (int category = category_normal; category <= category_other; ++category)
        custom[category] = m_theme.category_styles[static_cast<std::size_t>(category)].text_colour;
    custom[9] = white_colour;
    custom[10] = m_theme.category_styles[category_hyperlink].text_colour;
    custom[11] = m_theme.outline_colour;
    custom[12] = m_theme.shadow_colour;
    custom[13] = m_theme.background_colour;
    custom[14] = white_colour;
    custom[15] = white_colour;
    if (dialog.DoModal() != IDOK) return;

    colour_of(role) = dialog.GetColor();
    // The brush does not follow m_theme by itself. It has to be replaced before UpdateSwatches
    // makes the swatches repaint, or they would be given the old background colour.
    if (role == role_background) background_brush_.reset(CreateSolidBrush(m_theme.background_colour));
    UpdateSwatches();
}

void CEditAppearanceDialog::choose_style(int category)
{
    // A reference into m_theme, but written only after OK, so a cancelled dialog changes nothing.
    std::int32_t& style = m_theme.category_styles[static_cast<std::size_t>(category)].font_style;
    CFontStyleDialog dialog(this);
    dialog.set_style(style);
    if (dialog.DoModal() != IDOK) return;
    style = dialog.style();
    UpdateSwatches();
}

void CEditAppearanceDialog::OnChooseFont()
{
    // Kept as a copy, because the loop at the end overwrites the normal category's style while
    // still comparing with the old one.
    const std::int32_t old_style = m_theme.category_styles[category_normal].font_style;
    LOGFONTW request = appearance_font(m_theme, old_style);
    // Without the bold bit any weight will do.
    if (!(old_style & font_style_bold)) request.lfWeight = 0;
    CFontDialog dialog(&request, CF_SCREENFONTS, nullptr, this);
    if (dialog.DoModal() != IDOK) return;

    const LOGFONTW& chosen = dialog.m_lf;
    m_theme.font_face = to_utf8(CString(chosen.lfFaceName, LF_FACESIZE));
    m_theme.font_height = chosen.lfHeight;
    m_theme.font_charset = chosen.lfCharSet;
    // The bold bit stands for a weight of exactly FW_BOLD, 700; any other chosen weight is stored
    // as not bold.
    const std::int32_t new_style = (chosen.lfWeight == FW_BOLD ? font_style_bold : 0) |
                                   (chosen.lfItalic ? font_style_italic : 0) |
                                   (chosen.lfUnderline ? font_style_underline : 0);
    // Only categories that shared the normal style follow the choice. If normal and action are
    // plain and kick is bold, choosing italic makes the first two italic and leaves kick bold.
    for (category_style& category : m_theme.category_styles)
        if (category.font_style == old_style) category.font_style = new_style;
    UpdateSwatches();
}

void CEditAppearanceDialog::OnOutlineClicked()
{
    // Read from the button, because outline_check_ changes only when a data exchange runs.
    m_theme.outline = IsDlgButtonChecked(IDC_OUTLINE_TEXT) == BST_CHECKED;
    UpdateSwatches();
}

void CEditAppearanceDialog::OnShadowClicked()
{
    m_theme.shadow = IsDlgButtonChecked(IDC_SHADOW_TEXT) == BST_CHECKED;
    UpdateSwatches();
}

void CEditAppearanceDialog::OnPositionChanged()
{
    const int selected = position_combo_.GetCurSel();
    // Without a selection there is no index to store, and the theme keeps its position.
    if (selected == CB_ERR) return;
    m_theme.background_image_position = selected;
    UpdateSwatches();
}

void CEditAppearanceDialog::OnBrowse()
{
    CString filter;
    filter.LoadString(IDS_PNG_FILTER);
    CString path;
    GetDlgItemText(IDC_IMAGE_PATH, path);
    CFileDialog dialog(TRUE, nullptr, path, 0, filter, this);
    if (dialog.DoModal() != IDOK) return;
    // Setting the text sends EN_CHANGE, so OnImagePathChanged stores the path and loads the image;
    // nothing more is needed here.
    SetDlgItemText(IDC_IMAGE_PATH, dialog.GetPathName());
}

void CEditAppearanceDialog::OnImagePathChanged()
{
    if (!initialised_) return;
    // The swatches are shown no image before the old one goes.
    shared_bitmap previous = std::move(background_bitmap_);
    UpdateSwatches();
    // The old bitmap is held in previous until the swatches have been updated without it, and is
    // let go before the next one is loaded.
    previous.reset();

    CString path;
    GetDlgItemText(IDC_IMAGE_PATH, path);
    m_theme.background_image = to_utf8(path);
    // This runs for every change of the text, so a half-typed path is tried too; whatever comes
    // back is what the swatches show next.
    load_image();
    UpdateSwatches();
}
