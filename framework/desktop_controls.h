#pragma once
// Helpers over list-view, combo-box-ex and window-subclassing calls that the
// views and dialogs share. Each passes the control's answer on unchanged.

#include <windows.h>

#include <string>

class CWnd;
class CComboBoxEx;

// Fills a list-view item (sub-item 0) and inserts it: the new item's index, or -1.
int listview_insert_item(HWND list, UINT mask, int index, const wchar_t* text, UINT state, UINT state_mask,
                         int image, LPARAM data);
// A text-only item: the index the control gave it (a sorted list places it by its text), or -1.
int listview_insert_text(HWND list, int index, const wchar_t* text);
// Sets the fields named by mask of one item or sub-item; nonzero on success.
int listview_set_item(HWND list, int index, int sub_item, UINT mask, const wchar_t* text, int image, UINT state,
                      UINT state_mask, LPARAM data);
// The same through the ANSI message, with text in the ANSI code page.
int listview_set_item_ansi(HWND list, int index, int sub_item, UINT mask, const char* text, int image, UINT state,
                           UINT state_mask, LPARAM data);
// Copies an item's text, cut to size - 1 characters; the number copied.
int listview_get_item_text(HWND list, int index, int sub_item, wchar_t* buffer, int size);

// Routes an existing window's messages through `wrapper` with the ANSI call, so
// the window stays (or becomes) an ANSI window and its text messages pass
// unconverted. The wrapper keeps the replaced procedure for itself; `super_proc`,
// the wrapper class's slot, receives it too when still empty. FALSE when the
// window cannot be attached to the wrapper.
BOOL subclass_window(HWND window, CWnd* wrapper, WNDPROC* super_proc);

// Inserts an item with text (UTF-8) and one image for both states; index -1
// appends. The new item's index, or -1.
int comboboxex_insert_item(CComboBoxEx* box, int index, int image, const std::string& text);
