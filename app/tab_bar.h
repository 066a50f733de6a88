#pragma once
// CTabBar: the bar under the main window's toolbar with a tab for every chat
// target that has a window inside the main window (a target with several
// windows has one tab). Pressing a tab brings its window to the top and leaves
// the others in their stacking order. Activity in a background window
// highlights its tab until the tab is selected, and flashes its icon for 3.5 s
// (tab_flash_timer); a middle or double press closes the window, as
// CloseTabOn says. The tab font follows the current theme, never taller than
// a 13-pixel character.
//
// Activity that arrives inside an idle pass is applied once when the pass
// ends, with the chat windows' output (output_batch.h).
//
// A target's tab is found in an index kept as tabs come and go, without asking
// the control: a new window must not cost a look at every tab. Whatever one tab
// changes, the control draws them all, which with hundreds of tabs costs a
// quarter of a second and more: what changes the tabs is drawn once, at the
// main window's next layout pass (draw_changes), not once a change; and a
// change to one tab's icon or highlight, which moves no tab, draws that tab
// only.
//
// The rows of tabs take at most a third of the room the main window lays the
// bar out in: past that the tabs stand in one row that scrolls, the selected
// one in view, and the chat keeps the rest; they go back to rows when they fit
// again.

#include <windows.h>

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "app/output_batch.h"
#include "app/program_bar.h"
#include "app/window_observer.h"
#include "appearance/theme.h"
#include "foundation/timer.h"
#include "framework/cstring.h"
#include "framework/gdi_objects.h"
#include "framework/tab_ctrl.h"

class CTabBar;
class theme_manager;

class tab_close_handler {
public:
    virtual void close_selected_tab() = 0;

protected:
    ~tab_close_handler() = default;
};

// The tab control of the bar: a middle press (CloseTabOn 0) or a double press
// (CloseTabOn 1) closes the window of the tab pressed.
class CWindowTabCtrl final : public CTabCtrl {
public:
    explicit CWindowTabCtrl(tab_close_handler& handler) : handler_(handler) {}

protected:
    LRESULT OnLButtonDblClk(WPARAM, LPARAM);
    LRESULT OnMButtonDown(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    tab_close_handler& handler_;
};

// Flashes one tab's icon: the activity icon at once, then every 500 ms the
// target's own and the activity icon in turn, seven steps, ending on the own.
// The bar lets go of it after the last step; going away puts the own icon back.
class tab_flash_timer final : public timer {
public:
    static constexpr std::uint32_t interval_ms = 500;
    static constexpr int step_count = 7;

    tab_flash_timer(timer_list& list, CTabBar& bar, chat_target* target, int tab);
    tab_flash_timer(const tab_flash_timer&) = delete;
    tab_flash_timer& operator=(const tab_flash_timer&) = delete;
    ~tab_flash_timer() override;

    void on_timer() override;

    chat_target* target() const { return target_; }
    int tab() const { return tab_; }
    void set_tab(int tab) { tab_ = tab; }
    int step() const { return step_; }
    void start_over() { step_ = 0; }

private:
    CTabBar& bar_;
    chat_target* target_;
    int tab_;
    int step_ = 0;
};

class CTabBar final : public CProgramBar,
                      public window_observer,
                      public tab_close_handler,
                      public theme_observer,
                      private batched_output {
public:
    static constexpr UINT tab_control_id = 4242;
    // Posted after a press on a tab: the selected tab stops drawing attention.
    static constexpr UINT clear_selected_message = WM_USER + 1;

    // themes: not owned; null makes a bar that keeps the system font.
    explicit CTabBar(theme_manager* themes);
    CTabBar(const CTabBar&) = delete;
    CTabBar& operator=(const CTabBar&) = delete;
    ~CTabBar() override;


    // The main frame's active window shows target: its tab is selected, without
    // a notification, and loses its highlight and its flashing.
    void SelectTarget(chat_target* target);
    chat_target* active_target() const { return active_target_; }
    // The bar is hidden: no tab is highlighted any longer.
    void ClearHighlights();
    // The main window's layout pass: the tabs show what changed since the last.
    void draw_changes();

    // As wide as the frame, as tall as the rows of tabs.
    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    // The tabs stand in one scrolling row: rows would take too much room.
    bool in_one_row() const { return in_one_row_; }
    // In one row, the tabs would fit in rows again: the bar wants laying out.
    bool rows_may_fit() const;

    // window_observer
    // The program ends: the tabs go in one call, not one by one as their
    // windows close, each of which would lay the rows out again.
    void program_ending();
    void window_added(CFrameWnd* frame, chat_target* target) override;
    void window_removed(CFrameWnd* frame, chat_target* target) override;
    void window_activity(chat_target* target) override;
    void window_updated(chat_target* target) override;

    // tab_close_handler
    void close_selected_tab() override;

    // theme_observer
    void theme_added(const theme&) override {}
    void theme_changed(const theme& t) override;
    void theme_removed(const theme&) override {}
    void current_theme_changed(const theme& t) override;

    CWindowTabCtrl& tab_control() { return tabs_; }
    // The target's tab, or -1.
    int find_tab(const chat_target* target) const;
    // The frames showing the target, first added first; null when it has no tab.
    const std::list<CFrameWnd*>* frames_of(const chat_target* target) const;
    tab_flash_timer* flash_timer(const chat_target* target);
    std::size_t flash_timer_count() const { return flash_timers_.size(); }
    HFONT font() const { return font_.get(); }

    // For the flash timers.
    void set_tab_image(int tab, int image);
    void flash_ended(const tab_flash_timer& flash);

protected:
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnSizeParent(WPARAM, LPARAM);
    LRESULT OnNcCalcSize(WPARAM, LPARAM);
    LRESULT OnClearSelected(WPARAM, LPARAM);
    void OnSelChange(NMHDR*, LRESULT* result);
    void OnClick(NMHDR*, LRESULT* result);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // batched_output: the activity of the pass that ended.
    void flush_output() override;
    void apply_activity(chat_target* target);
    chat_target* tab_target(int tab) const;
    bool tab_has_label(int tab, const CString& label) const;
    void erase_flash_timers_of_tab(int tab);
    // After a change to the tabs, which had rows_before rows.
    void follow_rows(int rows_before);
    // The tabs in rows or in one row, as the room for the bar allows.
    void fit_rows();
    // The most the rows may take: a third of the room, so that the chat keeps
    // two thirds of it however many tabs there are.
    LONG rows_bound() const { return room_height_ / 3; }
    LONG rows_height();
    LONG row_width() const;
    void put_in_one_row(bool one_row);
    void show_selected_tab();
    // Before a change to the tabs: the control draws nothing until draw_changes,
    // which draws the whole bar.
    void hold_drawing();
    // Before a change to one tab's look that moves no tab: draw_changes draws
    // that tab, not the bar.
    void hold_drawing_of_tab(int tab);
    // Since drawing was held, a tab stands elsewhere.
    bool tab_moved() const;

    theme_manager* themes_;
    bool observing_themes_ = false;
    CWindowTabCtrl tabs_{*this};
    fw::unique_gdi<HFONT> font_;
    std::map<chat_target*, std::list<CFrameWnd*>> windows_;
    // Each tab's index, kept as tabs come and go: a lookup asks the control nothing.
    std::unordered_map<const chat_target*, int> tab_index_;
    chat_target* active_target_ = nullptr;
    bool in_one_row_ = false;
    // The height of the room the bar was last laid out in; 0 before the first
    // layout and while the window is minimised, when the rows are left alone.
    LONG room_height_ = 0;
    // The rows last found too tall: their height, the tabs and the width.
    struct rows_measure {
        LONG height = 0;
        int tabs = 0;
        LONG width = 0;
    };
    rows_measure rows_seen_;
    bool drawing_held_ = false;
    bool draw_whole_bar_ = false;
    // While drawing is held without draw_whole_bar_: what draw_changes paints,
    // and where tabs stood, which must not have moved for that to be enough.
    fw::unique_gdi<HRGN> held_region_;
    struct tab_place {
        int tab;
        RECT rect;
    };
    std::vector<tab_place> held_places_;
    std::list<tab_flash_timer> flash_timers_;
    // Targets with activity that waits for the end of the idle pass, each once.
    std::vector<chat_target*> pending_activity_;
};

// Makes frame, a child of an MDI client, the active child and the top one; the
// other children keep their stacking order below it.
void bring_mdi_child_to_top(HWND frame);
