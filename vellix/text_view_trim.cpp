// Removing old paragraphs and scroll markers. Not built yet: each message
// gives its fixed result only.
#include "vellix/text_view.h"

namespace vellix {

template <typename CharT>
void text_view<CharT>::remove_paragraphs(std::uint32_t, std::uint32_t)
{
}

template <typename CharT>
void text_view<CharT>::set_marker(std::int32_t)
{
}

template <typename CharT>
void text_view<CharT>::scroll_to_marker(std::int32_t)
{
}

template void text_view<char>::remove_paragraphs(std::uint32_t, std::uint32_t);
template void text_view<wchar_t>::remove_paragraphs(std::uint32_t, std::uint32_t);
template void text_view<char>::set_marker(std::int32_t);
template void text_view<wchar_t>::set_marker(std::int32_t);
template void text_view<char>::scroll_to_marker(std::int32_t);
template void text_view<wchar_t>::scroll_to_marker(std::int32_t);

} // namespace vellix
