#pragma once
// CMainFrame: the program's main window, an MDI frame with a toolbar and a
// status bar around the chat windows. Its timer 4660 runs the application's
// network pass when no message or socket would: at the time the application
// asks for (the next timer due), and every 10 ms while data flows; while a
// menu, a message box or a window drag runs its own loop, which never waits
// on the sockets, a quiet network is looked at every 250 ms. It records its
// placement in the settings, and closing it first only hides the program and
// starts the orderly quit; it closes for real once the last session has gone.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "app/connection_explorer.h"
#include "app/tab_bar.h"
#include "framework/mdi.h"
#include "framework/status_bar.h"
#include "framework/tool_bar.h"
#include "irc/session_manager_observer.h"

class favourites_submenu;

class CMainFrame : public CMDIFrameWnd, public session_manager_observer {
public:
    static constexpr UINT network_timer_id = 4660;
    // Shows the application's waiting warnings.
    static constexpr UINT show_warnings_message = WM_USER + 1;
    // Posted by a network pass that ended on its budget: the next pass.
    static constexpr UINT network_continue_message = WM_APP + 0x51;

    CMainFrame();
    ~CMainFrame() override;

    // Follows the active chat window: a maximised one means tab mode.
    void UpdateLayout();
    // Layouts so far, for measurements.
    std::uint64_t layout_count() const { return layouts_; }
    // Writes the placement to MainWindowPlacement; a minimised or maximised
    // frame keeps the normal rectangle that is stored.
    void SavePlacement();

    // The network's pace: the shortest interval of timer 4660.
    static constexpr std::uint32_t network_pace_ms = 10;
    // Timer 4660 runs the next network pass `in_ms` from now (at the network's
    // pace at the soonest), or stops for none. Each SetTimer is a round trip
    // to the window manager: a timer that comes soon enough already stays,
    // until its own tick.
    void ScheduleNetworkPass(std::optional<std::uint32_t> in_ms);
    // The value SetTimer gave timer 4660, 0 while it does not run.
    UINT_PTR network_timer() const { return network_timer_; }
    // Whether the idle pass running now is timer 4660's tick, which no
    // message of the user's brought.
    bool network_ticking() const { return network_ticked_; }
    // The interval timer 4660 runs at, 0 while it does not run.
    std::uint32_t network_timer_interval() const { return network_timer_ ? network_interval_ : 0; }

    // Every QUIT has gone and the conversations are about to close: the bars
    // that list them let go of everything at once, not window by window.
    void program_ending();
    void OnUpdateFrameTitle(BOOL add_to_title) override;

    // session_manager_observer
    void session_added(session& s) override;
    void session_removed(session& s) override;

    // The client size of the last WM_SIZE while neither minimised nor maximised;
    // new chat windows take their size from it.
    static SIZE last_normal_size;

    CStatusBar status_bar;
    CToolBar tool_bar;
    CTabBar tab_bar;

    // The maximised chat window's system-menu commands, which then stand in
    // the menu bar, go to that window.
    BOOL OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info) override;
    // The favourites in the frame's own Favourites popup (position 2).
    std::unique_ptr<::favourites_submenu> favourites_submenu;
    // Along the bottom: the connections beside their newest messages.
    CConnectionExplorer monitor;
    // Along the left: the connections alone.
    CConnectionExplorer explorer;

    // The bar whose inner edge the user drags: the explorer, the monitor or none.
    CControlBar* drag_bar() const { return drag_bar_; }

protected:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnShowWarnings(WPARAM, LPARAM);
    LRESULT OnNetworkContinue(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnActivate(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnMove(WPARAM, LPARAM);
    LRESULT OnWindowPosChanged(WPARAM, LPARAM);
    LRESULT OnEndSession(WPARAM, LPARAM);
    // The maximised chat window's system menu (popup 0) gets its check marks.
    LRESULT OnInitMenuPopup(WPARAM, LPARAM);
    // A maximised chat window's system command that reaches the frame goes to that window.
    LRESULT OnSysCommand(WPARAM, LPARAM);
    // The Favourites items draw their own icons.
    LRESULT OnMeasureItem(WPARAM, LPARAM);
    LRESULT OnDrawItem(WPARAM, LPARAM);
    // Another window of the active chat window's document.
    void OnNewWindow();
    // Tabs: maximises the active chat window, or restores a maximised one.
    void OnTabs();
    void OnUpdateTabs(CCmdUI* ui);
    void OnConnectionMonitor();
    void OnUpdateConnectionMonitor(CCmdUI* ui);
    void OnConnectionExplorer();
    void OnUpdateConnectionExplorer(CCmdUI* ui);
    // The explorer's right edge and the monitor's top edge can be dragged.
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void stop_network_timer();
    // Shows or hides the tab bar; true when the layout must be recalculated.
    bool update_tab_bar(CMDIChildWnd* active, bool show);
    bool create_connection_bars();
    // Shows or hides the monitor and the explorer; true when one changed.
    bool update_connection_bars();
    void toggle_bar(CConnectionExplorer& bar, bool& displayed);

    bool creating_ = true;
    UINT_PTR network_timer_ = 0;
    std::uint32_t network_interval_ = 0;
    // When timer 4660 comes next (GetTickCount64), and whether the pass under
    // way is its tick, after which a timer that came early is set anew.
    std::uint64_t network_due_ = 0;
    bool network_ticked_ = false;
    std::uint64_t layouts_ = 0;
    CControlBar* drag_bar_ = nullptr;
};
