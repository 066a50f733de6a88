#pragma once
// CDesktopFrame: a chat window detached onto the desktop, a top-level frame
// with its own menu (213), toolbar and status bar around one chat view. It
// sizes and first shows itself as chat_frame.h says, records its placement
// (in screen coordinates) and, when it closes, whether its bars were showing,
// so that the target's next desktop window opens the same way. While it is in
// front it stands in for the main window as the application's active window.

#include <windows.h>

#include <memory>

#include "app/chat_frame.h"
#include "framework/frame_wnd.h"
#include "framework/menu.h"
#include "framework/status_bar.h"
#include "framework/tool_bar.h"

class favourites_submenu;

class CDesktopFrame : public CFrameWnd {
public:
    CDesktopFrame();
    ~CDesktopFrame() override;

    chat_target* target() const { return state_.target(); }
    void SavePlacement() { state_.save_placement(*this, true); }

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    // The active view's document, or the one the frame activated last.
    CDocument* GetActiveDocument() override;
    void ActivateFrame(int show = -1) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info) override;

    CStatusBar status_bar;
    CToolBar tool_bar;
    // Menu 214, whose popups the system menu shows.
    CMenu window_menu;

protected:
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnActivate(WPARAM, LPARAM);
    LRESULT OnEraseBackground(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnMove(WPARAM, LPARAM);
    LRESULT OnWindowPosChanged(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnSysCommand(WPARAM, LPARAM);
    LRESULT OnInitMenuPopup(WPARAM, LPARAM);
    LRESULT OnMeasureItem(WPARAM, LPARAM);
    LRESULT OnDrawItem(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    chat_frame_state state_;
    CDocument* active_document_ = nullptr;
    // The favourites in the Favourites popup (4) of the frame's own menu.
    std::unique_ptr<favourites_submenu> favourites_submenu_;
};
