/*
 * Gives callers a typed face over the system list-view window: the inline members pack their
 * arguments into a single LVM_* message and cast the reply back. The class adds no data of its
 * own, so rows, texts, selection and styles live in the control and the inline queries ask it
 * afresh. Create has to succeed first, and in a report list the columns come before the sub-item
 * texts. Indexes are positions, not identities: inserting, deleting or sorting moves them, so
 * don't keep one across such a call.
 */
#pragma once
// CListCtrl: the list-view control.

#include "framework/cstring.h"
#include "framework/wnd.h"

#include <windows.h>
#include <commctrl.h>

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_LISTVIEWW, nullptr, style, rect, parent, id);
    }

    // Columns
    int InsertColumn(int column, const wchar_t* heading, int format = LVCFMT_LEFT, int width = -1, int sub_item = -1) const;
    // Columns to the right move down by one. Of columns 0, 1 and 2, deleting 0 and then 1 leaves
    // the old column 1, so delete several from the highest index down.
    BOOL DeleteColumn(int column) const { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column))); }
    int GetColumnWidth(int column) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
    BOOL SetColumnWidth(int column, int width) const
    {
        // Only the low 16 bits of the width are sent: LVSCW_AUTOSIZE (-1) goes out as 0xFFFF, and
        // 65536 would go out as 0.
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0)));
    }
    HWND GetHeader() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)); }
    // The rectangle of a column's header item, in the header's client coordinates.
    BOOL GetHeaderItemRect(int column, RECT* rect) const;

    // Items. The insert members return the index the control gave the item
    // (a sorted list places it by its text), or -1.
    int InsertItem(const LVITEMW* item) const
    {
        return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    int InsertItem(int index, const wchar_t* text) const;
    int InsertItem(int index, const wchar_t* text, int image) const;
    int InsertItem(UINT mask, int index, const wchar_t* text, UINT state, UINT state_mask, int image, LPARAM data) const;
    BOOL SetItem(const LVITEMW* item) const
    {
        return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(int index, int sub_item, UINT mask, const wchar_t* text, int image, UINT state, UINT state_mask,
                 LPARAM data) const;
    // The caller sets the mask, and for text also a buffer and its size. Read the text through
    // item->pszText afterwards, as the control may point it at its own storage.
    BOOL GetItem(LVITEMW* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItemText(int index, int sub_item, const wchar_t* text) const;
    CString GetItemText(int index, int sub_item) const;
    int GetItemText(int index, int sub_item, wchar_t* buffer, int size) const;
    BOOL SetItemData(int index, DWORD_PTR data) const;
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemState(int index, UINT state, UINT mask) const;
    UINT GetItemState(int index, UINT mask) const
    {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
    }
    BOOL DeleteItem(int index) const { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() const { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    int GetNextItem(int start, int flags) const
    {
        // The search leaves out start itself, and -1 begins before the first item. With items 1
        // and 4 selected, LVNI_SELECTED from -1 gives 1, from 1 gives 4, and from 4 gives -1,
        // which ends the loop.
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
    int FindItem(const LVFINDINFOW* find, int start = -1) const
    {
        return static_cast<int>(SendMessage(LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
    }
    BOOL EnsureVisible(int index, BOOL partial_ok) const
    {
        // With partial_ok TRUE an item that already shows in part is not scrolled.
        return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partial_ok));
    }
    int HitTest(POINT point, UINT* flags = nullptr) const;
    BOOL GetItemRect(int index, RECT* rect, UINT code) const;
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) const
    {
        // The callback compares the items' data values, not their indexes, so give the items
        // distinct data before sorting.
        return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, data, reinterpret_cast<LPARAM>(compare)));
    }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    BOOL Scroll(SIZE size) const { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }

    // Looks
    HIMAGELIST SetImageList(HIMAGELIST list, int which) const
    {
        // The previous list is returned to the caller. The control destroys the lists it holds
        // when it goes, unless it has LVS_SHAREIMAGELISTS.
        return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
    }
    HIMAGELIST GetImageList(int which) const
    {
        return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which)));
    }
    DWORD SetExtendedStyle(DWORD style) const
    {
        // The zero mask replaces the whole set of extended styles. To add one, combine it with
        // GetExtendedStyle(), or the others are switched off.
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    BOOL SetBkColor(COLORREF colour) const { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour))); }
    BOOL SetTextColor(COLORREF colour) const { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour))); }
    BOOL SetTextBkColor(COLORREF colour) const
    {
        return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(colour)));
    }
};
