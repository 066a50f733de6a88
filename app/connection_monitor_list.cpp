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
    if (!list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHAREIMAGELISTS, RECT{}, this, list_id))
        return;
    list.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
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
    list.MoveWindow(width, 0, std::max(0, client_width - width), client_height);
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
    monitor_row row{message.id, target_icon_index(target, true), {}, {}, {}, {}, {}, false};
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
    row.ansi = !core_.is_utf8_target(target);
    if (row.ansi)
        row.narrow_text = std::move(text);
    else
        row.wide_text = utf8_to_utf16(text);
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
    const CQuillmereApp& app = *get_app();
    return !rows_shown_ || app.output_batch.settling() || now - last_rows_ >= row_interval_ms;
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
    insert_rows(made_rows_, false);
}

void CConnectionExplorer::insert_rows(std::deque<monitor_row>& rows, bool replace)
{
    if (!list.m_hWnd || (rows.empty() && !replace)) return;
    ++row_batches_;
    output_batch& batch = get_app()->output_batch;
    // A visible list redraws its scroll bars on every insert and delete.
    list.SendMessage(WM_SETREDRAW, FALSE);
    const int limit = static_cast<int>(std::min<std::size_t>(row_limit(), INT_MAX));
    int count = replace ? 0 : list.GetItemCount();
    // When the new rows fill the list, the old ones go in one call, not one each.
    if (replace || (count > 0 && rows.size() >= static_cast<std::size_t>(limit))) {
        list.DeleteAllItems();
        count = 0;
    }
    // Inside a pass a burst's rows go in as its budget allows, at least one a
    // pass, the rest in the next; a refill (the user chose a node) goes whole.
    const bool bounded = !replace && batch.in_pass();
    bool inserted_one = false;
    while (!rows.empty() && (!bounded || !inserted_one || batch.within_budget())) {
        const monitor_row row = std::move(rows.front());
        rows.pop_front();
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = count;
        item.pszText = const_cast<wchar_t*>(row.time.c_str());
        item.iImage = row.image;
        item.lParam = static_cast<LPARAM>(row.id);
        const int index = list.InsertItem(&item);
        if (index < 0) continue;
        ++count;
        inserted_one = true;
        list.SetItemText(index, 1, row.from.c_str());
        list.SetItemText(index, 2, row.to.c_str());
        if (row.ansi) {
            LVITEMA text{};
            text.iSubItem = 3;
            text.pszText = const_cast<char*>(row.narrow_text.c_str());
            list.SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text));
        } else {
            list.SetItemText(index, 3, row.wide_text.c_str());
        }
    }
    const int excess = count - limit;
    for (int i = 0; i < excess; ++i) list.DeleteItem(0);
    list.SendMessage(WM_SETREDRAW, TRUE);
    // Only now: with its redraw off the list leaves its scroll bars as they
    // were, and a horizontal one that comes with the rows would cover the newest.
    if (::GetFocus() != list.m_hWnd) show_newest_row();
    if (!rows.empty()) batch.carry_on(*this);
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
    PostMessage(show_message_message, static_cast<WPARAM>(list.GetItemData(activate->iItem)));
}

void CConnectionExplorer::OnListCustomDraw(NMHDR* header, LRESULT* result)
{
    *result = row_painter_.custom_draw_first_column(list.m_hWnd, *reinterpret_cast<NMLVCUSTOMDRAW*>(header),
                                                   [this](int index) { return first_column(index); });
}

list_row_painter::row CConnectionExplorer::first_column(int index) const
{
    // A time of the day: a few characters.
    wchar_t time[64] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = time;
    item.cchTextMax = static_cast<int>(std::size(time));
    if (!list.GetItem(&item)) return {std::wstring(), -1};
    return {item.pszText ? item.pszText : L"", item.iImage};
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
