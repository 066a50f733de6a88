/*
 * Wraps the tab control's window messages in typed calls. The items live in the control and the
 * class adds no fields, so Create has to succeed before the other calls are of use. The
 * convenience overloads and the per-field getters and setters fill a TCITEMW, whose mask says
 * which fields count, and pass it to the basic InsertItem, GetItem or SetItem. Const on these
 * methods covers only the C++ object: many of them change the control.
 */
#pragma once
// CTabCtrl: the tab control.

#include "framework/wnd.h"

#include <windows.h>
#include <commctrl.h>

class CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_TABCONTROLW, nullptr, style, rect, parent, id);
    }

    // Gives the new tab's index, or -1 on failure.
    LONG InsertItem(int index, const TCITEMW* item) const
    {
        return static_cast<LONG>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    LONG InsertItem(UINT mask, int index, const wchar_t* text, int image, LPARAM data) const
    {
        TCITEMW item{};
        item.mask = mask;
        // The structure also serves for reading texts, so its pointer is not const; an insertion
        // only reads through it.
        item.pszText = const_cast<wchar_t*>(text);
        item.iImage = image;
        item.lParam = data;
        return InsertItem(index, &item);
    }
    LONG InsertItem(int index, const wchar_t* text, int image = -1) const
    {
        // Image 0 is a valid index and is sent; a negative one leaves TCIF_IMAGE out, so -1
        // inserts a tab with text alone.
        return InsertItem(TCIF_TEXT | (image >= 0 ? TCIF_IMAGE : 0u), index, text, image, 0);
    }
    // The caller sets the mask first, and for a text also the buffer and its size.
    BOOL GetItem(int index, TCITEMW* item) const
    {
        return static_cast<BOOL>(SendMessage(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(int index, const TCITEMW* item) const
    {
        return static_cast<BOOL>(SendMessage(TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    // The item's application value; 0 when there is no such item.
    LPARAM GetItemData(int index) const
    {
        TCITEMW item{};
        item.mask = TCIF_PARAM;
        return GetItem(index, &item) ? item.lParam : 0;
    }
    // -1 when there is no such item.
    int GetItemImage(int index) const
    {
        TCITEMW item{};
        item.mask = TCIF_IMAGE;
        return GetItem(index, &item) ? item.iImage : -1;
    }
    BOOL SetItemImage(int index, int image) const
    {
        TCITEMW item{};
        item.mask = TCIF_IMAGE;
        item.iImage = image;
        return SetItem(index, &item);
    }
    BOOL SetItemText(int index, const wchar_t* text) const
    {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(text);
        return SetItem(index, &item);
    }
    // The TCIS_* bits of mask that the item has.
    DWORD GetItemState(int index, DWORD mask) const
    {
        TCITEMW item{};
        item.mask = TCIF_STATE;
        item.dwStateMask = mask;
        return GetItem(index, &item) ? item.dwState & mask : 0;
    }
    // The tabs after the deleted one move down by one index.
    BOOL DeleteItem(int index) const { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() const { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    // Returns the previously selected index, or -1. The control sends no selection notification
    // for this, so the caller has to switch the page shown.
    int SetCurSel(int index) const { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
    // Unless the control has TCS_BUTTONS, moving the focus also selects the tab and sends the
    // selection notifications.
    void SetCurFocus(int index) const { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index)); }
    BOOL HighlightItem(int index, BOOL highlight = TRUE) const
    {
        return static_cast<BOOL>(SendMessage(TCM_HIGHLIGHTITEM, static_cast<WPARAM>(index), MAKELPARAM(highlight, 0)));
    }
    // Converts in place: TRUE turns a display area into the window rectangle it needs, FALSE a
    // window rectangle into its display area.
    void AdjustRect(BOOL larger, RECT* rect) const { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
    BOOL GetItemRect(int index, RECT* rect) const
    {
        return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    // The caller fills in the point in client coordinates; the control writes the flags and gives
    // -1 when no tab is hit.
    int HitTest(TCHITTESTINFO* info) const { return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    int GetRowCount() const { return static_cast<int>(SendMessage(TCM_GETROWCOUNT)); }
    // Returns the list used before. The control does not destroy its image list, so the caller
    // keeps ownership.
    HIMAGELIST SetImageList(HIMAGELIST list) const
    {
        return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
    }
    HIMAGELIST GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)); }
};
