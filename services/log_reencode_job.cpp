#include "services/log_reencode_job.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "foundation/file_handle.h"
#include "services/log_reencoder.h"

namespace {

bool write_all(HANDLE file, std::string_view bytes)
{
    DWORD written = 0;
    return bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                             written == bytes.size());
}

// Whether the file begins with the byte-order mark of a UTF-16 log, read from
// its start; the file position is then at the start again.
bool read_byte_order_mark(HANDLE source, bool& utf16)
{
    unsigned char head[2] = {};
    DWORD read = 0;
    if (!ReadFile(source, head, sizeof head, &read, nullptr)) return false;
    utf16 = read == 2 && head[0] == 0xFF && head[1] == 0xFE;
    return SetFilePointerEx(source, LARGE_INTEGER{}, nullptr, FILE_BEGIN) != FALSE;
}

// The file's content converted into the copy, piece by piece while `go_on`
// holds; false on any read or write error, or when stopped.
template <typename GoOn>
bool copy_converted(HANDLE source, HANDLE copy, bool to_utf16, GoOn go_on)
{
    log_reencoder reencoder(to_utf16);
    if (to_utf16 && !write_all(copy, "\xFF\xFE")) return false;
    if (source == INVALID_HANDLE_VALUE) return true;  // a missing file converts as an empty one

    LARGE_INTEGER size{};
    if (!GetFileSizeEx(source, &size)) return false;
    auto left = static_cast<unsigned long long>(size.QuadPart);
    char piece[log_reencode_job::piece_size];
    DWORD read = 0;
    if (!to_utf16) {
        if (!ReadFile(source, piece, 2, &read, nullptr)) return false;  // the byte-order mark
        left -= std::min<unsigned long long>(left, read);
    }
    while (left > 0) {
        if (!go_on()) return false;
        const auto want = static_cast<DWORD>(std::min<unsigned long long>(left, sizeof piece));
        if (!ReadFile(source, piece, want, &read, nullptr)) return false;
        if (read == 0) break;
        left -= read;
        if (!write_all(copy, reencoder.convert(std::string_view(piece, read)))) return false;
    }
    return write_all(copy, reencoder.finish());
}

}  // namespace

log_reencode_job::log_reencode_job(int direction, std::wstring path, std::size_t stack_size)
    : worker_thread(std::make_shared<conversion>(direction, std::move(path)), stack_size)
{
}

log_reencode_job::~log_reencode_job()
{
    stop();
}

bool log_reencode_job::request_stop()
{
    work().stop_requested = true;
    return true;
}

bool log_reencode_job::ended() const
{
    const int s = state();
    return s == finished || s == start_failed;
}

log_reencode_job::outcome log_reencode_job::result() const
{
    // The thread sets its result before the job is marked finished under the
    // job's lock, which state() takes too.
    switch (state()) {
    case finished: return work().result;
    case start_failed: return failed;
    default: return pending;
    }
}

void log_reencode_job::conversion::run()
{
    result = convert();
}

log_reencode_job::outcome log_reencode_job::conversion::convert()
{
    // Nobody may append to the file while it is copied; the logger holds its lines back.
    file_handle source(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.valid() && GetLastError() != ERROR_FILE_NOT_FOUND) return failed;
    // The logger takes a log it could not open for a byte log: one that turns out
    // to be in the wanted encoding already stays as it is.
    if (source.valid()) {
        bool utf16 = false;
        if (!read_byte_order_mark(source.get(), utf16)) return failed;
        if (utf16 == (direction == to_utf16)) return converted;
    }

    const std::wstring copy_path = path + L".tmp";
    file_handle copy(
        CreateFileW(copy_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy.valid()) return failed;

    const bool copied = copy_converted(source.get(), copy.get(), direction == to_utf16,
                                       [this] { return !stop_requested.load(); });
    const bool flushed = copied && FlushFileBuffers(copy.get());
    const bool closed = copy.close();
    source.close();
    if (copied && flushed && closed && !stop_requested &&
        MoveFileExW(copy_path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return converted;
    DeleteFileW(copy_path.c_str());
    return stop_requested ? cancelled : failed;
}
