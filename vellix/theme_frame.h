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

// Paints the frame over what DefWindowProcA has painted.
void paint_themed_frame(HWND window);

// The file name of the visual-styles library. Each build of the library
// defines it; a test build names one that does not exist.
extern const char visual_styles_library[];

} // namespace vellix
