/*
 * Runs a document frame as a child of the system's MDI client, which decides what is active and is
 * asked for it as needed. LoadFrame borrows the template's menu and accelerators, and Create makes
 * the window hidden, then shows it or leaves that to ActivateFrame. WM_MDIACTIVATE is where the
 * views, the title and the frame's menu change hands. A snapshot of the active child and the
 * focus, taken just before creation, lets ActivateFrame show a new child without taking either
 * away.
 */
#include "framework/mdi.h"

#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/module_state.h"
#include "framework/thread_state.h"
#include "framework/view.h"

constinit const fw::message_entry CMDIChildWnd::message_entries[] = {
    fw::on_message<&CMDIChildWnd::OnCreate>(WM_CREATE),
    fw::on_message<&CMDIChildWnd::OnMDIActivate>(WM_MDIACTIVATE),
    fw::on_message<&CMDIChildWnd::OnMouseActivate>(WM_MOUSEACTIVATE),
    fw::on_message<&CMDIChildWnd::OnSize>(WM_SIZE),
};
constinit const fw::message_map CMDIChildWnd::messages{&CFrameWnd::messages, CMDIChildWnd::message_entries};

namespace {

// SW_SHOWMINIMIZED is not among these, so ActivateFrame makes a child shown that way the active
// one.
bool keeps_activation(int show)
{
    return show == SW_SHOWNA || show == SW_SHOWNOACTIVATE || show == SW_SHOWMINNOACTIVE || show == SW_MINIMIZE;
}

HWND active_child(HWND client)
{
    return client ? reinterpret_cast<HWND>(::SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

} // namespace

// The direct parent is the MDI client; the frame is one level further up.
HWND CMDIChildWnd::client() const { return m_hWnd ? ::GetParent(m_hWnd) : nullptr; }

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    const HWND mdi_client = client();
    return mdi_client ? dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::GetParent(mdi_client))) : nullptr;
}

BOOL CMDIChildWnd::LoadFrame(UINT resource_id, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resource_id;
    // Without a template m_hMenuShared stays null, and activating the child then puts up the
    // frame's default menu.
    if (context && context->m_pNewDocTemplate) {
        m_hMenuShared = context->m_pNewDocTemplate->m_menuShared.GetSafeHmenu();
        m_hAccelTable = context->m_pNewDocTemplate->m_hAccelTable;
    } else {
        LoadAccelTable(resource_id);
    }
    const wchar_t* window_class = load_title_and_window_class(resource_id);
    // A parent that is not an MDI frame becomes null in the cast, and Create then tries the main
    // window instead.
    return Create(window_class, m_strTitle, style, rectDefault, dynamic_cast<CMDIFrameWnd*>(parent), context);
}

BOOL CMDIChildWnd::Create(const wchar_t* class_name, const wchar_t* title, DWORD style, const RECT& rect,
                          CMDIFrameWnd* parent, CCreateContext* context)
{
    // An object that already has a window is refused untouched. The two failures further down run
    // PostNcDestroy, because no window exists whose end would bring that clean-up.
    if (m_hWnd) return FALSE;
    // The main window, not a frame standing in for it while active.
    if (!parent) parent = dynamic_cast<CMDIFrameWnd*>(fw::current_thread_state().main_window);
    if (!parent || !parent->m_hWndMDIClient) {
        PostNcDestroy();
        return FALSE;
    }
    m_strTitle = title;

    CREATESTRUCTW cs{};
    cs.dwExStyle = WS_EX_MDICHILD;
    cs.style = (style | WS_CHILD) & ~WS_POPUP;
    cs.lpszClass = class_name;
    cs.lpszName = title;
    cs.hwndParent = parent->m_hWndMDIClient;
    const creation_bounds at = creation_bounds_of(rect);
    cs.x = at.x;
    cs.y = at.y;
    cs.cx = at.width;
    cs.cy = at.height;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = context;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }

    // Made hidden; shown below or by ActivateFrame.
    MDICREATESTRUCTW request{};
    // Copied only after PreCreateWindow, so that an override's changes to class, place or style
    // reach the client. The request has no field for the extended style.
    request.szClass = cs.lpszClass;
    request.szTitle = cs.lpszName;
    request.hOwner = cs.hInstance;
    request.x = cs.x;
    request.y = cs.y;
    request.cx = cs.cx;
    request.cy = cs.cy;
    request.style = cs.style & ~(WS_MAXIMIZE | WS_VISIBLE);
    request.lParam = reinterpret_cast<LPARAM>(cs.lpCreateParams);

    // Keeps the bits just masked out of the request. WS_VISIBLE | WS_MAXIMIZE gives a hidden,
    // unmaximised window first and SW_SHOWMAXIMIZED below; with WS_MINIMIZE set as well, minimised
    // wins.
    const DWORD wanted = cs.style;
    active_before_creation_ = active_child(parent->m_hWndMDIClient);
    focus_before_creation_ = ::GetFocus();
    const auto create = [&] {
        return reinterpret_cast<HWND>(
            ::SendMessageW(parent->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&request)));
    };
    if (!fw::create_attached(*this, create)) return FALSE;

    if (wanted & WS_VISIBLE) {
        // A later ActivateFrame then takes the client's active child as it is and ignores the
        // snapshot.
        shown_once_ = true;
        ShowWindow((wanted & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (wanted & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                                                      : SW_SHOWNORMAL);
        MDIActivate();
        ::SendMessageW(parent->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
    return TRUE;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.style &= ~FWS_PREFIXTITLE;   // only the main frame puts the document first
    return TRUE;
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    const HWND mdi_client = client();
    if (!mdi_client) return CFrameWnd::DestroyWindow();
    // While the child goes the client restores, deactivates and activates
    // children: the frame's caption would keep what it read in between (the
    // name of a child no longer there). It is left alone until then.
    const HWND frame = ::GetParent(mdi_client);
    const LONG_PTR style = frame ? GetWindowLongPtrW(frame, GWL_STYLE) : 0;
    const bool titled = (style & FWS_ADDTOTITLE) != 0;
    // With this bit off, CMDIFrameWnd::OnUpdateFrameTitle returns at its first test, so the
    // activations during WM_MDIDESTROY can't write the caption.
    if (titled) SetWindowLongPtrW(frame, GWL_STYLE, style & ~LONG_PTR{FWS_ADDTOTITLE});
    // The client then activates another child and updates its Window menu.
    ::SendMessageW(mdi_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
    // Only locals are used from here on, as this object may have gone with its window. The style
    // is read again so that other bits changed meanwhile are kept.
    if (titled && IsWindow(frame)) {
        SetWindowLongPtrW(frame, GWL_STYLE, GetWindowLongPtrW(frame, GWL_STYLE) | FWS_ADDTOTITLE);
        if (auto* const mdi_frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(frame)))
            mdi_frame->OnUpdateFrameTitle(TRUE);
    }
    return TRUE;
}

void CMDIChildWnd::send_to_client(UINT message) const
{
    if (const HWND mdi_client = client())
        ::SendMessageW(mdi_client, message, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIActivate() const { send_to_client(WM_MDIACTIVATE); }

// Sends the bare request, without the hold on the frame's caption that DestroyWindow adds.
void CMDIChildWnd::MDIDestroy() const { send_to_client(WM_MDIDESTROY); }

void CMDIChildWnd::MDIMaximize() const { send_to_client(WM_MDIMAXIMIZE); }

void CMDIChildWnd::MDIRestore() const { send_to_client(WM_MDIRESTORE); }

// Settles which child and focus were in front, lets CFrameWnd show the window, then hands the
// activation back or takes it. Say A is active and B, made hidden, is first shown with
// SW_SHOWNOACTIVATE: if the client already reports B as active, the snapshot supplies A, and A is
// activated again after the show.
void CMDIChildWnd::ActivateFrame(int show)
{
    const HWND mdi_client = client();
    if (!mdi_client) {
        CFrameWnd::ActivateFrame(show);
        return;
    }
    // The child in front now, and the focus now: the user may have gone to
    // another child since this one was made. Only where the system activated
    // this one on creation do the ones before its making stand in.
    const bool first = !shown_once_;
    shown_once_ = true;
    HWND previous = active_child(mdi_client);
    HWND focus = ::GetFocus();
    if (first && previous == m_hWnd) previous = active_before_creation_;
    if (first && focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus))) focus = focus_before_creation_;
    // The snapshot serves one call only; a window handle kept longer could come to name another
    // window.
    active_before_creation_ = nullptr;
    focus_before_creation_ = nullptr;

    // A maximised previous child outranks this one's own WS_MINIMIZE. When no case fits, show
    // stays -1 and the base class decides.
    if (show == -1) {
        const bool previous_maximised = previous && previous != m_hWnd && ::IsWindow(previous) && ::IsZoomed(previous);
        if (previous_maximised || (GetStyle() & WS_MAXIMIZE))
            show = SW_SHOWMAXIMIZED;
        else if (GetStyle() & WS_MINIMIZE)
            show = SW_SHOWMINIMIZED;
    }

    CFrameWnd::ActivateFrame(show);

    if (keeps_activation(show)) {
        // Showing the window can run handlers that destroy others, hence the IsWindow tests. The
        // focus is restored after the activation, which may itself move it.
        if (previous && previous != m_hWnd && ::IsWindow(previous) && active_child(mdi_client) != previous)
            ::SendMessageW(mdi_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(previous), 0);
        if (previous != m_hWnd && focus && ::IsWindow(focus) && ::GetFocus() != focus) ::SetFocus(focus);
    } else if (show != SW_HIDE && active_child(mdi_client) != m_hWnd) {
        MDIActivate();
    }
    ::SendMessageW(mdi_client, WM_MDIREFRESHMENU, 0, 0);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL add_to_title)
{
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(add_to_title);
    if (!(GetStyle() & FWS_ADDTOTITLE) || !add_to_title) return;
    CDocument* document = GetActiveDocument();
    // Title "Report" with m_nWindow 2 gives "Report:2"; a number of zero or less adds nothing. The
    // text is set only when it differs, which spares the caption a redraw.
    CString text = document ? document->GetTitle() : m_strTitle;
    if (m_nWindow > 0) text.AppendFormat(L":%d", m_nWindow);
    CString current;
    GetWindowText(current);
    if (current != text) SetWindowText(text);
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL active, CWnd* activated, HMENU alternative)
{
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!frame) return;
    const HMENU menu = alternative ? alternative : m_hMenuShared;
    if (active) {
        if (menu)
            frame->MDISetMenu(menu, CMDIFrameWnd::GetWindowMenuPopup(menu));
        else
            frame->MDISetMenu(frame->m_hMenuDefault, nullptr);
    } else if (!activated) {
        // The last child goes: the frame's own menu comes back.
        frame->MDISetMenu(frame->m_hMenuDefault, nullptr);
    } else {
        // The child activated next puts its menu in itself.
        ::SendMessageW(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
}

void CMDIChildWnd::OnUpdateFrameMenu(HMENU alternative)
{
    CMDIFrameWnd* frame = GetMDIFrame();
    // An inactive child must not replace the menu of the one in front. Setting a menu through the
    // client does not redraw the bar, hence DrawMenuBar.
    if (frame && frame->MDIGetActive() == this) {
        OnUpdateFrameMenu(TRUE, this, alternative);
        frame->DrawMenuBar();
    }
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* message)
{
    // The MDI frame translates this child's accelerators.
    return CWnd::PreTranslateMessage(message);
}

// The MDI child procedure, not the plain one, must get what the handlers pass on: it does the
// child's share of maximising, activation and menu keys.
LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!m_hWnd) return 0;
    return ::DefMDIChildProcW(m_hWnd, message, wparam, lparam);
}

LRESULT CMDIChildWnd::OnCreate(WPARAM, LPARAM lparam)
{
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
    // For an MDI child the create parameter is the client's MDICREATESTRUCTW, so the context that
    // Create put in its lParam lies one level deeper than in a plain frame.
    const auto* request = cs ? static_cast<const MDICREATESTRUCTW*>(cs->lpCreateParams) : nullptr;
    return OnCreateHelper(cs, request ? reinterpret_cast<CCreateContext*>(request->lParam) : nullptr);
}

// Both the child losing activation and the one gaining it get this message; lparam names the
// gainer and is null when there is none. The old view is told first, before title and menu change.
LRESULT CMDIChildWnd::OnMDIActivate(WPARAM, LPARAM lparam)
{
    const HWND activated = reinterpret_cast<HWND>(lparam);
    const bool active = activated == m_hWnd;
    CView* view = GetActiveView();
    if (!active && view) view->OnActivateView(FALSE, view, view);

    // The last child going leaves the frame's title alone.
    OnUpdateFrameTitle(active || activated != nullptr);

    CMDIFrameWnd* frame = GetMDIFrame();
    // If the frame is not the active window, the switch happens without marking the view active.
    if (active && view && frame && ::GetActiveWindow() == frame->GetSafeHwnd()) view->OnActivateView(TRUE, view, view);

    OnUpdateFrameMenu(active, FromHandlePermanent(activated), nullptr);
    if (frame) frame->DrawMenuBar();
    return 0;
}

LRESULT CMDIChildWnd::OnMouseActivate(WPARAM, LPARAM)
{
    // Default handling goes first because its answer says whether this click may activate at all.
    const LRESULT result = Default();
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
    if (CMDIFrameWnd* frame = GetMDIFrame(); frame && frame->MDIGetActive() != this) MDIActivate();
    return result;
}

LRESULT CMDIChildWnd::OnSize(WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = CFrameWnd::OnSize(wparam, lparam);
    const bool maximised = wparam == SIZE_MAXIMIZED;
    // Going from maximised to minimised and back leaves maximised_ true throughout, so neither
    // step touches the frame's title here.
    if (wparam == SIZE_MINIMIZED || maximised == maximised_) return result;
    maximised_ = maximised;
    if (CMDIFrameWnd* frame = GetMDIFrame(); frame && frame->MDIGetActive() == this) frame->OnUpdateFrameTitle(TRUE);
    return result;
}
