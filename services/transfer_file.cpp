#include "services/transfer_file.h"

#include <windows.h>

#include "foundation/file_handle.h"
#include "foundation/net/buffer.h"
#include "foundation/text_conversion.h"

namespace {

HANDLE open_file(const std::string& path, DWORD access, DWORD share, DWORD disposition)
{
    return CreateFileW(utf8_to_utf16(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Other programs may go on writing a file while it is offered.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Only regular files: a folder or a device opened by name is refused.
bool is_disk_file(HANDLE file)
{
    return GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

std::optional<std::uint64_t> transfer_file_length(const std::string& path)
{
    const file_handle file(open_file(path, GENERIC_READ, share_all, OPEN_EXISTING));
    LARGE_INTEGER size{};
    if (!file.valid() || !is_disk_file(file.get()) || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool read_transfer_file(const std::string& path, std::uint64_t offset, buffer& into)
{
    const file_handle file(open_file(path, GENERIC_READ, share_all, OPEN_EXISTING));
    if (!file.valid() || !is_disk_file(file.get())) return false;
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    return SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN) &&
           ReadFile(file.get(), into.data(), static_cast<DWORD>(into.size()), &read, nullptr) && read == into.size();
}

bool create_transfer_file(const std::string& path)
{
    file_handle file(open_file(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
    return file.valid() && is_disk_file(file.get()) && file.close();
}

bool append_to_transfer_file(const std::string& path, std::string_view bytes)
{
    file_handle file(open_file(path, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_EXISTING));
    if (!file.valid() || !is_disk_file(file.get())) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && file.close();
}

bool move_transfer_file(const std::string& from, const std::string& to)
{
    return MoveFileExW(utf8_to_utf16(from).c_str(), utf8_to_utf16(to).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

void remove_transfer_file(const std::string& path)
{
    DeleteFileW(utf8_to_utf16(path).c_str());
}
