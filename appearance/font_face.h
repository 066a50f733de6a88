#pragma once
// The face name that a font request (LOGFONT) takes from an appearance. Its
// field holds 32 UTF-16 units with the terminating zero, so a longer face is cut
// to 31 units, and never between the two halves of a surrogate pair.

#include <algorithm>
#include <cstddef>
#include <string>

// The face (UTF-8) as UTF-16, at most max_units long, up to its first zero.
std::wstring font_face_name(const std::string& face, std::size_t max_units);

// Fills a zero-terminated face-name field (LOGFONTW::lfFaceName) with the face.
template <std::size_t N>
void copy_font_face(const std::string& face, wchar_t (&field)[N])
{
    static_assert(N > 0);
    const std::wstring name = font_face_name(face, N - 1);
    std::fill(std::begin(field), std::end(field), L'\0');
    std::copy(name.begin(), name.end(), field);
}
