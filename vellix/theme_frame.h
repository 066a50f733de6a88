#pragma once
// The frame of a control with WS_EX_CLIENTEDGE: the system's two-pixel sunken
// edge overpainted as a one-pixel line in the colour of a themed edit control's
// border with a one-pixel ring of the window colour inside it.

#include <windows.h>

namespace vellix {

// The border colour of a themed edit control, fetched anew each time so a
// change of visual style shows at the next frame painting; COLOR_WINDOWFRAME
// when there are no visual styles, no theme for the window or no such colour.
COLORREF theme_border_colour(HWND window);

// Paints the frame over what the system has painted, into a device context of
// the whole window.
void paint_themed_frame(HWND window, HDC window_dc);

// WM_NCPAINT of the control, the update region (wParam) honoured. A frame of
// the border, the client edge and the vertical bar alone is painted by the
// control, the bar with it (scroll_bar_painter.h) unless draw_bar is false or
// the bar cannot be drawn as the system would; any other frame is the
// system's, with the themed client edge over it.
LRESULT paint_frame(HWND window, HRGN region, bool draw_bar);

// The file name of the visual-styles library. Each build of the library
// defines it; a test build names one that does not exist.
extern const char visual_styles_library[];

} // namespace vellix
