#pragma once
// CMenu: owner of a menu handle (loaded, created or attached). Submenus are
// handed out as HMENUs: they belong to their parent menu.

#include "framework/cstring.h"

#include <windows.h>

#include <utility>

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    CMenu(CMenu&& other) noexcept : m_hMenu(std::exchange(other.m_hMenu, nullptr)) {}
    CMenu& operator=(CMenu&& other) noexcept;
    ~CMenu() { DestroyMenu(); }

    HMENU m_hMenu = nullptr;

    BOOL LoadMenu(UINT id);   // from the resource module, else the executable
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach() { return std::exchange(m_hMenu, nullptr); }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    HMENU GetSubMenu(int position) const { return ::GetSubMenu(m_hMenu, position); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    BOOL GetMenuItemInfo(UINT item, MENUITEMINFOW* info, BOOL by_position = FALSE) const
    {
        return ::GetMenuItemInfoW(m_hMenu, item, by_position, info);
    }
    BOOL SetMenuItemInfo(UINT item, const MENUITEMINFOW* info, BOOL by_position = FALSE) const
    {
        return ::SetMenuItemInfoW(m_hMenu, item, by_position, info);
    }

    BOOL AppendMenu(UINT flags, UINT_PTR id_or_popup = 0, const wchar_t* text = nullptr) const
    {
        return ::AppendMenuW(m_hMenu, flags, id_or_popup, text);
    }
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id_or_popup = 0, const wchar_t* text = nullptr) const
    {
        return ::InsertMenuW(m_hMenu, position, flags, id_or_popup, text);
    }
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id_or_popup = 0, const wchar_t* text = nullptr) const
    {
        return ::ModifyMenuW(m_hMenu, position, flags, id_or_popup, text);
    }
    BOOL RemoveMenu(UINT position, UINT flags) const { return ::RemoveMenu(m_hMenu, position, flags); }
    BOOL DeleteMenu(UINT position, UINT flags) const { return ::DeleteMenu(m_hMenu, position, flags); }
    UINT EnableMenuItem(UINT item, UINT flags) const { return ::EnableMenuItem(m_hMenu, item, flags); }
    UINT CheckMenuItem(UINT item, UINT flags) const { return ::CheckMenuItem(m_hMenu, item, flags); }
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) const
    {
        return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
    }
    BOOL SetDefaultItem(UINT item, BOOL by_position = FALSE) const { return ::SetMenuDefaultItem(m_hMenu, item, by_position); }

    // Through the popup-menu test seam. With TPM_RETURNCMD the command chosen (0
    // for none); otherwise nonzero on success and the command goes to the owner.
    UINT TrackPopupMenu(UINT flags, int x, int y, HWND owner) const;
};

namespace fw {

// WM_CONTEXTMENU from the keyboard (Shift+F10, the menu key): lParam -1, -1.
constexpr bool is_keyboard_context_menu(LPARAM value) { return (value & 0xFFFFFFFF) == 0xFFFFFFFF; }

// Where a context menu of `window` opens for WM_CONTEXTMENU's lParam, in
// screen coordinates: the pointer's position; from the keyboard, the middle
// of the left edge of the selection: a list's focused (else first selected)
// item, a tree's selected item; an edit's caret; without any, the top-left
// corner of the window's client area.
POINT context_menu_point(HWND window, LPARAM lparam);

} // namespace fw
