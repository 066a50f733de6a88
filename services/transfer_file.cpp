/*
 * File access for transfers: reading blocks of an offered file, writing a download through
 * partial_file, and checking, comparing, moving and deleting paths. Paths arrive as UTF-8 and are
 * converted for the wide Windows calls. The reading functions open and close the file on each
 * call, while partial_file keeps one handle from create to close, and append works only in
 * between. Failures come back as false or an empty optional, without the system's error code.
 */
#include "services/transfer_file.h"

#include <windows.h>

#include <algorithm>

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

std::wstring full_path(const std::string& path)
{
    const std::wstring given = utf8_to_utf16(path);
    // The first call returns the size needed with the terminating null, the second the length
    // without it. A second result of length or more means the path no longer fits, and the given
    // path is used instead.
    const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (length == 0) return given;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return given;
    full.resize(written);
    return full;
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

bool read_transfer_file(const std::string& path, std::uint64_t offset, std::span<buffer> blocks)
{
    const file_handle file(open_file(path, GENERIC_READ, share_all, OPEN_EXISTING));
    if (!file.valid() || !is_disk_file(file.get())) return false;
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN)) return false;
    // Each read continues where the one before ended. A short read fails the call: with 100 bytes
    // in the file, offset 90 and a block of 20, 10 bytes arrive and the result is false, though
    // blocks may already be partly filled.
    return std::all_of(blocks.begin(), blocks.end(), [&file](buffer& block) {
        DWORD read = 0;
        return ReadFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &read, nullptr) &&
               read == block.size();
    });
}

partial_file::partial_file() = default;

partial_file::~partial_file() = default;

bool partial_file::is_open() const
{
    return file_ && file_->valid();
}

// With replace an existing file is emptied at once; without it an existing file makes the call
// fail.
bool partial_file::create(const std::string& path, bool replace)
{
    // Writing, renaming and deleting stay closed to everyone else while it is open:
    // a second download into the same file fails here instead of mixing its bytes in.
    file_ = std::make_unique<file_handle>(
        open_file(path, GENERIC_WRITE, FILE_SHARE_READ, replace ? CREATE_ALWAYS : CREATE_NEW));
    if (is_open() && is_disk_file(file_->get())) return true;
    file_.reset();
    return false;
}

bool partial_file::append(std::string_view bytes)
{
    DWORD written = 0;
    // A short write counts as failure, but the bytes that were written stay in the file.
    return is_open() &&
           WriteFile(file_->get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool partial_file::close()
{
    // With nothing open there is nothing to fail, so a repeated call gives true.
    if (!file_) return true;
    const bool closed = file_->close();
    file_.reset();
    return closed;
}

bool transfer_file_exists(const std::string& path)
{
    return GetFileAttributesW(utf8_to_utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_transfer_file_busy(const std::string& path)
{
    // Opening with full sharing fails with a sharing violation when another handle refuses
    // writers, as partial_file's does. OPEN_EXISTING keeps the probe from creating a file, and a
    // missing one counts as not busy.
    const file_handle file(open_file(path, GENERIC_WRITE, share_all, OPEN_EXISTING));
    return !file.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

bool same_transfer_path(const std::string& a, const std::string& b)
{
    // Compares the spelling of the full paths, ignoring case, so neither file has to exist; two
    // links to one file count as different.
    const std::wstring first = full_path(a), second = full_path(b);
    return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

bool move_transfer_file(const std::string& from, const std::string& to, bool replace)
{
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails.
    return MoveFileExW(utf8_to_utf16(from).c_str(), utf8_to_utf16(to).c_str(),
                       replace ? MOVEFILE_REPLACE_EXISTING : 0) != FALSE;
}

void remove_transfer_file(const std::string& path)
{
    DeleteFileW(utf8_to_utf16(path).c_str());
}
