/*
 * Builds both bars as children of the frame, then docks the toolbar, stopping at the first
 * failure.
 */
#include "app/frame_bars.h"

#include <iterator>

#include "res/app_ids.h"

bool create_frame_bars(CFrameWnd& frame, CToolBar& tool_bar, CStatusBar& status_bar)
{
    static constexpr UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    // LoadToolBar runs only if CreateEx succeeded, since it needs the window.
    if (!tool_bar.CreateEx(&frame, TBSTYLE_FLAT,
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY |
                               CBRS_SIZE_DYNAMIC,
                           RECT{0, 0, 0, 0}, AFX_IDW_TOOLBAR) ||
        !tool_bar.LoadToolBar(IDR_MAINFRAME))
        return false;
    if (!status_bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP, AFX_IDW_STATUS_BAR) ||
        !status_bar.SetIndicators(indicators, static_cast<int>(std::size(indicators))))
        return false;
    // The bar and the frame must both allow docking before DockControlBar can place the toolbar.
    tool_bar.EnableDocking(CBRS_ALIGN_ANY);
    frame.EnableDocking(CBRS_ALIGN_ANY);
    frame.DockControlBar(&tool_bar);
    return true;
}
