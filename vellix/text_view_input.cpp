// Selection, mouse, focus, copy, scrolling and keys. Not built yet: each
// message gives its fixed result only.
#include "vellix/text_view.h"

namespace vellix {

template <typename CharT>
void text_view<CharT>::on_left_button_down(POINT)
{
}

template <typename CharT>
void text_view<CharT>::on_mouse_move(POINT)
{
}

template <typename CharT>
void text_view<CharT>::on_left_button_up(POINT)
{
}

template <typename CharT>
void text_view<CharT>::on_left_button_double_click(POINT)
{
}

template <typename CharT>
void text_view<CharT>::on_timer(UINT_PTR)
{
}

template <typename CharT>
void text_view<CharT>::on_set_focus()
{
}

template <typename CharT>
void text_view<CharT>::on_kill_focus()
{
}

template <typename CharT>
bool text_view<CharT>::on_set_cursor(HWND, UINT)
{
    return false;
}

template <typename CharT>
LRESULT text_view<CharT>::get_selection(DWORD*, DWORD*) const
{
    return -1;
}

template <typename CharT>
void text_view<CharT>::set_selection(int, int)
{
}

template <typename CharT>
void text_view<CharT>::copy() const
{
}

template <typename CharT>
void text_view<CharT>::vertical_scroll(int, int)
{
}

template <typename CharT>
void text_view<CharT>::on_mouse_wheel(int)
{
}

template <typename CharT>
void text_view<CharT>::on_key_down(UINT)
{
}

template void text_view<char>::on_left_button_down(POINT);
template void text_view<wchar_t>::on_left_button_down(POINT);
template void text_view<char>::on_mouse_move(POINT);
template void text_view<wchar_t>::on_mouse_move(POINT);
template void text_view<char>::on_left_button_up(POINT);
template void text_view<wchar_t>::on_left_button_up(POINT);
template void text_view<char>::on_left_button_double_click(POINT);
template void text_view<wchar_t>::on_left_button_double_click(POINT);
template void text_view<char>::on_timer(UINT_PTR);
template void text_view<wchar_t>::on_timer(UINT_PTR);
template void text_view<char>::on_set_focus();
template void text_view<wchar_t>::on_set_focus();
template void text_view<char>::on_kill_focus();
template void text_view<wchar_t>::on_kill_focus();
template bool text_view<char>::on_set_cursor(HWND, UINT);
template bool text_view<wchar_t>::on_set_cursor(HWND, UINT);
template LRESULT text_view<char>::get_selection(DWORD*, DWORD*) const;
template LRESULT text_view<wchar_t>::get_selection(DWORD*, DWORD*) const;
template void text_view<char>::set_selection(int, int);
template void text_view<wchar_t>::set_selection(int, int);
template void text_view<char>::copy() const;
template void text_view<wchar_t>::copy() const;
template void text_view<char>::vertical_scroll(int, int);
template void text_view<wchar_t>::vertical_scroll(int, int);
template void text_view<char>::on_mouse_wheel(int);
template void text_view<wchar_t>::on_mouse_wheel(int);
template void text_view<char>::on_key_down(UINT);
template void text_view<wchar_t>::on_key_down(UINT);

} // namespace vellix
