#pragma once
// CChildFrame: a chat window inside the main window (an MDI child frame around
// one chat view). It sizes and first shows itself as chat_frame.h says, records
// its placement in the window's record, keeps the application's active frame,
// and is titled by its document, with ":n" when the document has several
// windows. It draws nothing itself: the view covers it.

#include <windows.h>

#include "app/chat_frame.h"
#include "framework/mdi.h"
#include "framework/menu.h"

class CChildFrame : public CMDIChildWnd {
public:
    // Announced to the main window's tab bar from construction until its window
    // goes (or, for a window never made, until destruction).
    CChildFrame();
    ~CChildFrame() override;

    chat_target* target() const { return state_.target(); }
    void SavePlacement() { state_.save_placement(*this, false); }

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    void ActivateFrame(int show = -1) override;
    void OnUpdateFrameTitle(BOOL add_to_title) override;
    // The shared menu's Favourites popup shows the favourites.
    void OnUpdateFrameMenu(BOOL active, CWnd* activated, HMENU alternative) override;
    using CMDIChildWnd::OnUpdateFrameMenu;
    BOOL OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info) override;

    // Menu 214, whose popups the system menu shows.
    CMenu window_menu;

    // Posted to a deactivated frame: its caption is drawn again.
    static constexpr UINT redraw_frame_message = WM_USER + 1;

protected:
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnSysCommand(WPARAM, LPARAM);
    LRESULT OnInitMenuPopup(WPARAM, LPARAM);
    LRESULT OnEraseBackground(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnMDIActivate(WPARAM, LPARAM);
    LRESULT OnRedrawFrame(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnMove(WPARAM, LPARAM);
    LRESULT OnWindowPosChanged(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // Tells the tab bar that this window no longer shows its target, once.
    void report_removed();

    chat_frame_state state_;
};

// Both frames draw nothing: the view covers their client area.
LRESULT paint_nothing(HWND window);
