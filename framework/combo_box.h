/*
 * Gives typed access to the plain and the extended combo box by sending window messages, with no
 * state kept in the objects. CComboBoxEx inherits the plain calls because its control answers many
 * of the same messages, such as those for the count and the selection. Its items are added and
 * changed through COMBOBOXEXITEMW structures, which can carry images beside the text.
 */
#pragma once
// CComboBox and CComboBoxEx.

#include "framework/cstring.h"
#include "framework/wnd.h"

#include <windows.h>
#include <commctrl.h>

// Item indexes are zero-based, and calls that return an index or a count give CB_ERR (-1) on
// failure.
class CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(L"COMBOBOX", nullptr, style, rect, parent, id);
    }

    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    // CB_ERR when no item is selected, even if the edit field holds typed text.
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // An index of -1 clears the selection and returns CB_ERR although nothing failed. The parent
    // gets no CBN_SELCHANGE for a change made this way.
    int SetCurSel(int index) const { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    // In a sorted list the item goes to its sorted place, so use the returned index for
    // SetItemData.
    int AddString(const wchar_t* text) const
    {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // Does not sort, even in a sorted list; -1 appends at the end.
    int InsertString(int index, const wchar_t* text) const
    {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    // Returns how many items remain; the items after the deleted one move down by one index.
    int DeleteString(UINT index) const { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() const { SendMessage(CB_RESETCONTENT); }
    int GetLBTextLen(int index) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
    void GetLBText(int index, CString& text) const;
    // Exact match ignoring letter case, from after `start` (-1: the whole list); CB_ERR when none.
    int FindStringExact(int start, const wchar_t* text) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    // Matches the start of an item, ignoring case. The search begins after start and wraps round
    // to the top, so -1 searches from the first item.
    int FindString(int start, const wchar_t* prefix) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(prefix)));
    }
    // Searches as FindString does and selects the match; without one the selection stays as it
    // was.
    int SelectString(int start, const wchar_t* prefix) const
    {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(prefix)));
    }
    // A stored value of -1 cannot be told from CB_ERR.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data) const
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    // The start is in the low word and the end, one past the last selected character, in the high
    // word.
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
    BOOL SetEditSel(int start, int end) const
    {
        // Both positions are packed into 16 bits each. SetEditSel(0, -1) sends 0xFFFF0000, which
        // selects the whole text.
        return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
    }
    BOOL LimitText(int limit) const { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(limit))); }
    void ShowDropDown(BOOL show = TRUE) const { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    // Sets a minimum in pixels; the list is not made narrower than the combo box itself.
    int SetDroppedWidth(UINT width) const { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
};

class CComboBoxEx : public CComboBox {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        // Calls CWnd::Create directly, since CComboBox::Create would make a plain COMBOBOX. The
        // window class must have been registered by the common controls library.
        return CWnd::Create(WC_COMBOBOXEXW, nullptr, style, rect, parent, id);
    }

    // An iItem of -1 appends; the result is the new index, or -1 on failure.
    int InsertItem(const COMBOBOXEXITEMW* item) const
    {
        return static_cast<int>(SendMessage(CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    int DeleteItem(int index) const { return static_cast<int>(SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(index))); }
    // The caller fills in mask and iItem first, and for text also the buffer and its size, as
    // GetItemText does.
    BOOL GetItem(COMBOBOXEXITEMW* item) const
    {
        return static_cast<BOOL>(SendMessage(CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(const COMBOBOXEXITEMW* item) const
    {
        return static_cast<BOOL>(SendMessage(CBEM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    CString GetItemText(int index) const;
    HIMAGELIST SetImageList(HIMAGELIST list) const
    {
        return reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
    }
    HIMAGELIST GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_GETIMAGELIST)); }
    HWND GetComboBoxCtrl() const { return reinterpret_cast<HWND>(SendMessage(CBEM_GETCOMBOCONTROL)); }
    // Null when the style has no edit field, as with a drop-down list.
    HWND GetEditCtrl() const { return reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL)); }
    // Only the bits set in mask change, but a mask of 0 applies the whole style. Returns the
    // previous style.
    DWORD SetExtendedStyle(DWORD mask, DWORD style) const
    {
        return static_cast<DWORD>(SendMessage(CBEM_SETEXTENDEDSTYLE, mask, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(CBEM_GETEXTENDEDSTYLE)); }
    BOOL HasEditChanged() const { return static_cast<BOOL>(SendMessage(CBEM_HASEDITCHANGED)); }
};
