#pragma once
// The log files themselves. A line opens its log unless the log is open
// already. What a log takes is gathered and written in large pieces, at the
// latest at the end of the application's idle pass, so that every log is whole
// on disk after each pass: a flood writes a few times a pass, not once a line.
// A log stays open from pass to pass until the first pass a second after the
// one that opened it: opening and closing a file costs the Windows layer far
// more than a pass's lines, so a flood pays for it once a second, not once a
// pass, and no log stays open long after its conversation goes quiet. Logs are shared for
// reading, writing and deleting, so other programs may read, move or delete
// them at any time.

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/file_handle.h"

// What appending found: the log's encoding, and whether the bytes went in.
struct log_append_result {
    bool utf16 = false;  // the file begins with FF FE
    bool written = false;
};

class open_logs {
    struct open_log;

public:
    // Where a caller's log was found, so that its next lines go in without
    // looking the path up again. It holds until a log closes; a caller whose
    // path changes starts a new one.
    class place {
        friend class open_logs;
        open_log* log_ = nullptr;
        std::uint64_t closings_ = 0;
    };

    open_logs() = default;
    open_logs(const open_logs&) = delete;
    open_logs& operator=(const open_logs&) = delete;

    // Called before a log is opened or made: a seam for tests that make the files slow.
    void set_before_open(std::function<void(const std::wstring& path)> before_open)
    {
        before_open_ = std::move(before_open);
    }

    // Appends the bytes when the file's encoding is the one asked for, creating
    // a missing file as a byte log; a UTF-16 line never creates one (it starts
    // with a byte-order mark, which only a conversion writes). A file that cannot
    // be opened counts as a byte log that took nothing.
    log_append_result append(const std::wstring& path, bool utf16, std::string_view bytes);
    // The same for text of a UTF-16 log, written little-endian.
    log_append_result append(const std::wstring& path, std::wstring_view units);
    // The same for narrow text, converted straight into what the log gathers.
    log_append_result append_as_utf16(const std::wstring& path, std::string_view narrow);
    // The same for a caller that keeps where it found the log at `path`.
    log_append_result append(place& found, const std::wstring& path, bool utf16, std::string_view bytes);
    log_append_result append_as_utf16(place& found, const std::wstring& path, std::string_view narrow);
    // The end of a pass at `now` (milliseconds): writes out what every log
    // holds, and closes the logs opened keep_open_ms or more before, as the
    // end of the pass that opened them tells.
    void write_out(std::uint32_t now);
    // Milliseconds from `now` until the first pass that closes an open log;
    // none while no log is open.
    std::optional<std::uint32_t> next_closing(std::uint32_t now) const;
    // Writes out what the log holds and closes it.
    void close(const std::wstring& path);
    void close_all();
    std::size_t open_count() const { return logs_.size(); }

    // Gathered bytes are written once a log holds this many.
    static constexpr std::size_t write_size = 64 * 1024;
    static constexpr std::uint32_t keep_open_ms = 1000;
    // Past this many open logs the one opened first closes, however recently:
    // a process may hold only so many files, and where a new log costs little a
    // burst of new conversations opens thousands within the second.
    static constexpr std::size_t most_open = 1000;

private:
    struct open_log {
        open_log(std::wstring name, HANDLE handle, bool utf16_log)
            : path(std::move(name)), file(handle), utf16(utf16_log)
        {
        }
        open_log(const open_log&) = delete;
        open_log& operator=(const open_log&) = delete;
        // What it still holds goes in before the file closes.
        ~open_log() { write_out(); }
        // False when the file refused them; they are lost either way.
        bool write_out();

        const std::wstring path;
        file_handle file;
        const bool utf16;
        std::optional<std::uint32_t> opened;  // the end of its first pass
        std::string gathered;
    };

    // The log, opened when needed; null when the file cannot be opened.
    open_log* find_or_open(const std::wstring& path, bool utf16);
    open_log* find_or_open(place& found, const std::wstring& path, bool utf16);
    // Makes room for `size` more bytes; false when the log's file failed.
    bool room_for(open_log& log, std::size_t size);
    // Appends to a UTF-16 log what `put_units` writes into its gathered bytes,
    // at most `most_bytes` of them.
    template <typename PutUnits>
    log_append_result append_to_utf16(place& found, const std::wstring& path, std::size_t most_bytes,
                                      PutUnits put_units);
    // Writes out a log about to close and keeps its buffer when it is the
    // largest yet.
    void keep_buffer(open_log& log);

    // The logs closed so far: a place found before the last closing may name
    // a log that is gone.
    void closed_some() { ++closings_; }

    using log_list = std::list<open_log>;
    // Takes the log out of the list and of the index.
    void erase(log_list::iterator log);

    log_list logs_;
    // The open logs by a key every spelling of a path that names the same log
    // shares: a burst of new conversations opens thousands of logs within the
    // second they stay open, and comparing a path with each of them cost more
    // than the lines.
    std::unordered_multimap<std::wstring, log_list::iterator> by_key_;
    std::uint64_t closings_ = 0;
    // The buffer of a closed log, so that opening the next one allocates nothing.
    std::string spare_;
    std::function<void(const std::wstring&)> before_open_;
};

// Whether two paths name the same log (Windows compares names without regard to case).
bool same_log_path(const std::wstring& a, const std::wstring& b);
