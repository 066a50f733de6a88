#include "vellix/text_view.h"

#include "vellix/offscreen_buffer.h"
#include "vellix/window_proc.h"

#include <string>

namespace vellix {

template <typename CharT>
void text_view<CharT>::on_create(const create_struct& creation)
{
    // The window size stands for the client size until the first WM_SIZE.
    client_width = creation.cx;
    client_height = creation.cy;
    shared_offscreen_buffer().ensure_size(hwnd, band_size(client_width, client_height));
    acquire_fonts();
    // A window made with WS_VSCROLL shows the system's first range, an empty
    // bar, until a text of two lines sets one: it starts as a text that fits.
    SCROLLINFO none{};
    none.cbSize = sizeof none;
    none.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SetScrollInfo(hwnd, SB_VERT, &none, FALSE);
    set_text(creation.lpszName);
}

template <typename CharT>
void text_view<CharT>::on_destroy()
{
    release_fonts();
}

template <typename CharT>
void text_view<CharT>::set_text(const CharT* value)
{
    // Built aside first, so a failed allocation leaves the old text in place.
    text_sequence replacement;
    if (value) replacement.insert(replacement.end(), value, value + std::char_traits<CharT>::length(value));

    styles.clear();
    lines.clear();
    markers.clear();
    origin = {};
    text.swap(replacement);
    // Every kept position now stands in the new text; none points into the old.
    anchor = text.end();
    selection_start = text.end();
    selection_end = text.end();
    hit_test_result = text.end();
    relayout();
    invalidate();
}

template <typename CharT>
void text_view<CharT>::update_cursor()
{
    const bool beam = !(window_style() & ES_READONLY);
    SetCursor(LoadCursorW(nullptr, beam ? IDC_IBEAM : IDC_ARROW));
    cursor_shown = static_cast<std::uint8_t>(1 + beam);
}

template <typename CharT>
void text_view<CharT>::refresh_cursor()
{
    if (!under_mouse_cursor()) return;
    const bool beam = !(window_style() & ES_READONLY);
    if (cursor_shown != 1 + beam) update_cursor();
}

template <typename CharT>
bool text_view<CharT>::still_current() const
{
    return registry_for<CharT>().find(hwnd) == this;
}

template void text_view<char>::on_create(const create_struct&);
template void text_view<wchar_t>::on_create(const create_struct&);
template void text_view<char>::on_destroy();
template void text_view<wchar_t>::on_destroy();
template void text_view<char>::set_text(const char*);
template void text_view<wchar_t>::set_text(const wchar_t*);
template void text_view<char>::update_cursor();
template void text_view<wchar_t>::update_cursor();
template void text_view<char>::refresh_cursor();
template void text_view<wchar_t>::refresh_cursor();
template bool text_view<char>::still_current() const;
template bool text_view<wchar_t>::still_current() const;

} // namespace vellix
