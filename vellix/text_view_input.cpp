// Selection, mouse, focus, copy, scrolling and keys. Not all built yet: the
// messages without a body give their fixed result only.
#include "vellix/text_view.h"

#include <type_traits>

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
bool text_view<CharT>::on_set_cursor(HWND under_cursor, UINT hit_code)
{
    if (under_cursor != hwnd || hit_code != HTCLIENT) return false;
    update_cursor();
    return true;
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
    if (selection_start.index >= selection_end.index) return;
    if (!OpenClipboard(hwnd)) return;
    struct clipboard_closer {
        ~clipboard_closer() { CloseClipboard(); }
    } const closer;
    EmptyClipboard();

    const std::size_t count = selection_end.index - selection_start.index;
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (count + 1) * sizeof(CharT));
    if (!block) return;
    auto* const out = static_cast<CharT*>(GlobalLock(block));
    if (!out) {
        GlobalFree(block);
        return;
    }
    *copy_to_buffer(selection_start, selection_end, out) = CharT{};
    GlobalUnlock(block);
    constexpr UINT format = std::is_same_v<CharT, char> ? CF_TEXT : CF_UNICODETEXT;
    if (!SetClipboardData(format, block)) GlobalFree(block);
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
