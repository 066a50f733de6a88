#pragma once
// What a file name of Windows may not be, for names that come from outside.

#include <string>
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

// Whether Windows takes the name as that of one file in the folder it is put
// in, under that very name: not empty, no reserved character (so no separator,
// drive or stream colon and no control character), no dot or blank at the end,
// which the system drops (so neither "." nor ".."), and no device. Narrow names
// are checked in the UTF-16 form that reaches the system.
bool is_plain_file_name(std::wstring_view name);
bool is_plain_file_name(std::string_view name);

// The name made plain: every reserved character becomes `replacement`, the dots
// and blanks at its end go, nothing at all becomes `fallback` (itself plain), and
// a device name gets "_" in front. A plain name comes back unchanged.
std::wstring plain_file_name(std::wstring name, wchar_t replacement, std::wstring_view fallback);

bool is_path_separator(wchar_t c);

// Whether the path starts at a drive ("C:\") or at a share ("\\server"),
// rather than at a current folder or the current drive. Either separator.
bool is_full_path(std::wstring_view path);

// Whether the path names a file in the folder it spells out: a full path whose
// every name after the drive or the "\\" is plain, so no "..", no stream and no
// device takes it anywhere else. Narrow paths are checked as UTF-16.
bool is_plain_file_path(std::wstring_view path);
bool is_plain_file_path(std::string_view path);
