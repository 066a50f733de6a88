/*
 * Runs a top-level chat frame, leaving sizing, first showing and placement records to state_ and
 * the bars and menus to shared helper functions. Creation builds the bars first, then applies the
 * target's stored settings to them, and closing writes their visibility back. Activation makes
 * this frame the application's active window and picks the view to work with; deactivation undoes
 * that but keeps the last document. Size, move and position messages all lead to SavePlacement.
 */
#include "app/desktop_frame.h"

#include <vector>

#include "app/child_frame.h"
#include "app/favourites_menu_drawing.h"
#include "app/frame_bars.h"
#include "app/quillmere_app.h"
#include "app/window_menu.h"
#include "framework/document.h"
#include "framework/view.h"
#include "irc/chat_target.h"
#include "services/favourites_submenu.h"

constinit const fw::message_entry CDesktopFrame::message_entries[] = {
    fw::on_message<&CDesktopFrame::OnCreate>(WM_CREATE),
    fw::on_message<&CDesktopFrame::OnActivate>(WM_ACTIVATE),
    fw::on_message<&CDesktopFrame::OnEraseBackground>(WM_ERASEBKGND),
    fw::on_message<&CDesktopFrame::OnPaint>(WM_PAINT),
    fw::on_message<&CDesktopFrame::OnSize>(WM_SIZE),
    fw::on_message<&CDesktopFrame::OnMove>(WM_MOVE),
    fw::on_message<&CDesktopFrame::OnWindowPosChanged>(WM_WINDOWPOSCHANGED),
    fw::on_message<&CDesktopFrame::OnClose>(WM_CLOSE),
    fw::on_message<&CDesktopFrame::OnDestroy>(WM_DESTROY),
    fw::on_message<&CDesktopFrame::OnSysCommand>(WM_SYSCOMMAND),
    fw::on_message<&CDesktopFrame::OnInitMenuPopup>(WM_INITMENUPOPUP),
    fw::on_message<&CDesktopFrame::OnMeasureItem>(WM_MEASUREITEM),
    fw::on_message<&CDesktopFrame::OnDrawItem>(WM_DRAWITEM),
};
constinit const fw::message_map CDesktopFrame::messages{&CFrameWnd::messages, CDesktopFrame::message_entries};

// Defined here because unique_ptr needs the complete favourites_submenu to destroy it, and the
// header only forward-declares that class.
CDesktopFrame::CDesktopFrame() = default;
CDesktopFrame::~CDesktopFrame() = default;

BOOL CDesktopFrame::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    // Keeps the frame's own drawing out of its bars and view. It follows the base call, so the
    // base cannot overwrite it.
    cs.style |= WS_CLIPCHILDREN;
    state_.pre_create(cs, true);
    return TRUE;
}

CDocument* CDesktopFrame::GetActiveDocument()
{
    // OnActivate clears the active view when the frame loses the front, so the base may then find
    // no document while active_document_ still names the last one.
    CDocument* document = CFrameWnd::GetActiveDocument();
    return document ? document : active_document_;
}

void CDesktopFrame::ActivateFrame(int show)
{
    CFrameWnd::ActivateFrame(state_.show_command(true, show));
    state_.end_first_activation();
}

LRESULT CDesktopFrame::OnCreate(WPARAM wparam, LPARAM lparam)
{
    // Answering WM_CREATE with -1 makes Windows destroy the window and fail its creation.
    if (CFrameWnd::OnCreate(wparam, lparam) == -1) return -1;
    if (!create_frame_bars(*this, tool_bar, status_bar)) return -1;
    // A window that never stored its bars opens without them.
    const chat_target* target = state_.live_target();
    const window_settings* record = target ? &get_app()->ReadWindowSettings(*target) : nullptr;
    const auto shown = [](const option<bool>& o) { return !o.empty() && o.front(); };
    // The bars were created with WS_VISIBLE, so a bar that should stay away must be hidden
    // explicitly; without a live target both are.
    ShowControlBar(&status_bar, record && shown(record->display_statusbar), FALSE);
    ShowControlBar(&tool_bar, record && shown(record->display_toolbar), FALSE);
    if (target) build_window_menu(*this, window_menu, target->type(), true);
    favourites_submenu_ = std::make_unique<favourites_submenu>(get_app()->favourites_menu(), ::GetMenu(m_hWnd), 4);
    return 0;
}

LRESULT CDesktopFrame::OnActivate(WPARAM wparam, LPARAM lparam)
{
    CQuillmereApp& app = *get_app();
    // The high word carries the minimised state, so only the low word is compared; activation by
    // click and by other means both count.
    if (LOWORD(wparam) != WA_INACTIVE) {
        app.active_frame = this;
        app.m_pActiveWnd = this;
        // The first view of an open document that lies in this frame.
        std::vector<CDocument*> documents;
        app.GetDocuments(documents);
        for (CDocument* document : documents) {
            bool found = false;
            for (CView* view : document->GetViews()) {
                // A document may also have views in other frames, or views without a window yet;
                // IsChild accepts a descendant of this frame at any depth.
                if (!view->GetSafeHwnd() || !IsChild(view->GetSafeHwnd())) continue;
                active_document_ = document;
                SetActiveView(view, TRUE);
                found = true;
                break;
            }
            if (found) break;
        }
    } else {
        // Each pointer is cleared only while it still names this frame, so a window that has
        // already taken it over keeps it.
        if (app.active_frame == this) app.active_frame = nullptr;
        if (app.m_pActiveWnd == this) {
            app.m_pActiveWnd = nullptr;
            SetActiveView(nullptr, TRUE);
        }
    }
    return CFrameWnd::OnActivate(wparam, lparam);
}

LRESULT CDesktopFrame::OnEraseBackground(WPARAM wparam, LPARAM)
{
    // The view covers the frame's own client area. A flat toolbar asks for the
    // background behind its buttons with its own device context: that gets the
    // face colour, as the main window's bars have.
    const auto dc = reinterpret_cast<HDC>(wparam);
    if (WindowFromDC(dc) != m_hWnd) {
        RECT box{};
        GetClipBox(dc, &box);
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    }
    // Nonzero tells Windows the background is done, so it does not mark it for erasing again.
    return TRUE;
}

LRESULT CDesktopFrame::OnPaint(WPARAM, LPARAM)
{
    return paint_nothing(m_hWnd);
}

LRESULT CDesktopFrame::OnSize(WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = CFrameWnd::OnSize(wparam, lparam);
    SavePlacement();
    return result;
}

LRESULT CDesktopFrame::OnMove(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    SavePlacement();
    return result;
}

LRESULT CDesktopFrame::OnWindowPosChanged(WPARAM, LPARAM)
{
    // Default processing of this message is what sends WM_SIZE and WM_MOVE; without it OnSize and
    // OnMove would not run for the change.
    const LRESULT result = Default();
    // Positions taken while the window is hidden are not recorded from here, though state_ still
    // hears of the change.
    if (IsWindowVisible()) SavePlacement();
    state_.position_changed(*this, true);
    return result;
}

LRESULT CDesktopFrame::OnClose(WPARAM wparam, LPARAM lparam)
{
    // Read before the base handler, which may destroy the frame and its bars.
    if (chat_target* target = state_.live_target()) {
        window_settings& record = get_app()->GetWindowSettings(*target);
        // The style bit is the bar's own setting; IsWindowVisible would also report false whenever
        // the frame itself is hidden.
        record.display_toolbar = option<bool>((tool_bar.GetStyle() & WS_VISIBLE) != 0);
        record.display_statusbar = option<bool>((status_bar.GetStyle() & WS_VISIBLE) != 0);
    }
    return CFrameWnd::OnClose(wparam, lparam);
}

LRESULT CDesktopFrame::OnDestroy(WPARAM wparam, LPARAM lparam)
{
    // The window still exists during WM_DESTROY, so its menus can still be changed here.
    remove_window_menu(*this, window_menu);
    return CFrameWnd::OnDestroy(wparam, lparam);
}

LRESULT CDesktopFrame::OnSysCommand(WPARAM wparam, LPARAM lparam)
{
    return window_menu_system_command(*this, wparam, lparam);
}

LRESULT CDesktopFrame::OnInitMenuPopup(WPARAM wparam, LPARAM lparam)
{
    // The test is whether there is a result, not what it is: a handled message whose result is 0
    // still returns here.
    if (const auto handled = window_menu_popup_opening(*this, window_menu, wparam, lparam)) return *handled;
    return CFrameWnd::OnInitMenuPopup(wparam, lparam);
}

BOOL CDesktopFrame::OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info)
{
    // The items of the system menu's option popups may come as commands.
    if (const auto routed = route_window_command(this, id, code, info != nullptr)) return *routed;
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT CDesktopFrame::OnMeasureItem(WPARAM wparam, LPARAM lparam)
{
    // The size is written into the caller's structure through lparam; items that are not the
    // favourites menu's get default processing.
    return measure_favourites_menu_item(wparam, *reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)) ? TRUE : Default();
}

LRESULT CDesktopFrame::OnDrawItem(WPARAM wparam, LPARAM lparam)
{
    return draw_favourites_menu_item(wparam, *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)) ? TRUE : Default();
}
