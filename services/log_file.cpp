#include "services/log_file.h"

#include <windows.h>

#include <climits>

#include "foundation/file_handle.h"

namespace {

bool begins_with_byte_order_mark(HANDLE file)
{
    unsigned char head[2] = {};
    DWORD read = 0;
    return ReadFile(file, head, sizeof head, &read, nullptr) && read == 2 && head[0] == 0xFF && head[1] == 0xFE;
}

}  // namespace

log_append_result append_to_log(const std::wstring& path, bool utf16, std::string_view bytes)
{
    log_append_result result;
    if (bytes.size() > static_cast<std::size_t>(LONG_MAX)) return result;
    // Appending only: the system puts every write at the end, whatever else
    // has the file open.
    const file_handle file(CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       utf16 ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return result;
    result.utf16 = begins_with_byte_order_mark(file.get());
    if (result.utf16 != utf16) return result;

    const auto size = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    result.written = SetFilePointer(file.get(), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                     WriteFile(file.get(), bytes.data(), size, &written, nullptr) && written == size;
    return result;
}

bool same_log_path(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size() || a.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}
