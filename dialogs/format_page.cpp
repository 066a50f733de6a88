/*
 * Edits the format settings in the copy handed to the constructor. The combo boxes and the check
 * box write to the copy as soon as they change, while the buffer size waits in its member until a
 * saving data exchange. In every list the stored value is the item's index, so the order of the
 * items in the string resources is part of what a setting means.
 */
#include "dialogs/format_page.h"

#include <cstdint>
#include <string>

#include "dialogs/dialog_shell.h"
#include "dialogs/title_list.h"
#include "framework/data_exchange.h"
#include "client/client_core.h"
#include "model/settings.h"
#include "res/dialogs_ids.h"

namespace {

// Fills a list from its comma-separated string, one item per value, and selects
// the stored value's item; a value outside the list selects nothing.
void fill_list(HWND list, UINT items_id, std::size_t count, std::int32_t value)
{
    CString items;
    items.LoadString(items_id);
    for (const std::wstring& item : split_title_list(items.str(), count))
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    // A value of 2 selects the third item. This holds only while the combo box is unsorted, since
    // CB_ADDSTRING would otherwise place the items by their text.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

}  // namespace

constinit const fw::message_entry CFormatPage::message_entries[] = {
    fw::on_control<&CFormatPage::OnEncodingChange>(CBN_SELCHANGE, IDC_FORMAT_ENCODING),
    fw::on_control<&CFormatPage::OnAlignmentChange>(CBN_SELCHANGE, IDC_FORMAT_ALIGNMENT),
    fw::on_control<&CFormatPage::OnColoursChange>(CBN_SELCHANGE, IDC_FORMAT_COLOURS),
    fw::on_control<&CFormatPage::OnSpacingBeforeChange>(CBN_SELCHANGE, IDC_FORMAT_SPACING_BEFORE),
    fw::on_control<&CFormatPage::OnSpacingAfterChange>(CBN_SELCHANGE, IDC_FORMAT_SPACING_AFTER),
    fw::on_control<&CFormatPage::OnSameStyleClicked>(BN_CLICKED, IDC_FORMAT_SAME_STYLE_NO_SPACE),
    fw::on_control<&CFormatPage::OnBufferSizeChange>(EN_CHANGE, IDC_FORMAT_BUFFER_SIZE),
};
constinit const fw::message_map CFormatPage::messages{&COptionsPage::messages, CFormatPage::message_entries};

// The check box and the buffer size are taken from the copy here, before the window exists, so the
// first data exchange has values to show.
CFormatPage::CFormatPage(settings* copy, bool* changed)
    : COptionsPage(IDD_FORMAT_PAGE, IDS_FORMAT_PAGE, copy, changed),
      same_style_no_space_(copy->FormatParagraphSameStyleNoSpace ? 1 : 0),
      buffer_size_(static_cast<UINT>(copy->FormatBufferSize))
{
}

void CFormatPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_FORMAT_SAME_STYLE_NO_SPACE, same_style_no_space_);
    DDX_Text(dx, IDC_FORMAT_BUFFER_SIZE, buffer_size_);
    // The limits come from the setting's own description, so there is no second range here to keep
    // in step.
    const setting_field& buffer_size = int32_setting(&settings::FormatBufferSize);
    DDV_MinMaxUInt(dx, buffer_size_, static_cast<UINT>(buffer_size.lowest), static_cast<UINT>(buffer_size.highest));
    // Only the saving pass writes the copy; when the controls are being loaded the setting stays
    // as it is.
    if (dx->m_bSaveAndValidate) copy().FormatBufferSize = static_cast<std::int32_t>(buffer_size_);
}

BOOL CFormatPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    const settings& options = copy();
    // The counts must agree with the string resources: a new choice needs both its text and a
    // higher count here, or its item is dropped.
    fill_list(GetDlgItem(IDC_FORMAT_SPACING_BEFORE), IDS_SPACING_ITEMS, 5, options.FormatParagraphSpacingBefore);
    fill_list(GetDlgItem(IDC_FORMAT_SPACING_AFTER), IDS_SPACING_ITEMS, 5, options.FormatParagraphSpacingAfter);
    fill_list(GetDlgItem(IDC_FORMAT_ENCODING), IDS_ENCODING_ITEMS, 2, options.FormatEncoding);
    fill_list(GetDlgItem(IDC_FORMAT_ALIGNMENT), IDS_ALIGNMENT_ITEMS, 4, options.FormatAlignment);
    fill_list(GetDlgItem(IDC_FORMAT_COLOURS), IDS_COLOUR_ITEMS, 3, options.FormatColours);
    return TRUE;
}

void CFormatPage::hand_over()
{
    shell().core().set_option_value(copy().FormatBufferSize);
}

void CFormatPage::take_selection(int id, std::int32_t& field)
{
    const auto selected = static_cast<int>(SendDlgItemMessage(id, CB_GETCURSEL));
    // CB_ERR is -1 and means that nothing is selected; stored as a setting it would be an index of
    // no item.
    if (selected != CB_ERR) field = selected;
    SetModified(TRUE);
}

void CFormatPage::OnEncodingChange()
{
    take_selection(IDC_FORMAT_ENCODING, copy().FormatEncoding);
}

void CFormatPage::OnAlignmentChange()
{
    take_selection(IDC_FORMAT_ALIGNMENT, copy().FormatAlignment);
}

void CFormatPage::OnColoursChange()
{
    take_selection(IDC_FORMAT_COLOURS, copy().FormatColours);
}

void CFormatPage::OnSpacingBeforeChange()
{
    take_selection(IDC_FORMAT_SPACING_BEFORE, copy().FormatParagraphSpacingBefore);
}

void CFormatPage::OnSpacingAfterChange()
{
    take_selection(IDC_FORMAT_SPACING_AFTER, copy().FormatParagraphSpacingAfter);
}

void CFormatPage::OnSameStyleClicked()
{
    // The box is read directly because same_style_no_space_ follows it only at the next data
    // exchange.
    copy().FormatParagraphSameStyleNoSpace = is_checked(IDC_FORMAT_SAME_STYLE_NO_SPACE);
    SetModified(TRUE);
}
