/*
 * Turns method calls into list-view messages, sent directly or through the listview_ helpers,
 * which take the control's window handle. The methods are const because they change the control
 * and not this object. Item data, text and selection stay in the control, and results come back as
 * the control reports them.
 */
#include "framework/list_ctrl.h"

#include "framework/desktop_controls.h"

int CListCtrl::InsertColumn(int column, const wchar_t* heading, int format, int width, int sub_item) const
{
    LVCOLUMNW info{};
    info.mask = LVCF_FMT | LVCF_TEXT;
    info.fmt = format;
    info.pszText = const_cast<wchar_t*>(heading ? heading : L"");
    // A negative width or sub_item leaves its mask bit clear, so the control ignores that field;
    // zero is passed on as a real value.
    if (width >= 0) {
        info.mask |= LVCF_WIDTH;
        info.cx = width;
    }
    if (sub_item >= 0) {
        info.mask |= LVCF_SUBITEM;
        info.iSubItem = sub_item;
    }
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info)));
}

BOOL CListCtrl::GetHeaderItemRect(int column, RECT* rect) const
{
    *rect = RECT{};
    // The rectangle is already cleared, so a list without a header yields FALSE and an empty
    // rectangle.
    const HWND header = GetHeader();
    return header && ::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(rect));
}

int CListCtrl::InsertItem(int index, const wchar_t* text) const { return listview_insert_text(m_hWnd, index, text); }

int CListCtrl::InsertItem(int index, const wchar_t* text, int image) const
{
    // Only text and image are in the mask, so the zeros for state and data are placeholders.
    return listview_insert_item(m_hWnd, LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
}

int CListCtrl::InsertItem(UINT mask, int index, const wchar_t* text, UINT state, UINT state_mask, int image,
                          LPARAM data) const
{
    return listview_insert_item(m_hWnd, mask, index, text, state, state_mask, image, data);
}

BOOL CListCtrl::SetItem(int index, int sub_item, UINT mask, const wchar_t* text, int image, UINT state,
                        UINT state_mask, LPARAM data) const
{
    return listview_set_item(m_hWnd, index, sub_item, mask, text, image, state, state_mask, data);
}

BOOL CListCtrl::SetItemText(int index, int sub_item, const wchar_t* text) const
{
    LVITEMW item{};
    item.iSubItem = sub_item;
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int index, int sub_item) const
{
    // The control tells the length only by filling a buffer; grow until it fits.
    for (int size = 256;; size *= 2) {
        CString text;
        wchar_t* buffer = text.GetBuffer(size);
        const int copied = listview_get_item_text(m_hWnd, index, sub_item, buffer, size);
        text.ReleaseBuffer(copied);
        // A full buffer may mean cut text: 255 characters in a size of 256 cause another try with
        // 512, while 254 are returned at once. The loop stops at 1 << 20 even if the text fills
        // that buffer.
        if (copied < size - 1 || size >= (1 << 20)) return text;
    }
}

int CListCtrl::GetItemText(int index, int sub_item, wchar_t* buffer, int size) const
{
    return listview_get_item_text(m_hWnd, index, sub_item, buffer, size);
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) const
{
    return listview_set_item(m_hWnd, index, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // Zero also stands for a failed lookup, so it can't be told from a stored zero.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) const
{
    LVITEMW item{};
    item.state = state;
    // Only the bits in mask change. An index of -1 applies the change to all items.
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::HitTest(POINT point, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = point;
    // The index is -1 when no item is hit; the flags then tell where the point lies.
    const int index = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags) *flags = info.flags;
    return index;
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const
{
    // The message reads the wanted part of the item (an LVIR_ code) from left before overwriting
    // the rectangle, so this must precede the send.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
