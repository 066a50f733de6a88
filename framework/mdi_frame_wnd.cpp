/*
 * Hosts the MDI client and lets the active child go first for commands, keys, title and menu, with
 * the frame itself as the fallback. CreateClient stores the client's handle while the frame is
 * being created, and the MDI requests are messages to that window. The active child is not cached:
 * MDIGetActive asks the client at each call, so its answer can change once a handler has closed or
 * switched a child. On destruction the children are taken down before the client.
 */
#include "framework/mdi.h"

#include "framework/data_exchange.h"
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/module_state.h"
#include "framework/standard_ids.h"

#include <vector>

// The ranges need the window command ids to be consecutive, from ID_WINDOW_NEW up to
// ID_WINDOW_TILE_VERT; GetWindowMenuPopup leans on the same order.
constinit const fw::message_entry CMDIFrameWnd::message_entries[] = {
    fw::on_message<&CMDIFrameWnd::OnSize>(WM_SIZE),
    fw::on_message<&CMDIFrameWnd::OnDestroy>(WM_DESTROY),
    fw::on_command<&CMDIFrameWnd::OnWindowNew>(ID_WINDOW_NEW),
    fw::on_command_ex<&CMDIFrameWnd::OnMDIWindowCmd>(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT),
    fw::on_update_range<&CMDIFrameWnd::OnUpdateMDIWindowCmd>(ID_WINDOW_NEW, ID_WINDOW_TILE_VERT),
};
constinit const fw::message_map CMDIFrameWnd::messages{&CFrameWnd::messages, CMDIFrameWnd::message_entries};

BOOL CMDIFrameWnd::CreateClient(CREATESTRUCTW*, HMENU window_menu)
{
    // The client lists its children in window_menu and numbers them upwards from
    // AFX_IDM_FIRST_MDICHILD, so no other command may use the ids that follow it.
    CLIENTCREATESTRUCT client{window_menu, AFX_IDM_FIRST_MDICHILD};
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL |
                        MDIS_ALLCHILDSTYLES;
    // Made with no size; the frame's layout places it later. MDIS_ALLCHILDSTYLES makes the client
    // take a child's style as given instead of imposing its default set.
    m_hWndMDIClient = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
                                      AfxGetInstanceHandle(), &client);
    return m_hWndMDIClient != nullptr;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menu)
{
    if (!menu) return nullptr;
    for (int index = GetMenuItemCount(menu) - 1; index >= 0; --index) {
        const HMENU popup = GetSubMenu(menu, index);
        if (!popup) continue;
        const int count = GetMenuItemCount(popup);
        for (int item = 0; item < count; ++item) {
            // A separator gives 0 and a nested popup gives (UINT)-1, both outside the range. The
            // popup is known by its commands, so its caption may be in any language.
            const UINT id = GetMenuItemID(popup, item);
            if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT) return popup;
        }
    }
    return nullptr;
}

BOOL CMDIFrameWnd::OnCreateClient(CREATESTRUCTW* cs, CCreateContext*)
{
    return CreateClient(cs, GetWindowMenuPopup(GetMenu()));
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximised) const
{
    BOOL zoomed = FALSE;
    const HWND active = m_hWndMDIClient ? reinterpret_cast<HWND>(::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0,
                                                                               reinterpret_cast<LPARAM>(&zoomed)))
                                        : nullptr;
    // Written even when no child is active, so callers need not preset it.
    if (maximised) *maximised = active ? zoomed : FALSE;
    return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(active));
}

void CMDIFrameWnd::MDIActivate(HWND child) const
{
    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
}

void CMDIFrameWnd::MDINext() const { ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 0); }

// A null wparam starts from the active child, and a nonzero lparam turns the direction round.
void CMDIFrameWnd::MDIPrev() const { ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 1); }

void CMDIFrameWnd::MDICascade(UINT how) const { ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, how, 0); }

void CMDIFrameWnd::MDITile(UINT how) const { ::SendMessageW(m_hWndMDIClient, WM_MDITILE, how, 0); }

void CMDIFrameWnd::MDIIconArrange() const { ::SendMessageW(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }

void CMDIFrameWnd::MDIMaximize(HWND child) const
{
    ::SendMessageW(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
}

void CMDIFrameWnd::MDIRestore(HWND child) const
{
    ::SendMessageW(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
}

HMENU CMDIFrameWnd::MDISetMenu(HMENU frame_menu, HMENU window_menu) const
{
    // A null result can also mean there is no client yet, not just that no menu was set before.
    // The caller redraws the menu bar.
    if (!m_hWndMDIClient) return nullptr;
    return reinterpret_cast<HMENU>(::SendMessageW(m_hWndMDIClient, WM_MDISETMENU,
                                                  reinterpret_cast<WPARAM>(frame_menu),
                                                  reinterpret_cast<LPARAM>(window_menu)));
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    if (CMDIChildWnd* child = MDIGetActive()) return child;
    return this;
}

HACCEL CMDIFrameWnd::GetDefaultAccelerator()
{
    // Gives one table only, whereas PreTranslateMessage tries the child's and the frame's in turn.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->m_hAccelTable) return child->m_hAccelTable;
    return m_hAccelTable;
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU alternative)
{
    if (CMDIChildWnd* child = MDIGetActive())
        child->OnUpdateFrameMenu(TRUE, child, alternative);
    else
        MDISetMenu(alternative ? alternative : m_hMenuDefault, nullptr);
    DrawMenuBar();
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL add_to_title)
{
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    BOOL maximised = FALSE;
    CMDIChildWnd* child = MDIGetActive(&maximised);
    // The system shows a maximised child's title in brackets after the frame's own.
    if (add_to_title && child && !maximised) {
        // The document's title comes before the child's own. If there is neither, or the child is
        // maximised, the update below gets null.
        if (CDocument* document = child->GetActiveDocument()) {
            UpdateFrameTitleForDocument(document->GetTitle());
            return;
        }
        if (!child->GetTitle().IsEmpty()) {
            UpdateFrameTitleForDocument(child->GetTitle());
            return;
        }
    }
    UpdateFrameTitleForDocument(nullptr);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info)
{
    if (CMDIChildWnd* child = MDIGetActive()) {
        // A handler of the child may close it.
        const fw::dispatch_guard guard(*child);
        // A TRUE ends the route, so for an id handled in both places the frame's handler runs only
        // when no child took it.
        if (child->OnCmdMsg(id, code, extra, info)) return TRUE;
    }
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* message)
{
    if (CWnd::PreTranslateMessage(message)) return TRUE;
    // Accelerators come from key messages only, so other messages skip the tables and the query
    // for the active child.
    if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return FALSE;
    CMDIChildWnd* child = MDIGetActive();
    // The child's table goes to the frame, so its commands route through the
    // active child first like every other command.
    if (child && child->m_hAccelTable && ::TranslateAcceleratorW(m_hWnd, child->m_hAccelTable, message)) return TRUE;
    // Covers system keys such as Ctrl+F4 and Ctrl+F6, which need a child to act on. Coming after
    // the child's table, it lets a template redefine them; the frame's table gets what is left.
    if (child && ::TranslateMDISysAccel(m_hWndMDIClient, message)) return TRUE;
    return m_hAccelTable && ::TranslateAcceleratorW(m_hWnd, m_hAccelTable, message);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!m_hWnd) return 0;
    // Unhandled commands must arrive here: choosing a child from the window list is a WM_COMMAND
    // that this procedure turns into an activation.
    return ::DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wparam, lparam);
}

void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* child = MDIGetActive();
    CDocument* document = child ? child->GetActiveDocument() : nullptr;
    CDocTemplate* doc_template = document ? document->GetDocTemplate() : nullptr;
    // A missing child, document or template, or a failed creation, all end as a null frame and
    // share the message below. A frame that exists therefore implies a template, and the last call
    // needs no test.
    CFrameWnd* frame = doc_template ? doc_template->CreateNewFrame(document, child) : nullptr;
    if (!frame) {
        AfxMessageBox(fw::format_message(AFX_IDP_COMMAND_FAILURE, L"Command failed."), MB_ICONEXCLAMATION,
                      AFX_IDP_COMMAND_FAILURE);
        return;
    }
    doc_template->InitialUpdateFrame(frame, document);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT id)
{
    switch (id) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); return TRUE;
    case ID_WINDOW_CASCADE: MDICascade(); return TRUE;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); return TRUE;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); return TRUE;
    // FALSE reports the command as not handled.
    default: return FALSE;
    }
}

// Covers ID_WINDOW_NEW too, so the whole group is disabled while no child is active.
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* cmd_ui) { cmd_ui->Enable(MDIGetActive() != nullptr); }

LRESULT CMDIFrameWnd::OnSize(WPARAM wparam, LPARAM)
{
    // A minimised frame has no useful client area, so the last layout is kept for the restore.
    if (wparam != SIZE_MINIMIZED) RecalcLayout();
    return 0;
}

LRESULT CMDIFrameWnd::OnDestroy(WPARAM wparam, LPARAM lparam)
{
    // The children go first, through the client: Wine's client lets go of its
    // list of children when it is destroyed, and a child destroyed after that
    // reads the list. The last one gives the frame its own menu back.
    if (m_hWndMDIClient) {
        // Collected before any is destroyed, because stepping on with GetWindow from a destroyed
        // child would break the walk. The style test leaves out windows in the client that are not
        // MDI children.
        std::vector<HWND> children;
        for (HWND child = ::GetWindow(m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_MDICHILD) children.push_back(child);
        // Closing one child may take another with it, so each handle is tested again.
        for (const HWND child : children)
            if (::IsWindow(child)) ::SendMessageW(m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
        // Through the client, which would take a maximised child's buttons out
        // of the shared menu, so that the template gets it back as it lent it.
        if (m_hMenuDefault && GetMenu() != m_hMenuDefault) MDISetMenu(m_hMenuDefault, nullptr);
    }
    // The base comes last, once the frame has its own menu back: a menu still attached to a window
    // is destroyed with it, and a template would lose its shared one.
    return CFrameWnd::OnDestroy(wparam, lparam);
}
