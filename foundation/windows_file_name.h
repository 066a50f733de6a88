#pragma once
// What a file name of Windows may not be, for names that come from outside.

#include <string_view>
#include <type_traits>

// The characters no file name may hold: < > : " / \ | ? * and the control
// characters. For UTF-16 units and for the bytes of narrow text alike, as all of
// them are ASCII.
template <typename Char>
bool is_reserved_in_file_name(Char c)
{
    const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
    if (unit < 0x20 || unit == 0x7F) return true;
    return unit < 0x80 && std::string_view("<>:\"/\\|?*").find(static_cast<char>(unit)) != std::string_view::npos;
}

// Whether the system opens a device instead of a file under this name: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (also with the superscript digits
// 1-3), in any case, with or without an extension, blanks before the first dot
// ignored. Narrow names are the program's UTF-8.
bool is_device_name(std::wstring_view name);
bool is_device_name(std::string_view name);
