#pragma once
// The Win32 calls and records that differ between the two window classes:
// "Vellix" windows hold char text (ANSI code page), "VellixW" windows UTF-16.

#include <windows.h>

namespace vellix {

template <typename CharT>
struct text_api;

template <>
struct text_api<char> {
    using create_struct = CREATESTRUCTA;
};

template <>
struct text_api<wchar_t> {
    using create_struct = CREATESTRUCTW;
};

} // namespace vellix
