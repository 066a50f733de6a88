/*
 * Keeps a menu handle under single ownership and works out where a context menu should open.
 * Loading and creating both end in Attach, which replaces the menu held before, while moving hands
 * the handle over and leaves the source empty. For a context menu, context_menu_point takes the
 * pointer's position, or asks selection_rect for a place in client coordinates, keeps it inside
 * the client area and converts it to screen coordinates.
 */
#include "framework/menu.h"

#include "framework/message_map.h"
#include "framework/module_state.h"
#include "framework/ui_hooks.h"

#include <commctrl.h>

#include <algorithm>

CMenu& CMenu::operator=(CMenu&& other) noexcept
{
    if (this != &other) {
        DestroyMenu();
        m_hMenu = std::exchange(other.m_hMenu, nullptr);
    }
    return *this;
}

BOOL CMenu::LoadMenu(UINT id)
{
    const wchar_t* name = MAKEINTRESOURCEW(id);
    return Attach(::LoadMenuW(AfxFindResourceHandle(name, MAKEINTRESOURCEW(4)), name));
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }

BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu) return FALSE;
    // The member is cleared as the handle is passed on, so a second call finds null and returns
    // FALSE.
    return ::DestroyMenu(std::exchange(m_hMenu, nullptr));
}

BOOL CMenu::Attach(HMENU menu)
{
    // A failed load or creation arrives here as null and leaves the menu already held untouched.
    if (!menu) return FALSE;
    DestroyMenu();
    m_hMenu = menu;
    return TRUE;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    // With no buffer the call only measures, and its length leaves out the terminator: "Copy"
    // gives 4, so 5 characters are reserved below.
    const int length = ::GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
    if (length <= 0) {
        text.Empty();
        return 0;
    }
    wchar_t* buffer = text.GetBuffer(length + 1);
    const int copied = ::GetMenuStringW(m_hMenu, item, buffer, length + 1, flags);
    text.ReleaseBuffer(copied);
    return copied;
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, HWND owner) const
{
    return fw::track_popup_menu(m_hMenu, flags, x, y, owner);
}

namespace fw {

namespace {

bool has_class(HWND window, const wchar_t* name)
{
    wchar_t found[32] = {};
    return GetClassNameW(window, found, 32) > 0 && lstrcmpiW(found, name) == 0;
}

// The selection's place in the window's client coordinates, if it has one.
bool selection_rect(HWND window, RECT& rect)
{
    if (has_class(window, WC_LISTVIEWW)) {
        LPARAM item = SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED | LVNI_SELECTED);
        if (item < 0) item = SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        // LVM_GETITEMRECT reads the wanted part of the item from rect.left before it overwrites
        // the rectangle.
        rect.left = LVIR_LABEL;
        return item >= 0 && SendMessageW(window, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                                          reinterpret_cast<LPARAM>(&rect));
    }
    if (has_class(window, WC_TREEVIEWW)) {
        const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (!item) return false;
        *reinterpret_cast<HTREEITEM*>(&rect) = item;
        // The message reads the item handle from the start of the rectangle it then fills; TRUE
        // limits the result to the item's text.
        return SendMessageW(window, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)) != FALSE;
    }
    if (has_class(window, WC_EDITW)) {
        POINT caret{};
        // The caret belongs to the window with the focus, so its position means something here
        // only while this edit has it.
        if (GetFocus() == window && GetCaretPos(&caret)) {
            rect = {caret.x, caret.y, caret.x, caret.y};
            return true;
        }
        DWORD start = 0;
        SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        const auto place = static_cast<LPARAM>(SendMessageW(window, EM_POSFROMCHAR, start, 0));
        if (place == -1) return false;
        const POINT at = point_from(place);
        rect = {at.x, at.y, at.x, at.y};
        return true;
    }
    return false;
}

} // namespace

POINT context_menu_point(HWND window, LPARAM lparam)
{
    if (!is_keyboard_context_menu(lparam)) return point_from(lparam);
    RECT client{};
    GetClientRect(window, &client);
    POINT at{client.left, client.top};
    if (RECT selection{}; selection_rect(window, selection))
        at = {selection.left, selection.top + (selection.bottom - selection.top) / 2};
    // A selection scrolled out of sight leaves the menu at the nearest edge.
    at.x = std::clamp(at.x, client.left, std::max(client.left, client.right - 1));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: a client height of 0 gives 0, not -1. With a height of 200, a y of 230 becomes
    // 199.
    at.y = std::clamp(at.y, client.top, std::max(client.top, client.bottom - 1));
    ClientToScreen(window, &at);
    return at;
}

} // namespace fw
