#pragma once
// Reading and preparing log files in the tests.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "foundation/stored_file.h"
#include "services/log_reencoder.h"
#include "support/patience.h"

namespace log_test {

inline bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Read as a viewer would, sharing the file with every writer.
inline std::string read_bytes(const std::wstring& path)
{
    std::string content;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return content;
    char piece[65536];
    DWORD read = 0;
    while (ReadFile(file, piece, sizeof piece, &read, nullptr) && read > 0) content.append(piece, read);
    CloseHandle(file);
    return content;
}

inline void write_bytes(const std::wstring& path, const std::string& content)
{
    ASSERT_TRUE(rewrite_stored_file(path, content));
}

// The content of a log as "utf16|" and its text, or "bytes|" and each byte as a
// character; each date line reads "-- date --".
inline std::wstring describe_log_content(const std::string& content)
{
    const bool utf16 = content.starts_with("\xFF\xFE");
    std::wstring text;
    if (utf16) {
        text = from_utf16le_bytes(std::string_view(content).substr(2));
    } else {
        for (const char c : content) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    std::wstring shown;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(L'\n', at);
        end = end == std::wstring::npos ? text.size() : end + 1;
        const std::wstring line = text.substr(at, end - at);
        shown += line.starts_with(L"-- ") && line.ends_with(L" --\r\n") ? L"-- date --\r\n" : line;
        at = end;
    }
    return (utf16 ? L"utf16|" : L"bytes|") + shown;
}

// The log file described as above, or "missing".
inline std::wstring describe_log(const std::wstring& path)
{
    return exists(path) ? describe_log_content(read_bytes(path)) : L"missing";
}

inline bool wait_for(const std::function<bool()>& condition,
                     std::chrono::milliseconds timeout = test_support::patience)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace log_test
