#pragma once
// Wide file-system paths for the narrow file functions.

#include <string>

// The path in the system's ANSI code page. A path with a character that code page
// cannot hold comes back in its short (8.3) form, or empty when there is none that
// converts exactly (the file does not exist, or the volume keeps no short names).
std::string to_ansi_path(const std::wstring& path);

// The same conversion for a given code page (to_ansi_path passes the ANSI code page).
std::string to_code_page_path(const std::wstring& path, unsigned code_page);

// A path in the ANSI code page, back in UTF-16; it stops at its first zero byte.
std::wstring from_ansi_path(const std::string& path);
