#pragma once
// The log files themselves. No log stays open: each line opens its file,
// appends and closes it, so other programs may read, move or delete logs at any
// time between two lines.

#include <string>
#include <string_view>

// What appending found: the log's encoding, and whether the bytes went in.
struct log_append_result {
    bool utf16 = false;  // the file begins with FF FE
    bool written = false;
};

// Appends the bytes when the file's encoding is the one asked for, creating a
// missing file as a byte log; a UTF-16 line never creates one (it starts with a
// byte-order mark, which only a conversion writes). A file that cannot be opened
// counts as a byte log that took nothing.
log_append_result append_to_log(const std::wstring& path, bool utf16, std::string_view bytes);

// Whether two paths name the same log (Windows compares names without regard to case).
bool same_log_path(const std::wstring& a, const std::wstring& b);
