#include "foundation/ansi_path.h"

#include <windows.h>

#include <climits>
#include <optional>

namespace {

// The text in the code page, or nothing when a character has no exact form there.
std::optional<std::string> convert_exactly(const std::wstring& text, UINT code_page)
{
    if (text.empty()) return std::string();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int length = static_cast<int>(text.size());

    // UTF-8 and a few other code pages refuse the no-best-fit flag.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int size = WideCharToMultiByte(code_page, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        size = WideCharToMultiByte(code_page, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    }
    if (size <= 0) return std::nullopt;
    std::string narrow(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(code_page, flags, text.data(), length, narrow.data(), size, nullptr, nullptr) != size)
        return std::nullopt;

    // A character without an exact form came out as a substitute; reading back shows it.
    const int wide = MultiByteToWideChar(code_page, 0, narrow.data(), size, nullptr, 0);
    if (wide != length) return std::nullopt;
    std::wstring back(static_cast<std::size_t>(wide), L'\0');
    if (MultiByteToWideChar(code_page, 0, narrow.data(), size, back.data(), wide) != wide || back != text)
        return std::nullopt;
    return narrow;
}

std::optional<std::wstring> short_path(const std::wstring& path)
{
    // The required size can change between the calls if the file is renamed; retry a little.
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD n = GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.assign(n, L'\0');
    }
    return std::nullopt;
}

} // namespace

std::string to_code_page_path(const std::wstring& path, unsigned code_page)
{
    // A path stops at its first zero, as the file functions would read it.
    const std::wstring whole(path.c_str());
    if (auto exact = convert_exactly(whole, code_page)) return *exact;
    if (auto short_form = short_path(whole)) {
        if (auto exact = convert_exactly(*short_form, code_page)) return *exact;
    }
    return {};
}

std::string to_ansi_path(const std::wstring& path) { return to_code_page_path(path, GetACP()); }

std::optional<std::string> to_ansi_text(const std::wstring& text) { return convert_exactly(text, GetACP()); }

std::wstring from_ansi_path(const std::string& path)
{
    if (path.empty() || path.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(path.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), size);
    return wide;
}
