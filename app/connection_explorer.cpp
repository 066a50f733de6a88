#include "app/connection_explorer.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/chat_window_title.h"
#include "app/quillmere_app.h"
#include "appearance/image_lists.h"
#include "appearance/theme_manager.h"
#include "framework/cstring_text.h"
#include "framework/drawing_held.h"
#include "foundation/visible_text.h"
#include "framework/menu.h"
#include "framework/ui_hooks.h"
#include "irc/irc_message.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "res/app_ids.h"

constinit const fw::message_entry CConnectionExplorer::message_entries[] = {
    fw::on_message<&CConnectionExplorer::OnCreate>(WM_CREATE),
    fw::on_message<&CConnectionExplorer::OnDestroy>(WM_DESTROY),
    fw::on_message<&CConnectionExplorer::OnSize>(WM_SIZE),
    fw::on_message<&CConnectionExplorer::OnWindowPosChanged>(WM_WINDOWPOSCHANGED),
    fw::on_message<&CConnectionExplorer::OnSetCursor>(WM_SETCURSOR),
    fw::on_message<&CConnectionExplorer::OnMouseMove>(WM_MOUSEMOVE),
    fw::on_message<&CConnectionExplorer::OnShowSelected>(CConnectionExplorer::show_selected_message),
    fw::on_message<&CConnectionExplorer::OnShowMessage>(CConnectionExplorer::show_message_message),
    fw::on_message<&CConnectionExplorer::OnListBarScroll>(WM_VSCROLL),
    fw::on_message<&CConnectionExplorer::OnListBarScroll>(WM_HSCROLL),
    fw::on_notify<&CConnectionExplorer::OnTreeSelChanged>(TVN_SELCHANGEDW, CConnectionExplorer::tree_id),
    fw::on_notify<&CConnectionExplorer::OnTreeClick>(NM_CLICK, CConnectionExplorer::tree_id),
    fw::on_notify<&CConnectionExplorer::OnTreeDblClk>(NM_DBLCLK, CConnectionExplorer::tree_id),
    fw::on_notify<&CConnectionExplorer::OnTreeReturn>(NM_RETURN, CConnectionExplorer::tree_id),
    fw::on_notify<&CConnectionExplorer::OnTreeRClick>(NM_RCLICK, CConnectionExplorer::tree_id),
    fw::on_message<&CConnectionExplorer::OnContextMenu>(WM_CONTEXTMENU),
    fw::on_notify<&CConnectionExplorer::OnListDblClk>(NM_DBLCLK, CConnectionExplorer::list_id),
    fw::on_notify<&CConnectionExplorer::OnListCustomDraw>(NM_CUSTOMDRAW, CConnectionExplorer::list_id),
    fw::on_notify<&CConnectionExplorer::OnListDisplayInfo>(LVN_GETDISPINFOW, CConnectionExplorer::list_id),
    fw::on_notify<&CConnectionExplorer::OnListFind>(LVN_ODFINDITEMW, CConnectionExplorer::list_id),
    fw::on_command<&CConnectionExplorer::OnClose>(ID_CONNECTION_CLOSE),
    fw::on_command<&CConnectionExplorer::OnSortByTime>(ID_SORT_BY_TIME),
    fw::on_command<&CConnectionExplorer::OnSortAlphabetically>(ID_SORT_ALPHABETICALLY),
};
constinit const fw::message_map CConnectionExplorer::messages{&CControlBar::messages,
                                                              CConnectionExplorer::message_entries};

namespace {

constexpr int connections_image = icon_search;
constexpr int session_image = icon_globe;
// The tree's font is never taller than this character height.
char fold_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int compare_numbers(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::wstring with_count(const std::string& name, int count)
{
    std::wstring text = visible_name(name);
    if (count > 0) text += L" (" + std::to_wstring(count) + L")";
    return text;
}

HIMAGELIST tree_image_list(bool explorer)
{
    CQuillmereApp* app = get_app();
    if (!app || !app->image_lists) return nullptr;
    return explorer ? app->image_lists->tree_icons() : app->image_lists->tree_icons_with_list();
}

bool alphabetical(std::int32_t order)
{
    return order != 0;
}

int CALLBACK compare_sessions(LPARAM first, LPARAM second, LPARAM order)
{
    const auto* a = reinterpret_cast<const session*>(first);
    const auto* b = reinterpret_cast<const session*>(second);
    if (alphabetical(static_cast<std::int32_t>(order))) return compare_explorer_names(a->server().server_name, b->server().server_name);
    return compare_numbers(a->id(), b->id());
}

int CALLBACK compare_targets(LPARAM first, LPARAM second, LPARAM order)
{
    const auto* a = reinterpret_cast<const chat_target*>(first);
    const auto* b = reinterpret_cast<const chat_target*>(second);
    if (a->type() != b->type()) return compare_numbers(a->type(), b->type());
    if (alphabetical(static_cast<std::int32_t>(order))) return compare_explorer_names(a->name(), b->name());
    return compare_numbers(a->id(), b->id());
}

}  // namespace

int compare_explorer_names(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<signed char>(fold_ascii(a[i]));
        const auto y = static_cast<signed char>(fold_ascii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return compare_numbers(static_cast<int>(a.size()), static_cast<int>(b.size()));
}

CConnectionExplorer::CConnectionExplorer(client_core& core, theme_manager& themes, bool explorer)
    : core_(core), themes_(themes), sessions_(core.sessions()), explorer_(explorer), row_timer_(core.timers(), *this)
{
    const settings& options = get_app()->settings;
    width = explorer ? options.ExplorerWidth : options.MonitorTreeWidth;
    height = options.MonitorHeight;
    sessions_.add_observer(this);
}

CConnectionExplorer::~CConnectionExplorer()
{
    if (CQuillmereApp* app = get_app()) {
        settings& options = app->settings;
        options.MonitorHeight = height;
        (explorer_ ? options.ExplorerWidth : options.MonitorTreeWidth) = width;
        app->output_batch.forget(*this);
    }
    // A target may go while the bar lets go of it; it is announced to the bar then.
    std::list<target_state> states;
    states.swap(target_states_);
    state_index_.clear();
    for (target_state& state : states) state.target->remove_observer(this);
    for (const observed_session& held : std::exchange(observed_sessions_, {})) held.s->remove_observer(this);
    sessions_.remove_observer(this);
}

SIZE CConnectionExplorer::CalcFixedLayout(BOOL, BOOL)
{
    return explorer_ ? SIZE{width, 32768} : SIZE{32768, height};
}

std::int32_t& CConnectionExplorer::sort_order() const
{
    settings& options = get_app()->settings;
    return explorer_ ? options.ExplorerSort : options.MonitorSort;
}

LRESULT CConnectionExplorer::OnCreate(WPARAM wparam, LPARAM lparam)
{
    if (CControlBar::OnCreate(wparam, lparam) == -1) return -1;
    if (!tree.Create(WS_CHILD | WS_VISIBLE | TVS_SHOWSELALWAYS | TVS_HASLINES | TVS_HASBUTTONS, RECT{}, this, tree_id))
        return -1;
    tree.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    tree.SetImageList(tree_image_list(explorer_), TVSIL_NORMAL);
    CString connections;
    connections.LoadString(IDS_CONNECTIONS);
    root_ = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, connections, connections_image,
                            connections_image, 0, 0, 0, TVI_ROOT, TVI_LAST);
    if (!explorer_) create_list();
    themes_.add_observer(this);
    return 0;
}

LRESULT CConnectionExplorer::OnDestroy(WPARAM wparam, LPARAM lparam)
{
    themes_.remove_observer(this);
    if (!explorer_) store_column_widths();
    return CControlBar::OnDestroy(wparam, lparam);
}

LRESULT CConnectionExplorer::OnWindowPosChanged(WPARAM, LPARAM lparam)
{
    const LRESULT result = Default();
    // A hidden monitor keeps no rows: shown, it takes the newest messages afresh.
    const auto* position = reinterpret_cast<const WINDOWPOS*>(lparam);
    if (position && (position->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) shown_pass_ = 0;
    if (!explorer_ && position && (position->flags & SWP_SHOWWINDOW)) refill();
    return result;
}

LRESULT CConnectionExplorer::OnSize(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    RECT client;
    GetClientRect(&client);
    layout_children(client.right, client.bottom);
    return result;
}

explorer_item CConnectionExplorer::ItemOf(HTREEITEM item) const
{
    if (!item) return std::monostate{};
    const HTREEITEM parent = tree.GetParentItem(item);
    if (!parent) return explorer_root{};
    if (!tree.GetParentItem(parent)) return reinterpret_cast<session*>(tree.GetItemData(item));
    return reinterpret_cast<chat_target*>(tree.GetItemData(item));
}

CConnectionExplorer::target_state* CConnectionExplorer::state_of(const chat_target& target)
{
    const auto found = state_index_.find(&target);
    return found == state_index_.end() ? nullptr : &*found->second;
}

CConnectionExplorer::observed_session* CConnectionExplorer::observed(const session& s)
{
    const auto found = std::find_if(observed_sessions_.begin(), observed_sessions_.end(),
                                    [&s](const observed_session& held) { return held.s == &s; });
    return found == observed_sessions_.end() ? nullptr : &*found;
}

HTREEITEM CConnectionExplorer::FindItem(const chat_target& target) const
{
    const auto found = state_index_.find(&target);
    return found == state_index_.end() ? nullptr : found->second->item;
}

HTREEITEM CConnectionExplorer::FindItem(const session& s) const
{
    for (const observed_session& held : observed_sessions_)
        if (held.s == &s) return held.item;
    return nullptr;
}

void CConnectionExplorer::Sort(bool scroll_left)
{
    if (!tree.m_hWnd) return;
    const LPARAM order = sort_order();
    TVSORTCB by_session{root_, &compare_sessions, order};
    tree.SortChildrenCB(&by_session);
    for (const observed_session& held : observed_sessions_) {
        if (!held.item) continue;
        TVSORTCB by_target{held.item, &compare_targets, order};
        tree.SortChildrenCB(&by_target);
    }
    if (scroll_left) tree.SendMessage(WM_HSCROLL, SB_LEFT);
}

void CConnectionExplorer::item_added(HTREEITEM item, bool sort)
{
    if (sort) Sort(false);
    if (!item || ::GetFocus() == tree.m_hWnd) return;
    tree.EnsureVisible(item);
    tree.SendMessage(WM_HSCROLL, SB_LEFT);
}

bool CConnectionExplorer::insert_item(target_state& state)
{
    observed_session* const owner = state.owner;
    const chat_target& target = *state.target;
    // By time a newer target goes last among those of its kind: a private
    // chat last of all, a server window first; a channel needs the sort only
    // when private chats follow.
    const bool by_time = !alphabetical(sort_order());
    HTREEITEM after = TVI_LAST;
    if (by_time && target.type() == target_type::server) after = TVI_FIRST;
    const int image = target_icon_index(target, false);
    const std::wstring text = chat_window_title(target, state.unread_count);
    TVINSERTSTRUCTW insert{};
    insert.hParent = owner->item;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = reinterpret_cast<LPARAM>(&target);
    insert.item.state = state.unread ? TVIS_BOLD : 0;
    insert.item.stateMask = TVIS_BOLD;
    state.item = tree.InsertItem(&insert);
    state.dirty = false;
    if (target.type() == target_type::query) ++owner->query_items;
    return !by_time || (target.type() == target_type::channel && owner->query_items > 0);
}

void CConnectionExplorer::session_added(session& s)
{
    // The item comes first: the targets the session already holds are
    // announced while the bar subscribes, and each finds it.
    HTREEITEM item = nullptr;
    if (tree.m_hWnd) {
        const fw::drawing_held held(tree.m_hWnd);
        item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                               visible_name(s.server().server_name).c_str(), session_image, session_image, 0, 0,
                               reinterpret_cast<LPARAM>(&s), root_, TVI_LAST);
    }
    observed_sessions_.push_back({&s, item});
    s.add_observer(this);
    item_added(item, true);
}

void CConnectionExplorer::session_removed(session& s)
{
    const auto found = std::find_if(observed_sessions_.begin(), observed_sessions_.end(),
                                    [&s](const observed_session& held) { return held.s == &s; });
    if (found == observed_sessions_.end()) return;
    const HTREEITEM item = found->item;
    // The children go with the item; the targets are announced as removed later.
    for (target_state& state : target_states_) {
        if (state.owner != &*found) continue;
        if (state.item && state.item == context_item_) context_item_ = nullptr;
        state.item = nullptr;
        state.owner = nullptr;
    }
    observed_sessions_.erase(found);
    if (!item) return;
    if (item == context_item_) context_item_ = nullptr;
    tree.DeleteItem(item);
    selected_ = ItemOf(tree.GetSelectedItem());
}

void CConnectionExplorer::target_added(chat_target& target)
{
    target.add_observer(this);
    target_states_.push_back({&target, observed(target.session())});
    target_state& state = target_states_.back();
    state_index_[&target] = std::prev(target_states_.end());
    if (!state.owner || !state.owner->item) return;
    // The targets a pass brings go into the tree together when it ends.
    if (CQuillmereApp& app = *get_app(); app.output_batch.in_pass() || !arrived_targets_.empty()) {
        // After those that still wait: the items go in in the order the targets came.
        state.arriving = true;
        arrived_targets_.push_back(&target);
        tree_waiting_ = true;
        app.output_batch.waiting(*this);
        return;
    }
    bool sort = false;
    {
        // An item shown drawn in goes row by row over every item below it: one
        // call to the window manager each, thousands for one private chat.
        const fw::drawing_held held(tree.m_hWnd);
        sort = insert_item(state);
    }
    item_added(state.item, sort);
}

void CConnectionExplorer::program_ending()
{
    ending_ = true;
    get_app()->output_batch.forget(*this);
    tree_waiting_ = false;
    arrived_targets_.clear();
    dirty_targets_.clear();
    waiting_rows_.clear();
    made_rows_.clear();
    listed_rows_.clear();
    for (target_state& state : target_states_) {
        state.item = nullptr;
        state.arriving = false;
        state.dirty = false;
    }
    for (observed_session& held : observed_sessions_) held.item = nullptr;
    root_ = nullptr;
    context_item_ = nullptr;
    selected_ = {};
    // One call, where deleting the items one by one costs each a walk of those left.
    if (tree.m_hWnd) tree.DeleteAllItems();
    if (list.m_hWnd) list.DeleteAllItems();
}

void CConnectionExplorer::target_removed(chat_target& target)
{
    // Its waiting rows are still listed, and can be made only now.
    make_waiting_rows(&target);
    std::erase_if(waiting_rows_, [&](const waiting_row& w) { return !w.made && w.target == &target; });
    const auto indexed = state_index_.find(&target);
    if (indexed == state_index_.end()) return;
    const auto found = indexed->second;
    // A new target may come at this address before the item's turn.
    if (found->arriving) std::erase(arrived_targets_, &target);
    const HTREEITEM item = found->item;
    const bool counted = found->unread;
    observed_session* const owner = found->owner;
    set_unread(*found, false, 0);
    state_index_.erase(indexed);
    target_states_.erase(found);
    if (!item) return;
    if (owner && target.type() == target_type::query) --owner->query_items;
    if (item == context_item_) context_item_ = nullptr;
    tree.DeleteItem(item);
    selected_ = ItemOf(tree.GetSelectedItem());
    // The session's count no longer holds the target's.
    if (counted && owner) refresh_session(*owner);
}

void CConnectionExplorer::message_added(chat_target& target, irc_message& message, void*)
{
    if (ending_) return;
    const bool unread = sessions_.last_activated() != &target;
    // The conversation being read changes its item only with its caption.
    if (unread || changes_window_title(message.kind)) {
        if (target_state* state = state_of(target)) {
            if (unread) {
                const bool counted = message.kind == message_kinds::privmsg || message.kind == message_kinds::notice;
                set_unread(*state, true, state->unread_count + (counted ? 1 : 0));
            }
            CQuillmereApp& app = *get_app();
            if (app.output_batch.in_pass()) {
                if (!state->dirty) dirty_targets_.push_back(&target);
                state->dirty = true;
                tree_waiting_ = true;
                app.output_batch.waiting(*this);
            } else {
                refresh(*state);
            }
        }
    }
    if (!explorer_ && covers(target) && shows_rows()) row_arrived(target, message);
}

void CConnectionExplorer::activated(chat_target& target)
{
    target_state* state = state_of(target);
    if (!state) return;
    set_unread(*state, false, 0);
    refresh(*state);
    if (explorer_ && state->item) tree.SelectItem(state->item);
}

void CConnectionExplorer::renamed(chat_target& target, const std::string&)
{
    target_state* state = state_of(target);
    if (!state) return;
    refresh(*state);
    if (sort_order() != 1) return;
    Sort(false);
    if (::GetFocus() == tree.m_hWnd) return;
    if (const HTREEITEM selected = tree.GetSelectedItem()) tree.EnsureVisible(selected);
    tree.SendMessage(WM_HSCROLL, SB_LEFT);
}

void CConnectionExplorer::online_changed(chat_target& target)
{
    if (target_state* state = state_of(target)) refresh(*state);
}

void CConnectionExplorer::set_unread(target_state& state, bool unread, int count)
{
    if (observed_session* held = state.owner) {
        held->unread_count += count - state.unread_count;
        held->unread_targets += (unread ? 1 : 0) - (state.unread ? 1 : 0);
    }
    state.unread = unread;
    state.unread_count = count;
}

void CConnectionExplorer::refresh(target_state& state)
{
    set_item(state);
    if (state.owner) refresh_session(*state.owner);
}

void CConnectionExplorer::set_item(target_state& state)
{
    state.dirty = false;
    if (!state.item) return;
    show_item(state.item, chat_window_title(*state.target, state.unread_count), state.unread,
              target_icon_index(*state.target, false));
}

void CConnectionExplorer::refresh_session(const observed_session& held)
{
    if (!held.item) return;
    show_item(held.item, with_count(held.s->server().server_name, held.unread_count), held.unread_targets > 0,
              std::nullopt);
}

void CConnectionExplorer::show_item(HTREEITEM handle, const std::wstring& text, bool bold, std::optional<int> image)
{
    // Under Wine a change measures the text and redraws the row: an item that
    // shows this already (a JOIN in a channel already bold, a message that
    // counts nothing) is left alone. One more character than the text tells
    // a longer one apart.
    shown_text_.assign(text.size() + 2, L'\0');
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_STATE | (image ? TVIF_IMAGE : 0u);
    item.hItem = handle;
    item.pszText = shown_text_.data();
    item.cchTextMax = static_cast<int>(shown_text_.size());
    item.stateMask = TVIS_BOLD;
    if (tree.GetItem(&item) && text == item.pszText && ((item.state & TVIS_BOLD) != 0) == bold &&
        (!image || item.iImage == *image))
        return;
    item = TVITEMW{};
    item.mask = TVIF_TEXT | TVIF_STATE | (image ? TVIF_IMAGE | TVIF_SELECTEDIMAGE : 0u);
    item.hItem = handle;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.iImage = image.value_or(0);
    item.iSelectedImage = image.value_or(0);
    item.state = bold ? TVIS_BOLD : 0;
    item.stateMask = TVIS_BOLD;
    tree.SetItem(&item);
}

void CConnectionExplorer::insert_arrived_items()
{
    output_batch& batch = get_app()->output_batch;
    std::vector<const observed_session*> touched;
    HTREEITEM last = nullptr;
    // With the tree's redraw off an insertion leaves its scroll bar and the
    // rows below it alone; the redraw set back on lays the tree out once.
    std::optional<fw::drawing_held> held(std::in_place, tree.m_hWnd);
    // A burst's thousands of items go in as the pass's budget allows, at least one a pass.
    bool inserted_one = false;
    while (!arrived_targets_.empty() && (!inserted_one || batch.within_budget())) {
        const chat_target* target = arrived_targets_.front();
        arrived_targets_.pop_front();
        target_state* state = state_of(*target);
        if (!state || !state->arriving) continue;
        state->arriving = false;
        if (state->item || !state->owner || !state->owner->item) continue;
        sort_due_ = insert_item(*state) || sort_due_;
        inserted_one = true;
        last = state->item;
        if (std::find(touched.begin(), touched.end(), state->owner) == touched.end()) touched.push_back(state->owner);
    }
    held.reset();
    for (const observed_session* owner : touched) refresh_session(*owner);
    // The order is mended once the burst is in: a sort of every item a pass would cost more than the pass may.
    const bool sort = sort_due_ && arrived_targets_.empty();
    if (sort) sort_due_ = false;
    item_added(last, sort);
    if (!arrived_targets_.empty()) {
        tree_waiting_ = true;
        batch.carry_on(*this);
    }
    // The activated target's item came in this batch.
    if (explorer_)
        if (const chat_target* active = sessions_.last_activated())
            if (target_state* state = state_of(*active); state && state->item && state->item != tree.GetSelectedItem())
                tree.SelectItem(state->item);
}

void CConnectionExplorer::flush_output()
{
    CQuillmereApp& app = *get_app();
    const std::uint64_t start = app.milliseconds_now();
    if (tree_waiting_ && !arrived_targets_.empty() && !app.slow_steps.due(start)) {
        // Whatever a batch of items holds, under Wine the tree lays itself out
        // and scrolls after it: hundreds of milliseconds under load, a slow
        // step of the pass like the other bar's batch or a window's part.
        app.output_batch.hold(*this);
    } else if (tree_waiting_) {
        tree_waiting_ = false;
        if (!arrived_targets_.empty()) {
            insert_arrived_items();
            app.slow_steps.took(start, app.milliseconds_now());
        }
        // Each item once; each session once, after its targets.
        std::vector<const observed_session*> touched;
        for (const chat_target* target : std::exchange(dirty_targets_, {})) {
            target_state* state = state_of(*target);
            if (!state || !state->dirty) continue;
            set_item(*state);
            const observed_session* owner = state->owner;
            if (owner && std::find(touched.begin(), touched.end(), owner) == touched.end()) touched.push_back(owner);
        }
        for (const observed_session* held : touched) refresh_session(*held);
    }
    if (waiting_rows_.empty() && made_rows_.empty()) return;
    const std::uint64_t now = app.output_batch.flush_time();
    // Rows the last flush's budget left go on at once.
    if (!made_rows_.empty() || rows_due(now))
        flush_rows(now);
    else
        time_rows(now);
}

void CConnectionExplorer::theme_changed(const theme& t)
{
    if (&t == &themes_.current_theme()) current_theme_changed(t);
}

void CConnectionExplorer::current_theme_changed(const theme& t)
{
    const LOGFONTW request = program_bar_font(t);
    CFont font;
    font.CreateFontIndirect(&request);
    COLORREF text = t.category_styles[category_normal].text_colour;
    const COLORREF background = t.background_colour;
    if (text == background) text = ~text & 0xFFFFFF;

    tree.SetFont(font, TRUE);
    tree.SetBkColor(background);
    tree.SetTextColor(text);
    if (list.m_hWnd) {
        list.SetFont(font, TRUE);
        list.SetBkColor(background);
        list.SetTextBkColor(background);
        list.SetTextColor(text);
    }
    font_ = std::move(font);
    Invalidate();
}

void CConnectionExplorer::OnTreeSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto& change = *reinterpret_cast<const NMTREEVIEWW*>(header);
    if (ending_) return;
    selected_ = ItemOf(change.itemNew.hItem);
    if (!explorer_)
        refill();
    else if (change.action == TVC_BYMOUSE)
        PostMessage(show_selected_message);
}

void CConnectionExplorer::OnTreeClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (!explorer_) return;
    // A click on the item already selected changes no selection; a click on
    // an item's button opens or folds its branch, and opens no window.
    const DWORD where = GetMessagePos();
    POINT in_tree{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    ::ScreenToClient(tree.m_hWnd, &in_tree);
    UINT flags = 0;
    const HTREEITEM clicked = tree.HitTest(in_tree, &flags);
    if (clicked && clicked == tree.GetSelectedItem() && (flags & TVHT_ONITEM)) PostMessage(show_selected_message);
}

void CConnectionExplorer::OnTreeDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    PostMessage(show_selected_message);
}

void CConnectionExplorer::OnTreeReturn(NMHDR*, LRESULT* result)
{
    // Nonzero: the tree does not beep for the key.
    *result = 1;
    PostMessage(show_selected_message);
}

LRESULT CConnectionExplorer::OnShowSelected(WPARAM, LPARAM)
{
    const explorer_item item = ItemOf(tree.GetSelectedItem());
    if (chat_target* const* target = std::get_if<chat_target*>(&item)) core_.show_target_window(**target);
    return 0;
}

void CConnectionExplorer::OnTreeRClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    POINT where{};
    GetCursorPos(&where);
    show_tree_menu(where);
}

LRESULT CConnectionExplorer::OnContextMenu(WPARAM wparam, LPARAM lparam)
{
    // The tree's own keyboard request; a click comes as NM_RCLICK.
    if (reinterpret_cast<HWND>(wparam) != tree.m_hWnd || !fw::is_keyboard_context_menu(lparam)) return Default();
    show_tree_menu(fw::context_menu_point(tree.m_hWnd, lparam));
    return 0;
}

void CConnectionExplorer::show_tree_menu(POINT where)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_CONTEXT_MENUS)) return;
    const HMENU popup = menu.GetSubMenu(4);
    if (!popup) return;
    const bool by_name = alphabetical(sort_order());
    CheckMenuItem(popup, ID_SORT_ALPHABETICALLY, MF_BYCOMMAND | (by_name ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(popup, ID_SORT_BY_TIME, MF_BYCOMMAND | (by_name ? MF_UNCHECKED : MF_CHECKED));
    fw::track_popup_menu(popup, TPM_LEFTBUTTON, where.x, where.y, m_hWnd);
    // The chosen command arrives after this and acts on the item at that point.
    POINT in_tree = where;
    ::ScreenToClient(tree.m_hWnd, &in_tree);
    context_item_ = tree.HitTest(in_tree);
}

void CConnectionExplorer::OnClose()
{
    const explorer_item item = ItemOf(context_item_);
    context_item_ = nullptr;
    close_item(item);
}

void CConnectionExplorer::close_item(const explorer_item& item)
{
    if (std::holds_alternative<explorer_root>(item)) {
        std::vector<session*> all;
        for (const auto& held : sessions_.sessions()) all.push_back(held.get());
        for (session* s : all) s->quit(true);
    } else if (session* const* s = std::get_if<session*>(&item)) {
        (*s)->quit(true);
    } else if (chat_target* const* target = std::get_if<chat_target*>(&item)) {
        session& owner = (*target)->session();
        if ((*target)->type() == target_type::server && owner.is_connected() && !sessions_.confirm_close_session(owner))
            return;
        (*target)->close();
    }
}

void CConnectionExplorer::OnSortByTime()
{
    sort_order() = 0;
    Sort(true);
}

void CConnectionExplorer::OnSortAlphabetically()
{
    sort_order() = 1;
    Sort(true);
}
