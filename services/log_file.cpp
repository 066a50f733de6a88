#include "services/log_file.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace {

bool begins_with_byte_order_mark(HANDLE file)
{
    unsigned char head[2] = {};
    DWORD read = 0;
    return ReadFile(file, head, sizeof head, &read, nullptr) && read == 2 && head[0] == 0xFF && head[1] == 0xFE;
}

}  // namespace

log_append_result open_logs::append(const std::wstring& path, bool utf16, std::string_view bytes)
{
    log_append_result result;
    auto log = std::find_if(logs_.begin(), logs_.end(), [&](const open_log& l) { return same_log_path(l.path, path); });
    if (log == logs_.end()) {
        // Appending only: the system puts every write at the end, whatever else
        // has the file open.
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        utf16 ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return result;
        const bool utf16_log = begins_with_byte_order_mark(file);
        log = logs_.emplace(logs_.end(), path, file, utf16_log);
    }
    result.utf16 = log->utf16;
    if (result.utf16 != utf16 || bytes.size() > static_cast<std::size_t>(LONG_MAX)) return result;

    const auto size = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    result.written = WriteFile(log->file.get(), bytes.data(), size, &written, nullptr) && written == size;
    return result;
}

void open_logs::close(const std::wstring& path)
{
    logs_.remove_if([&](const open_log& l) { return same_log_path(l.path, path); });
}

bool same_log_path(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size() || a.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}
