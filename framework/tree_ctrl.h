/*
 * Wraps a tree-view window in a class whose methods each turn into one or a few TVM_ messages. The
 * short ones are inline and cast handles and pointers to message parameters; the longer ones build
 * a structure and then call these. Items are named by HTREEITEM handles that the control hands out
 * on insertion and that are valid until the item is deleted. Create must have succeeded, or a
 * window must be attached, before the other calls mean anything.
 */
#pragma once
// CTreeCtrl: the tree-view control.

#include "framework/cstring.h"
#include "framework/gdi_objects.h"
#include "framework/wnd.h"

#include <windows.h>
#include <commctrl.h>

// The methods that change the tree are const as well, because the change happens in the control's
// window and not in this object.
class CTreeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_TREEVIEWW, nullptr, style, rect, parent, id);
    }

    // Null means the insertion failed.
    HTREEITEM InsertItem(const TVINSERTSTRUCTW* insert) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert)));
    }
    HTREEITEM InsertItem(UINT mask, const wchar_t* text, int image, int selected_image, UINT state, UINT state_mask,
                         LPARAM data, HTREEITEM parent, HTREEITEM after) const;
    // With the defaults the item becomes the last one at the top level.
    HTREEITEM InsertItem(const wchar_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) const;
    HTREEITEM InsertItem(const wchar_t* text, int image, int selected_image, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST) const;
    // The item's whole subtree goes with it. The parent window gets TVN_DELETEITEM for each item
    // removed, which is the place to free whatever the item data points to.
    BOOL DeleteItem(HTREEITEM item) const { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL DeleteAllItems() const { return DeleteItem(TVI_ROOT); }

    // The caller sets hItem and mask first, and for TVIF_TEXT also pszText and cchTextMax.
    BOOL GetItem(TVITEMW* item) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const TVITEMW* item) const
    {
        return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const wchar_t* text) const;
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data) const;
    BOOL GetItemImage(HTREEITEM item, int& image, int& selected_image) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selected_image) const;
    // The state image index sits in bits 12 to 15: with mask TVIS_STATEIMAGEMASK a result of
    // 0x2000 means state image 2.
    UINT GetItemState(HTREEITEM item, UINT mask) const
    {
        return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
    }
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask) const;
    // Looks for a child really inserted, so an item that merely shows a button through its
    // cChildren field, to be filled on expansion, answers FALSE.
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    // With text_only the rectangle covers just the label, otherwise the whole line. FALSE comes
    // back for an item hidden under a collapsed parent.
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL text_only) const;

    // Navigation
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const
    {
        // Null ends a walk: start with GetChildItem and follow GetNextSiblingItem until it returns
        // null. When deleting on the way, fetch the next handle before the current item goes.
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    // Visible here means that no ancestor is collapsed; the item found may still lie below the
    // window's lower edge.
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }

    // Selection and view. Selecting sends TVN_SELCHANGING and TVN_SELCHANGED.
    BOOL Select(HTREEITEM item, UINT code) const
    {
        return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    // A null item clears the selection.
    BOOL SelectItem(HTREEITEM item) const { return Select(item, TVGN_CARET); }
    // Highlights the item as a drop target without moving the selection; null takes the highlight
    // away again, as is needed at the end of a drag.
    BOOL SelectDropTarget(HTREEITEM item) const { return Select(item, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM item) const { return Select(item, TVGN_FIRSTVISIBLE); }
    BOOL Expand(HTREEITEM item, UINT code) const
    {
        // TVN_ITEMEXPANDING and TVN_ITEMEXPANDED are sent only the first time this message expands
        // an item. Code that fills branches on expansion gets them again after a collapse with
        // TVE_COLLAPSE | TVE_COLLAPSERESET.
        return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
    }
    BOOL EnsureVisible(HTREEITEM item) const
    {
        // FALSE is no failure: it also comes back when nothing had to scroll or when parents were
        // expanded to reach the item.
        return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;
    BOOL SortChildren(HTREEITEM item) const
    {
        // Sorts the direct children by their text; deeper levels keep their order.
        return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item)));
    }
    BOOL SortChildrenCB(const TVSORTCB* sort) const
    {
        // The comparison callback receives the lParam of the two items and not their handles, so
        // the data of each child must be set beforehand. The parent is named inside the structure.
        return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(sort)));
    }

    // Looks and dragging
    HIMAGELIST SetImageList(HIMAGELIST list, int which) const
    {
        // Returns the list used before. The control does not destroy its image lists, so the
        // caller keeps this one alive while it is set and frees it later.
        return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
    }
    HIMAGELIST GetImageList(int which) const
    {
        return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(which)));
    }
    COLORREF SetBkColor(COLORREF colour) const
    {
        return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour)));
    }
    COLORREF SetTextColor(COLORREF colour) const
    {
        return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour)));
    }
    // The drag image of an item, owned by the caller.
    CImageList CreateDragImage(HTREEITEM item) const;

protected:
    // Shift+F10 asks for the context menu (WM_CONTEXTMENU from the keyboard),
    // as in every other control: Wine's tree view keeps the key to itself.
    LRESULT OnSysKeyDown(WPARAM key, LPARAM flags);

    static const fw::message_entry message_entries[];

public:
    // Public so that a derived class can name it as the base of its own map.
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};
