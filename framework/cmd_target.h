#pragma once
// CCmdTarget: an object that takes part in command routing through its message
// map. CCmdUI: one user-interface item (a menu item, a control, a bar button)
// whose state the update handlers set.

#include "framework/message_map.h"
#include "framework/standard_ids.h"

#include <windows.h>

namespace fw {

// Filled by OnCmdMsg instead of running the handler when the caller only asks
// whether some target handles a command.
struct handler_info {
    CCmdTarget* target = nullptr;
    const message_entry* entry = nullptr;
};

// The extra argument of OnCmdMsg for a WM_NOTIFY notification.
struct notify_info {
    NMHDR* header = nullptr;
    LRESULT* result = nullptr;
};

// The OnCmdMsg code under which a WM_NOTIFY notification is routed.
constexpr int notify_code(UINT notification)
{
    return static_cast<int>((notification & 0xFFFF) | (static_cast<UINT>(WM_NOTIFY) << 16));
}
constexpr bool is_notify_code(int code) { return ((static_cast<UINT>(code) >> 16) & 0xFFFF) == WM_NOTIFY; }

} // namespace fw

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // code: CN_COMMAND (or a control notification code), CN_UPDATE_COMMAND_UI with a
    // CCmdUI* in extra, or fw::notify_code(...) with an fw::notify_info* in extra.
    // With info set, a found handler is not called: info names it and TRUE returns.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info);

    virtual const fw::message_map* GetMessageMap() const { return &messages; }
    static const fw::message_map messages;
};

class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;            // position in m_hMenu
    UINT m_nIndexMax = 0;
    HMENU m_hMenu = nullptr;      // the menu that holds the item, or null
    HMENU m_hSubMenu = nullptr;   // the item's popup when it opens one
    HWND m_hOther = nullptr;      // the control or bar, when not a menu item
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);   // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const wchar_t* text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Runs the target's update handler for m_nID. When no handler set the enabled
    // state and disable_if_no_handler is set, the item is enabled exactly when some
    // target handles the command; system commands (0xF000 and up) are left alone.
    BOOL DoUpdate(CCmdTarget* target, BOOL disable_if_no_handler);
};

namespace fw {

// The update a frame runs before a popup menu opens: DoUpdate for every command
// item, separators passed over; a submenu item is offered as its first item and
// never disabled for want of a handler. An update handler may add or remove
// items of the menu (a recent-file list does); the walk continues after them.
void update_menu_items(HMENU menu, CCmdTarget& target, BOOL disable_if_no_handler);

} // namespace fw
