#pragma once
// Rewrites one log file in the other encoding on a thread of its own: a byte
// log (UTF-8) becomes a UTF-16 log with its byte-order mark, or the reverse.
// The converted copy is written beside the file and then put in its place in
// one step, so whenever the process may end, the log is either the old file or
// the whole converted one. A file found in the wanted encoding already is left
// as it is. The thread touches only the two files and the job's
// own fields; the logger polls the job and keeps every line for the file until
// the job has ended.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "foundation/net/worker_thread.h"

class log_reencode_job final : public worker_thread {
public:
    enum direction : int { to_utf8 = 0, to_utf16 = 1 };
    enum outcome : int {
        pending = 0,  // not ended yet
        converted,    // the file is in the new encoding
        failed,       // the thread did not start, or a file could not be read, written or replaced
        cancelled,    // stopped before the end
    };

    // Pieces of the file are read and converted one at a time.
    static constexpr std::size_t piece_size = 4096;

    // `stack_size` 0 gives the default stack.
    log_reencode_job(int direction, std::wstring path, std::size_t stack_size = 0);
    // Stops a running conversion and waits for it: the file stays as it was.
    ~log_reencode_job() override;

    int direction() const { return work().direction; }
    bool converts_to_utf16() const { return work().direction == to_utf16; }
    const std::wstring& path() const { return work().path; }
    // True once the thread has returned or could not start.
    bool ended() const;
    outcome result() const;

protected:
    bool request_stop() override;

private:
    struct conversion : shared_part {
        conversion(int direction, std::wstring path) : direction(direction), path(std::move(path)) {}
        void run() override;
        outcome convert();

        const int direction;
        const std::wstring path;
        std::atomic<bool> stop_requested{false};
        outcome result = pending;
    };

    // Never abandoned (the job always agrees to stop), so always there.
    conversion& work() const { return static_cast<conversion&>(*part()); }
};
