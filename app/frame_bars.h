#pragma once
// The toolbar (resource 128) and the status bar with its four indicators that
// the main frame and every desktop frame carry, docked the same way.

#include "framework/frame_wnd.h"
#include "framework/status_bar.h"
#include "framework/tool_bar.h"

// False when a bar or its resources could not be made.
bool create_frame_bars(CFrameWnd& frame, CToolBar& tool_bar, CStatusBar& status_bar);
