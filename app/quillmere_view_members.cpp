// A channel view's member list: it follows the channel's members in their
// order, keeps the selection of a changed member and the member shown at its
// top; and the context menus of the list and the output.

#include <iterator>

#include "app/quillmere_app.h"
#include "app/quillmere_view.h"
#include "foundation/irc_string.h"
#include "foundation/text_conversion.h"
#include "framework/cstring_text.h"
#include "framework/menu.h"
#include "framework/ui_hooks.h"
#include "irc/query.h"
#include "irc/session.h"
#include "res/app_ids.h"

namespace {

// Images of the application's small-icon list.
constexpr int operator_image = 12;
constexpr int voice_image = 13;
constexpr int member_image = 3;

enum context_menu : int { member_menu = 0, server_menu = 1, channel_menu = 2, user_menu = 3 };

int index_of(const channel& room, member_position member)
{
    return static_cast<int>(std::distance(room.members().begin(), member));
}

int image_of(const channel_member& member)
{
    if (member.is_op()) return operator_image;
    return member.is_voice() ? voice_image : member_image;
}

}  // namespace

void CQuillmereView::insert_member(int index, const channel_member& member)
{
    const CString text = to_cstring(member.display_nick());
    member_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, index, text, 0, 0, image_of(member),
                           reinterpret_cast<LPARAM>(&member));
}

void CQuillmereView::fill_member_list()
{
    const auto* room = dynamic_cast<const channel*>(target_);
    if (!room || !member_list.m_hWnd) return;
    freeze_member_list();
    int index = 0;
    for (const channel_member& member : room->members()) insert_member(index++, member);
    member_list_changed();
}

void CQuillmereView::freeze_member_list()
{
    if (member_list_frozen_) return;
    member_list_frozen_ = true;
    // Nothing is drawn while items move; a list filled on a join is drawn once.
    member_list.SendMessage(WM_SETREDRAW, FALSE);
    frozen_top_ = kept_top_ = member_list.GetTopIndex();
}

void CQuillmereView::member_list_changed()
{
    CQuillmereApp& app = *get_app();
    if (app.output_batch.in_pass())
        app.output_batch.waiting(*this);
    else
        thaw_member_list();
}

void CQuillmereView::thaw_member_list()
{
    if (!member_list_frozen_) return;
    member_list_frozen_ = false;
    if (!member_list.m_hWnd) return;
    member_list.SendMessage(WM_SETREDRAW, TRUE);
    FitMemberColumn();
    if (frozen_top_ > 0 && kept_top_ >= 0) KeepTopItem(kept_top_);
    member_list.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
}

void CQuillmereView::member_added(channel& room, member_position member)
{
    if (!member_list.m_hWnd) return;
    freeze_member_list();
    const int index = index_of(room, member);
    insert_member(index, *member);
    if (kept_top_ >= 0 && kept_top_ >= index) ++kept_top_;
    member_list_changed();
}

void CQuillmereView::member_changed(channel& room, member_position previous, member_position current)
{
    if (!member_list.m_hWnd) return;
    freeze_member_list();
    const int o = index_of(room, previous);
    const int n = index_of(room, current);
    const int old_index = n < o ? o - 1 : o;
    const int new_index = o < n ? n - 1 : n;
    const bool selected = GetSelectedMember() == old_index;
    member_list.DeleteItem(old_index);
    insert_member(new_index, *current);
    if (selected) member_list.SetItemState(new_index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (kept_top_ >= 0) {
        if (old_index < kept_top_) --kept_top_;
        if (kept_top_ >= new_index) ++kept_top_;
        kept_top_ = std::max(kept_top_, 0);
    }
    member_list_changed();
}

void CQuillmereView::member_removed(channel& room, member_position member)
{
    if (!member_list.m_hWnd) return;
    freeze_member_list();
    const int index = index_of(room, member);
    member_list.DeleteItem(index);
    if (kept_top_ >= 0 && index < kept_top_) --kept_top_;
    member_list_changed();
}

int CQuillmereView::GetSelectedMember() const
{
    if (!member_list.m_hWnd) return -1;
    int selected = -1;
    for (int next = member_list.GetNextItem(-1, LVNI_SELECTED); next >= 0;
         next = member_list.GetNextItem(next, LVNI_SELECTED))
        selected = next;
    return selected;
}

void CQuillmereView::KeepTopItem(int index)
{
    const int top = member_list.GetTopIndex();
    if (top <= 0) return;
    POINT from{};
    POINT to{};
    if (!member_list.SendMessage(LVM_GETITEMPOSITION, static_cast<WPARAM>(top), reinterpret_cast<LPARAM>(&from)) ||
        !member_list.SendMessage(LVM_GETITEMPOSITION, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&to)))
        return;
    member_list.Scroll(SIZE{0, to.y - from.y});
}

const channel_member* CQuillmereView::FindMemberInWord(const std::string& word) const
{
    const auto* room = dynamic_cast<const channel*>(target_);
    if (!room || word.empty()) return nullptr;
    const irc_string text(word, room->casemapping());
    const channel_member* found = nullptr;
    for (const channel_member& member : room->members()) {
        const irc_string nick(member.nick, room->casemapping());
        if (nick.empty() || text.find_string(nick) == irc_string::npos) continue;
        if (text.compare(nick) == 0) return &member;
        if (!found || member.nick.size() > found->nick.size()) found = &member;
    }
    return found;
}

const hostmask* CQuillmereView::GetCommandUser() const
{
    if (!target_) return nullptr;
    if (dynamic_cast<const channel*>(target_)) {
        const int selected = GetSelectedMember();
        if (selected < 0) return nullptr;
        // An item lives exactly as long as its member.
        return reinterpret_cast<const channel_member*>(member_list.GetItemData(selected));
    }
    if (const auto* peer = dynamic_cast<const query*>(target_)) return &peer->partner();
    return nullptr;
}

LRESULT CQuillmereView::OnContextMenu(WPARAM wparam, LPARAM lparam)
{
    const auto window = reinterpret_cast<HWND>(wparam);
    CMenu menus;
    if (window == nullptr || !menus.LoadMenu(IDR_CONTEXT_MENUS)) return 0;
    const POINT point = fw::context_menu_point(window, lparam);

    if (member_list.m_hWnd && window == member_list.m_hWnd) {
        if (input.m_hWnd) input.SetFocus();
        POINT in_list = point;
        member_list.ScreenToClient(&in_list);
        const int hit = member_list.HitTest(in_list);
        if (hit >= 0) member_list.SetItemState(hit, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        fw::track_popup_menu(menus.GetSubMenu(member_menu), TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y,
                             m_hWnd);
        return 0;
    }
    if (!output.m_hWnd || window != output.m_hWnd) return 0;

    int chosen_menu = kind_ == target_type::server ? server_menu : user_menu;
    if (kind_ == target_type::channel) {
        chosen_menu = channel_menu;
        // A nick under the pointer, unless the keyboard asked for the menu.
        const channel_member* member = nullptr;
        if (!fw::is_keyboard_context_menu(lparam)) {
            POINT cursor{};
            GetCursorPos(&cursor);
            output.ScreenToClient(&cursor);
            member = FindMemberInWord(GetWordAtPoint(cursor, false));
        }
        if (member) {
            LVFINDINFOW find{};
            find.flags = LVFI_PARAM;
            find.lParam = reinterpret_cast<LPARAM>(member);
            const int item = member_list.FindItem(&find);
            if (item >= 0) member_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            chosen_menu = member_menu;
        }
    }
    const UINT command = fw::track_popup_menu(menus.GetSubMenu(chosen_menu),
                                              TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, point.x,
                                              point.y, m_hWnd);
    if (command != 0) {
        // Copy and select all then act on the output, wherever the focus is.
        get_app()->menu_command_flag = 1;
        PostMessage(WM_COMMAND, command, 0);
    }
    return 0;
}

void CQuillmereView::OnMemberDoubleClick(NMHDR*, LRESULT* result)
{
    OpenPrivateChat();
    *result = 0;
}

void CQuillmereView::OnMemberItemChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
}
