#pragma once
// Wide file-system paths for the narrow file functions.

#include <optional>
#include <string>

// The path in the system's ANSI code page. A path with a character that code page
// cannot hold comes back in its short (8.3) form, or empty when there is none that
// converts exactly (the file does not exist, or the volume keeps no short names).
std::string to_ansi_path(const std::wstring& path);

// The same conversion for a given code page (to_ansi_path passes the ANSI code page).
std::string to_code_page_path(const std::wstring& path, unsigned code_page);

// Text in the system's ANSI code page, or nothing when a character has no exact form there.
std::optional<std::string> to_ansi_text(const std::wstring& text);

// A narrow path (or text) in the system's ANSI code page, for the wide file functions.
std::wstring from_ansi_path(const std::string& path);
