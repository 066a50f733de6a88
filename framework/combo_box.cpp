/*
 * Copies item texts into CString, sizing the buffer by the item for CComboBox and using a fixed
 * one for CComboBoxEx.
 */
#include "framework/combo_box.h"

void CComboBox::GetLBText(int index, CString& text) const
{
    const int length = GetLBTextLen(index);
    if (length == CB_ERR) {
        text.Empty();
        return;
    }
    // The extra character is for the terminating null, which the length leaves out.
    wchar_t* buffer = text.GetBuffer(length + 1);
    const int copied = static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    text.ReleaseBuffer(copied == CB_ERR ? 0 : copied);
}

CString CComboBoxEx::GetItemText(int index) const
{
    wchar_t buffer[1024] = {};
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT;
    item.iItem = index;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(std::size(buffer));
    if (!GetItem(&item)) return {};
    // Read through pszText because the control may point it at its own text instead of filling
    // buffer.
    return CString(item.pszText);
}
