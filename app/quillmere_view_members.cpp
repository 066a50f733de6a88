// A channel view's member list: it follows the channel's members in their
// order, keeps the selection of a changed member and the member shown at its
// top; and the context menus of the list and the output.
//
// The list is a virtual list (LVS_OWNERDATA): it holds a count, a selection and
// a top row, and asks for the text and image of the rows it draws. Its rows are
// member_rows, so a change costs a few steps in the rows and, per batch, a few
// calls of the list, however many members the channel has. The list takes a
// batch unseen and repaints only what it changed in sight (member_list_sight),
// and the view draws the rows the list would measure one by one
// (list_row_painter).

#include <algorithm>
#include <optional>
#include <utility>

#include "app/member_list_sight.h"
#include "app/quillmere_app.h"
#include "app/quillmere_view.h"
#include "foundation/irc_string.h"
#include "foundation/visible_text.h"
#include "framework/cstring_text.h"
#include "framework/gdi_objects.h"
#include "framework/menu.h"
#include "framework/ui_hooks.h"
#include "framework/unseen_changes.h"
#include "irc/query.h"
#include "irc/session.h"
#include "res/app_ids.h"

namespace {

enum context_menu : int { member_menu = 0, server_menu = 1, channel_menu = 2, user_menu = 3 };

// A list view measures its rows and sets its scroll bars in its first paint
// that has rows, drawing the bars at once each time it sets them: under a theme
// that first paint costs milliseconds before any row. Printed into a DC that
// shows nothing, the list does it there, unseen.
void measure_list_rows(HWND list)
{
    const fw::unique_memory_dc dc(CreateCompatibleDC(nullptr));
    RECT shown{};
    if (!dc) return;
    IntersectClipRect(dc.get(), 0, 0, 0, 0);
    if (GetClipBox(dc.get(), &shown) != NULLREGION) return;
    SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
}

}  // namespace

const channel* CQuillmereView::member_channel() const
{
    return kind_ == target_type::channel ? static_cast<const channel*>(target_) : nullptr;
}

void CQuillmereView::fill_member_list()
{
    const channel* room = member_channel();
    if (!room || !member_list.m_hWnd) return;
    member_rows_.fill(*room);
    member_rows_refill_ = false;
    selected_member_ = nullptr;
    member_changes_waiting_ = true;
    shown_top_ = kept_top_ = -1;
    sight_before_changes_.reset();
    member_list_changed();
}

void CQuillmereView::member_change_begins()
{
    if (member_changes_waiting_) return;
    member_changes_waiting_ = true;
    // Rows taken one by one cost a few lookups each; a channel's first list of
    // names brings thousands at once.
    member_rows_refill_ = member_rows_.size() == 0;
    shown_top_ = kept_top_ = member_list.GetTopIndex();
    if (const channel* room = member_channel())
        sight_before_changes_ = look_at_member_list(member_list, member_rows_, *room, shown_top_, shown_selection_);
}

void CQuillmereView::member_list_changed()
{
    CQuillmereApp& app = *get_app();
    if (app.output_batch.in_pass())
        app.output_batch.waiting(*this);
    else
        show_member_changes();
}

void CQuillmereView::show_member_changes()
{
    // A program that ends with its windows open never shows a list again: a
    // thousand channels' lists, each losing the user at the QUIT, would hold
    // the end back by the window system's calls of each.
    if (const CQuillmereApp* app = get_app(); app && app->ends_with_windows_open()) return;
    if (!member_changes_waiting_) return;
    member_changes_waiting_ = false;
    if (std::exchange(member_rows_refill_, false))
        if (const channel* room = member_channel()) member_rows_.fill(*room);
    const std::optional<member_list_sight> before = std::exchange(sight_before_changes_, std::nullopt);
    if (!member_list.m_hWnd) return;
    {
        const int count = member_rows_.size();
        const bool new_count = member_list.GetItemCount() != count;
        const int selection = selected_member_ ? member_rows_.row_of(*selected_member_) : -1;
        const bool new_top = shown_top_ > 0 && kept_top_ >= 0 && kept_top_ != shown_top_;
        // The list would draw its scroll bar at once on each of the calls below;
        // only what they changed is drawn, afterwards. Hiding it and showing it
        // again costs calls to the window system of its own: a batch that only
        // changes rows in place (renames, modes) makes none of those calls.
        std::optional<fw::unseen_changes> unseen;
        if (new_count || selection != shown_selection_ || new_top || (count > 0 && !member_rows_measured_) ||
            !member_column_fits(count))
            unseen.emplace(member_list.m_hWnd);
        // The list keeps its scroll position; the row kept at the top is set below.
        // A count costs the list milliseconds even when it is the one it has
        // (renames, modes), so it is given only a new one.
        if (new_count)
            member_list.SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        if (selection != shown_selection_) {
            selecting_ = true;
            if (shown_selection_ >= 0 && shown_selection_ < count)
                member_list.SetItemState(shown_selection_, 0, LVIS_SELECTED | LVIS_FOCUSED);
            if (selection >= 0)
                member_list.SetItemState(selection, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            shown_selection_ = selection;
            selecting_ = false;
        }
        // A scroll bar may have come or gone with the count.
        fit_member_column(count);
        if (count > 0 && !std::exchange(member_rows_measured_, true)) measure_list_rows(member_list.m_hWnd);
        if (new_top) KeepTopItem(kept_top_);
    }
    const channel* room = member_channel();
    if (before && room)
        redraw_member_list_changes(member_list, *before,
                                   look_at_member_list(member_list, member_rows_, *room, member_list.GetTopIndex(),
                                                       shown_selection_, before->per_page));
    else
        member_list.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
}

void CQuillmereView::member_added(channel& room, member_position member)
{
    if (!member_list.m_hWnd) return;
    member_change_begins();
    if (!member_rows_refill_) {
        const int index = member_rows_.add(room, member);
        if (kept_top_ >= 0 && kept_top_ >= index) ++kept_top_;
    }
    member_list_changed();
}

void CQuillmereView::member_changed(channel& room, member_position previous, member_position current)
{
    if (!member_list.m_hWnd) return;
    member_change_begins();
    if (selected_member_ == &*previous) selected_member_ = &*current;
    if (!member_rows_refill_) {
        // The list before the change has the old entry, the list after it the
        // new one. While the rows hold both, each one's row counts the other
        // when it comes first: no row needs looking up again.
        const int added = member_rows_.add(room, current);
        const int removed = member_rows_.remove(previous);
        const bool both = added >= 0 && removed >= 0;
        const int old_index = both && added < removed ? removed - 1 : removed;
        const int new_index = both && removed < added ? added - 1 : added;
        if (kept_top_ >= 0) {
            if (old_index < kept_top_) --kept_top_;
            if (kept_top_ >= new_index) ++kept_top_;
            kept_top_ = std::max(kept_top_, 0);
        }
    }
    member_list_changed();
}

void CQuillmereView::member_removed(channel&, member_position member)
{
    if (!member_list.m_hWnd) return;
    member_change_begins();
    if (selected_member_ == &*member) selected_member_ = nullptr;
    if (!member_rows_refill_) {
        const int index = member_rows_.remove(member);
        if (kept_top_ >= 0 && index < kept_top_) --kept_top_;
    }
    member_list_changed();
}

void CQuillmereView::destroying(chat_target&)
{
    // The rows lead into the channel, which goes now; the list forgets them.
    target_ = nullptr;
    member_rows_.clear();
    member_rows_refill_ = false;
    selected_member_ = nullptr;
    if (member_list.m_hWnd && kind_ == target_type::channel) {
        member_changes_waiting_ = true;
        shown_top_ = kept_top_ = -1;
        sight_before_changes_.reset();
        show_member_changes();
    }
}

int CQuillmereView::GetSelectedMember() const
{
    return selected_member_ ? member_rows_.row_of(*selected_member_) : -1;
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

void CQuillmereView::OnMemberItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    if (!(change->uChanged & LVIF_STATE)) return;
    const bool was = change->uOldState & LVIS_SELECTED;
    const bool is = change->uNewState & LVIS_SELECTED;
    if (is && !was) {
        shown_selection_ = change->iItem;
        if (selecting_) return;
        const channel* room = member_channel();
        const member_position member = room ? member_rows_.at(change->iItem, *room) : member_position();
        selected_member_ = room && member != room->members().end() ? &*member : nullptr;
    } else if (was && !is && (change->iItem < 0 || change->iItem == shown_selection_)) {
        shown_selection_ = -1;
        if (!selecting_) selected_member_ = nullptr;
    }
}

list_row_painter::row CQuillmereView::member_row(int index) const
{
    const channel* room = member_channel();
    const member_position member = room ? member_rows_.at(index, *room) : member_position();
    if (!room || member == room->members().end()) return {std::wstring(), plain_member_image};
    return {visible_name(member->display_nick()), member_image(*member)};
}

void CQuillmereView::OnMemberDisplayInfo(NMHDR* header, LRESULT* result)
{
    *result = 0;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    if (!(item.mask & (LVIF_TEXT | LVIF_IMAGE))) return;
    const list_row_painter::row row = member_row(item.iItem);
    if (item.mask & LVIF_TEXT) copy_display_text(item, row.text);
    if (item.mask & LVIF_IMAGE) item.iImage = row.image;
}

void CQuillmereView::OnMemberCustomDraw(NMHDR* header, LRESULT* result)
{
    *result = member_painter_.custom_draw(member_list.m_hWnd, *reinterpret_cast<NMLVCUSTOMDRAW*>(header),
                                          [this](int index) { return member_row(index); });
}

void CQuillmereView::OnMemberFind(NMHDR* header, LRESULT* result)
{
    // What is typed into the list, and FindItem: the first row from the start
    // row whose text begins with (or is) the text.
    *result = -1;
    const auto& find = *reinterpret_cast<const NMLVFINDITEMW*>(header);
    const channel* room = member_channel();
    if (!room || member_rows_.size() == 0) return;
    const LVFINDINFOW& what = find.lvfi;
    if (!(what.flags & (LVFI_STRING | LVFI_PARTIAL)) || !what.psz) return;
    const bool partial = (what.flags & LVFI_PARTIAL) != 0;
    const int count = member_rows_.size();
    const int start = find.iStart >= 0 && find.iStart < count ? find.iStart : 0;
    const int rows = (what.flags & LVFI_WRAP) ? count : count - start;
    member_position member = member_rows_.at(start, *room);
    for (int step = 0; step < rows; ++step) {
        if (step > 0 && ++member == room->members().end()) member = room->members().begin();
        if (list_text_matches(visible_name(member->display_nick()), what.psz, partial)) {
            *result = (start + step) % count;
            return;
        }
    }
}

const channel_member* CQuillmereView::FindMemberInWord(const std::string& word) const
{
    const auto* room = dynamic_cast<const channel*>(target_);
    if (!room || word.empty()) return nullptr;
    const irc_string text(word, room->casemapping());
    const channel_member* found = nullptr;
    std::size_t found_length = 0;
    std::string shown;
    for (const channel_member& member : room->members()) {
        // The output shows the nick as the list does.
        const irc_string nick(std::string(visible_name(member.nick, shown)), room->casemapping());
        if (nick.empty() || text.find_string(nick) == irc_string::npos) continue;
        if (text.compare(nick) == 0) return &member;
        if (!found || nick.size() > found_length) {
            found = &member;
            found_length = nick.size();
        }
    }
    return found;
}

const hostmask* CQuillmereView::GetCommandUser() const
{
    if (!target_) return nullptr;
    if (dynamic_cast<const channel*>(target_)) return selected_member_;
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
            // The list may not show the latest changes yet: it takes them first.
            show_member_changes();
            const int item = member_rows_.row_of(*member);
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
