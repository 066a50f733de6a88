#pragma once
// CWnd: a permanent C++ object attached to one window. Messages reach it through
// the framework's one window procedure: WindowProc -> OnWndMsg (message map,
// commands, notifications, reflection) -> DefWindowProc, which hands the message
// to the window's previous procedure with the character set of the window.
//
// Ownership: a window created for an object (CreateEx, or any creation under
// fw::creation_hook) belongs to it: the object's destructor destroys a window
// that still exists. An attached or subclassed window does not: the destructor
// only lets go of it. PostNcDestroy runs once the window is gone, and exactly
// once when a creation fails; an object may `delete this` there, also from
// inside one of its own handlers: the deletion then waits until the object's
// outermost dispatch ends.
//
// No exception leaves the window procedure: one thrown by a handler is reported
// to the warning sink (fw::set_warning_sink) and the message gets its default
// processing. Other callbacks handed to Win32 go through fw::call_guarded.

#include "framework/cmd_target.h"
#include "framework/cstring.h"
#include "framework/thread_state.h"

#include <windows.h>

#include <new>

// GCC takes CWnd's destroying operator delete for a deallocation function and
// warns when a class derived from CWnd through a second base deletes itself
// (the CWnd part does not start at the object's address). The operator finds
// the whole object itself, so the warning does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif

class CDataExchange;
class CFrameWnd;
class CWnd;

namespace fw {

// The procedure installed on every window that has an object.
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// Arms the thread's creation hook for one window: the next window created on
// this thread (the system's input-method and helper windows aside) is attached to `wnd` and given
// the framework's procedure before it receives WM_NCCREATE. Wrap CreateWindowEx,
// CreateDialog*, WM_MDICREATE and the like in one.
class creation_hook {
public:
    explicit creation_hook(CWnd& wnd);
    creation_hook(const creation_hook&) = delete;
    creation_hook& operator=(const creation_hook&) = delete;
    ~creation_hook();

    bool attached() const;

private:
    CWnd& wnd_;
    CWnd* outer_;
};

// Keeps the window, a top-level one shown on top of all (WS_EX_TOPMOST), in
// front on the screen until it is destroyed, whichever window of the thread the
// keyboard goes to. Under Wine's virtual desktop a window the keyboard goes
// into is raised on the screen above every other, those on top of all
// included, while the system's order keeps the window on top of all first and
// so never raises it again: once the keyboard has gone into a window that is
// not the kept one or one it owns, the kept window is raised again.
void keep_on_top(CWnd& wnd);

// Holds off the deletion of a window object while one of its handlers runs
// outside a message to its own window (a command its frame routes to it), as
// the object's own dispatches do: a deletion meanwhile waits for the guard.
class dispatch_guard {
public:
    explicit dispatch_guard(CWnd& wnd);
    dispatch_guard(const dispatch_guard&) = delete;
    dispatch_guard& operator=(const dispatch_guard&) = delete;
    ~dispatch_guard();

private:
    dispatch_frame frame_;
};

} // namespace fw

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    // Deleting a window object while one of its messages is still being handled
    // only marks it; the dispatch that ends last deletes it.
    void operator delete(CWnd* wnd, std::destroying_delete_t);

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The permanent object attached to a window, or null. No temporary objects
    // are made for windows without one; compare windows by HWND.
    static CWnd* FromHandlePermanent(HWND window);
    static CWnd* FromHandle(HWND window) { return FromHandlePermanent(window); }

    // Creation
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    virtual BOOL CreateEx(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name, DWORD style,
                          int x, int y, int width, int height, HWND parent, HMENU menu_or_id,
                          void* param = nullptr);
    BOOL CreateEx(DWORD ex_style, const wchar_t* class_name, const wchar_t* window_name, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    virtual BOOL Create(const wchar_t* class_name, const wchar_t* window_name, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* param = nullptr);
    virtual BOOL DestroyWindow();

    // Attaching without creating
    BOOL Attach(HWND window);      // maps the window to this object; the procedure stays
    HWND Detach();
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);   // TRUE again when already on that control
    HWND UnsubclassWindow();
    virtual void PreSubclassWindow() {}
    virtual void PostNcDestroy() {}

    // Message handling
    virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Default();   // DefWindowProc with the message being dispatched
    static const MSG* GetCurrentMessage();   // the message being dispatched on this thread, or null
    virtual BOOL OnCommand(WPARAM wparam, LPARAM lparam);
    virtual BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result);
    // A notification or request about this control, offered before its parent's map.
    virtual BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* message);
    // Offers the message to the objects from msg->hwnd up through its parents,
    // ending with `stop` or the top-level window; TRUE at the first that takes it.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* message);

    // The class-wide previous procedure, used only for a window whose own
    // previous procedure is unknown; subclass_window fills the slot it is given.
    // Wrapper classes of other classes' windows may return a slot of their own.
    virtual WNDPROC* GetSuperWndProcAddr();
    WNDPROC GetPreviousWindowProc() const { return previous_proc_; }

    // Messages
    LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wparam = 0, LPARAM lparam = 0, BOOL deep = TRUE) const;

    // State and geometry
    BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(HWND window) const { return ::IsChild(m_hWnd, window); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) const;
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE) const;
    BOOL SetWindowPos(HWND insert_after, int x, int y, int cx, int cy, UINT flags) const;
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
    void ClientToScreen(RECT* rect) const;
    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, rect, erase); }
    void UpdateWindow() const { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swp_flags = 0) const;
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swp_flags = 0) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int id) const;

    // Relatives: HWNDs, since only permanent objects exist.
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND GetTopLevelParent() const;
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    CWnd* GetParentWnd() const { return FromHandlePermanent(GetParent()); }
    // The nearest frame window object among the ancestors, and the outermost one.
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;

    // Dialog data exchange: DoDataExchange moves values between the controls and
    // the object's members; UpdateData runs it (save: controls to members, with
    // validation) and returns FALSE when a validation failed. Control
    // notifications to this window are dropped while it runs.
    virtual void DoDataExchange(CDataExchange*) {}
    BOOL UpdateData(BOOL save_and_validate = TRUE);

    // Text and font
    void SetWindowText(const wchar_t* text) const { ::SetWindowTextW(m_hWnd, text); }
    int GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetFont(HFONT font, BOOL redraw = TRUE) const;
    HFONT GetFont() const;
    void SetDlgItemText(int id, const wchar_t* text) const { ::SetDlgItemTextW(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL is_signed = TRUE) const { ::SetDlgItemInt(m_hWnd, id, value, is_signed); }
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL is_signed = TRUE) const;
    void CheckDlgButton(int id, UINT check) const { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

    // Focus, capture, activation
    HWND SetFocus() const { return ::SetFocus(m_hWnd); }
    static HWND GetFocus() { return ::GetFocus(); }
    HWND SetCapture() const { return ::SetCapture(m_hWnd); }
    static HWND GetCapture() { return ::GetCapture(); }
    BOOL SetForegroundWindow() const { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() const { ::BringWindowToTop(m_hWnd); }
    HWND SetActiveWindow() const { return ::SetActiveWindow(m_hWnd); }

    // Timers, menus, icons
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC function = nullptr) const;
    BOOL KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }
    HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
    BOOL SetMenu(HMENU menu) const { return ::SetMenu(m_hWnd, menu); }
    void DrawMenuBar() const { ::DrawMenuBar(m_hWnd); }
    HMENU GetSystemMenu(BOOL revert) const { return ::GetSystemMenu(m_hWnd, revert); }
    HICON SetIcon(HICON icon, BOOL big) const;
    HICON GetIcon(BOOL big) const;
    BOOL FlashWindowEx(DWORD flags, UINT count, DWORD timeout) const;   // through the test seam

    int MessageBox(const wchar_t* text, const wchar_t* caption = nullptr, UINT type = MB_OK) const;

    const fw::message_map* GetMessageMap() const override { return &messages; }
    static const fw::message_map messages;

private:
    friend LRESULT CALLBACK fw::window_procedure(HWND, UINT, WPARAM, LPARAM) noexcept;
    friend class fw::creation_hook;
    friend struct window_internals;
    friend BOOL subclass_window(HWND window, CWnd* wrapper, WNDPROC* super_proc);

    bool install_procedure(bool ansi);
    void restore_procedure();
    bool dispatch_ctlcolor(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

    WNDPROC previous_proc_ = nullptr;  // the procedure this object's procedure replaced
    bool owns_window_ = false;         // created by CreateEx: destroyed with the object
    int dispatch_depth_ = 0;           // running dispatches of this object's messages
    bool delete_pending_ = false;
    bool deleting_ = false;
};

namespace fw {

// Makes the window of `wnd` with `create` (CreateWindowEx, CreateDialog*,
// WM_MDICREATE, ...) under a creation hook. Null when the creation failed or
// the window was destroyed while it was being made (the dialog functions then
// still return its handle): the object has then had its one PostNcDestroy
// (through WM_NCDESTROY when a window existed, else here) and may be gone.
template <class Create>
HWND create_attached(CWnd& wnd, Create&& create)
{
    HWND window = nullptr;
    bool attached = false;
    {
        creation_hook hook(wnd);
        window = create();
        attached = hook.attached();
    }
    if (window && !IsWindow(window)) window = nullptr;
    if (!window && !attached) wnd.PostNcDestroy();
    return window;
}

// A window's whole text into `text`; the number of characters copied.
int get_window_text(HWND window, CString& text);

} // namespace fw
