// Painting of the client area. Not built yet: the update region is only
// validated, so the window is not asked to paint again and again.
#include "vellix/text_view.h"

namespace vellix {

template <typename CharT>
void text_view<CharT>::paint()
{
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
}

template void text_view<char>::paint();
template void text_view<wchar_t>::paint();

} // namespace vellix
