#pragma once
// The one place where a path of the program (its narrow encoding, UTF-8) becomes
// the UTF-16 path that a wide Win32 file function takes, or the text a user is
// shown of it.

#include <string>

// The path in UTF-16; one too long for the plain form (a folder deep in the tree,
// with a temporary copy's name behind it) comes in the extended "\\?\" form,
// made from its full path, which the file functions take at any length.
std::wstring win32_path(const std::wstring& path);
std::wstring win32_path(const std::string& path);

// The path as the user reads it, in Windows form: "\" between its parts where
// the program keeps "/" (UTF-8 in, UTF-8 out).
std::string shown_path(std::string path);
