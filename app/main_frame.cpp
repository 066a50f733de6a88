#include "app/main_frame.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "app/favourites_menu_drawing.h"
#include "app/frame_bars.h"
#include "framework/cmd_target.h"
#include "framework/standard_ids.h"
#include "app/quillmere_app.h"
#include "app/quillmere_doc.h"
#include "app/window_menu.h"
#include "foundation/desktop.h"
#include "framework/standard_ids.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "services/favourites_submenu.h"

SIZE CMainFrame::last_normal_size{0, 0};

namespace {

// The longest a window timer may run: what the system allows.
constexpr std::uint32_t longest_network_interval_ms = USER_TIMER_MAXIMUM;
// The last of the control-bar ids: the program's own bars share it.
constexpr UINT own_bar_id = AFX_IDW_CONTROLBAR_LAST;
constexpr DWORD own_bar_style = WS_CHILD | WS_VISIBLE | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
// How far from a bar's inner edge the pointer may be to drag it.
constexpr int edge_reach = 5;

session_manager& sessions()
{
    return get_client_core()->sessions();
}

// Whether s is the only session the manager still lists (it may already have
// left the list when it is announced as removed).
bool is_last_session(const session& s)
{
    const auto& all = sessions().sessions();
    return std::all_of(all.begin(), all.end(), [&s](const std::unique_ptr<session>& held) { return held.get() == &s; });
}

}  // namespace

constinit const fw::message_entry CMainFrame::message_entries[] = {
    fw::on_message<&CMainFrame::OnCreate>(WM_CREATE),
    fw::on_message<&CMainFrame::OnTimer>(WM_TIMER),
    fw::on_message<&CMainFrame::OnShowWarnings>(show_warnings_message),
    fw::on_message<&CMainFrame::OnNetworkContinue>(network_continue_message),
    fw::on_message<&CMainFrame::OnDestroy>(WM_DESTROY),
    fw::on_message<&CMainFrame::OnClose>(WM_CLOSE),
    fw::on_message<&CMainFrame::OnActivate>(WM_ACTIVATE),
    fw::on_message<&CMainFrame::OnSize>(WM_SIZE),
    fw::on_message<&CMainFrame::OnMove>(WM_MOVE),
    fw::on_message<&CMainFrame::OnWindowPosChanged>(WM_WINDOWPOSCHANGED),
    fw::on_message<&CMainFrame::OnEndSession>(WM_ENDSESSION),
    fw::on_message<&CMainFrame::OnInitMenuPopup>(WM_INITMENUPOPUP),
    fw::on_message<&CMainFrame::OnSysCommand>(WM_SYSCOMMAND),
    fw::on_message<&CMainFrame::OnMeasureItem>(WM_MEASUREITEM),
    fw::on_message<&CMainFrame::OnDrawItem>(WM_DRAWITEM),
    fw::on_command<&CMainFrame::OnNewWindow>(ID_WINDOW_NEW),
    fw::on_command<&CMainFrame::OnTabs>(ID_TABS),
    fw::on_update<&CMainFrame::OnUpdateTabs>(ID_TABS),
    fw::on_command<&CMainFrame::OnConnectionMonitor>(ID_CONNECTION_MONITOR),
    fw::on_update<&CMainFrame::OnUpdateConnectionMonitor>(ID_CONNECTION_MONITOR),
    fw::on_command<&CMainFrame::OnConnectionExplorer>(ID_CONNECTION_EXPLORER),
    fw::on_update<&CMainFrame::OnUpdateConnectionExplorer>(ID_CONNECTION_EXPLORER),
    fw::on_message<&CMainFrame::OnSetCursor>(WM_SETCURSOR),
    fw::on_message<&CMainFrame::OnMouseMove>(WM_MOUSEMOVE),
};
constinit const fw::message_map CMainFrame::messages{&CMDIFrameWnd::messages, CMainFrame::message_entries};

CMainFrame::CMainFrame()
    : tab_bar(get_app()->theme_manager.get()),
      monitor(*get_client_core(), *get_app()->theme_manager, false),
      explorer(*get_client_core(), *get_app()->theme_manager, true)
{
    sessions().add_observer(this);
}

CMainFrame::~CMainFrame()
{
    sessions().remove_observer(this);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
    const settings& options = get_app()->settings;
    if (options.MainWindowPlacement.empty() || !options.RememberWindowPos) return TRUE;
    RECT rect{};
    bool minimised = false;
    bool maximised = false;
    parse_window_placement(options.MainWindowPlacement, rect, minimised, maximised);
    // A frame maximised before it ever had a normal size stored an empty
    // rectangle: the window keeps the system's place then.
    if (rect.right > rect.left && rect.bottom > rect.top) {
        // The screen may have changed since: a monitor gone, a smaller one.
        const RECT fitted = fit_to_nearest_work_area(bounds_of(rect));
        cs.x = fitted.left;
        cs.y = fitted.top;
        cs.cx = fitted.right - fitted.left;
        cs.cy = fitted.bottom - fitted.top;
    }
    return TRUE;
}

LRESULT CMainFrame::OnCreate(WPARAM wparam, LPARAM lparam)
{
    if (CFrameWnd::OnCreate(wparam, lparam) == -1) return -1;

    if (!create_frame_bars(*this, tool_bar, status_bar)) return -1;

    if (!tab_bar.Create(this, own_bar_style | CBRS_TOP, own_bar_id)) return -1;
    if (!create_connection_bars()) return -1;
    ShowControlBar(&tab_bar, FALSE, FALSE);
    const settings& options = get_app()->settings;
    ShowControlBar(&tool_bar, options.DisplayToolBar, FALSE);
    ShowControlBar(&status_bar, options.DisplayStatusBar, FALSE);
    if (const HMENU menu = GetMenu())
        favourites_submenu = std::make_unique<::favourites_submenu>(get_app()->favourites_menu(), menu, 2);

    creating_ = false;
    RecalcLayout(TRUE);
    return 0;
}

LRESULT CMainFrame::OnTimer(WPARAM id, LPARAM)
{
    if (id == network_timer_id && network_timer_ != 0) {
        network_ticked_ = true;
        network_due_ = GetTickCount64() + network_interval_;
    }
    // While sessions exist the pass lays the frame out itself; the tick after
    // the last one has gone does it here.
    if (sessions().sessions().empty()) UpdateLayout();
    get_app()->OnIdle(0);
    network_ticked_ = false;
    return 0;
}

void CMainFrame::ScheduleNetworkPass(std::optional<std::uint32_t> in_ms)
{
    if (!m_hWnd) return;
    if (!in_ms) {
        stop_network_timer();
        return;
    }
    const std::uint32_t interval = std::clamp(*in_ms, network_pace_ms, longest_network_interval_ms);
    const std::uint64_t wanted = GetTickCount64() + interval;
    if (network_timer_ != 0) {
        const bool paced = network_interval_ == network_pace_ms;
        // At the pace it stays at the pace; a slower one that comes no later
        // than wanted may come early once, but not again and again.
        const bool soon_enough = !paced && network_due_ <= wanted && !network_ticked_;
        if (interval == network_pace_ms ? paced : soon_enough) return;
    }
    network_timer_ = SetTimer(network_timer_id, interval);
    network_interval_ = interval;
    network_due_ = wanted;
    network_ticked_ = false;
}

LRESULT CMainFrame::OnShowWarnings(WPARAM, LPARAM)
{
    get_app()->ShowQueuedWarnings();
    return 0;
}

LRESULT CMainFrame::OnNetworkContinue(WPARAM, LPARAM)
{
    get_app()->network_continues();
    return 0;
}

void CMainFrame::stop_network_timer()
{
    if (network_timer_ == 0) return;
    KillTimer(network_timer_id);
    network_timer_ = 0;
}

LRESULT CMainFrame::OnDestroy(WPARAM wparam, LPARAM lparam)
{
    stop_network_timer();
    return CMDIFrameWnd::OnDestroy(wparam, lparam);
}

void CMainFrame::OnUpdateFrameTitle(BOOL add_to_title)
{
    // Each chat window closing on the way out would set the hidden frame's caption again.
    if (get_app()->program_ending()) return;
    CMDIFrameWnd::OnUpdateFrameTitle(add_to_title);
}

void CMainFrame::program_ending()
{
    // Hidden from now on: a new start is told that this copy is ending
    // instead of showing this frame again.
    mark_instance_ending(GetSafeHwnd());
    explorer.program_ending();
    monitor.program_ending();
    tab_bar.program_ending();
}

LRESULT CMainFrame::OnClose(WPARAM wparam, LPARAM lparam)
{
    CQuillmereApp& app = *get_app();
    // The bars' own state: on the final close the frame is hidden already, and
    // with it every bar's window.
    app.settings.DisplayToolBar = tool_bar.IsVisible() != FALSE;
    app.settings.DisplayStatusBar = status_bar.IsVisible() != FALSE;
    if (app.quitting) {
        // The last session has gone: the end comes with this window.
        app.SaveAtTheEnd();
        if (app.ends_with_windows_open()) {
            // The windows go with the process, all at once.
            PostQuitMessage(0);
            return 0;
        }
        return CMDIFrameWnd::OnClose(wparam, lparam);
    }
    // The first close only hides the program once every online session has
    // said goodbye; the last one to go closes the frame.
    app.close_program();
    return 0;
}

LRESULT CMainFrame::OnActivate(WPARAM wparam, LPARAM lparam)
{
    CQuillmereApp& app = *get_app();
    if (LOWORD(wparam) != WA_INACTIVE)
        app.m_pActiveWnd = this;
    else if (app.m_pActiveWnd == this)
        app.m_pActiveWnd = nullptr;
    const LRESULT result = CMDIFrameWnd::OnActivate(wparam, lparam);
    if (app.m_pActiveWnd == this) app.active_frame = MDIGetActive();
    return result;
}

LRESULT CMainFrame::OnSize(WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = CMDIFrameWnd::OnSize(wparam, lparam);
    if (wparam != SIZE_MINIMIZED && wparam != SIZE_MAXIMIZED)
        last_normal_size = SIZE{LOWORD(lparam), HIWORD(lparam)};
    SavePlacement();
    return result;
}

LRESULT CMainFrame::OnMove(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    SavePlacement();
    return result;
}

LRESULT CMainFrame::OnWindowPosChanged(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    if (IsWindowVisible()) SavePlacement();
    return result;
}

LRESULT CMainFrame::OnEndSession(WPARAM wparam, LPARAM lparam)
{
    if (wparam) get_app()->windows_ending = true;
    return CMDIFrameWnd::OnEndSession(wparam, lparam);
}

LRESULT CMainFrame::OnMeasureItem(WPARAM wparam, LPARAM lparam)
{
    if (measure_favourites_menu_item(wparam, *reinterpret_cast<MEASUREITEMSTRUCT*>(lparam))) return TRUE;
    return Default();
}

LRESULT CMainFrame::OnDrawItem(WPARAM wparam, LPARAM lparam)
{
    if (draw_favourites_menu_item(wparam, *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
    return Default();
}

void CMainFrame::OnNewWindow()
{
    // The new frame and its view take the document from the application, as
    // those of a new document do; the document's own template makes the frame.
    CQuillmereApp& app = *get_app();
    CFrameWnd* active = GetActiveFrame();
    app.creating_document = active && active != this ? active->GetActiveDocument() : nullptr;
    OnWindowNew();
    app.creating_document = nullptr;
}

void CMainFrame::SavePlacement()
{
    if (creating_) return;
    std::string& placement = get_app()->settings.MainWindowPlacement;
    const bool minimised = IsIconic();
    const bool maximised = IsZoomed();
    RECT rect{};
    if (minimised || maximised) {
        bool ignored_minimised = false;
        bool ignored_maximised = false;
        parse_window_placement(placement, rect, ignored_minimised, ignored_maximised);
    } else {
        GetWindowRect(&rect);
    }
    format_window_placement(rect, minimised, maximised, placement);
}

void CMainFrame::UpdateLayout()
{
    ++layouts_;
    BOOL maximised = FALSE;
    CMDIChildWnd* active = MDIGetActive(&maximised);
    settings& options = get_app()->settings;
    if (active) options.DisplayTabs = maximised != FALSE;
    const bool show_tabs = active && maximised && !options.DisableTabs;
    bool changed = update_connection_bars();
    changed = update_tab_bar(active, show_tabs) || changed;
    if (changed) RecalcLayout(TRUE);
    tab_bar.draw_changes();
}

bool CMainFrame::update_tab_bar(CMDIChildWnd* active, bool show)
{
    const bool visible = tab_bar.IsVisible() != FALSE;
    if (!show) {
        if (!visible) return false;
        ShowControlBar(&tab_bar, FALSE, FALSE);
        tab_bar.ClearHighlights();
        return true;
    }
    bool changed = false;
    if (!visible) {
        ShowControlBar(&tab_bar, TRUE, FALSE);
        changed = true;
    }
    RECT window{};
    tab_bar.GetWindowRect(&window);
    if (tab_bar.CalcFixedLayout(TRUE, TRUE).cy != window.bottom - window.top) changed = true;
    const auto* document = dynamic_cast<const CQuillmereDoc*>(active ? active->GetActiveDocument() : nullptr);
    if (document && document->target() != tab_bar.active_target()) tab_bar.SelectTarget(document->target());
    return changed || tab_bar.rows_may_fit();
}

void CMainFrame::OnTabs()
{
    BOOL maximised = FALSE;
    if (CMDIChildWnd* active = MDIGetActive(&maximised))
        active->SendMessage(WM_SYSCOMMAND, maximised ? SC_RESTORE : SC_MAXIMIZE);
}

void CMainFrame::OnUpdateTabs(CCmdUI* ui)
{
    BOOL maximised = FALSE;
    const bool active = MDIGetActive(&maximised) != nullptr;
    const bool enabled = !get_app()->settings.DisableTabs;
    ui->SetCheck(active && maximised && enabled ? 1 : 0);
    ui->Enable(enabled);
}

void CMainFrame::session_added(session&)
{
    // Its connection is under way, which no socket event tells of.
    ScheduleNetworkPass(network_pace_ms);
}

void CMainFrame::session_removed(session& s)
{
    if (!is_last_session(s)) return;
    if (network_timer_ != 0) {
        stop_network_timer();
        // One more layout and idle pass after the removal has completed.
        PostMessage(WM_TIMER, network_timer_id, 0);
        UpdateLayout();
    }
    // Closed from the message loop: closing here would delete the frame inside
    // the session manager's notification.
    if (get_app()->quitting) PostMessage(WM_CLOSE);
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info)
{
    if (id >= first_window_command && id <= last_window_command) {
        BOOL maximised = FALSE;
        CMDIChildWnd* child = MDIGetActive(&maximised);
        if (const auto routed = route_window_command(maximised ? child : nullptr, id, code, info != nullptr))
            return *routed;
    }
    return CMDIFrameWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT CMainFrame::OnSysCommand(WPARAM command, LPARAM lparam)
{
    // On Wine an item of the maximised chat window's system menu, which stands
    // in the menu bar, is reported to the frame that holds the menu bar.
    const auto id = static_cast<UINT>(command) & 0xFFF0;
    BOOL maximised = FALSE;
    CMDIChildWnd* child = MDIGetActive(&maximised);
    if (child && maximised && id >= first_window_command && id <= last_window_command)
        return child->SendMessage(WM_SYSCOMMAND, command, lparam);
    return Default();
}

LRESULT CMainFrame::OnInitMenuPopup(WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = CFrameWnd::OnInitMenuPopup(wparam, lparam);
    BOOL maximised = FALSE;
    CMDIChildWnd* child = MDIGetActive(&maximised);
    if (LOWORD(lparam) == 0 && child && maximised) update_window_menu_checks(*child, reinterpret_cast<HMENU>(wparam));
    return result;
}

bool CMainFrame::create_connection_bars()
{
    // The monitor comes first, so that it spans the frame's whole width.
    if (!monitor.Create(this, own_bar_style | CBRS_BOTTOM, own_bar_id)) return false;
    if (!explorer.Create(this, own_bar_style | CBRS_LEFT, own_bar_id)) return false;
    ShowControlBar(&monitor, FALSE, FALSE);
    ShowControlBar(&explorer, FALSE, FALSE);
    return true;
}

bool CMainFrame::update_connection_bars()
{
    const settings& options = get_app()->settings;
    const bool targets = sessions().has_open_targets();
    bool changed = false;
    for (const auto& [bar, show] : {std::pair{&monitor, targets && options.DisplayMonitor},
                                    std::pair{&explorer, targets && options.DisplayExplorer}}) {
        if (show == (bar->IsWindowVisible() != FALSE)) continue;
        ShowControlBar(bar, show, FALSE);
        changed = true;
    }
    return changed;
}

void CMainFrame::toggle_bar(CConnectionExplorer& bar, bool& displayed)
{
    ShowControlBar(&bar, !bar.IsWindowVisible(), FALSE);
    displayed = bar.IsWindowVisible() != FALSE;
}

void CMainFrame::OnConnectionMonitor()
{
    toggle_bar(monitor, get_app()->settings.DisplayMonitor);
}

void CMainFrame::OnUpdateConnectionMonitor(CCmdUI* ui)
{
    ui->SetCheck(monitor.IsWindowVisible() ? 1 : 0);
}

void CMainFrame::OnConnectionExplorer()
{
    toggle_bar(explorer, get_app()->settings.DisplayExplorer);
}

void CMainFrame::OnUpdateConnectionExplorer(CCmdUI* ui)
{
    ui->SetCheck(explorer.IsWindowVisible() ? 1 : 0);
}

LRESULT CMainFrame::OnSetCursor(WPARAM, LPARAM)
{
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(&pointer);
    const auto rect_of = [this](const CControlBar& bar) {
        RECT rect;
        bar.GetWindowRect(&rect);
        ScreenToClient(&rect);
        return rect;
    };
    LPCWSTR cursor = nullptr;
    if (explorer.IsWindowVisible()) {
        const RECT edge = rect_of(explorer);
        if (pointer.y >= edge.top && pointer.y <= edge.bottom && pointer.x >= edge.right - edge_reach &&
            pointer.x <= edge.right + edge_reach) {
            drag_bar_ = &explorer;
            cursor = IDC_SIZEWE;
        }
    }
    if (!cursor && monitor.IsWindowVisible()) {
        const RECT edge = rect_of(monitor);
        if (pointer.y >= edge.top - edge_reach && pointer.y <= edge.top + edge_reach && pointer.x >= edge.left &&
            pointer.x <= edge.right) {
            drag_bar_ = &monitor;
            cursor = IDC_SIZENS;
        }
    }
    if (!cursor) return Default();
    // Resting on the edge takes the capture; the next move without the button gives it back.
    if (!::GetCapture()) SetCapture();
    ::SetCursor(LoadCursorW(nullptr, cursor));
    return TRUE;
}

LRESULT CMainFrame::OnMouseMove(WPARAM keys, LPARAM where)
{
    if (::GetCapture() != m_hWnd) return Default();
    if (!(keys & MK_LBUTTON)) {
        ReleaseCapture();
        drag_bar_ = nullptr;
        return 0;
    }
    const POINT pointer{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (drag_bar_ == &explorer) {
        explorer.width = std::clamp(static_cast<int>(pointer.x), CConnectionExplorer::min_size,
                                    CConnectionExplorer::max_size);
    } else if (drag_bar_ == &monitor) {
        RECT edge;
        monitor.GetWindowRect(&edge);
        ScreenToClient(&edge);
        monitor.height = std::clamp(static_cast<int>(edge.bottom - pointer.y), CConnectionExplorer::min_size,
                                    CConnectionExplorer::max_size);
    }
    RecalcLayout(TRUE);
    return 0;
}
