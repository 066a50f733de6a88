/*
 * Runs a frame window: builds it from resources, arranges control bars around its view, routes
 * commands and keys, and closes its document with it. LoadFrame leads through Create to WM_CREATE,
 * where the view is made from the creation context and the first layout is done. Layout passes one
 * shrinking rectangle from bar to bar and gives the remainder to the pane. The active view links
 * the frame to its document, and commands, focus and activation go through it. A frame deletes
 * itself in PostNcDestroy, so after a failed creation or DestroyWindow its pointer is dead.
 */
#include "framework/frame_wnd.h"

#include "framework/control_bar.h"
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/module_state.h"
#include "framework/thread_state.h"
#include "framework/view.h"
#include "framework/win_app.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

constinit const fw::message_entry CFrameWnd::message_entries[] = {
    fw::on_message<&CFrameWnd::OnCreate>(WM_CREATE),
    fw::on_message<&CFrameWnd::OnDestroy>(WM_DESTROY),
    fw::on_message<&CFrameWnd::OnClose>(WM_CLOSE),
    fw::on_message<&CFrameWnd::OnSize>(WM_SIZE),
    fw::on_message<&CFrameWnd::OnSetFocus>(WM_SETFOCUS),
    fw::on_message<&CFrameWnd::OnActivate>(WM_ACTIVATE),
    fw::on_message<&CFrameWnd::OnInitMenuPopup>(WM_INITMENUPOPUP),
    fw::on_message<&CFrameWnd::OnIdleUpdateCmdUI>(WM_IDLEUPDATECMDUI),
    fw::on_message<&CFrameWnd::OnQueryEndSession>(WM_QUERYENDSESSION),
    fw::on_message<&CFrameWnd::OnEndSession>(WM_ENDSESSION),
    fw::on_message<&CFrameWnd::OnSetMessageString>(WM_SETMESSAGESTRING),
    fw::on_command_ex<&CFrameWnd::OnBarCheck>(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST),
    fw::on_update_range<&CFrameWnd::OnUpdateControlBarMenu>(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST),
    fw::on_update_range<&CFrameWnd::OnUpdateKeyIndicator>(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL),
    fw::on_notify_range<&CFrameWnd::OnToolTipText>(TTN_GETDISPINFOW, 0, 0xFFFF),
};
constinit const fw::message_map CFrameWnd::messages{&CWnd::messages, CFrameWnd::message_entries};

// A marker rather than a real rectangle: creation_bounds_of recognises these four values and lets
// the system choose place and size.
const RECT CFrameWnd::rectDefault{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

namespace {

// Gives null both for a window without a permanent object and for one whose object is not a frame.
CFrameWnd* frame_of(HWND window) { return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(window)); }

} // namespace

namespace fw {

// Takes the part before the line break: "Opens a file\nOpen" gives "Opens a file". OnToolTipText
// uses the other half.
CString command_prompt(UINT id)
{
    CString text;
    if (!text.LoadString(id)) return text;
    const int end = text.Find(L'\n');
    return end < 0 ? text : text.Left(end);
}

void reposition_window(size_parent_params& layout, HWND window, const RECT& rect)
{
    // No batch is open in a pure query, or after an earlier DeferWindowPos failed; nothing is
    // moved then.
    if (!layout.defer) return;
    RECT current;
    GetWindowRect(window, &current);
    // GetWindowRect answers in screen coordinates, while rect is in the parent's client
    // coordinates.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&current), 2);
    if (EqualRect(&current, &rect)) return;
    // A window that moves is painted afresh. The system would copy its old
    // pixels to the new place, and count its controls as painted there: on
    // Wine a bar moved down by a maximised frame kept blank controls.
    const bool moves = current.left != rect.left || current.top != rect.top;
    // The call may return a different handle, so the result must replace the old one. A null
    // result makes the remaining calls return at the top.
    layout.defer = DeferWindowPos(layout.defer, window, nullptr, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top,
                                  SWP_NOACTIVATE | SWP_NOZORDER | (moves ? SWP_NOCOPYBITS : 0u));
}

} // namespace fw

CFrameWnd* CWnd::GetParentFrame() const
{
    // The search starts at the parent, so a frame does not find itself. It climbs only from child
    // windows, because for a popup GetParent would give the owner instead.
    for (HWND window = m_hWnd; window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD);) {
        window = ::GetParent(window);
        if (CFrameWnd* frame = frame_of(window)) return frame;
    }
    return nullptr;
}

// Unlike GetParentFrame, this counts the window itself, then climbs until a frame has no parent
// frame; an inner child frame thus leads to the outermost one.
CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CFrameWnd* frame = frame_of(m_hWnd);
    if (!frame) frame = GetParentFrame();
    while (frame)
        if (CFrameWnd* outer = frame->GetParentFrame())
            frame = outer;
        else
            break;
    return frame;
}

CFrameWnd::CFrameWnd() { fw::current_thread_state().frames.push_back(this); }

CFrameWnd::~CFrameWnd()
{
    // Bars that outlive the frame must not reach back into it.
    for (CControlBar* bar : control_bars_) bar->m_pDockSite = nullptr;
    auto& frames = fw::current_thread_state().frames;
    // The thread's list holds plain pointers, so the frame must leave it before its memory goes.
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

CFrameWnd::creation_bounds CFrameWnd::creation_bounds_of(const RECT& rect)
{
    // The marker must be caught before the subtraction, since 0 - CW_USEDEFAULT overflows an int.
    // An ordinary rectangle 10, 20, 110, 70 becomes position 10, 20 and size 100 by 50.
    if (rect.left == CW_USEDEFAULT && rect.top == CW_USEDEFAULT && rect.right == 0 && rect.bottom == 0)
        return {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = fw::register_window_class(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // Frames that show a document name get it in front of their own title.
    if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
    return cs.lpszClass != nullptr;
}

BOOL CFrameWnd::Create(const wchar_t* class_name, const wchar_t* title, DWORD style, const RECT& rect, CWnd* parent,
                       const wchar_t* menu_name, DWORD ex_style, CCreateContext* context)
{
    m_strTitle = title;
    HMENU menu = nullptr;
    if (menu_name) {
        menu = LoadMenuW(AfxFindResourceHandle(menu_name, RT_MENU), menu_name);
        if (!menu) {
            // No window exists yet whose destruction would delete the frame, so it is done by
            // hand. The caller can then treat every FALSE alike: the frame is gone.
            PostNcDestroy();
            return FALSE;
        }
    }
    const creation_bounds at = creation_bounds_of(rect);
    // The context travels as the creation parameter and comes back in OnCreate as lpCreateParams.
    if (!CreateEx(ex_style, class_name, title, style, at.x, at.y, at.width, at.height,
                  parent ? parent->GetSafeHwnd() : nullptr, menu, context)) {
        // The object may be gone; only the menu is left to clean up.
        if (menu) DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

// One resource id names the title string, icon, menu and accelerator table. The string, menu and
// table may each be absent.
BOOL CFrameWnd::LoadFrame(UINT resource_id, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resource_id;
    const wchar_t* window_class = load_title_and_window_class(resource_id);
    const wchar_t* name = MAKEINTRESOURCEW(resource_id);
    // Create treats a menu that fails to load as an error, so a frame without one must pass no
    // name.
    const bool has_menu = FindResourceW(AfxFindResourceHandle(name, RT_MENU), name, RT_MENU) != nullptr;
    if (!Create(window_class, m_strTitle, style, rectDefault, parent, has_menu ? name : nullptr, 0, context))
        return FALSE;   // the frame has deleted itself

    m_hMenuDefault = GetMenu();
    LoadAccelTable(resource_id);
    // With a context, the initial update is left to InitialUpdateFrame, which the template calls
    // once the document is filled.
    if (!context) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return TRUE;
}

const wchar_t* CFrameWnd::load_title_and_window_class(UINT resource_id)
{
    CString full;
    // Only the first line becomes the title: "Editor\nDoc\n" gives "Editor". Without a string,
    // m_strTitle stays as it was.
    if (full.LoadString(resource_id)) {
        const int end = full.Find(L'\n');
        m_strTitle = end < 0 ? full : full.Left(end);
    }

    const wchar_t* name = MAKEINTRESOURCEW(resource_id);
    const HICON icon = LoadIconW(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
    // One window class per icon, so that the frame's class shows its resource's icon.
    return fw::register_window_class(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
}

BOOL CFrameWnd::LoadAccelTable(UINT resource_id)
{
    // A table already present is kept, so FALSE here can also mean that nothing needed loading.
    if (m_hAccelTable) return FALSE;
    m_hAccelTable = fw::load_accelerators(MAKEINTRESOURCEW(resource_id));
    return m_hAccelTable != nullptr;
}

LRESULT CFrameWnd::OnCreate(WPARAM, LPARAM lparam)
{
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
    return OnCreateHelper(cs, cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr);
}

int CFrameWnd::OnCreateHelper(CREATESTRUCTW* cs, CCreateContext* context)
{
    // Returning -1 from WM_CREATE makes the system destroy the window, and Create then reports
    // failure.
    if (Default() == -1) return -1;
    if (!OnCreateClient(cs, context)) return -1;
    // The view is created with an empty rectangle and gets its size here, so the layout must
    // follow OnCreateClient.
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCTW*, CCreateContext* context)
{
    // A frame without a view factory is valid; only a view that was wanted and could not be made
    // stops the creation. RecalcLayout and InitialUpdateFrame find the view again by this pane id.
    if (context && context->m_pNewViewClass) return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass) return nullptr;
    std::unique_ptr<CView> made = context->m_pNewViewClass();
    if (!made) return nullptr;
    // The view owns itself from here: a failed creation deletes it.
    CView* view = made.release();
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, RECT{0, 0, 0, 0}, this, id, context)) return nullptr;
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* const old = m_pViewActive;
    if (view == old) return;
    // Cleared before the old view is told, so that a view set from inside its handler can be
    // recognised below.
    m_pViewActive = nullptr;
    if (old) old->OnActivateView(FALSE, view, old);
    // The old view may have made another view active meanwhile; that one stays.
    if (m_pViewActive) return;
    m_pViewActive = view;
    // With notify FALSE only the new view goes untold; the old one has already heard of its
    // deactivation.
    if (view && notify) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL make_visible)
{
    CView* view = nullptr;
    // If a view is already active, the local view stays null and the activation calls below are
    // skipped.
    if (!GetActiveView()) {
        const HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST));
        // Set without notice, because the view is told of its activation only after the frame is
        // shown.
        if ((view = dynamic_cast<CView*>(FromHandlePermanent(pane)))) SetActiveView(view, FALSE);
    }

    if (make_visible) {
        // Sent before the frame is shown, so the views are up to date when they first appear.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
        if (view) view->OnActivateFrame(WA_INACTIVE, this);
        int show = -1;
        CWinApp* app = AfxGetApp();
        // The first frame, shown while there is no main window yet, uses the application's
        // start-up show command. Setting it to -1 leaves later frames to ActivateFrame's own
        // choice.
        if (app && !app->m_pMainWnd) {
            show = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        ActivateFrame(show);
        // A frame shown without being activated (an inner frame the show command
        // kept in the background) leaves the focus where it is.
        CFrameWnd* top = GetTopLevelFrame();
        if (view && (!top || top->GetActiveFrame() == this)) view->OnActivateView(TRUE, view, view);
    }

    // Only visible frames are counted, so this must follow the showing. The title update after it
    // also serves a frame without a document or one left hidden.
    if (document) document->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int show)
{
    // A hidden frame is shown and a minimised one restored; for any other, show stays -1 and its
    // state is left alone.
    if (show == -1) {
        if (!IsWindowVisible())
            show = SW_SHOWNORMAL;
        else if (IsIconic())
            show = SW_RESTORE;
    }
    const bool raise = show != SW_HIDE && show != SW_MINIMIZE && show != SW_SHOWMINNOACTIVE && show != SW_SHOWNA &&
                       show != SW_SHOWNOACTIVATE;
    // If the frame has a dialog open, that popup is raised instead of the frame beneath it.
    if (raise) ::BringWindowToTop(::GetLastActivePopup(m_hWnd));
    if (show != -1) {
        ShowWindow(show);
        if (raise) ::BringWindowToTop(::GetLastActivePopup(m_hWnd));
    }
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving children can send messages that ask for a layout again; the nested request returns at
    // once.
    if (in_recalc_layout_ || !m_hWnd) return;
    in_recalc_layout_ = true;
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    in_recalc_layout_ = false;
}

// Bars are asked in Z order, and each takes its strip from layout.rect. In an 800 by 600 client
// area, a 28-pixel bar at the top and a 20-pixel bar at the bottom leave 0, 28 to 800, 580 for the
// pane.
void CFrameWnd::RepositionBars(UINT first_id, UINT last_id, UINT left_over_id, UINT flags, RECT* param,
                               const RECT* client, BOOL stretch)
{
    fw::size_parent_params layout;
    layout.stretch = stretch;
    if (client)
        layout.rect = *client;
    else
        GetClientRect(&layout.rect);
    // A query opens no batch, so reposition_window moves nothing while the bars still report their
    // sizes. The 8 is only a starting capacity, which the system enlarges as needed.
    if (flags != reposQuery) layout.defer = BeginDeferWindowPos(8);

    HWND left_over = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
        // Tested first, because the pane's id may lie inside the bar range and the pane must not
        // be asked to take a strip.
        if (id == left_over_id)
            left_over = child;
        else if (id >= first_id && id <= last_id && FromHandlePermanent(child))
            ::SendMessageW(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }

    if (flags == reposQuery) {
        if (param) {
            // A stretched query returns the space that remains; otherwise the answer is the total
            // size of the bars, placed at the origin.
            if (stretch) {
                *param = layout.rect;
            } else {
                param->left = param->top = 0;
                param->right = layout.total.cx;
                param->bottom = layout.total.cy;
            }
        }
        return;
    }

    RECT rest = layout.rect;
    // Here param holds margins for the four sides, not a rectangle.
    if (flags == reposExtra && param) {
        rest.left += param->left;
        rest.top += param->top;
        rest.right -= param->right;
        rest.bottom -= param->bottom;
    }
    // Bars can need more than a small window has: a top of 28 with a bottom of 10 becomes a height
    // of 0, not a negative one.
    rest.right = std::max(rest.right, rest.left);
    rest.bottom = std::max(rest.bottom, rest.top);
    if (left_over) fw::reposition_window(layout, left_over, rest);
    // The collected moves take effect together here; if the batch failed, there is no handle left
    // to end.
    if (layout.defer) EndDeferWindowPos(layout.defer);
}

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    if (!bar || std::find(control_bars_.begin(), control_bars_.end(), bar) != control_bars_.end()) return;
    // A bar belongs to one frame at a time. The old frame lets go first, since its
    // RemoveControlBar clears m_pDockSite only while that still names it.
    if (bar->m_pDockSite && bar->m_pDockSite != this) bar->m_pDockSite->RemoveControlBar(bar);
    control_bars_.push_back(bar);
    bar->m_pDockSite = this;
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    control_bars_.erase(std::remove(control_bars_.begin(), control_bars_.end(), bar), control_bars_.end());
    if (bar && bar->m_pDockSite == this) bar->m_pDockSite = nullptr;
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const
{
    // A bar whose window does not exist yet, or no longer does, has no id to compare and is passed
    // over.
    for (CControlBar* bar : control_bars_)
        if (bar->GetSafeHwnd() && static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay)
{
    if (!bar || !bar->GetSafeHwnd()) return;
    // A delayed change is only noted in the bar, and the layout is requested for later instead of
    // being done now.
    if (delay) {
        bar->DelayShow(show);
        DelayRecalcLayout();
        return;
    }
    bar->SetWindowPos(nullptr, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                          (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    bar->DelayShow(show);   // drops a delayed change this one overrides
    RecalcLayout();
}

void CFrameWnd::EnableDocking(DWORD dock_style) { dock_style_ = dock_style & CBRS_ALIGN_ANY; }

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dock_bar_id)
{
    if (!bar) return;
    // A side counts only if both the bar and the frame permit it, so without EnableDocking's bits
    // no docking takes place.
    const DWORD allowed = bar->m_dwDockStyle & dock_style_;
    DWORD side = 0;
    switch (dock_bar_id) {
    case AFX_IDW_DOCKBAR_TOP: side = CBRS_ALIGN_TOP; break;
    case AFX_IDW_DOCKBAR_BOTTOM: side = CBRS_ALIGN_BOTTOM; break;
    case AFX_IDW_DOCKBAR_LEFT: side = CBRS_ALIGN_LEFT; break;
    case AFX_IDW_DOCKBAR_RIGHT: side = CBRS_ALIGN_RIGHT; break;
    default: break;
    }
    // The choice falls back from the side asked for to the bar's present side, then to whatever is
    // allowed. A bar at the top that allows top and bottom, asked to go left, stays at the top.
    if (!(side & allowed)) side = bar->m_dwStyle & CBRS_ALIGN_ANY & allowed;
    if (!side) side = allowed;
    if (!side) return;   // neither the bar nor the frame allows a side
    // One side only: the first of several bits named.
    for (const DWORD candidate : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
        if (side & candidate) {
            side = candidate;
            break;
        }
    // Only the alignment bits are replaced; the bar's other style bits are kept.
    bar->SetBarStyle((bar->m_dwStyle & ~CBRS_ALIGN_ANY) | side);
    RecalcLayout();
}

CWnd* CFrameWnd::GetMessageBar() const { return GetControlBar(AFX_IDW_STATUS_BAR); }

void CFrameWnd::SetMessageText(const wchar_t* text) const
{
    // Without a status bar the text is dropped; a null text clears the bar.
    if (CWnd* bar = GetMessageBar()) bar->SetWindowText(text ? text : L"");
}

void CFrameWnd::SetMessageText(UINT id) const { SetMessageText(fw::command_prompt(id)); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wparam, LPARAM lparam)
{
    // A text pointer takes precedence over the string id in wparam.
    if (lparam)
        SetMessageText(reinterpret_cast<const wchar_t*>(lparam));
    else
        SetMessageText(static_cast<UINT>(wparam));
    return 0;
}

BOOL CFrameWnd::OnBarCheck(UINT id)
{
    CControlBar* bar = GetControlBar(id);
    // FALSE reports that this frame has no such bar, so the command was not handled here.
    if (!bar) return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* cmd_ui)
{
    if (CControlBar* bar = GetControlBar(cmd_ui->m_nID)) {
        cmd_ui->SetCheck(bar->IsVisible() ? 1 : 0);
        return;
    }
    cmd_ui->ContinueRouting();
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* cmd_ui)
{
    int key = 0;
    switch (cmd_ui->m_nID) {
    case ID_INDICATOR_CAPS: key = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: key = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: key = VK_SCROLL; break;
    default: cmd_ui->ContinueRouting(); return;
    }
    // The low bit of GetKeyState is the toggle state, not whether the key is held down.
    cmd_ui->Enable((GetKeyState(key) & 1) != 0);
}

void CFrameWnd::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    UINT id = static_cast<UINT>(header->idFrom);
    // With this flag idFrom holds a window handle rather than an id, so the id is read from that
    // control.
    if (info->uFlags & TTF_IDISHWND) id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    tooltip_text_.Empty();
    if (id != 0 && tooltip_text_.LoadString(id)) {
        const int end = tooltip_text_.Find(L'\n');
        // "Opens a file\nOpen" gives the tip "Open"; a string without a break is used whole.
        if (end >= 0) tooltip_text_ = tooltip_text_.Mid(end + 1);
    }
    info->hinst = nullptr;
    // The tooltip reads the text after this handler returns, so it must point into a member and
    // not a local string.
    info->lpszText = const_cast<wchar_t*>(tooltip_text_.GetString());
    *result = 0;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL add_to_title)
{
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    CDocument* document = GetActiveDocument();
    UpdateFrameTitleForDocument(add_to_title && document ? document->GetTitle().GetString() : nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(const wchar_t* document_name)
{
    CString document;
    if (document_name) {
        document = document_name;
        // Number 0 marks the document's only frame, which shows no suffix. For "a.txt" in window 2
        // of "Editor", the title is "a.txt:2 - Editor" with the prefix style and "Editor -
        // a.txt:2" without it.
        if (m_nWindow > 0) document.AppendFormat(L":%d", m_nWindow);
    }
    CString title;
    if (GetStyle() & FWS_PREFIXTITLE) {
        title = document_name ? document + L" - " + m_strTitle : m_strTitle;
    } else {
        title = m_strTitle;
        if (document_name) title += L" - " + document;
    }
    CString current;
    GetWindowText(current);
    // Setting an unchanged title would redraw the caption for nothing.
    if (current != title) SetWindowText(title);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU alternative)
{
    const HMENU menu = alternative ? alternative : m_hMenuDefault;
    // SetMenu does not destroy the menu it replaces, so the default survives while an alternative
    // is shown.
    if (GetMenu() != menu) SetMenu(menu);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* message)
{
    if (CWnd::PreTranslateMessage(message)) return TRUE;
    // Only keyboard messages can match an accelerator, so others skip the lookup.
    if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return FALSE;
    const HACCEL accelerators = GetDefaultAccelerator();
    return accelerators && ::TranslateAcceleratorW(m_hWnd, accelerators, message);
}

// The active view is asked first, then the frame itself, then the application; the first to handle
// the command ends the search.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info)
{
    if (CView* view = GetActiveView()) {
        // A handler of the view may close its document, and with it the view.
        const fw::dispatch_guard guard(*view);
        if (view->OnCmdMsg(id, code, extra, info)) return TRUE;
    }
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, info);
}

// A frame must therefore be created with new, and nothing may touch it once its window is
// destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

// The system destroys whichever menu is attached to a window when it goes, so the frame's own is
// put back first.
LRESULT CFrameWnd::OnDestroy(WPARAM, LPARAM)
{
    // A menu lent by a document template must not go with the window.
    if (m_hMenuDefault && GetMenu() != m_hMenuDefault) SetMenu(m_hMenuDefault);
    return Default();
}

LRESULT CFrameWnd::OnClose(WPARAM, LPARAM)
{
    CDocument* document = GetActiveDocument();
    if (document && !document->CanCloseFrame(this)) return 0;

    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // With an active document, CanCloseFrame has already had its say; without one, the
        // application asks about all of them here.
        if (!document && !app->SaveAllModified()) return 0;
        app->HideApplication();
        app->CloseAllDocuments(FALSE);
        // Closing the documents may have taken the main window with them.
        if (!app->m_pMainWnd) {
            PostQuitMessage(0);
            return 0;
        }
        // The document read earlier may have been deleted by the closing, so it is fetched again.
        document = GetActiveDocument();
    }

    if (document && document->m_bAutoDelete) {
        bool other_frame = false;
        for (CView* view : document->GetViews())
            if (view->GetParentFrame() != this) other_frame = true;
        if (!other_frame) {
            // This is the document's last frame, and OnCloseDocument destroys it too, so no member
            // may be used afterwards.
            document->OnCloseDocument();
            return 0;
        }
        // Other frames still show the document, so it stays open and is only told that this frame
        // is going.
        document->PreCloseFrame(this);
    }
    DestroyWindow();
    return 0;
}

LRESULT CFrameWnd::OnSize(WPARAM wparam, LPARAM)
{
    Default();
    // A minimised frame has no client area worth dividing, so the bars and pane keep their sizes
    // until it is restored.
    if (wparam != SIZE_MINIMIZED) RecalcLayout();
    return 0;
}

LRESULT CFrameWnd::OnSetFocus(WPARAM, LPARAM)
{
    // The frame does not keep the focus itself while it has a view with a window.
    if (CView* view = GetActiveView(); view && view->GetSafeHwnd()) {
        view->SetFocus();
        return 0;
    }
    return Default();
}

LRESULT CFrameWnd::OnActivate(WPARAM wparam, LPARAM)
{
    Default();
    const UINT state = LOWORD(wparam);
    const bool minimized = HIWORD(wparam) != 0;
    CView* view = GetActiveView();
    // An outer frame may have no view of its own; the active inner frame's view is then told
    // instead.
    if (!view)
        if (CFrameWnd* active = GetActiveFrame(); active && active != this) view = active->GetActiveView();
    if (view) {
        // The view is passed as both new and old, which says that the window was activated while
        // the active view stayed the same. OnActivateFrame follows for deactivation too.
        if (state != WA_INACTIVE && !minimized) view->OnActivateView(TRUE, view, view);
        view->OnActivateFrame(state, this);
    }
    return 0;
}

LRESULT CFrameWnd::OnInitMenuPopup(WPARAM wparam, LPARAM lparam)
{
    if (HIWORD(lparam)) return Default();   // the window menu is the system's
    fw::update_menu_items(reinterpret_cast<HMENU>(wparam), *this, m_bAutoMenuEnable);
    return 0;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Postponed work is kept as flag bits, so repeated requests for the same thing are carried out
    // once per idle pass.
    if (m_nIdleFlags & idleMenu) {
        m_nIdleFlags &= ~idleMenu;
        OnUpdateFrameMenu(nullptr);
    }
    if (m_nIdleFlags & idleTitle) OnUpdateFrameTitle(TRUE);
    if (m_nIdleFlags & idleLayout) {
        RecalcLayout(m_nIdleFlags & idleNotify);
        UpdateWindow();
    }
    m_nIdleFlags = 0;
    return 0;
}

LRESULT CFrameWnd::OnQueryEndSession(WPARAM, LPARAM)
{
    CWinApp* app = AfxGetApp();
    // A refused save returns FALSE, which objects to the end of the session. Frames other than the
    // main window agree without asking.
    if (app && app->m_pMainWnd == this) return app->SaveAllModified();
    return TRUE;
}

LRESULT CFrameWnd::OnEndSession(WPARAM wparam, LPARAM)
{
    CWinApp* app = AfxGetApp();
    // The session ends without a WM_QUIT: the application closes up here.
    if (wparam && app && app->m_pMainWnd == this) {
        app->CloseAllDocuments(TRUE);
        app->ExitInstance();
    }
    return 0;
}
