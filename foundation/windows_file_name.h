#pragma once
// What a file name of Windows may not be, for names that come from outside.

#include <string_view>

// The characters no file name may hold: < > : " / \ | ? * and the control
// characters.
bool is_reserved_in_file_name(wchar_t c);

// Whether the system opens a device instead of a file under this name: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, COM1-9 and LPT1-9 (also with the superscript digits
// 1-3), in any case, with or without an extension, blanks before the first dot
// ignored.
bool is_device_name(std::wstring_view name);
