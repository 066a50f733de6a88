/*
 * Wraps list-view and combo-box-ex item calls and attaches CWnd wrappers to existing windows. The
 * list calls that write an item share one template to fill the structure, then send it
 * synchronously, so the caller's text needs to live only until the call returns. subclass_window
 * instead joins a wrapper to a window and then swaps the window procedure.
 */
#include "framework/desktop_controls.h"

#include "framework/cstring_text.h"
#include "framework/combo_box.h"
#include "framework/wnd.h"

#include <commctrl.h>

namespace {

// One item's fields, in the wide and the ANSI structure alike.
template <class Item, class Char>
Item list_item(UINT mask, int index, int sub_item, const Char* text, int image, UINT state, UINT state_mask,
               LPARAM data)
{
    Item item{};
    // The control reads the fields that the mask names, which is why listview_insert_text can pass
    // zeros for the rest.
    item.mask = mask;
    item.iItem = index;
    item.iSubItem = sub_item;
    // The structure also serves for reading text, so its pointer is not const; the insert and set
    // messages do not write through it.
    item.pszText = const_cast<Char*>(text);
    item.iImage = image;
    item.state = state;
    item.stateMask = state_mask;
    item.lParam = data;
    return item;
}

} // namespace

int listview_insert_item(HWND list, UINT mask, int index, const wchar_t* text, UINT state, UINT state_mask,
                         int image, LPARAM data)
{
    auto item = list_item<LVITEMW>(mask, index, 0, text, image, state, state_mask, data);
    return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

int listview_insert_text(HWND list, int index, const wchar_t* text)
{
    return listview_insert_item(list, LVIF_TEXT, index, text, 0, 0, 0, 0);
}

int listview_set_item(HWND list, int index, int sub_item, UINT mask, const wchar_t* text, int image, UINT state,
                      UINT state_mask, LPARAM data)
{
    auto item = list_item<LVITEMW>(mask, index, sub_item, text, image, state, state_mask, data);
    return static_cast<int>(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

int listview_set_item_ansi(HWND list, int index, int sub_item, UINT mask, const char* text, int image, UINT state,
                           UINT state_mask, LPARAM data)
{
    auto item = list_item<LVITEMA>(mask, index, sub_item, text, image, state, state_mask, data);
    return static_cast<int>(SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

int listview_get_item_text(HWND list, int index, int sub_item, wchar_t* buffer, int size)
{
    // This message takes the item index in wParam and needs no mask.
    LVITEMW item{};
    item.iSubItem = sub_item;
    item.pszText = buffer;
    item.cchTextMax = size;
    return static_cast<int>(SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL subclass_window(HWND window, CWnd* wrapper, WNDPROC* super_proc)
{
    // Attaching comes first, so a refusal leaves the window's procedure untouched.
    // PreSubclassWindow then runs while the old procedure is still in place.
    if (!wrapper || !wrapper->Attach(window)) return FALSE;
    wrapper->PreSubclassWindow();
    const LONG_PTR previous =
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&fw::window_procedure));
    wrapper->previous_proc_ = reinterpret_cast<WNDPROC>(previous);
    // The shared slot keeps the first procedure it receives; a later window with a different one
    // relies on its own previous_proc_.
    if (super_proc && !*super_proc) *super_proc = reinterpret_cast<WNDPROC>(previous);
    return TRUE;
}

int comboboxex_insert_item(CComboBoxEx* box, int index, int image, const std::string& text)
{
    // With three items in the box, -1 becomes index 3, just past the last.
    if (index == -1) index = box->GetCount();
    // This local copy keeps the buffer behind pszText alive until InsertItem returns. Going
    // through to_cstring makes embedded zeros visible, so they cannot cut the item short.
    std::wstring wide = to_cstring(text).str();
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = index;
    item.pszText = wide.data();
    item.cchTextMax = static_cast<int>(wide.size());
    item.iImage = image;
    item.iSelectedImage = image;
    return box->InsertItem(&item);
}
