#pragma once
// CControlBar: a bar along one edge of a frame: the toolbar, the status bar and
// the program's own bars. The bar style (the CBRS_* bits below) is kept in the
// object, apart from the window style, whose low word belongs to the window's
// class.
//
// Layout: a bar registers with its frame when its window is created. The
// frame's RecalcLayout sends WM_SIZEPARENT to its children in creation order; a
// visible bar takes the size CalcFixedLayout asks for (clamped to the room left,
// so 32767 along a bar means "all of it") from the side its alignment names,
// and moves itself there. Docking is fixed: a bar stays on the side it was
// created or docked on; there is no floating and no dragging to another side.
//
// Commands, notifications and owner-draw requests that reach the bar and that
// its own map does not take go on to its frame. On idle the bar updates its
// items through the frame's command routing (OnUpdateCmdUI).

#include "framework/frame_wnd.h"
#include "framework/wnd.h"

#include <windows.h>

// Alignment: the side of the frame the bar sits on.
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
inline constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
// Edges drawn around the bar.
inline constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
// Behaviour
inline constexpr DWORD CBRS_FLOATING = 0x0001;        // accepted, never acted on: docking is fixed
inline constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;        // buttons show the second line of their command string
inline constexpr DWORD CBRS_FLYBY = 0x0020;           // the status bar shows the first line while hovering
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;     // accepted, not drawn: there is nothing to drag
inline constexpr DWORD CBRS_ALL = 0x0040FFFF;
// The usual combinations: an alignment and the edge facing the frame's middle.
inline constexpr DWORD CBRS_NOALIGN = 0;
inline constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

class CControlBar : public CWnd {
public:
    CControlBar() = default;
    ~CControlBar() override;

    // The space between the bar's edges and its contents. For a vertical bar the
    // left and right widths run along its top and bottom.
    void SetBorders(int left = 0, int top = 0, int right = 0, int bottom = 0);
    void SetBorders(const RECT& borders) { SetBorders(borders.left, borders.top, borders.right, borders.bottom); }

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style);
    // The sides (CBRS_ALIGN_*) the frame's DockControlBar may put the bar on.
    void EnableDocking(DWORD dock_style) { m_dwDockStyle = dock_style & CBRS_ALIGN_ANY; }
    BOOL IsFloating() const { return FALSE; }
    // Visible, counting a show or hide that a delayed ShowControlBar still holds.
    BOOL IsVisible() const;
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }

    // The size the bar wants. Stretched, a horizontal bar asks for 32767 pixels
    // of width and a vertical one for as much height.
    virtual SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal);
    // Takes the edges and the border widths from rect.
    virtual void CalcInsideRect(RECT& rect, BOOL horizontal) const;
    // Updates the bar's items (buttons, panes) through the target's routing.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disable_if_no_handler);
    // Paints a plain bar's client area; bars made of a common control paint themselves.
    virtual void DoPaint(HDC dc);
    // Draws the CBRS_BORDER_* edges inside rect and takes them from it.
    void DrawBorders(HDC dc, RECT& rect) const;

    // The frame applies a delayed show or hide at its next layout.
    void DelayShow(BOOL show);

    DWORD m_dwStyle = 0;        // CBRS_* bits
    DWORD m_dwDockStyle = 0;    // CBRS_ALIGN_* sides it may be docked to
    CFrameWnd* m_pDockSite = nullptr;
    int m_cxLeftBorder = 6;
    int m_cxRightBorder = 6;
    int m_cyTopBorder = 1;
    int m_cyBottomBorder = 1;

    static constexpr int edge_width = 2;   // one CBRS_BORDER_* edge

protected:
    // Creates the window as a status bar is created: the CBRS_* bits of style
    // stay in the bar, the window gets the rest with the common-control flags
    // that leave placing to the frame (and the size grip when the parent has a
    // sizing border), no title and an empty rectangle.
    BOOL CreateBar(const wchar_t* class_name, DWORD style, CWnd* parent, UINT id);

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnSizeParent(WPARAM, LPARAM);
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    LRESULT OnWindowPosChanging(WPARAM, LPARAM);
    LRESULT OnNcPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    // For bars whose contents sit inside their borders: the client area is the
    // window less CalcInsideRect of the bar's orientation.
    LRESULT OnNcCalcSizeInside(WPARAM, LPARAM);
    // For bars on a common control that paints itself: the message as the
    // control handles it, past the bar's own painting.
    LRESULT OnDefault(WPARAM, LPARAM) { return Default(); }

    // The frame the bar belongs to, or its parent's frame while it has none.
    CFrameWnd* owner_frame() const;

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    enum class pending_visibility { none, show, hide };

    void apply_pending_visibility();

    pending_visibility pending_ = pending_visibility::none;
};
