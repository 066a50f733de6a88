#pragma once
// The multiple-document frames. CMDIFrameWnd is a main frame whose pane is the
// system's MDI client; CMDIChildWnd is a frame inside that client, made by a
// document template like any other frame.
//
// Menus: the frame shows its own menu (m_hMenuDefault) while no child is
// active. An active child puts its template's shared menu into the frame (with
// the shared menu's "Window" popup as the list of windows) and the frame's own
// menu comes back when the last child goes. The shared menus belong to the
// templates: neither a child nor the frame destroys them.
//
// Routing: a command reaches the active child (its view, document, the child
// and the application) before the frame; the frame's accelerators are the
// active child's table, then the system's MDI keys, then its own table.

#include "framework/frame_wnd.h"

#include <windows.h>

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd() = default;

    HWND m_hWndMDIClient = nullptr;

    // Makes the MDI client (the pane, id AFX_IDW_PANE_FIRST). OnCreateClient
    // does this with the "Window" popup of the frame's menu.
    virtual BOOL CreateClient(CREATESTRUCTW* cs, HMENU window_menu);
    // The popup of a menu that holds the window commands (ID_WINDOW_NEW to
    // ID_WINDOW_TILE_VERT), searched from the last popup; null when none does.
    static HMENU GetWindowMenuPopup(HMENU menu);

    // The active child, or null; maximised tells whether it is maximised.
    CMDIChildWnd* MDIGetActive(BOOL* maximised = nullptr) const;
    void MDIActivate(HWND child) const;
    void MDINext() const;
    void MDIPrev() const;
    void MDICascade(UINT how = 0) const;
    void MDITile(UINT how = MDITILE_HORIZONTAL) const;
    void MDIIconArrange() const;
    void MDIMaximize(HWND child) const;
    void MDIRestore(HWND child) const;
    // Puts a menu into the frame through the client; returns the previous one.
    HMENU MDISetMenu(HMENU frame_menu, HMENU window_menu) const;

    CFrameWnd* GetActiveFrame() override;
    HACCEL GetDefaultAccelerator() override;
    // The active child's menu, or (alternative or) the frame's own.
    void OnUpdateFrameMenu(HMENU alternative) override;
    void OnUpdateFrameTitle(BOOL add_to_title) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

protected:
    BOOL OnCreateClient(CREATESTRUCTW* cs, CCreateContext* context) override;

    // Another frame for the active child's document.
    void OnWindowNew();
    BOOL OnMDIWindowCmd(UINT id);
    void OnUpdateMDIWindowCmd(CCmdUI* cmd_ui);
    // The bars are laid out by the frame; the client must not be stretched over
    // them by the default frame procedure.
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd() = default;

    // The shared menu and accelerators of the context's template; the MDI frame
    // is parent when it is one, else the application's main window.
    // Without WS_VISIBLE the child stays hidden until ActivateFrame.
    BOOL LoadFrame(UINT resource_id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    // Created through the frame's MDI client; visible (and maximised or
    // minimised) as the style says.
    BOOL Create(const wchar_t* class_name, const wchar_t* title,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                CMDIFrameWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    // Through the MDI client, which then activates another child.
    BOOL DestroyWindow() override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate() const;
    void MDIDestroy() const;
    void MDIMaximize() const;
    void MDIRestore() const;

    // -1 keeps the state of the active child (maximised with it). A command
    // that must not activate (SW_SHOWNA, SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE,
    // SW_MINIMIZE) leaves the previously active child active and focused.
    void ActivateFrame(int show = -1) override;
    // The frame's title first; then, with FWS_ADDTOTITLE, the document's title
    // and window number (or the frame's own title).
    void OnUpdateFrameTitle(BOOL add_to_title) override;
    // active: this child becomes active (activated is it); not active with no
    // other child activated: the last child goes, the frame's menu returns.
    virtual void OnUpdateFrameMenu(BOOL active, CWnd* activated, HMENU alternative);
    void OnUpdateFrameMenu(HMENU alternative) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

    HMENU m_hMenuShared = nullptr;   // the template's; never destroyed here

protected:
    LRESULT OnCreate(WPARAM, LPARAM);
    // WM_MDIACTIVATE: the views are told, the title and the frame's menu follow.
    LRESULT OnMDIActivate(WPARAM, LPARAM);
    LRESULT OnMouseActivate(WPARAM, LPARAM);
    // The active child maximised or restored: the frame's title follows. The
    // system joins a maximised child's title to the frame's text, which the
    // frame may have set while the child, activated before it was maximised
    // (a switch from a maximised child), was not yet maximised.
    LRESULT OnSize(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    HWND client() const;
    // A WM_MDI* request about this child to its client, while it has one.
    void send_to_client(UINT message) const;

    // Which child was active, and where the focus was, before this one was
    // made: the system may activate a new child before it is shown.
    HWND active_before_creation_ = nullptr;
    HWND focus_before_creation_ = nullptr;
    bool shown_once_ = false;
    bool maximised_ = false;   // at the last WM_SIZE that was not a minimise
};
