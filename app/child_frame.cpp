#include "app/child_frame.h"

#include "app/quillmere_app.h"
#include "app/window_observer.h"
#include "app/window_menu.h"
#include "framework/document.h"
#include "irc/chat_target.h"
#include "services/favourites_menu.h"

constinit const fw::message_entry CChildFrame::message_entries[] = {
    fw::on_message<&CChildFrame::OnCreate>(WM_CREATE),
    fw::on_message<&CChildFrame::OnDestroy>(WM_DESTROY),
    fw::on_message<&CChildFrame::OnSysCommand>(WM_SYSCOMMAND),
    fw::on_message<&CChildFrame::OnInitMenuPopup>(WM_INITMENUPOPUP),
    fw::on_message<&CChildFrame::OnEraseBackground>(WM_ERASEBKGND),
    fw::on_message<&CChildFrame::OnPaint>(WM_PAINT),
    fw::on_message<&CChildFrame::OnMDIActivate>(WM_MDIACTIVATE),
    fw::on_message<&CChildFrame::OnRedrawFrame>(redraw_frame_message),
    fw::on_message<&CChildFrame::OnSize>(WM_SIZE),
    fw::on_message<&CChildFrame::OnMove>(WM_MOVE),
    fw::on_message<&CChildFrame::OnWindowPosChanged>(WM_WINDOWPOSCHANGED),
};
constinit const fw::message_map CChildFrame::messages{&CMDIChildWnd::messages, CChildFrame::message_entries};

LRESULT paint_nothing(HWND window)
{
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
}

CChildFrame::CChildFrame()
{
    if (window_observer* tabs = get_app()->GetTabBar()) tabs->window_added(this, target());
}

CChildFrame::~CChildFrame()
{
    report_removed();
}

void CChildFrame::report_removed()
{
    // The window goes while its target still exists (a target that goes closes
    // its windows first); deleting this object may wait until the message that
    // closed the window returns, by when the target may have been freed.
    chat_target* const shown = state_.release_target();
    if (!shown) return;
    if (window_observer* tabs = get_app()->GetTabBar()) tabs->window_removed(this, shown);
}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
    state_.pre_create(cs, false);
    return TRUE;
}

void CChildFrame::ActivateFrame(int show)
{
    CMDIChildWnd::ActivateFrame(state_.show_command(false, show));
    state_.end_first_activation();
}

void CChildFrame::OnUpdateFrameTitle(BOOL add_to_title)
{
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(add_to_title);
    if (!(GetStyle() & FWS_ADDTOTITLE) || !add_to_title) return;
    CDocument* document = GetActiveDocument();
    const std::wstring title = chat_frame_title(document ? document->GetTitle().str() : m_strTitle.str(), m_nWindow);
    CString current;
    GetWindowText(current);
    if (current.str() != title) SetWindowText(title.c_str());
}

LRESULT CChildFrame::OnEraseBackground(WPARAM, LPARAM)
{
    return TRUE;
}

LRESULT CChildFrame::OnPaint(WPARAM, LPARAM)
{
    return paint_nothing(m_hWnd);
}

LRESULT CChildFrame::OnMDIActivate(WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = CMDIChildWnd::OnMDIActivate(wparam, lparam);
    CQuillmereApp& app = *get_app();
    if (reinterpret_cast<HWND>(lparam) == m_hWnd && app.m_pActiveWnd == app.m_pMainWnd) app.active_frame = this;
    if (reinterpret_cast<HWND>(wparam) == m_hWnd) {
        PostMessage(redraw_frame_message);
        if (app.active_frame == this) app.active_frame = nullptr;
    }
    return result;
}

LRESULT CChildFrame::OnRedrawFrame(WPARAM, LPARAM)
{
    RECT rect{};
    GetWindowRect(&rect);
    ScreenToClient(&rect);
    RedrawWindow(&rect, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return 0;
}

LRESULT CChildFrame::OnSize(WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = CFrameWnd::OnSize(wparam, lparam);
    SavePlacement();
    return result;
}

LRESULT CChildFrame::OnMove(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    SavePlacement();
    return result;
}

LRESULT CChildFrame::OnWindowPosChanged(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    if (IsWindowVisible()) SavePlacement();
    state_.position_changed(*this, false);
    return result;
}

LRESULT CChildFrame::OnCreate(WPARAM wparam, LPARAM lparam)
{
    if (CMDIChildWnd::OnCreate(wparam, lparam) == -1) return -1;
    if (const chat_target* target = state_.live_target()) build_window_menu(*this, window_menu, target->type(), false);
    return 0;
}

LRESULT CChildFrame::OnDestroy(WPARAM wparam, LPARAM lparam)
{
    remove_window_menu(*this, window_menu);
    report_removed();
    return CFrameWnd::OnDestroy(wparam, lparam);
}

LRESULT CChildFrame::OnSysCommand(WPARAM wparam, LPARAM lparam)
{
    return window_menu_system_command(*this, wparam, lparam);
}

LRESULT CChildFrame::OnInitMenuPopup(WPARAM wparam, LPARAM lparam)
{
    if (const auto handled = window_menu_popup_opening(*this, window_menu, wparam, lparam)) return *handled;
    return CFrameWnd::OnInitMenuPopup(wparam, lparam);
}

BOOL CChildFrame::OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info)
{
    // The items of the system menu's option popups may come as commands.
    if (const auto routed = route_window_command(this, id, code, info != nullptr)) return *routed;
    return CMDIChildWnd::OnCmdMsg(id, code, extra, info);
}

void CChildFrame::OnUpdateFrameMenu(BOOL active, CWnd* activated, HMENU alternative)
{
    CMDIChildWnd::OnUpdateFrameMenu(active, activated, alternative);
    // A maximised child's system menu stands in front of the shared menu's eight popups.
    const HMENU shared = alternative ? alternative : m_hMenuShared;
    if (shared)
        get_app()->favourites_menu().attach_favourites_submenu(shared, GetMenuItemCount(shared) == 8 ? 4 : 5);
}
