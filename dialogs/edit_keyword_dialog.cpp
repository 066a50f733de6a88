/*
 * Edits one highlight keyword in record_, a copy that starts from the stored entry or from colours
 * taken from the theme. The colour and style buttons write to record_ at once and redraw the
 * preview, while the text, the check boxes and the sound path reach it through DoDataExchange when
 * the dialog is saved. The preview therefore mixes two sources: the keyword as it stands in the
 * edit control and the look held in record_. The theme's look, font, brush and background image
 * are taken once, in the constructor, and kept as members for as long as the preview uses them.
 */
#include "dialogs/edit_keyword_dialog.h"

#include <algorithm>
#include <cwchar>

#include "appearance/appearance_font.h"
#include "appearance/theme_manager.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/font_style_dialog.h"
#include "dialogs/resource_text.h"
#include "dialogs/sound_file_browse.h"
#include "dialogs/control_enabling.h"
#include "foundation/text_conversion.h"
#include "framework/common_dialogs.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/message_map.h"
#include "framework/module_state.h"
#include "res/dialogs_ids.h"
#include "vellix/vellix.h"

namespace {

// Gives the whole text one style: the run's bounds in the passed style are replaced, so "cromulent
// " gets the run 0 to 10. The run and the paragraph are locals, which works because SendMessageW
// does not return until the preview has handled the message.
void append_paragraph(HWND preview, const std::wstring& text, const text_style_run& style)
{
    text_style_run run = style;
    run.begin = 0;
    run.end = static_cast<std::uint32_t>(text.size());
    const vx_paragraph paragraph{text.data(), static_cast<std::int32_t>(text.size()), &run, 1};
    SendMessageW(preview, VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&paragraph));
}

}  // namespace

constinit const fw::message_entry CEditKeywordDialog::message_entries[] = {
    fw::on_control<&CEditKeywordDialog::OnKeywordChange>(EN_CHANGE, IDC_KEYWORD),
    fw::on_ctlcolor<&CEditKeywordDialog::OnCtlColor>(),
    fw::on_control<&CEditKeywordDialog::OnForegroundColour>(BN_CLICKED, IDC_FOREGROUND_COLOUR),
    fw::on_control<&CEditKeywordDialog::OnBackgroundColour>(BN_CLICKED, IDC_BACKGROUND_COLOUR),
    fw::on_control<&CEditKeywordDialog::OnStyle>(BN_CLICKED, IDC_KEYWORD_STYLE),
    fw::on_control<&CEditKeywordDialog::OnBrowseSound>(BN_CLICKED, IDC_BROWSE_SOUND),
    fw::on_control<&CEditKeywordDialog::OnPlaySound>(BN_CLICKED, IDC_PLAY_SOUND),
};
constinit const fw::message_map CEditKeywordDialog::messages{&CDialogBase::messages,
                                                             CEditKeywordDialog::message_entries};

CEditKeywordDialog::CEditKeywordDialog(keyword_list& list, const keyword_entry* entry, CWnd* parent)
    : CDialogBase(IDD_EDIT_KEYWORD, parent),
      list_(list),
      new_(entry == nullptr),
      look_(get_dialog_shell().themes().current_theme())
{
    if (entry) {
        record_ = *entry;
        // Stays empty for a new keyword. As an empty keyword is refused on saving, a new one
        // always differs from this and is looked up in the list, while an unchanged one skips the
        // lookup and does not collide with itself.
        keyword_before_ = entry->keyword;
    } else {
        // Inverted against the window, so that a new keyword stands out.
        record_.foreground = look_.background_colour;
        // The mask keeps the top byte zero, as in a plain RGB COLORREF: a background of 0x102030
        // gives 0xEFDFCF.
        record_.background = ~look_.background_colour & 0xFFFFFF;
    }
    enabled_check_ = record_.enabled;
    sound_check_value_ = record_.play_sound;
    whole_word_check_ = record_.whole_word;
    keyword_text_ = to_cstring(record_.keyword);
    sound_file_text_ = to_cstring(record_.sound_file);

    // Created once and owned here: OnCtlColor hands out the same brush each time, and Windows does
    // not delete a brush returned that way.
    background_brush_.reset(CreateSolidBrush(look_.background_colour));
    const LOGFONTW font = appearance_font(look_);
    preview_font_.CreateFontIndirect(&font);
    // Null for a missing or unreadable image: the preview goes without one.
    background_ = background_images().acquire(look_.background_image);
}

BOOL CEditKeywordDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    if (new_) SetWindowText(resource_text(IDS_NEW_KEYWORD));
    GotoDlgCtrl(GetDlgItem(IDC_KEYWORD));
    // FALSE tells the dialog manager that the focus has been set; TRUE would let it move the focus
    // to its own default control.
    return FALSE;
}

void CEditKeywordDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_KEYWORD_ENABLED, enabled_check_);
    DDX_Text(dx, IDC_KEYWORD, keyword_text_);
    DDX_Control(dx, IDC_PLAY_SOUND, sound_check_);
    DDX_Check(dx, IDC_PLAY_SOUND, sound_check_value_);
    DDX_Text(dx, IDC_SOUND_FILE, sound_file_text_);
    DDX_Check(dx, IDC_WHOLE_WORD, whole_word_check_);

    if (!dx->m_bSaveAndValidate) {
        const HWND preview = GetDlgItem(IDC_KEYWORD_PREVIEW);
        const vx_effect outline{look_.outline, look_.outline_colour};
        const vx_effect shadow{look_.shadow, look_.shadow_colour};
        const vx_background image{background_.get(), look_.background_image_position};
        ::SendMessageW(preview, VXM_SETOUTLINE, 0, reinterpret_cast<LPARAM>(&outline));
        ::SendMessageW(preview, VXM_SETSHADOW, 0, reinterpret_cast<LPARAM>(&shadow));
        ::SendMessageW(preview, WM_SETFONT, reinterpret_cast<WPARAM>(preview_font_.GetSafeHandle()), TRUE);
        ::SendMessageW(preview, VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&image));
        // Both calls read controls, not members, so they must follow the DDX lines that fill the
        // keyword box and bind and set the sound check box.
        refresh_preview();
        enable_sound_path();
        return;
    }

    // Stored before it is checked, so after a refusal record_ holds the refused text until the
    // next attempt. An empty keyword is refused without a message.
    record_.keyword = to_utf8(keyword_text_);
    if (record_.keyword.empty()) {
        dx->PrepareEditCtrl(IDC_KEYWORD);
        dx->Fail();
    }
    // A change of letter case alone is refused too: the list finds the keyword itself.
    if (record_.keyword != keyword_before_ && list_.contains(record_.keyword)) {
        dx->PrepareEditCtrl(IDC_KEYWORD);
        AfxMessageBox(IDS_KEYWORD_EXISTS, MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    record_.enabled = enabled_check_ != 0;
    record_.whole_word = whole_word_check_ != 0;
    record_.play_sound = sound_check_value_ != 0;
    record_.sound_file = to_utf8(sound_file_text_);
}

// Rebuilds the preview from nothing: the text is cleared first, since the three paragraphs would
// otherwise pile up behind the old ones. The keyword comes from the control because keyword_text_
// lags behind typing until an exchange. An empty keyword simply gives an empty middle paragraph.
void CEditKeywordDialog::refresh_preview() const
{
    const HWND preview = GetDlgItem(IDC_KEYWORD_PREVIEW);
    CString keyword;
    GetDlgItemText(IDC_KEYWORD, keyword);
    ::SetWindowTextW(preview, L"");

    const category_style& normal = look_.category_styles[category_normal];
    // The two leading zeros are the run's bounds, which append_paragraph fills in for each text.
    const text_style_run sample{0, 0, category_normal, static_cast<std::uint32_t>(normal.font_style),
                                normal.text_colour, 0, 0};
    const text_style_run match{0, 0, category_normal, static_cast<std::uint32_t>(record_.style),
                               record_.foreground, 1, record_.background};
    append_paragraph(preview, L"cromulent ", sample);
    append_paragraph(preview, std::wstring(keyword.GetString(), static_cast<std::size_t>(keyword.GetLength())), match);
    append_paragraph(preview, L" cupboardy", sample);
}

void CEditKeywordDialog::enable_sound_path() const
{
    // Asks the button itself, since sound_check_value_ still has the state from the last exchange
    // when a click arrives.
    const BOOL on = sound_check_.GetCheck() == BST_CHECKED;
    enable_dialog_controls(m_hWnd, {IDC_SOUND_FILE, IDC_BROWSE_SOUND}, on, sound_check_.GetSafeHwnd());
}

void CEditKeywordDialog::OnKeywordChange()
{
    refresh_preview();
}

// Colours the preview alone in the theme's text and background colours; other controls and message
// types get the default handling.
HBRUSH CEditKeywordDialog::OnCtlColor(HDC dc, HWND control, UINT type)
{
    if (type == CTLCOLOR_EDIT && control == GetDlgItem(IDC_KEYWORD_PREVIEW)) {
        SetTextColor(dc, look_.category_styles[category_normal].text_colour);
        return background_brush_.get();
    }
    return reinterpret_cast<HBRUSH>(Default());
}

// The reference goes straight to a colour in record_, so a choice takes effect at once, and
// cancelling the colour dialog leaves both the record and the preview as they were.
void CEditKeywordDialog::choose_colour(std::uint32_t& colour)
{
    CColorDialog dialog(colour, CC_FULLOPEN, this);
    if (dialog.DoModal() != IDOK) return;
    colour = dialog.GetColor();
    refresh_preview();
}

void CEditKeywordDialog::OnForegroundColour()
{
    choose_colour(record_.foreground);
}

void CEditKeywordDialog::OnBackgroundColour()
{
    choose_colour(record_.background);
}

void CEditKeywordDialog::OnStyle()
{
    CFontStyleDialog dialog(this);
    dialog.set_style(record_.style);
    if (dialog.DoModal() != IDOK) return;
    record_.style = dialog.style();
    refresh_preview();
}

void CEditKeywordDialog::OnBrowseSound()
{
    browse_sound_file(*this, IDC_SOUND_FILE);
}

// Plays nothing: the control is the check box that switches the sound on, and a click on it
// enables or disables the path and its browse button.
void CEditKeywordDialog::OnPlaySound()
{
    enable_sound_path();
}
