// Appending paragraphs, fonts, effects, paragraph spacing, word lookup and the
// layout of lines. Not built yet: each message gives its fixed result only.
#include "vellix/text_view.h"

namespace vellix {

template <typename CharT>
void text_view<CharT>::append_paragraph(const paragraph&)
{
}

template <typename CharT>
std::uint32_t text_view<CharT>::paragraph_count() const
{
    return 0;
}

template <typename CharT>
void text_view<CharT>::acquire_fonts()
{
}

template <typename CharT>
void text_view<CharT>::release_fonts()
{
}

template <typename CharT>
void text_view<CharT>::set_font(HFONT, bool)
{
}

template <typename CharT>
HFONT text_view<CharT>::get_font() const
{
    return nullptr;
}

template <typename CharT>
void text_view<CharT>::set_background_image(const vx_background&)
{
}

template <typename CharT>
void text_view<CharT>::set_outline(const vx_effect&)
{
}

template <typename CharT>
void text_view<CharT>::set_shadow(const vx_effect&)
{
}

template <typename CharT>
void text_view<CharT>::set_paragraph_spacing(const vx_paragraph_spacing&)
{
}

template <typename CharT>
std::uint32_t text_view<CharT>::word_at_point(POINT, const word_request&)
{
    return 0;
}

template <typename CharT>
std::uint32_t text_view<CharT>::word_length(POINT, const word_request*)
{
    return 0;
}

template <typename CharT>
void text_view<CharT>::layout(text_position)
{
}

template <typename CharT>
void text_view<CharT>::relayout()
{
}

template <typename CharT>
void text_view<CharT>::update_scroll_range(std::int32_t)
{
}

template void text_view<char>::append_paragraph(const paragraph&);
template void text_view<wchar_t>::append_paragraph(const paragraph&);
template std::uint32_t text_view<char>::paragraph_count() const;
template std::uint32_t text_view<wchar_t>::paragraph_count() const;
template void text_view<char>::acquire_fonts();
template void text_view<wchar_t>::acquire_fonts();
template void text_view<char>::release_fonts();
template void text_view<wchar_t>::release_fonts();
template void text_view<char>::set_font(HFONT, bool);
template void text_view<wchar_t>::set_font(HFONT, bool);
template HFONT text_view<char>::get_font() const;
template HFONT text_view<wchar_t>::get_font() const;
template void text_view<char>::set_background_image(const vx_background&);
template void text_view<wchar_t>::set_background_image(const vx_background&);
template void text_view<char>::set_outline(const vx_effect&);
template void text_view<wchar_t>::set_outline(const vx_effect&);
template void text_view<char>::set_shadow(const vx_effect&);
template void text_view<wchar_t>::set_shadow(const vx_effect&);
template void text_view<char>::set_paragraph_spacing(const vx_paragraph_spacing&);
template void text_view<wchar_t>::set_paragraph_spacing(const vx_paragraph_spacing&);
template std::uint32_t text_view<char>::word_at_point(POINT, const word_request&);
template std::uint32_t text_view<wchar_t>::word_at_point(POINT, const word_request&);
template std::uint32_t text_view<char>::word_length(POINT, const word_request*);
template std::uint32_t text_view<wchar_t>::word_length(POINT, const word_request*);
template void text_view<char>::layout(text_position);
template void text_view<wchar_t>::layout(text_position);
template void text_view<char>::relayout();
template void text_view<wchar_t>::relayout();
template void text_view<char>::update_scroll_range(std::int32_t);
template void text_view<wchar_t>::update_scroll_range(std::int32_t);

} // namespace vellix
