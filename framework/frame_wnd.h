#pragma once
// CFrameWnd: a top-level window around one or more views, with a menu,
// accelerators, an icon and a title from one resource id, and the command
// routing of the document/view model: a command goes to the active view (and
// through it to its document), then to the frame, then to the application.
//
// Layout: RecalcLayout asks every child window object in turn, in creation
// order, with WM_SIZEPARENT (an fw::size_parent_params) for the room it takes
// along the edges, then gives what is left to the pane AFX_IDW_PANE_FIRST.
// Control bars (control_bar.h) answer WM_SIZEPARENT and register with their
// frame, which finds them by object: the pane's id lies inside the bars' id
// range. The View menu's bar commands (a bar's id) show and hide the bar.
// Frames that hold others (MDI) route further by overriding OnCmdMsg,
// GetActiveFrame, GetDefaultAccelerator and OnUpdateFrameMenu.
//
// A frame lives on the heap and deletes itself when its window is destroyed.
// Destroying the application's main window ends the message loop.

#include "framework/cstring.h"
#include "framework/standard_ids.h"
#include "framework/wnd.h"

#include <windows.h>

#include <vector>

class CControlBar;
class CCreateContext;
class CDocument;
class CView;

namespace fw {

// lParam of WM_SIZEPARENT. A bar takes its room from `rect` (the parent's client
// area not yet taken) and moves itself with DeferWindowPos on `defer` (null
// while the layout is only measured); `total` collects the bars' sizes.
struct size_parent_params {
    HDWP defer = nullptr;
    RECT rect{};
    SIZE total{};
    BOOL stretch = TRUE;
};

// The first line of a command's string (the prompt; the second is the tip);
// empty when there is no string.
CString command_prompt(UINT id);

// Moves a window to rect (its parent's client coordinates) with the layout's
// deferred positioning, unless it is there already or the layout only measures.
void reposition_window(size_parent_params& layout, HWND window, const RECT& rect);

} // namespace fw

class CFrameWnd : public CWnd {
public:
    enum reposition_flags : UINT { reposDefault = 0, reposQuery = 1, reposExtra = 2 };
    enum idle_flags : UINT { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };

    // The system's default position and size.
    static const RECT rectDefault;

    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame with the menu, icon (through a window class of its own),
    // accelerators and title (the first line of the string) of resource_id. The
    // context, when given, makes the frame's view.
    virtual BOOL LoadFrame(UINT resource_id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    using CWnd::Create;
    virtual BOOL Create(const wchar_t* class_name, const wchar_t* title, DWORD style = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* parent = nullptr, const wchar_t* menu_name = nullptr,
                        DWORD ex_style = 0, CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL LoadAccelTable(UINT resource_id);

    // Views
    CView* GetActiveView() const { return m_pViewActive; }
    // The view that gets the commands; the old one is told first, the new one
    // when notify is set.
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame whose view is active: this one, or an inner frame of an MDI frame.
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    // Activates the first pane as the view, sends WM_INITIALUPDATE to the
    // frame's windows, shows the frame (with the program's show command for the
    // first frame of a program without a main window) and names it.
    void InitialUpdateFrame(CDocument* document, BOOL make_visible);
    // Shows and raises the frame; -1 shows a hidden frame and restores a
    // minimised one.
    virtual void ActivateFrame(int show = -1);

    // Layout
    virtual void RecalcLayout(BOOL notify = TRUE);
    void RepositionBars(UINT first_id, UINT last_id, UINT left_over_id, UINT flags = reposDefault,
                        RECT* param = nullptr, const RECT* client = nullptr, BOOL stretch = TRUE);
    void DelayRecalcLayout(BOOL notify = TRUE) { m_nIdleFlags |= idleLayout | (notify ? UINT{idleNotify} : 0u); }

    // Control bars. A bar adds itself when its window is created and leaves
    // when it is destroyed.
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    CControlBar* GetControlBar(UINT id) const;   // the first bar with that id
    // Shows or hides a bar and lays the frame out again, at once or (delay) at
    // the next idle update.
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // The sides (CBRS_ALIGN_*) bars may be docked to. Docking is fixed:
    // DockControlBar puts a bar on one side (AFX_IDW_DOCKBAR_*, or 0 for the
    // side it names itself, else the first side both allow), where it stays.
    void EnableDocking(DWORD dock_style);
    void DockControlBar(CControlBar* bar, UINT dock_bar_id = 0);

    // The status bar, whose first pane shows prompts; null when there is none.
    CWnd* GetMessageBar() const;
    void SetMessageText(const wchar_t* text) const;
    // The first line of the string (the prompt); the idle message when id is
    // AFX_IDS_IDLEMESSAGE.
    void SetMessageText(UINT id) const;

    // Title: with FWS_ADDTOTITLE the active document's title (and ":n" when the
    // document has several frames) joins the frame's own title.
    virtual void OnUpdateFrameTitle(BOOL add_to_title);
    void UpdateFrameTitleForDocument(const wchar_t* document_name);
    void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const wchar_t* title) { m_strTitle = title; }

    // Puts the alternative menu (the frame's default when null) into the frame.
    virtual void OnUpdateFrameMenu(HMENU alternative);
    virtual HACCEL GetDefaultAccelerator() { return m_hAccelTable; }

    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info) override;
    void PostNcDestroy() override;

    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    UINT m_nIDHelp = 0;
    int m_nWindow = -1;   // the frame's number among its document's frames; 0 alone
    CString m_strTitle;
    BOOL m_bAutoMenuEnable = TRUE;   // menu items without a handler are grayed
    UINT m_nIdleFlags = 0;

protected:
    // Creates the context's view; FALSE fails the frame's creation.
    virtual BOOL OnCreateClient(CREATESTRUCTW* cs, CCreateContext* context);
    int OnCreateHelper(CREATESTRUCTW* cs, CCreateContext* context);
    // Where the window is made for `rect`: the system's default place and size
    // for rectDefault.
    struct creation_bounds {
        int x, y, width, height;
    };
    static creation_bounds creation_bounds_of(const RECT& rect);
    // For LoadFrame: the title from the first line of resource_id's string (kept
    // when there is none), and a window class with its icon.
    const wchar_t* load_title_and_window_class(UINT resource_id);

    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnSetFocus(WPARAM, LPARAM);
    LRESULT OnActivate(WPARAM, LPARAM);
    LRESULT OnInitMenuPopup(WPARAM, LPARAM);
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    LRESULT OnQueryEndSession(WPARAM, LPARAM);
    LRESULT OnEndSession(WPARAM, LPARAM);
    LRESULT OnSetMessageString(WPARAM, LPARAM);
    // The bar toggles: a command with a bar's id shows or hides it.
    BOOL OnBarCheck(UINT id);
    void OnUpdateControlBarMenu(CCmdUI* cmd_ui);
    void OnUpdateKeyIndicator(CCmdUI* cmd_ui);
    // A toolbar button's tip: the second line of its command's string.
    void OnToolTipText(UINT id, NMHDR* header, LRESULT* result);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    CView* m_pViewActive = nullptr;
    bool in_recalc_layout_ = false;
    std::vector<CControlBar*> control_bars_;   // in the order they were created
    DWORD dock_style_ = 0;
    CString tooltip_text_;
};
