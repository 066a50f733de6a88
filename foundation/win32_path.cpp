#include "foundation/win32_path.h"

#include <windows.h>

#include <algorithm>

#include "foundation/text_conversion.h"

namespace {

// CreateDirectoryW takes no more: the longest plain path that leaves room for an 8.3 name.
constexpr std::size_t longest_plain_path = MAX_PATH - 12;

std::wstring full_path(const std::wstring& path)
{
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    for (int attempt = 0; attempt < 3 && size != 0; ++attempt) {
        std::wstring full(size, L'\0');
        const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (length < size) {
            full.resize(length);
            return full;
        }
        size = length;
    }
    return {};
}

}  // namespace

std::wstring win32_path(const std::wstring& path)
{
    if (path.size() < longest_plain_path || path.starts_with(L"\\\\?\\")) return path;
    // The extended form is taken as it stands: "." and ".." and forward slashes
    // are resolved first.
    const std::wstring full = full_path(path);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    if (full.starts_with(L"\\\\") && !full.starts_with(L"\\\\.\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return path;
}

std::wstring win32_path(const std::string& path)
{
    return win32_path(utf8_to_utf16(path));
}

std::string shown_path(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}
