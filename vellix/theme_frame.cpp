/*
 * Paints the non-client frame, either wholly by itself or over what the system has drawn.
 * paint_frame first tries paint_own_frame, which declines before drawing anything if the window's
 * styles, the bar or the device context do not allow it; DefWindowProcA then does the work. Both
 * routes put the themed edge on with paint_themed_frame. Drawing uses window coordinates, with the
 * origin at the window's top left corner, and no state is kept between calls.
 */
#include "vellix/theme_frame.h"

#include "vellix/gdi_handles.h"
#include "vellix/scroll_bar_painter.h"
#include "vellix/visual_styles.h"

#include <vssym32.h>

#include <optional>

namespace vellix {

COLORREF theme_border_colour(HWND window)
{
    const visual_styles& styles = visual_styles::get();
    // Set first as the fallback, since styles.colour writes to it only on success.
    COLORREF colour = GetSysColor(COLOR_WINDOWFRAME);
    if (const visual_styles::theme theme = styles.open(window, L"EDIT"))
        styles.colour(theme.get(), EP_BACKGROUNDWITHBORDER, EBWBS_NORMAL, TMT_BORDERCOLOR, colour);
    return colour;
}

void paint_themed_frame(HWND window, HDC dc)
{
    RECT bounds;
    if (!GetWindowRect(window, &bounds)) return;
    RECT frame{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    const unique_gdi_object<HBRUSH> border(CreateSolidBrush(theme_border_colour(window)));
    FrameRect(dc, &frame, border.get());
    // FrameRect draws one pixel wide inside the rectangle, so shrinking by one puts the ring next
    // to the line. In a window 300 wide they take columns 0 and 299, then 1 and 298.
    InflateRect(&frame, -1, -1);
    const unique_gdi_object<HBRUSH> ring(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
    FrameRect(dc, &frame, ring.get());
}

namespace {

// A child with at most a one-pixel border, a client edge and a vertical bar.
bool plain_child_frame(HWND window)
{
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // A caption is ruled out too, because WS_CAPTION contains WS_DLGFRAME.
    return (style & WS_CHILD) && (style & WS_VSCROLL) && !(style & (WS_DLGFRAME | WS_THICKFRAME | WS_HSCROLL)) &&
           !(ex_style & (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_STATICEDGE | WS_EX_LAYOUTRTL));
}

// The update region in window coordinates; null for the whole window.
unique_gdi_object<HRGN> window_clip(HWND window, HRGN region)
{
    // WM_NCPAINT may pass 1 in place of a region to mean the whole window; it is no handle and
    // must not reach CombineRgn.
    if (region == reinterpret_cast<HRGN>(1) || !region) return {};
    RECT bounds{};
    unique_gdi_object<HRGN> clip(CreateRectRgn(0, 0, 0, 0));
    // The region is copied because the shift below would otherwise alter the one that came with
    // the message. On failure the result is null and painting goes unclipped.
    if (!clip || !GetWindowRect(window, &bounds) || CombineRgn(clip.get(), region, nullptr, RGN_COPY) == ERROR)
        return {};
    // The update region arrives in screen coordinates, while the window's device context counts
    // from its own corner.
    OffsetRgn(clip.get(), -bounds.left, -bounds.top);
    return clip;
}

bool paint_own_frame(HWND window, HRGN region)
{
    if (!plain_child_frame(window)) return false;
    const std::optional<vertical_bar_drawing> bar = vertical_bar_drawing::prepare(window);
    if (!bar) return false;
    const window_dc dc(window, window_dc::area::whole_window);
    if (!dc.get()) return false;
    // SelectClipRgn takes a copy, so the region may be destroyed at the end of this statement.
    if (const unique_gdi_object<HRGN> clip = window_clip(window, region)) SelectClipRgn(dc.get(), clip.get());

    RECT bounds{};
    GetWindowRect(window, &bounds);
    RECT frame{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if (style & WS_BORDER) {
        // The system owns this brush, so it is not deleted, unlike those made in
        // paint_themed_frame.
        FrameRect(dc.get(), &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&frame, -1, -1);
    }
    if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
        DrawEdge(dc.get(), &frame, EDGE_SUNKEN, BF_RECT);
        paint_themed_frame(window, dc.get());
    }
    bar->draw(dc.get());
    return true;
}

} // namespace

LRESULT paint_frame(HWND window, HRGN region, bool draw_bar)
{
    if (draw_bar && paint_own_frame(window, region)) return 0;
    const LRESULT drawn = DefWindowProcA(window, WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
    // Without a client edge there is nothing to overpaint, and the system's result is passed on.
    if (!(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return drawn;
    const window_dc dc(window, window_dc::area::whole_window);
    if (dc.get()) paint_themed_frame(window, dc.get());
    return 0;
}

} // namespace vellix
