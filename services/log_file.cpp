/*
 * Appends lines to log files through memory buffers kept beside the open handles. An append finds
 * or opens its log, compares encodings, makes room and adds to the gathered bytes; these reach the
 * disk when the buffer would outgrow write_size, at the end of a pass, or when the log closes.
 * logs_ owns the logs in the order of opening and by_key_ indexes them, so the two must change
 * together. Closing logs must also raise closings_, because that is what makes remembered places
 * expire.
 */
#include "services/log_file.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/text_conversion.h"

namespace {

// False for a file of fewer than two bytes, so a log just created counts as a byte log. Reading
// moves the file position, which does not matter to a handle that only appends.
bool begins_with_byte_order_mark(HANDLE file)
{
    unsigned char head[2] = {};
    DWORD read = 0;
    return ReadFile(file, head, sizeof head, &read, nullptr) && read == 2 && head[0] == 0xFF && head[1] == 0xFE;
}

// Paths that same_log_path takes for one have the same key: it compares the
// upper case of each unit, ASCII letters fold as the system folds them, the two
// lower-case letters whose upper case is ASCII (dotless i, long s) fold to it,
// and every other unit of 0x80 or more is one mark, since any two of them may
// be one letter's cases. Equal keys are confirmed with same_log_path.
std::wstring case_blind_key(const std::wstring& path)
{
    // "C:\Ärger" and "c:\ärger" both give "C:\", the unit 0x80 and "RGER".
    std::wstring key(path);
    for (wchar_t& unit : key) {
        if (unit >= L'a' && unit <= L'z')
            unit = static_cast<wchar_t>(unit - L'a' + L'A');
        else if (unit == 0x0131)
            unit = L'I';
        else if (unit == 0x017F)
            unit = L'S';
        else if (unit >= 0x80)
            unit = 0x80;
    }
    return key;
}

}  // namespace

open_logs::open_log* open_logs::find_or_open(const std::wstring& path, bool utf16)
{
    std::wstring key = case_blind_key(path);
    const auto [first, last] = by_key_.equal_range(key);
    // The same string first: a flood writes to one log line after line.
    auto log = std::find_if(first, last, [&](const auto& entry) { return entry.second->path == path; });
    if (log == last)
        log = std::find_if(first, last, [&](const auto& entry) { return same_log_path(entry.second->path, path); });
    if (log != last) return &*log->second;
    if (before_open_) before_open_(path);
    // Appending only: the system puts every write at the end, whatever else
    // has the file open.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    utf16 ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    const bool utf16_log = begins_with_byte_order_mark(file);
    open_log& opened = logs_.emplace_back(path, file, utf16_log);
    // List iterators stay valid while other logs come and go, so the index can hold them.
    by_key_.emplace(std::move(key), std::prev(logs_.end()));
    // spare_ is empty but keeps its capacity, since keep_buffer clears a buffer before storing it.
    opened.gathered.swap(spare_);
    // The new log is at the back, so the one closed here is never the one returned.
    if (logs_.size() > most_open) {
        keep_buffer(logs_.front());
        erase(logs_.begin());
        closed_some();
    }
    return &opened;
}

open_logs::open_log* open_logs::find_or_open(place& found, const std::wstring& path, bool utf16)
{
    if (found.log_ && found.closings_ == closings_) return found.log_;
    found.log_ = find_or_open(path, utf16);
    // Read after the search, because opening a log may close the oldest and raise the count; a
    // value taken earlier would make this place stale at once.
    found.closings_ = closings_;
    return found.log_;
}

bool open_logs::room_for(open_log& log, std::size_t size)
{
    // With 65,000 bytes gathered, 600 more would pass 65,536, so the buffer is written first. A
    // single piece larger than that is still gathered whole.
    if (log.gathered.size() + size <= write_size) return true;
    return log.write_out();
}

bool open_logs::open_log::write_out()
{
    if (gathered.empty()) return true;
    // Cut into pieces a single call can take.
    bool written = true;
    for (std::size_t at = 0; at < gathered.size() && written;) {
        const auto size = static_cast<DWORD>(std::min<std::size_t>(gathered.size() - at, LONG_MAX));
        DWORD done = 0;
        // A short write counts as a failure and ends the loop.
        written = WriteFile(file.get(), gathered.data() + at, size, &done, nullptr) && done == size;
        at += size;
    }
    // Emptied after a failure too, so a file that refuses writes cannot make the buffer grow
    // without end.
    gathered.clear();
    return written;
}

log_append_result open_logs::append(const std::wstring& path, bool utf16, std::string_view bytes)
{
    place found;
    return append(found, path, utf16, bytes);
}

log_append_result open_logs::append(place& found, const std::wstring& path, bool utf16, std::string_view bytes)
{
    log_append_result result;
    open_log* log = find_or_open(found, path, utf16);
    if (!log) return result;
    result.utf16 = log->utf16;
    // On a mismatch the caller learns the log's real encoding from utf16, with written still
    // false.
    if (result.utf16 != utf16 || !room_for(*log, bytes.size())) return result;
    log->gathered.append(bytes);
    // Means taken into the buffer; the disk follows later.
    result.written = true;
    return result;
}

template <typename PutUnits>
log_append_result open_logs::append_to_utf16(place& found, const std::wstring& path, std::size_t most_bytes,
                                             PutUnits put_units)
{
    log_append_result result;
    open_log* log = find_or_open(found, path, true);
    if (!log) return result;
    result.utf16 = log->utf16;
    if (!result.utf16 || !room_for(*log, most_bytes)) return result;
    put_units(log->gathered);
    result.written = true;
    return result;
}

log_append_result open_logs::append(const std::wstring& path, std::wstring_view units)
{
    place found;
    return append_to_utf16(found, path, 2 * units.size(), [units](std::string& gathered) {
        std::size_t at = gathered.size();
        gathered.resize(at + 2 * units.size());
        for (const wchar_t unit : units) {
            // Low byte first: U+20AC goes in as AC 20.
            gathered[at++] = static_cast<char>(unit & 0xFF);
            gathered[at++] = static_cast<char>((unit >> 8) & 0xFF);
        }
    });
}

log_append_result open_logs::append_as_utf16(const std::wstring& path, std::string_view narrow)
{
    place found;
    return append_as_utf16(found, path, narrow);
}

log_append_result open_logs::append_as_utf16(place& found, const std::wstring& path, std::string_view narrow)
{
    // A byte never gives more than one unit.
    return append_to_utf16(found, path, 2 * narrow.size(),
                           [narrow](std::string& gathered) { append_utf8_as_utf16le(narrow, gathered); });
}

void open_logs::keep_buffer(open_log& log)
{
    log.write_out();
    // Swapping leaves the smaller buffer to the closing log, which frees it.
    if (log.gathered.capacity() > spare_.capacity()) spare_.swap(log.gathered);
}

void open_logs::write_out(std::uint32_t now)
{
    for (auto log = logs_.begin(); log != logs_.end();) {
        if (!log->opened) log->opened = now;
        // Unsigned subtraction stays right when the clock wraps: opened at 0xFFFFFFF0 and now 5
        // gives 21.
        if (now - *log->opened < keep_open_ms) {
            log->write_out();
            ++log;
        } else {
            keep_buffer(*log);
            // The iterator moves on before its element is erased.
            erase(log++);
            closed_some();
        }
    }
}

std::optional<std::uint32_t> open_logs::next_closing(std::uint32_t now) const
{
    std::optional<std::uint32_t> soonest;
    for (const open_log& log : logs_) {
        // Not through its first pass yet: it closes a second after that.
        const std::uint32_t open_for = log.opened ? now - *log.opened : 0;
        // Open for 400 ms leaves 600; from 1000 on the answer is 0, where a plain subtraction
        // would wrap to a huge wait.
        const std::uint32_t left = open_for >= keep_open_ms ? 0 : keep_open_ms - open_for;
        if (!soonest || left < *soonest) soonest = left;
    }
    return soonest;
}

void open_logs::close(const std::wstring& path)
{
    const auto [first, last] = by_key_.equal_range(case_blind_key(path));
    // Collected first, because erase changes the index that the loop above walks.
    std::vector<log_list::iterator> closing;
    for (auto entry = first; entry != last; ++entry)
        if (same_log_path(entry->second->path, path)) closing.push_back(entry->second);
    for (const log_list::iterator log : closing) erase(log);
    if (!closing.empty()) closed_some();
}

void open_logs::erase(log_list::iterator log)
{
    const auto [first, last] = by_key_.equal_range(case_blind_key(log->path));
    // Different paths can share a key, so the entry is picked by its iterator; erasing by key
    // could drop other logs from the index.
    const auto entry = std::find_if(first, last, [&](const auto& e) { return e.second == log; });
    if (entry != last) by_key_.erase(entry);
    logs_.erase(log);
}

void open_logs::close_all()
{
    // Writes everything out first, so the destructors run by clear find nothing left to write.
    for (open_log& log : logs_) keep_buffer(log);
    by_key_.clear();
    logs_.clear();
    closed_some();
}

bool same_log_path(const std::wstring& a, const std::wstring& b)
{
    // The comparison takes lengths as int, so longer paths are refused before the casts.
    if (a.size() != b.size() || a.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}
