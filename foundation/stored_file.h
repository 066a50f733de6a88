#pragma once
// Reading and rewriting the program's stored files (servers.dat and the XML
// lists). Paths come as UTF-16 or in the program's narrow encoding.

#include <span>
#include <string>
#include <string_view>

// Reads the whole file, byte for byte. False when it cannot be opened or read
// (content is then empty).
bool read_stored_file(const std::wstring& path, std::string& content);
bool read_stored_file(const std::string& path, std::string& content);

// Whether anything (a file or a folder) is there under that name, readable or not.
bool stored_file_exists(const std::wstring& path);
bool stored_file_exists(const std::string& path);

// Replaces the file with content so that it is always either the old file or
// the whole new one: the bytes go to a temporary file in the same folder, every
// write, the flush and the close are checked, and only then is the old file
// replaced in one step. False, with the old file untouched, on any failure.
bool rewrite_stored_file(const std::wstring& path, std::string_view content);
bool rewrite_stored_file(const std::string& path, std::string_view content);

// Whether the file name is one of the temporary copies rewrite_stored_file makes
// of that stored file (or of its ".damaged" copy): "<name>.<number>.<number>.tmp".
bool is_temporary_copy_of(std::string_view file_name, std::string_view stored_name);

// Deletes from the folder (ending in a separator) every temporary copy of one of
// the stored files that a write cut short left behind: only files of exactly
// the form rewrite_stored_file makes. Only for a folder that no other running
// copy of the program writes to, as its copies are not left over yet.
void remove_leftover_copies(const std::string& folder, std::span<const std::string_view> stored_names);
