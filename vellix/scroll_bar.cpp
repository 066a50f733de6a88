#include "vellix/scroll_bar.h"

namespace vellix {

SCROLLINFO read_vertical_scroll_bar(HWND window)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (GetScrollInfo(window, SB_VERT, &info)) return info;
    SCROLLINFO none{};
    none.cbSize = sizeof none;
    return none;
}

} // namespace vellix
