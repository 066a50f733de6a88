/*
 * Connects a window to a document and to the frame around it, and builds a form version of it from
 * a dialog template. On creation the view joins the document named in the creation context; later
 * it paints through OnDraw, repaints on OnUpdate and passes commands it does not handle to the
 * document. Views delete themselves after their window is gone, so they must be made with new and
 * not touched after destruction. CFormView replaces the creation, because a dialog function makes
 * its window, and adds remembering which control had the focus.
 */
#include "framework/view.h"

#include "framework/dialog.h"
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/frame_wnd.h"
#include "framework/module_state.h"
#include "framework/standard_ids.h"

constinit const fw::message_entry CView::message_entries[] = {
    fw::on_message<&CView::OnCreate>(WM_CREATE),
    fw::on_message<&CView::OnDestroy>(WM_DESTROY),
    fw::on_message<&CView::OnPaint>(WM_PAINT),
    fw::on_message<&CView::OnMouseActivate>(WM_MOUSEACTIVATE),
    fw::on_message<&CView::OnInitialUpdateMessage>(WM_INITIALUPDATE),
};
constinit const fw::message_map CView::messages{&CWnd::messages, CView::message_entries};

CView::~CView()
{
    // Takes the pointer out of the document, which would otherwise go on updating a deleted view.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::Create(const wchar_t* class_name, const wchar_t* window_name, DWORD style, const RECT& rect, CWnd* parent,
                   UINT id, void* context)
{
    return CWnd::Create(class_name, window_name, style, rect, parent, id, context);
}

BOOL CView::PreCreateWindow(CREATESTRUCTW& cs)
{
    // Without a class of its own a view gets one that reports double clicks and repaints whole on
    // a resize. COLOR_WINDOW + 1 is the form in which a window class takes a system colour as its
    // brush.
    if (!cs.lpszClass)
        cs.lpszClass = fw::register_window_class(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // A plain border is exchanged for the sunken client edge.
    if (cs.style & WS_BORDER) {
        cs.style &= ~WS_BORDER;
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    }
    return cs.lpszClass != nullptr;
}

void CView::JoinDocument(const CCreateContext* context)
{
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
}

LRESULT CView::OnCreate(WPARAM, LPARAM lparam)
{
    // The document learns of the view only once the base handling has succeeded; -1 makes the
    // window creation fail.
    if (Default() == -1) return -1;
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    // lpCreateParams arrives as an untyped pointer, so whatever is passed as context to Create
    // must be a CCreateContext or null.
    JoinDocument(create ? static_cast<const CCreateContext*>(create->lpCreateParams) : nullptr);
    return 0;
}

LRESULT CView::OnDestroy(WPARAM, LPARAM)
{
    // Must happen before the object deletes itself, or the frame would keep a pointer to a dead
    // view.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr);
    return Default();
}

LRESULT CView::OnPaint(WPARAM, LPARAM)
{
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region; without it WM_PAINT would come again without
    // end.
    const HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc) OnDraw(dc);
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CView::OnMouseActivate(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    // A window above has refused activation, so the click must not change the active view either.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
    if (CFrameWnd* frame = GetParentFrame()) {
        const HWND focus = ::GetFocus();
        // The view can be the active one while the focus is elsewhere, in a bar's edit box for
        // instance. Then OnActivateView is called directly to fetch the focus back; otherwise the
        // frame is told to make this view active.
        if (frame->GetActiveView() == this && focus != m_hWnd && !::IsChild(m_hWnd, focus))
            OnActivateView(TRUE, this, this);
        else
            frame->SetActiveView(this);
    }
    return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

// The first update is an ordinary one with no sender and no hints, so an override of OnUpdate sees
// it as well.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, 0); }

void CView::OnUpdate(CView*, LPARAM, LPARAM) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL activate, CView*, CView*)
{
    // Takes the focus only in the active top-level window, so that a view activated in the
    // background does not pull it away from where the user works.
    if (activate && IsTopParentActive()) SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

void CView::OnDraw(HDC) {}

BOOL CView::IsTopParentActive() const
{
    const HWND top = GetTopLevelParent();
    return top && ::GetActiveWindow() == top;
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info)
{
    // The view's own handlers come first, the document's only when none of them took the command.
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, info);
}

void CView::PostNcDestroy() { delete this; }

// CFormView

constinit const fw::message_entry CFormView::message_entries[] = {
    fw::on_message<&CFormView::OnCreate>(WM_CREATE),
    fw::on_message<&CFormView::OnSetFocus>(WM_SETFOCUS),
    fw::on_message<&CFormView::OnClose>(WM_CLOSE),
};
constinit const fw::message_map CFormView::messages{&CView::messages, CFormView::message_entries};

CFormView::CFormView(UINT template_id) : m_lpszTemplateName(MAKEINTRESOURCEW(template_id)) {}

CFormView::CFormView(const wchar_t* template_name) : m_lpszTemplateName(template_name) {}

BOOL CFormView::Create(const wchar_t*, const wchar_t*, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       void* context)
{
    const DLGTEMPLATE* dialog_template = fw::load_dialog_template(m_lpszTemplateName);
    if (!dialog_template || !parent || m_hWnd) {
        // No window will arrive whose end could delete the object, so it is done here. After FALSE
        // the caller must treat the view as gone, just as after a failed creation below.
        PostNcDestroy();
        return FALSE;
    }

    // The creation context cannot travel through the dialog functions.
    creating_context_ = static_cast<CCreateContext*>(context);
    const auto create = [&] {
        return CreateDialogIndirectParamW(AfxGetInstanceHandle(), dialog_template, parent->GetSafeHwnd(),
                                          fw::default_dialog_procedure, 0);
    };
    // A view deletes itself in PostNcDestroy: after a failed creation nothing
    // of the object may be touched.
    if (!fw::create_attached(*this, create)) return FALSE;
    // OnCreate has used the context by now, and it belongs to the caller, so the pointer is not
    // kept.
    creating_context_ = nullptr;

    // The dialog functions take no control id, position or parent-supplied style, so these are
    // applied afterwards.
    SetDlgCtrlID(static_cast<int>(id));
    // Lets Tab navigation of an enclosing dialog step into the form's controls.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    // The rectangle holds edges: left 10, top 20, right 210, bottom 120 give a size of 200 by 100.
    SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown last, so the form does not appear at the template's place first.
    if (style & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

LRESULT CFormView::OnCreate(WPARAM, LPARAM)
{
    if (Default() == -1) return -1;
    // WM_CREATE reaches the form before the dialog manager has made its controls, so a document
    // reacting to the new view must not count on them.
    JoinDocument(creating_context_);
    return 0;
}

void CFormView::OnInitialUpdate()
{
    // Fills the controls from the members before OnUpdate runs.
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

BOOL CFormView::SaveFocusControl()
{
    const HWND focus = ::GetFocus();
    if (focus && ::IsChild(m_hWnd, focus)) {
        focus_control_ = focus;
        return TRUE;
    }
    // The control remembered earlier stays remembered.
    return FALSE;
}

void CFormView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    // With the focus already on one of its controls the form remembers that
    // control and leaves the focus where it is.
    if (SaveFocusControl()) return;
    CView::OnActivateView(activate, activated, deactivated);
}

void CFormView::OnActivateFrame(UINT state, CFrameWnd*)
{
    // Noted while the focus is still inside, so that OnSetFocus can return to it when the frame is
    // activated again.
    if (state == WA_INACTIVE) SaveFocusControl();
}

LRESULT CFormView::OnSetFocus(WPARAM, LPARAM)
{
    // The remembered handle may be stale: the control may have been destroyed, its handle reused
    // by another window, or it may now be disabled or hidden.
    if (focus_control_ && ::IsWindow(focus_control_) && ::IsChild(m_hWnd, focus_control_) &&
        ::IsWindowEnabled(focus_control_) && ::IsWindowVisible(focus_control_)) {
        ::SetFocus(focus_control_);
        return 0;
    }
    focus_control_ = nullptr;
    return Default();   // the dialog manager picks the first control
}

// A multi-line edit control in a dialog posts WM_CLOSE to it on Esc. Ignoring the message keeps
// the form in its frame.
LRESULT CFormView::OnClose(WPARAM, LPARAM) { return 0; }

BOOL CFormView::PreTranslateMessage(MSG* message)
{
    // Frames go first, from the nearest outwards, so that their accelerators work before the
    // dialog handling takes the key.
    for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
        if (frame->PreTranslateMessage(message)) return TRUE;

    const UINT kind = message->message;
    // Only keyboard and mouse input is offered to the dialog manager, since IsDialogMessageW
    // dispatches what it accepts.
    const bool input = (kind >= WM_KEYFIRST && kind <= WM_KEYLAST) || (kind >= WM_MOUSEFIRST && kind <= WM_MOUSELAST);
    if (!input || (message->hwnd != m_hWnd && !::IsChild(m_hWnd, message->hwnd))) return FALSE;
    // TRUE means the message has been handled completely, and the message loop must not dispatch
    // it again.
    return ::IsDialogMessageW(m_hWnd, message);
}
