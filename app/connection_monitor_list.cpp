// The connection monitor's message list: the newest messages of the selected
// tree node, beside the tree, and the splitter between the two.

#include "app/connection_explorer.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/quillmere_app.h"
#include "appearance/image_lists.h"
#include "appearance/irc_control_codes.h"
#include "foundation/ansi_path.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "framework/cstring_text.h"
#include "irc/hostmask.h"
#include "irc/irc_message.h"
#include "irc/message_format.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "model/monitor_columns.h"
#include "res/app_ids.h"
#include "vellix/vellix.h"

namespace {

// Half the width of the splitter's grip on either side of the tree's edge.
constexpr int splitter_reach = 5;

bool is_plain_text(const irc_message& message)
{
    return (message.kind == message_kinds::privmsg || message.kind == message_kinds::notice) &&
           (message.text.empty() || message.text.front() != '\x01');
}

}  // namespace

void CConnectionExplorer::create_list()
{
    if (!list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHAREIMAGELISTS | LVS_OWNERDATA, RECT{},
                     this, list_id))
        return;
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    if (CQuillmereApp* app = get_app(); app && app->image_lists)
        list.SetImageList(app->image_lists->list_icons(), LVSIL_SMALL);
    CString titles;
    titles.LoadString(IDS_MONITOR_COLUMNS);
    std::vector<std::string> title_fields;
    tokenize(to_utf8(titles), ",", title_fields, monitor_column_count, true, false);
    title_fields.resize(monitor_column_count);
    const monitor_column_widths widths = parse_monitor_column_widths(get_app()->settings.MonitorColumnWidths);
    for (std::size_t column = 0; column < monitor_column_count; ++column)
        list.InsertColumn(static_cast<int>(column), to_cstring(title_fields[column]), LVCFMT_LEFT, widths[column]);
}

void CConnectionExplorer::store_column_widths()
{
    if (!list.m_hWnd) return;
    monitor_column_widths widths{};
    for (std::size_t column = 0; column < monitor_column_count; ++column) {
        RECT item{};
        list.GetHeaderItemRect(static_cast<int>(column), &item);
        widths[column] = item.right - item.left;
    }
    // Within what loading accepts: a column dragged shut comes back narrow, not lost.
    get_app()->settings.MonitorColumnWidths = format_monitor_column_widths(widths);
}

void CConnectionExplorer::layout_children(int client_width, int client_height)
{
    if (explorer_) {
        if (tree.m_hWnd) tree.MoveWindow(0, 0, client_width, client_height);
        return;
    }
    if (tree.m_hWnd) tree.MoveWindow(0, 0, width, client_height);
    if (!list.m_hWnd) return;
    // A list that showed its newest row goes on showing it at its new size.
    const bool newest = newest_row_shown();
    list.Place(RECT{width, 0, std::max(width, client_width), client_height});
    if (newest) show_newest_row();
}

std::size_t CConnectionExplorer::row_limit() const
{
    // The history keeps one message at the least, and so does the list.
    return static_cast<std::size_t>(std::max<std::int32_t>(1, get_app()->settings.FormatBufferSize));
}

bool CConnectionExplorer::covers(const chat_target& target) const
{
    if (session* const* s = std::get_if<session*>(&selected_)) return *s == &target.session();
    if (chat_target* const* selected = std::get_if<chat_target*>(&selected_)) return *selected == &target;
    return true;
}

bool CConnectionExplorer::shows_rows()
{
    // Asking the window system costs a call of its own, too dear for every
    // message of a flood: inside an idle pass the first message's answer
    // serves the rest, until the monitor is shown or hidden.
    const output_batch& batch = get_app()->output_batch;
    if (!batch.in_pass()) return (GetStyle() & WS_VISIBLE) != 0;
    if (shown_pass_ != batch.pass()) {
        shown_pass_ = batch.pass();
        shown_in_pass_ = (GetStyle() & WS_VISIBLE) != 0;
    }
    return shown_in_pass_;
}

CConnectionExplorer::monitor_row CConnectionExplorer::make_row(chat_target& target, const irc_message& message)
{
    ++rows_made_;
    monitor_row row{message.id, target_icon_index(target, true), {}, {}, {}, {}};
    std::string time;
    format_local_time("%H:%M:%S", static_cast<std::int64_t>(message.time), time);
    row.time = utf8_to_utf16(time);
    row.from = visible_name(hostmask_nick(message.prefix));
    row.to = visible_name(target.name());
    // One row of a list shows neither the line breaks of a text (a network
    // error's, the chat line's end) nor its formatting codes.
    std::string text = one_line(is_plain_text(message) ? message.text : message.format(target, "", false, false));
    std::vector<text_style_run> no_runs;
    process_irc_control_codes(formatting_strip, text, no_runs);
    row.text = core_.is_utf8_target(target) ? utf8_to_utf16(text) : from_ansi_path(text);
    return row;
}

void CConnectionExplorer::row_arrived(chat_target& target, const irc_message& message)
{
    const auto& history = target.history();
    if (!history.empty() && &history.back() == &message)
        waiting_rows_.push_back({&target, message.id, std::nullopt});
    else
        waiting_rows_.push_back({&target, message.id, make_row(target, message)});
    // More than the list keeps would only be deleted again.
    if (waiting_rows_.size() > row_limit()) waiting_rows_.pop_front();
    CQuillmereApp& app = *get_app();
    if (app.output_batch.in_pass())
        app.output_batch.waiting(*this);
    else
        flush_rows(GetTickCount64());
}

bool CConnectionExplorer::rows_due(std::uint64_t now) const
{
    return !rows_shown_ || now - last_rows_ >= row_interval_ms;
}

void CConnectionExplorer::time_rows(std::uint64_t now)
{
    const std::uint64_t left = row_interval_ms - std::min(now - last_rows_, row_interval_ms);
    row_timer_.set_interval(static_cast<std::uint32_t>(left));
    row_timer_.restart();
    if (!row_timer_.list().contains(&row_timer_)) row_timer_.list().add(&row_timer_);
}

void CConnectionExplorer::row_timer::on_timer()
{
    bar_.row_timer_.list().remove(this);
    if (bar_.waiting_rows_.empty()) return;
    // Inside a pass the rows go in with its flush, whose budget they share: a
    // budget is only set for the flush, and one read here would be long spent.
    output_batch& batch = get_app()->output_batch;
    if (batch.in_pass())
        batch.waiting(bar_);
    else
        bar_.flush_rows(GetTickCount64());
}

void CConnectionExplorer::make_waiting_rows(const chat_target* target)
{
    // A target's waiting messages are its history's, in its order: walking both
    // back from the newest finds each; one that has left the history (with all
    // before it) would no longer be listed by a refill either.
    std::vector<std::pair<const chat_target*, std::size_t>> walks;
    for (auto waiting = waiting_rows_.rbegin(); waiting != waiting_rows_.rend(); ++waiting) {
        if (waiting->made || (target && waiting->target != target)) continue;
        const auto& history = waiting->target->history();
        auto walk = std::find_if(walks.begin(), walks.end(), [&](const auto& w) { return w.first == waiting->target; });
        if (walk == walks.end()) walk = walks.insert(walks.end(), {waiting->target, history.size()});
        std::size_t& at = walk->second;
        while (at > 0 && history[at - 1].id != waiting->id) --at;
        if (at == 0) continue;
        --at;
        waiting->made = make_row(*waiting->target, history[at]);
    }
}

void CConnectionExplorer::flush_rows(std::uint64_t now)
{
    make_waiting_rows(nullptr);
    for (waiting_row& waiting : waiting_rows_)
        if (waiting.made) made_rows_.push_back(std::move(*waiting.made));
    waiting_rows_.clear();
    // More than the list keeps would only be deleted again.
    while (made_rows_.size() > row_limit()) made_rows_.pop_front();
    rows_shown_ = true;
    last_rows_ = now;
    row_timer_.list().remove(&row_timer_);
    insert_rows(made_rows_, false);
}

void CConnectionExplorer::insert_rows(std::deque<monitor_row>& rows, bool replace)
{
    if (!list.m_hWnd || (rows.empty() && !replace)) return;
    ++row_batches_;
    output_batch& batch = get_app()->output_batch;
    if (replace) listed_rows_.clear();
    const std::size_t before = listed_rows_.size();
    const bool newest = replace || newest_row_shown();
    // Inside a pass a burst's rows go in as its budget allows, at least one a
    // pass, the rest in the next; a refill (the user chose a node) goes whole.
    const bool bounded = !replace && batch.in_pass();
    bool listed_one = false;
    while (!rows.empty() && (!bounded || !listed_one || batch.within_budget())) {
        listed_rows_.push_back(std::move(rows.front()));
        rows.pop_front();
        listed_one = true;
    }
    const std::size_t dropped = listed_rows_.size() - std::min(listed_rows_.size(), row_limit());
    listed_rows_.erase(listed_rows_.begin(), listed_rows_.begin() + static_cast<std::ptrdiff_t>(dropped));
    // The bars follow the whole batch once: its count and its scroll each
    // move the thumb, often back to where it was.
    const CScrolledList::held_bars held(list);
    if (replace) {
        list.DeleteAllItems();
        list.SendMessage(LVM_SETITEMCOUNT, listed_rows_.size(), LVSICF_NOSCROLL);
    } else {
        show_batch(before, dropped, newest);
    }
    // The newest row stays in sight while the user reads it; a list scrolled
    // up stays where it is.
    if (newest) show_newest_row();
    if (!rows.empty()) batch.carry_on(*this);
}

void CConnectionExplorer::show_batch(std::size_t before, std::size_t dropped, bool newest)
{
    const std::size_t count = listed_rows_.size();
    if (dropped == 0) {
        // The list draws the new rows' area and its scroll bar, nothing more.
        list.SendMessage(LVM_SETITEMCOUNT, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        return;
    }
    move_selection_up(dropped);
    if (count == before && newest) {
        move_rows_up(dropped);
        return;
    }
    // The batch that fills the list: every row shown changes.
    if (count != before) list.SendMessage(LVM_SETITEMCOUNT, count, LVSICF_NOSCROLL);
    if (!newest) keep_rows_in_place(dropped);
}

void CConnectionExplorer::move_rows_up(std::size_t dropped)
{
    // Row i now shows what row i + dropped showed: the pixels move up with
    // their rows, and only the area below them is drawn anew.
    RECT area{};
    list.GetClientRect(&area);
    RECT top_row{};
    if (!list.GetItemRect(list.GetTopIndex(), &top_row, LVIR_BOUNDS) || top_row.bottom <= top_row.top) {
        list.Invalidate(FALSE);
        return;
    }
    area.top = std::max(area.top, top_row.top);
    const long long row_height = top_row.bottom - top_row.top;
    const long long distance = row_height * static_cast<long long>(std::min<std::size_t>(dropped, INT_MAX));
    if (area.bottom <= area.top) return;
    if (distance >= area.bottom - area.top) {
        list.InvalidateRect(&area, FALSE);
        return;
    }
    ::ScrollWindowEx(list.m_hWnd, 0, -static_cast<int>(distance), &area, &area, nullptr, nullptr, SW_INVALIDATE);
}

void CConnectionExplorer::keep_rows_in_place(std::size_t dropped)
{
    // The rows shown move up by what dropped: the list goes up with them. What
    // it shows is the same, but a list view scrolls its pixels along, so it is
    // drawn whole; only while the user reads older rows.
    RECT top_row{};
    const int top = list.GetTopIndex();
    if (top > 0 && list.GetItemRect(top, &top_row, LVIR_BOUNDS) && top_row.bottom > top_row.top) {
        const std::size_t rows = std::min<std::size_t>(dropped, static_cast<std::size_t>(top));
        list.Scroll(SIZE{0, -static_cast<int>(rows) * (top_row.bottom - top_row.top)});
    }
    list.Invalidate(FALSE);
}

void CConnectionExplorer::move_selection_up(std::size_t dropped)
{
    for (const auto& [state, next] : {std::pair{LVIS_SELECTED, LVNI_SELECTED}, std::pair{LVIS_FOCUSED, LVNI_FOCUSED}}) {
        const int index = list.GetNextItem(-1, next);
        if (index < 0) continue;
        list.SetItemState(index, 0, state);
        if (static_cast<std::size_t>(index) >= dropped)
            list.SetItemState(index - static_cast<int>(dropped), state, state);
    }
}

bool CConnectionExplorer::newest_row_shown() const
{
    const int count = list.GetItemCount();
    RECT client{};
    list.GetClientRect(&client);
    // A list not laid out yet shows its newest row once it has room.
    if (count == 0 || client.bottom <= client.top) return true;
    RECT newest{};
    return list.GetItemRect(count - 1, &newest, LVIR_BOUNDS) && newest.bottom > client.top &&
           newest.bottom <= client.bottom;
}

void CConnectionExplorer::show_newest_row()
{
    if (const int count = list.GetItemCount(); count > 0) list.EnsureVisible(count - 1, FALSE);
}

void CConnectionExplorer::refill()
{
    waiting_rows_.clear();
    made_rows_.clear();
    std::vector<chat_target*> targets;
    const explorer_item item = selected_;
    if (session* const* s = std::get_if<session*>(&item)) {
        (*s)->collect_targets(targets);
    } else if (chat_target* const* target = std::get_if<chat_target*>(&item)) {
        targets.push_back(*target);
    } else {
        for (const auto& held : sessions_.sessions()) held->collect_targets(targets);
    }

    // Equal times keep the order they were collected in.
    const std::size_t limit = row_limit();
    std::multimap<std::time_t, std::pair<chat_target*, const irc_message*>> newest;
    for (chat_target* target : targets) {
        for (const irc_message& message : target->history()) {
            newest.emplace(message.time, std::pair{target, &message});
            if (newest.size() > limit) newest.erase(newest.begin());
        }
    }
    std::deque<monitor_row> rows;
    for (const auto& [time, entry] : newest) rows.push_back(make_row(*entry.first, *entry.second));
    insert_rows(rows, true);
}

void CConnectionExplorer::OnListDblClk(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (activate->iItem < 0) return;
    if (static_cast<std::size_t>(activate->iItem) >= listed_rows_.size()) return;
    PostMessage(show_message_message, static_cast<WPARAM>(listed_rows_[static_cast<std::size_t>(activate->iItem)].id));
}

void CConnectionExplorer::OnListDisplayInfo(NMHDR* header, LRESULT* result)
{
    *result = 0;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= listed_rows_.size()) return;
    const monitor_row& row = listed_rows_[static_cast<std::size_t>(item.iItem)];
    if (item.mask & LVIF_IMAGE) item.iImage = row.image;
    if (!(item.mask & LVIF_TEXT)) return;
    const std::wstring* const columns[] = {&row.time, &row.from, &row.to, &row.text};
    if (item.iSubItem >= 0 && static_cast<std::size_t>(item.iSubItem) < std::size(columns))
        copy_display_text(item, *columns[item.iSubItem]);
}

void CConnectionExplorer::OnListFind(NMHDR* header, LRESULT* result)
{
    // What is typed into the list: the first row from the start row whose time begins with it.
    *result = -1;
    const auto& find = *reinterpret_cast<const NMLVFINDITEMW*>(header);
    const LVFINDINFOW& what = find.lvfi;
    if (!(what.flags & (LVFI_STRING | LVFI_PARTIAL)) || !what.psz || listed_rows_.empty()) return;
    const std::size_t count = listed_rows_.size();
    const std::size_t start =
        find.iStart >= 0 && static_cast<std::size_t>(find.iStart) < count ? static_cast<std::size_t>(find.iStart) : 0;
    const std::size_t steps = (what.flags & LVFI_WRAP) ? count : count - start;
    for (std::size_t step = 0; step < steps; ++step) {
        const std::size_t index = (start + step) % count;
        if (list_text_matches(listed_rows_[index].time, what.psz, (what.flags & LVFI_PARTIAL) != 0)) {
            *result = static_cast<LRESULT>(index);
            return;
        }
    }
}

void CConnectionExplorer::OnListCustomDraw(NMHDR* header, LRESULT* result)
{
    *result = row_painter_.custom_draw_first_column(list.m_hWnd, *reinterpret_cast<NMLVCUSTOMDRAW*>(header),
                                                   [this](int index) { return first_column(index); });
}

list_row_painter::row CConnectionExplorer::first_column(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= listed_rows_.size()) return {std::wstring(), -1};
    const monitor_row& row = listed_rows_[static_cast<std::size_t>(index)];
    return {row.time, row.image};
}

LRESULT CConnectionExplorer::OnShowMessage(WPARAM id, LPARAM)
{
    chat_target* target = nullptr;
    irc_message* message = nullptr;
    if (!sessions_.find_message(static_cast<std::uint32_t>(id), target, message)) return 0;
    core_.show_target_window(*target);
    target->show_message(*message);
    return 0;
}

LRESULT CConnectionExplorer::OnListBarScroll(WPARAM code, LPARAM bar)
{
    if (!list.m_hWnd || !list.OnBarScroll(reinterpret_cast<HWND>(bar), LOWORD(code))) return Default();
    return 0;
}

LRESULT CConnectionExplorer::OnSetCursor(WPARAM, LPARAM)
{
    if (explorer_ || !tree.m_hWnd) return Default();
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(&pointer);
    RECT edge;
    tree.GetWindowRect(&edge);
    ScreenToClient(&edge);
    if (pointer.y < edge.top || pointer.y > edge.bottom || pointer.x < edge.right - splitter_reach ||
        pointer.x > edge.right + splitter_reach)
        return Default();
    if (!::GetCapture()) SetCapture();
    ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    return TRUE;
}

LRESULT CConnectionExplorer::OnMouseMove(WPARAM keys, LPARAM where)
{
    if (explorer_ || ::GetCapture() != m_hWnd) return Default();
    if (!(keys & MK_LBUTTON)) {
        ReleaseCapture();
        return 0;
    }
    width = std::clamp(GET_X_LPARAM(where), min_size, max_size);
    RECT client;
    GetClientRect(&client);
    layout_children(client.right, client.bottom);
    return 0;
}
