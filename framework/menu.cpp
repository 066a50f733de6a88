#include "framework/menu.h"

#include "framework/module_state.h"
#include "framework/ui_hooks.h"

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
    return ::DestroyMenu(std::exchange(m_hMenu, nullptr));
}

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu) return FALSE;
    DestroyMenu();
    m_hMenu = menu;
    return TRUE;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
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
