/*
 * Routes commands, notifications and update requests through message maps, and applies the answers
 * to menu items and controls. OnCmdMsg finds the matching entries of one object and runs them, or
 * merely reports the first. For an update, CCmdUI::DoUpdate sends itself through OnCmdMsg and the
 * handler calls back into Enable, SetCheck, SetRadio or SetText. update_menu_items does this for a
 * whole menu with a single CCmdUI, so per-item state has to be reset between items.
 */
#include "framework/cmd_target.h"

#include <algorithm>

// constinit guarantees that the map is ready before any constructor that runs at program start
// could use it.
constinit const fw::message_map CCmdTarget::messages{nullptr, {}};

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info)
{
    fw::entry_kind kind = fw::entry_kind::command;
    // Only the low 16 bits are compared; the high word merely marks a WM_NOTIFY code. NM_CLICK,
    // which is -2, is routed as 0x004EFFFE and matched as 0xFFFE.
    UINT match = static_cast<UINT>(code) & 0xFFFF;
    if (code == CN_UPDATE_COMMAND_UI) {
        kind = fw::entry_kind::update;
        match = 0;
    } else if (fw::is_notify_code(code)) {
        kind = fw::entry_kind::notify;
    }

    const fw::message_map* map = GetMessageMap();
    // Each further search resumes after the last entry, so a command or notification handler that
    // declines leaves the next match its turn.
    for (const fw::message_entry* entry = fw::find_entry(map, kind, match, id); entry;
         entry = fw::find_entry(map, kind, match, id, entry)) {
        if (info) {
            info->target = this;
            info->entry = entry;
            return TRUE;
        }
        fw::entry_call call;
        call.id = id;
        call.extra = extra;
        if (kind == fw::entry_kind::update) {
            auto* ui = static_cast<CCmdUI*>(extra);
            // Cleared first because the item may still carry the flag from an earlier handler. The
            // thunk's own result is not used here: the update counts as handled unless the handler
            // called ContinueRouting.
            ui->m_bContinueRouting = FALSE;
            entry->thunk(*this, call);
            return !ui->m_bContinueRouting;
        }
        if (kind == fw::entry_kind::notify) {
            auto* notify = static_cast<fw::notify_info*>(extra);
            call.lparam = reinterpret_cast<LPARAM>(notify ? notify->header : nullptr);
            const bool handled = entry->thunk(*this, call);
            // Stored before handled is tested, so the handler's result reaches the sender's
            // variable in either case.
            if (notify && notify->result) *notify->result = call.result;
            if (handled) return TRUE;
            continue;
        }
        if (entry->thunk(*this, call)) return TRUE;
    }
    return FALSE;
}

void CCmdUI::Enable(BOOL on)
{
    if (m_hMenu) {
        if (m_hSubMenu) return;  // a popup's state follows its items, not its own id
        EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_hOther) {
        // A control that loses its enabled state while focused would strand the
        // keyboard focus; hand it to the next control first.
        if (!on && GetFocus() == m_hOther) SendMessageW(GetParent(m_hOther), WM_NEXTDLGCTL, 0, FALSE);
        EnableWindow(m_hOther, on);
    }
    // Tells DoUpdate that a handler has decided the state, so that its automatic enabling does not
    // override it.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_hMenu) {
        if (m_hSubMenu) return;
        // A menu item has no third state, so 2 shows as checked.
        CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_hOther && (SendMessageW(m_hOther, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
        SendMessageW(m_hOther, BM_SETCHECK, static_cast<WPARAM>(check), 0);
    }
}

void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
    if (m_hMenu && !m_hSubMenu) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        // Only the type flags are read and written back, so the item's other type bits survive.
        // MFT_RADIOCHECK picks a bullet in place of the tick; whether a mark shows was settled by
        // SetCheck.
        item.fMask = MIIM_FTYPE;
        if (GetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &item)) {
            item.fType = on ? (item.fType | MFT_RADIOCHECK) : (item.fType & ~MFT_RADIOCHECK);
            SetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &item);
        }
    }
}

void CCmdUI::SetText(const wchar_t* text)
{
    if (m_hMenu) {
        if (m_hSubMenu) return;
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_STRING;
        // The cast is needed because the same structure also serves for reading; setting the text
        // does not write through the pointer.
        item.dwTypeData = const_cast<wchar_t*>(text ? text : L"");
        SetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &item);
    } else if (m_hOther) {
        SetWindowTextW(m_hOther, text ? text : L"");
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disable_if_no_handler)
{
    if (m_nID == 0 || (m_nID & 0xFFFF) == 0xFFFF) return TRUE;  // separators and invalid ids

    m_bEnableChanged = FALSE;
    const BOOL result = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (disable_if_no_handler && m_nID < AFX_FIRST_SYSTEM_COMMAND && !m_bEnableChanged) {
        // With info passed, OnCmdMsg looks for a command handler without running it. An item whose
        // update handler set only a check mark still gets its enabled state here.
        fw::handler_info info;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return result;
}

namespace fw {

void update_menu_items(HMENU menu, CCmdTarget& target, BOOL disable_if_no_handler)
{
    CCmdUI state;
    state.m_hMenu = menu;
    // GetMenuItemCount gives -1 for an invalid menu; as 0 it makes the loop end at once.
    state.m_nIndexMax = static_cast<UINT>(std::max(GetMenuItemCount(menu), 0));
    for (int index = 0; index < static_cast<int>(state.m_nIndexMax); ++index) {
        state.m_nIndex = static_cast<UINT>(index);
        state.m_nID = GetMenuItemID(menu, index);
        if (state.m_nID == 0) continue;  // separator
        if (state.m_nID == static_cast<UINT>(-1)) {
            // A popup is routed as its first item; its own state is never changed.
            state.m_hSubMenu = GetSubMenu(menu, index);
            if (!state.m_hSubMenu) continue;
            state.m_nID = GetMenuItemID(state.m_hSubMenu, 0);
            // An empty popup, or one that starts with a separator or another popup, has no command
            // to stand for it.
            if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
            state.DoUpdate(&target, FALSE);
        } else {
            // Must be cleared after a popup, or Enable, SetCheck and SetText would ignore this
            // item.
            state.m_hSubMenu = nullptr;
            state.DoUpdate(&target, disable_if_no_handler);
        }

        // The handler may have moved m_nIndex to the last item it added, or
        // removed items: then step back by as many and past the items that still
        // carry this command, so that no item is updated twice or skipped.
        index = static_cast<int>(state.m_nIndex);
        const int count = std::max(GetMenuItemCount(menu), 0);
        if (count < static_cast<int>(state.m_nIndexMax)) {
            // If the handler at index 3 of 6 items removes its own item, count is 5 and back is 2;
            // the loop's increment then lands on 3, the item that moved up. The floor of -1
            // restarts at item 0. A handler that updates m_nIndexMax itself skips this correction.
            const int back = std::max(index - (static_cast<int>(state.m_nIndexMax) - count), -1);
            int next = back;
            while (next >= 0 && next < count && GetMenuItemID(menu, next) == state.m_nID) ++next;
            index = next > back ? next - 1 : back;
        }
        state.m_nIndexMax = static_cast<UINT>(count);
    }
}

} // namespace fw
