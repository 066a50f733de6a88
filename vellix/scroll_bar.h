#pragma once
// Reading the control's vertical scroll bar, where the view's position lives.

#include <windows.h>

namespace vellix {

// Range, page and position of the window's vertical scroll bar; all zeros when
// the window has no scroll bar information or the call fails.
SCROLLINFO read_vertical_scroll_bar(HWND window);

} // namespace vellix
