#pragma once
// CConnectionExplorer: a bar that shows every connection and its conversations
// as a tree under one root, sorted by time or by name, with the conversations
// that received messages in the background in bold and their PRIVMSG and NOTICE
// counts summed per connection. The main frame holds two: the explorer along
// its left side (the tree alone; selecting a conversation brings its window up,
// and the tree follows the active window), and the monitor along its bottom,
// where a report list beside the tree shows the newest messages of the
// selected node and a splitter between them sets the tree's width.
//
// Window updates wait for the end of the idle pass (output_batch): the items of
// the conversations a pass brings go in together, each where it belongs, the
// tree's texts and bold states are set once per pass, and the monitor's new rows go in
// together, at most every row_interval_ms while messages keep coming and never
// more than the list keeps. The monitor's list holds no rows of its own (it asks
// for what it draws): a batch sets its count once, so it draws the new rows, its
// scroll bar once and nothing else, and a full list moves its rows up by what
// the batch drops instead of deleting them one by one. Under Wine every redraw
// costs calls to the window server: rows that come within the interval wait
// for a timer of their own, so the loop sleeps until then and steady chat
// costs one batch a second, not one a line.

#include <windows.h>

#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/list_row_painter.h"
#include "app/output_batch.h"
#include "appearance/theme.h"
#include "app/program_bar.h"
#include "app/scrolled_list.h"
#include "foundation/timer.h"
#include "framework/gdi_objects.h"
#include "framework/list_ctrl.h"
#include "framework/tree_ctrl.h"
#include "irc/chat_target.h"
#include "irc/session_manager_observer.h"
#include "irc/session_observer.h"
#include "model/settings.h"

class client_core;
class irc_message;
class session;
class session_manager;
class theme_manager;

// What a tree item stands for.
struct explorer_root {};
using explorer_item = std::variant<std::monostate, explorer_root, session*, chat_target*>;

// Names in the tree's alphabetical order: ASCII letters folded, bytes compared
// as signed, so that one of 0x80 or more sorts before every ASCII character; a
// prefix comes first. Negative, 0 or positive.
int compare_explorer_names(const std::string& a, const std::string& b);

class CConnectionExplorer : public CProgramBar,
                            public session_manager_observer,
                            public session_observer,
                            public chat_target_observer,
                            public theme_observer,
                            public batched_output {
public:
    static constexpr UINT tree_id = 4242;
    static constexpr UINT list_id = 4243;
    // What the drag of an edge or the splitter gives a size; loading the
    // settings keeps stored sizes within it as well.
    static constexpr int min_size = narrowest_pane;
    static constexpr int max_size = widest_pane;
    // How often the monitor's rows go in while messages keep coming.
    static constexpr std::uint64_t row_interval_ms = 1000;
    static constexpr UINT show_selected_message = WM_USER + 1;
    static constexpr UINT show_message_message = WM_USER + 2;

    // explorer: the explorer (true) or the monitor (false).
    CConnectionExplorer(client_core& core, theme_manager& themes, bool explorer);
    ~CConnectionExplorer() override;
    CConnectionExplorer(const CConnectionExplorer&) = delete;
    CConnectionExplorer& operator=(const CConnectionExplorer&) = delete;

    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

    bool is_explorer() const { return explorer_; }
    // Sorts the tree by the bar's order setting; scroll_left scrolls it fully left afterwards.
    void Sort(bool scroll_left);
    // What the tree item stands for.
    explorer_item ItemOf(HTREEITEM item) const;
    // The tree item of the target, or of the session; null when it has none.
    HTREEITEM FindItem(const chat_target& target) const;
    HTREEITEM FindItem(const session& s) const;
    // The item the next context-menu command acts on.
    void SetContextItem(HTREEITEM item) { context_item_ = item; }
    // The program ends: nothing is shown again, so the tree and the list are
    // emptied in one go, and the conversations closing after it (thousands,
    // perhaps) each only drop their state.
    void program_ending();
    bool ending() const { return ending_; }
    // How many times rows went into the monitor's list.
    int row_batches() const { return row_batches_; }
    int rows_made() const { return rows_made_; }
    const list_row_painter& row_painter() const { return row_painter_; }
    std::size_t waiting_rows() const { return waiting_rows_.size() + made_rows_.size(); }
    // Whether waiting rows wait for the end of the row interval.
    bool rows_timed() const { return row_timer_.list().contains(&row_timer_); }

    // The explorer's width or the monitor's tree width, and the monitor's
    // height; the main frame sets these when the user drags the bar's edge.
    int width;
    int height;

    CTreeCtrl tree;
    CScrolledList list;  // the monitor's only

    // session_manager_observer
    void session_added(session& s) override;
    void session_removed(session& s) override;
    // session_observer
    void target_added(chat_target& target) override;
    void target_removed(chat_target& target) override;
    // chat_target_observer
    void message_added(chat_target& target, irc_message& message, void* hint) override;
    void activated(chat_target& target) override;
    bool can_release(chat_target&) override { return true; }
    void renamed(chat_target& target, const std::string& old_name) override;
    void online_changed(chat_target& target) override;
    // theme_observer
    void theme_added(const theme&) override {}
    void theme_changed(const theme& t) override;
    void theme_removed(const theme&) override {}
    void current_theme_changed(const theme& t) override;
    // batched_output
    void flush_output() override;

protected:
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnWindowPosChanged(WPARAM, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnShowSelected(WPARAM, LPARAM);
    LRESULT OnShowMessage(WPARAM, LPARAM);
    // WM_VSCROLL and WM_HSCROLL from the list's own bars.
    LRESULT OnListBarScroll(WPARAM, LPARAM);
    void OnTreeSelChanged(NMHDR*, LRESULT* result);
    // A click, a double click or Enter opens the selected conversation's
    // window; the arrow keys only move the selection, and the keyboard stays
    // in the tree.
    void OnTreeClick(NMHDR*, LRESULT* result);
    void OnTreeDblClk(NMHDR*, LRESULT* result);
    void OnTreeReturn(NMHDR*, LRESULT* result);
    void OnTreeRClick(NMHDR*, LRESULT* result);
    // Shift+F10 or the menu key in the tree: the menu of the selected item.
    LRESULT OnContextMenu(WPARAM, LPARAM);
    void OnListDblClk(NMHDR*, LRESULT* result);
    void OnListDisplayInfo(NMHDR*, LRESULT* result);
    void OnListFind(NMHDR*, LRESULT* result);
    // The images of the list's rows come from the painter's bitmap: the list
    // would make and free a bitmap for each image it draws.
    void OnListCustomDraw(NMHDR*, LRESULT* result);
    void OnClose();
    void OnSortByTime();
    void OnSortAlphabetically();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    struct observed_session {
        session* s;
        HTREEITEM item = nullptr;
        // The sums over its targets' states, kept as they change.
        int unread_count = 0;
        int unread_targets = 0;
        // Its private chats that have an item, which come after its channels.
        int query_items = 0;
    };
    struct target_state {
        chat_target* target;
        observed_session* owner;  // null once the session has gone
        bool unread = false;
        int unread_count = 0;
        HTREEITEM item = nullptr;
        bool dirty = false;     // its item waits for the end of the pass
        bool arriving = false;  // it waits in arrived_targets_ for its item
    };
    // One row of the monitor's list.
    struct monitor_row {
        std::uint32_t id;
        int image;
        std::wstring time;
        std::wstring from;
        std::wstring to;
        std::wstring text;
    };
    // A message waiting for the list. One its target's history keeps is made
    // into a row only when the list takes it, since a flood brings more than the
    // list keeps; any other is made at once.
    struct waiting_row {
        chat_target* target;
        std::uint32_t id;
        std::optional<monitor_row> made;
    };

    std::int32_t& sort_order() const;
    target_state* state_of(const chat_target& target);
    observed_session* observed(const session& s);
    // The state's unread mark and count, and its session's sums with them.
    void set_unread(target_state& state, bool unread, int count);
    void refresh(target_state& state);
    // The target's item from its state, without its session's.
    void set_item(target_state& state);
    void refresh_session(const observed_session& held);
    // The item shows this text, bold state and image (the session's keeps its own).
    void show_item(HTREEITEM item, const std::wstring& text, bool bold, std::optional<int> image);
    // A new item comes into view (sorted in first when sort is set).
    void item_added(HTREEITEM item, bool sort);
    // The target's item, made from its state where it belongs; true when the
    // tree needs a sort to put it there.
    bool insert_item(target_state& state);
    // The targets that came during the passes get their items in batches, each
    // within what is left of its pass's budget.
    void insert_arrived_items();
    void close_item(const explorer_item& item);
    // The tree's menu at a point of the screen; its command acts on the item there.
    void show_tree_menu(POINT where);

    // The monitor's list (connection_monitor_list.cpp).
    void create_list();
    void store_column_widths();
    void layout_children(int client_width, int client_height);
    std::size_t row_limit() const;
    bool covers(const chat_target& target) const;
    // Whether the monitor is shown, for a message that might make a row.
    bool shows_rows();
    monitor_row make_row(chat_target& target, const irc_message& message);
    // What the first column of a row shows, as the list holds it.
    list_row_painter::row first_column(int index) const;
    void row_arrived(chat_target& target, const irc_message& message);
    // Makes the rows of the waiting messages (only those of `target`, when given).
    void make_waiting_rows(const chat_target* target);
    // One batch, taking the rows it lists out of `rows`; replace drops every
    // listed row first.
    void insert_rows(std::deque<monitor_row>& rows, bool replace);
    // The list shows its rows after a batch that added rows to `before` and
    // dropped the `dropped` oldest; `newest` tells whether it showed its
    // newest row before.
    void show_batch(std::size_t before, std::size_t dropped, bool newest);
    // A full list scrolled up keeps showing the rows it showed as the oldest drop.
    void keep_rows_in_place(std::size_t dropped);
    // The rows of a list whose count stayed moved up by `dropped`.
    void move_rows_up(std::size_t dropped);
    // The selection and focus follow their row when the oldest are dropped.
    void move_selection_up(std::size_t dropped);
    bool rows_due(std::uint64_t now) const;
    // Whether the list shows its last row whole (or has none, or no room yet).
    bool newest_row_shown() const;
    void show_newest_row();
    void refill();
    void flush_rows(std::uint64_t now);

    client_core& core_;
    theme_manager& themes_;
    session_manager& sessions_;
    bool explorer_;
    CFont font_;
    HTREEITEM root_ = nullptr;
    HTREEITEM context_item_ = nullptr;
    // What the selected item stands for, kept so that a message need not ask the tree.
    explorer_item selected_;
    // Fires when the row interval of rows that came within it ends.
    class row_timer final : public timer {
    public:
        row_timer(timer_list& list, CConnectionExplorer& bar) : timer(list, 0), bar_(bar) {}
        void on_timer() override;

    private:
        CConnectionExplorer& bar_;
    };
    // Holds the waiting rows until the row interval ends.
    void time_rows(std::uint64_t now);

    std::list<observed_session> observed_sessions_;
    std::list<target_state> target_states_;
    // A message finds its target's state without a walk through all of them.
    std::unordered_map<const chat_target*, std::list<target_state>::iterator> state_index_;
    // The targets whose items wait for the end of the pass.
    std::vector<const chat_target*> dirty_targets_;
    // The targets that came during a pass, in their order, still without items.
    std::deque<const chat_target*> arrived_targets_;
    // An item went in where only a sort of its siblings puts it.
    bool sort_due_ = false;
    bool ending_ = false;
    bool tree_waiting_ = false;
    // What an item shows, read back to compare.
    std::wstring shown_text_;
    std::deque<waiting_row> waiting_rows_;
    // Rows made that wait for the list, oldest first.
    std::deque<monitor_row> made_rows_;
    // What the list shows, oldest first: its row i is listed_rows_[i].
    std::deque<monitor_row> listed_rows_;
    bool rows_shown_ = false;
    std::uint64_t last_rows_ = 0;
    list_row_painter row_painter_;
    int row_batches_ = 0;
    int rows_made_ = 0;
    // The pass whose first message asked the window system whether the monitor is shown, and its answer.
    std::uint64_t shown_pass_ = 0;
    bool shown_in_pass_ = false;
    row_timer row_timer_;
};
