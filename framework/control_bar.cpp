/*
 * Gives a bar its life inside a frame: it registers when its window is created, cuts its strip out
 * of the frame's free room at each layout, paints its edges and leaves the frame when destroyed.
 * OnSizeParent drives the layout, asking CalcFixedLayout for a size, which in turn comes from the
 * insets of CalcInsideRect. The CBRS_* bits in m_dwStyle decide side, orientation and edges for
 * layout and painting alike. A delayed show or hide waits in pending_ until a layout applies it.
 * Control notifications the bar does not handle travel on to owner_frame.
 */
#include "framework/control_bar.h"

#include "framework/module_state.h"
#include "framework/standard_ids.h"

#include <commctrl.h>

#include <algorithm>

// OnNcCalcSizeInside and OnDefault are not listed: a derived bar that wants them must name them in
// its own map.
constinit const fw::message_entry CControlBar::message_entries[] = {
    fw::on_message<&CControlBar::OnCreate>(WM_CREATE),
    fw::on_message<&CControlBar::OnDestroy>(WM_DESTROY),
    fw::on_message<&CControlBar::OnSizeParent>(WM_SIZEPARENT),
    fw::on_message<&CControlBar::OnIdleUpdateCmdUI>(WM_IDLEUPDATECMDUI),
    fw::on_message<&CControlBar::OnWindowPosChanging>(WM_WINDOWPOSCHANGING),
    fw::on_message<&CControlBar::OnNcPaint>(WM_NCPAINT),
    fw::on_message<&CControlBar::OnEraseBkgnd>(WM_ERASEBKGND),
    fw::on_message<&CControlBar::OnPaint>(WM_PAINT),
};
constinit const fw::message_map CControlBar::messages{&CWnd::messages, CControlBar::message_entries};

namespace {

// A bar without any alignment counts as vertical.
bool is_horizontal(DWORD bar_style) { return (bar_style & CBRS_ORIENT_HORZ) != 0; }

// Messages a control sends to its parent: the bar passes on what it does not take.
bool is_parent_notification(UINT message)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return true;
    default:
        return false;
    }
}

} // namespace

CControlBar::~CControlBar()
{
    // Destroyed here, while the object is still a bar, so that it leaves its frame.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
    // Covers a bar that still has a dock site here, so that the frame keeps no pointer to a dead
    // object.
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

void CControlBar::SetBorders(int left, int top, int right, int bottom)
{
    // Only stores the widths; nothing is laid out or repainted until something else asks for it.
    m_cxLeftBorder = left;
    m_cyTopBorder = top;
    m_cxRightBorder = right;
    m_cyBottomBorder = bottom;
}

void CControlBar::SetBarStyle(DWORD style)
{
    if (m_dwStyle == style) return;
    m_dwStyle = style;
    // SWP_FRAMECHANGED makes the system recalculate the non-client area, where the edges may lie.
    // The bar is not moved: a new alignment takes effect at the frame's next layout.
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL CControlBar::IsVisible() const
{
    // A waiting request outranks the window's real state, so callers see what the next layout will
    // bring.
    if (pending_ == pending_visibility::show) return TRUE;
    if (pending_ == pending_visibility::hide) return FALSE;
    return m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
}

void CControlBar::DelayShow(BOOL show)
{
    // Asking for the state the window already has cancels an opposite request: on a visible bar, a
    // delayed hide followed by a delayed show leaves nothing pending. A bar without a window
    // counts as hidden.
    const bool visible = m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
    if ((show != FALSE) == visible)
        pending_ = pending_visibility::none;
    else
        pending_ = show ? pending_visibility::show : pending_visibility::hide;
}

void CControlBar::apply_pending_visibility()
{
    // Without a window the request is kept for later.
    if (pending_ == pending_visibility::none || !m_hWnd) return;
    const bool show = pending_ == pending_visibility::show;
    // Cleared before SetWindowPos, whose messages may lead back to IsVisible.
    pending_ = pending_visibility::none;
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

SIZE CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    // Starting from an empty rectangle, the insets drive right and bottom below zero, and the
    // differences give the size. With the default borders and CBRS_BORDER_BOTTOM, a horizontal bar
    // gets left 6, right -6, top 1, bottom -3: 12 by 4, or 32767 by 4 when stretched.
    RECT inside{0, 0, 0, 0};
    CalcInsideRect(inside, horizontal);
    // The insets make the size of an empty bar.
    SIZE size{inside.left - inside.right, inside.top - inside.bottom};
    if (stretch) {
        if (horizontal)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

void CControlBar::CalcInsideRect(RECT& rect, BOOL horizontal) const
{
    // The edges belong to real sides and do not turn with the bar; only the border widths below
    // do. The result may be inverted when rect is smaller than the insets, so callers must allow
    // for that.
    if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += edge_width;
    if (m_dwStyle & CBRS_BORDER_TOP) rect.top += edge_width;
    if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= edge_width;
    if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= edge_width;
    if (horizontal) {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
    } else {
        // Turned a quarter: the default widths of 6 and 1 give a vertical bar 1 at its left and
        // right and 6 at its top and bottom.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
    }
}

// A plain bar has no items to update; bars with buttons or panes override this.
void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::DrawBorders(HDC dc, RECT& rect) const
{
    UINT sides = 0;
    if (m_dwStyle & CBRS_BORDER_LEFT) sides |= BF_LEFT;
    if (m_dwStyle & CBRS_BORDER_TOP) sides |= BF_TOP;
    if (m_dwStyle & CBRS_BORDER_RIGHT) sides |= BF_RIGHT;
    if (m_dwStyle & CBRS_BORDER_BOTTOM) sides |= BF_BOTTOM;
    // BF_ADJUST shrinks rect by the edges drawn; with no sides set, rect is left as it was.
    if (sides) DrawEdge(dc, &rect, EDGE_ETCHED, sides | BF_ADJUST);
}

void CControlBar::DoPaint(HDC dc)
{
    RECT client;
    GetClientRect(&client);
    RECT window;
    GetWindowRect(&window);
    // Without a non-client area of their own the edges are drawn here.
    if (client.right == window.right - window.left && client.bottom == window.bottom - window.top)
        DrawBorders(dc, client);
}

BOOL CControlBar::CreateBar(const wchar_t* class_name, DWORD style, CWnd* parent, UINT id)
{
    m_dwStyle = style & CBRS_ALL;
    // The bar bits must be masked out first, because they share the low word with the control's
    // own flags: CBRS_BORDER_LEFT and SBARS_SIZEGRIP are both 0x0100.
    DWORD window_style = (style & ~CBRS_ALL) | WS_CHILD | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER |
                         CCS_NORESIZE;
    if (parent && (parent->GetStyle() & WS_THICKFRAME)) window_style |= SBARS_SIZEGRIP;
    return CWnd::CreateEx(0, class_name, nullptr, window_style, RECT{0, 0, 0, 0}, parent, id);
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCTW& cs)
{
    // Only a bar that names no window class gets this one. Creation is refused if there is still
    // no class name afterwards.
    if (!cs.lpszClass)
        cs.lpszClass = fw::register_window_class(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    cs.style |= WS_CLIPSIBLINGS;
    return cs.lpszClass != nullptr;
}

CFrameWnd* CControlBar::owner_frame() const
{
    // The dock site comes first, as the frame the bar is registered with. The result can be null,
    // so callers check it.
    if (m_pDockSite) return m_pDockSite;
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParentWnd())) return frame;
    return GetParentFrame();
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!is_parent_notification(message)) return CWnd::WindowProc(message, wparam, lparam);
    LRESULT result = 0;
    // The bar's own map gets the first chance, and its result goes straight back to the control.
    // The frame is asked only when it has a window; otherwise the system's default applies.
    if (OnWndMsg(message, wparam, lparam, &result)) return result;
    if (CFrameWnd* frame = owner_frame(); frame && frame->GetSafeHwnd())
        return frame->SendMessage(message, wparam, lparam);
    return DefWindowProc(message, wparam, lparam);
}

LRESULT CControlBar::OnCreate(WPARAM, LPARAM)
{
    // The default handling must succeed before the bar registers, or the frame would list a bar
    // whose creation failed.
    if (Default() == -1) return -1;
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParentWnd())) frame->AddControlBar(this);
    return 0;
}

LRESULT CControlBar::OnDestroy(WPARAM, LPARAM)
{
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    // A window created later for the same object must not inherit an old request.
    pending_ = pending_visibility::none;
    return Default();
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lparam)
{
    auto* layout = reinterpret_cast<fw::size_parent_params*>(lparam);
    // A delayed show or hide takes effect with the first real layout.
    if (layout->defer) apply_pending_visibility();
    // A hidden or unaligned bar takes no room. IsVisible counts a pending request, so a layout
    // without defer already measures the coming state.
    if (!IsVisible() || !(m_dwStyle & CBRS_ALIGN_ANY)) return 0;

    RECT& room = layout->rect;
    // Kept at zero or more, since std::clamp needs an upper bound not below the lower one.
    const LONG room_width = std::max(0L, room.right - room.left);
    const LONG room_height = std::max(0L, room.bottom - room.top);
    const bool horizontal = is_horizontal(m_dwStyle);
    SIZE size = CalcFixedLayout(layout->stretch, horizontal);
    size.cx = std::clamp(size.cx, 0L, room_width);
    size.cy = std::clamp(size.cy, 0L, room_height);

    // Placed at the top left corner, which suits top and left bars; the other two cases move it.
    // In a room of 800 by 600, a top bar asking for 32767 by 28 gets 0, 0, 800, 28, and room.top
    // becomes 28 for the next bar.
    RECT bar{room.left, room.top, room.left + size.cx, room.top + size.cy};
    if (m_dwStyle & CBRS_ALIGN_TOP) {
        room.top += size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        bar.top = room.bottom - size.cy;
        bar.bottom = room.bottom;
        room.bottom -= size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
        room.left += size.cx;
    } else {
        // Only right alignment is left here, as bars without a side returned above.
        bar.left = room.right - size.cx;
        bar.right = room.right;
        room.right -= size.cx;
    }
    // Thicknesses add up across the bars, while along their length the longest one counts.
    if (horizontal) {
        layout->total.cy += size.cy;
        layout->total.cx = std::max(layout->total.cx, size.cx);
    } else {
        layout->total.cx += size.cx;
        layout->total.cy = std::max(layout->total.cy, size.cy);
    }
    fw::reposition_window(*layout, m_hWnd, bar);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wparam, LPARAM)
{
    // Looks at the real window style, not at a pending request: items nobody can see yet need no
    // update.
    if (!(GetStyle() & WS_VISIBLE)) return 0;
    if (CFrameWnd* frame = owner_frame()) OnUpdateCmdUI(frame, wparam != 0);
    return 0;
}

LRESULT CControlBar::OnWindowPosChanging(WPARAM, LPARAM lparam)
{
    // The default handling runs first because it may alter the size that is compared below.
    const LRESULT result = Default();
    auto* position = reinterpret_cast<WINDOWPOS*>(lparam);
    if (!position || (position->flags & SWP_NOSIZE) || !(m_dwStyle & CBRS_BORDER_ANY)) return result;
    RECT window;
    GetWindowRect(&window);
    // The edges move with the size: the old ones must not stay behind.
    if (position->cx != window.right - window.left || position->cy != window.bottom - window.top)
        position->flags |= SWP_FRAMECHANGED;
    return result;
}

LRESULT CControlBar::OnNcPaint(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    RECT window;
    GetWindowRect(&window);
    RECT client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // With no non-client area, DoPaint draws the edges instead, so they are never drawn twice.
    if (EqualRect(&window, &client)) return result;

    // A window DC starts at the window's corner, not the screen's. The client rectangle must be
    // shifted first, because the next call sets window.left and window.top to zero.
    OffsetRect(&client, -window.left, -window.top);
    OffsetRect(&window, -window.left, -window.top);
    if (const HDC dc = GetWindowDC(m_hWnd)) {
        // Keeps the fill below off the client area, which has its own painting.
        ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
        FillRect(dc, &window, GetSysColorBrush(COLOR_BTNFACE));
        DrawBorders(dc, window);
        ReleaseDC(m_hWnd, dc);
    }
    return result;
}

LRESULT CControlBar::OnEraseBkgnd(WPARAM wparam, LPARAM)
{
    RECT client;
    GetClientRect(&client);
    FillRect(reinterpret_cast<HDC>(wparam), &client, GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

LRESULT CControlBar::OnPaint(WPARAM, LPARAM)
{
    PAINTSTRUCT paint;
    if (const HDC dc = BeginPaint(m_hWnd, &paint)) {
        DoPaint(dc);
        EndPaint(m_hWnd, &paint);
    }
    return 0;
}

LRESULT CControlBar::OnNcCalcSizeInside(WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = Default();
    // The message carries a structure or a bare rectangle depending on wparam; in both cases the
    // rectangle is changed in place and becomes the client area.
    RECT& client = wparam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : *reinterpret_cast<RECT*>(lparam);
    CalcInsideRect(client, is_horizontal(m_dwStyle));
    // A bar smaller than its insets would give an inverted rectangle. At width 10 with 6 on each
    // side, left is 6 and right 4, so right is raised to 6 and the area is empty.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return result;
}
