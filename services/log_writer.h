#pragma once
// Puts the chat logs' lines into their files on a thread of its own. Opening a
// log, and above all making a new one, may take long (some file systems look
// for a new name through the whole folder, letter case aside, so that each new
// log of a crowd of new senders costs more than the one before): the thread
// that serves the network only gathers each pass's lines and hands them over
// at the pass's end, in order, and never waits for a file.
//
// The writer keeps the rules of the files: a line goes into its log in the
// log's encoding; a log in the other encoding than its line's is converted
// first (log_reencode_job) while its lines wait in order, and lines for other
// logs go on meanwhile; a log stays open as open_logs keeps it, and is closed
// by the writer's own clock.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/lib/variant.h"
#include "foundation/net/worker_thread.h"
#include "services/log_file.h"
#include "services/log_reencode_job.h"

// A line held back while a conversion runs: narrow text for a byte log, wide
// text for a UTF-16 log.
using log_text = lib::variant<std::string, std::wstring>;

struct log_record {
    std::wstring path;
    log_text text;
};

// A log's path as its conversation keeps it; each line holds it until written.
using log_path_ref = std::shared_ptr<const std::wstring>;

class log_writer final : public worker_thread {
public:
    struct seams {
        // Milliseconds, wrapping at 2^32, by which logs are kept open; the
        // system's tick count when empty.
        std::function<std::uint32_t()> clock;
        // Called on the writing thread before a log is opened or made.
        std::function<void(const std::wstring& path)> before_open;
    };

    log_writer();
    // Writes what was handed over (see finish) before letting go of its thread.
    ~log_writer() override;

    // Taken by the next round of the writer.
    void set_seams(seams s);

    // The next hand-over's lines, in order: bytes of a byte log, or UTF-16
    // little-endian of a UTF-16 log (wide).
    void add(const log_path_ref& path, bool wide, std::string_view bytes);
    // A narrow (UTF-8) line for a UTF-16 log, converted on the way.
    void add_as_utf16(const log_path_ref& path, std::string_view utf8);
    // Hands what was added since the last hand-over to the writing thread,
    // which it wakes; returns at once.
    void hand();
    // Once the lines handed before are written, every open log is closed.
    void close_all();
    // A running conversion stops, its file as it was, and none starts from
    // now on: lines go into each file's current encoding, converted.
    void stop_conversions();
    // Hands what was added over and waits, at most `most_ms`, until every
    // line handed is in its file (or lost to a file error), including those
    // that wait for a conversion; true when they are.
    bool wait_written(std::uint32_t most_ms);
    // Ends the writing: conversions stop, and the thread ends once every line
    // handed is written. Waits for it.
    void finish();

    // Lines handed over and not yet in their files.
    std::size_t lines_waiting() const;
    bool conversions_off() const;
    // A conversion of that log failed: its lines go into its current encoding
    // from then on. Other logs are converted as ever.
    bool conversion_failed(const std::wstring& path) const;

protected:
    bool request_stop() override;

private:
    struct batch {
        struct line {
            // None: every open log closes here.
            log_path_ref path;
            bool wide = false;
            std::size_t at = 0;
            std::size_t size = 0;
        };
        std::vector<line> lines;
        std::string bytes;

        void clear()
        {
            lines.clear();
            bytes.clear();
        }
        // `other`'s lines after these; `other` is left empty.
        void take_from(batch& other);
    };

    // Everything the writing thread touches.
    struct writing final : shared_part {
        void run() override;
        // One round: takes what was handed and writes it; false when the
        // writing is over.
        bool round();

        // Under `guard`:
        mutable std::mutex guard;
        std::condition_variable work_came;
        std::condition_variable round_done;
        batch handed;
        std::uint64_t rounds_handed = 0;
        std::uint64_t rounds_done = 0;
        std::size_t waiting = 0;
        bool stop_conversions = false;
        bool ending = false;
        seams given;
        bool conversions_off = false;
        std::vector<std::wstring> failed_conversions;

        // The rest is the writing thread's own (or the handing thread's while
        // no thread runs).

        // Writes a line; false when it waits for a conversion instead.
        bool write_line(const batch::line& line, std::string_view bytes);
        bool write(const std::wstring& path, const log_text& text);
        void start_job(const std::wstring& path, bool to_utf16);
        bool converting(const std::wstring& path) const;
        // Under `guard`.
        bool failed(const std::wstring& path) const;
        // Clears an ended conversion and writes what waited for it; the
        // number of lines written.
        std::size_t after_conversion();
        std::size_t write_queue();
        std::size_t end_conversions();
        std::uint32_t now() const;
        // Milliseconds to wait for more work before the next round.
        std::optional<std::uint32_t> rest() const;

        seams used;
        open_logs files;
        std::unique_ptr<log_reencode_job> job;
        std::deque<log_record> queue;
        batch taken;
        // The log the last line went to, and where it was found.
        log_path_ref last_path;
        open_logs::place last_place;
    };

    writing& work() const { return static_cast<writing&>(*part()); }
    // Hands the next lines over as a round of their own, even when there are none.
    void hand_round();
    // Whether the thread runs or may be started; otherwise the rounds run here.
    bool threaded();

    batch next_;
};
