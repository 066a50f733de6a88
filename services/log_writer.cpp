#include "services/log_writer.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <typeinfo>
#include <utility>

#include "foundation/text_conversion.h"
#include "services/log_reencoder.h"

namespace {

// While a conversion runs, the writer looks this often whether it has ended.
constexpr std::uint32_t conversion_poll_ms = 10;
// A round that makes many logs (minutes, for a crowd where each new file costs
// more than the last) writes out and closes the logs it is done with this
// often, and tells how far it has come every so many lines.
constexpr std::uint32_t write_out_interval_ms = 100;
constexpr std::size_t progress_lines = 64;

bool is_wide(const log_text& text)
{
    return text.type() == typeid(std::wstring);
}

// The text in the encoding of a UTF-16 log (wide) or of a byte log.
log_text in_encoding(const log_text& text, bool wide)
{
    if (is_wide(text) == wide) return text;
    if (wide) return utf8_to_utf16(text.get<std::string>());
    return utf16_to_utf8(text.get<std::wstring>());
}

std::string file_bytes(const log_text& text)
{
    return is_wide(text) ? utf16le_bytes(text.get<std::wstring>()) : text.get<std::string>();
}

log_text text_of(bool wide, std::string_view bytes)
{
    if (wide) return from_utf16le_bytes(bytes);
    return std::string(bytes);
}

}  // namespace

void log_writer::batch::take_from(batch& other)
{
    if (lines.empty()) {
        // The usual hand-over: the writer has taken the last one already.
        lines.swap(other.lines);
        bytes.swap(other.bytes);
    } else {
        const std::size_t base = bytes.size();
        bytes += other.bytes;
        for (line& l : other.lines) {
            l.at += base;
            lines.push_back(std::move(l));
        }
    }
    other.clear();
}

log_writer::log_writer() : worker_thread(std::make_shared<writing>()) {}

log_writer::~log_writer()
{
    finish();
}

void log_writer::set_seams(seams s)
{
    writing& w = work();
    const std::lock_guard hold(w.guard);
    w.given = std::move(s);
}

void log_writer::add(const log_path_ref& path, bool wide, std::string_view bytes)
{
    next_.lines.push_back({path, wide, next_.bytes.size(), bytes.size()});
    next_.bytes.append(bytes);
}

void log_writer::add_as_utf16(const log_path_ref& path, std::string_view utf8)
{
    const std::size_t at = next_.bytes.size();
    append_utf8_as_utf16le(utf8, next_.bytes);
    next_.lines.push_back({path, true, at, next_.bytes.size() - at});
}

bool log_writer::threaded()
{
    if (state() == idle) start();
    return state() == running;
}

void log_writer::hand()
{
    if (next_.lines.empty()) return;
    hand_round();
}

void log_writer::hand_round()
{
    writing& w = work();
    {
        const std::lock_guard hold(w.guard);
        w.waiting += next_.lines.size();
        w.handed.take_from(next_);
        ++w.rounds_handed;
    }
    if (threaded()) {
        w.work_came.notify_one();
        return;
    }
    // No thread to write on: the rounds run here.
    while (w.rounds_done != w.rounds_handed) w.round();
}

void log_writer::close_all()
{
    next_.lines.push_back({});
    hand_round();
}

void log_writer::stop_conversions()
{
    writing& w = work();
    {
        const std::lock_guard hold(w.guard);
        w.stop_conversions = true;
    }
    hand_round();
}

bool log_writer::wait_written(std::uint32_t most_ms)
{
    hand_round();
    writing& w = work();
    const auto written = [&w] { return w.rounds_done == w.rounds_handed && w.waiting == 0; };
    if (state() == running) {
        std::unique_lock lock(w.guard);
        return w.round_done.wait_for(lock, std::chrono::milliseconds(most_ms), written);
    }
    // Written here: only a conversion's end is waited for.
    const ULONGLONG until = GetTickCount64() + most_ms;
    for (;;) {
        w.round();
        if (written()) return true;
        if (GetTickCount64() >= until) return false;
        Sleep(conversion_poll_ms);
        const std::lock_guard hold(w.guard);
        ++w.rounds_handed;
    }
}

void log_writer::finish()
{
    stop_conversions();
    if (state() == running) stop();
    // A thread that ended early (or never ran) left its lines to this one;
    // with conversions stopped, one round writes them all.
    writing& w = work();
    if (w.rounds_done == w.rounds_handed && w.waiting == 0) return;
    {
        const std::lock_guard hold(w.guard);
        ++w.rounds_handed;
    }
    w.round();
}

bool log_writer::request_stop()
{
    writing& w = work();
    {
        const std::lock_guard hold(w.guard);
        w.ending = true;
    }
    w.work_came.notify_one();
    return true;
}

std::size_t log_writer::lines_waiting() const
{
    const writing& w = work();
    const std::lock_guard hold(w.guard);
    return w.waiting + next_.lines.size();
}

bool log_writer::conversions_off() const
{
    const writing& w = work();
    const std::lock_guard hold(w.guard);
    return w.conversions_off;
}

bool log_writer::conversion_failed(const std::wstring& path) const
{
    const writing& w = work();
    const std::lock_guard hold(w.guard);
    return w.failed(path);
}

void log_writer::writing::run()
{
    // The network, the windows and the user's typing come first.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    for (;;) {
        {
            std::unique_lock lock(guard);
            const auto called = [this] {
                return rounds_handed != rounds_done || ending || (stop_conversions && !conversions_off);
            };
            if (const std::optional<std::uint32_t> pause = rest())
                work_came.wait_for(lock, std::chrono::milliseconds(*pause), called);
            else
                work_came.wait(lock, called);
        }
        if (!round()) return;
    }
}

bool log_writer::writing::round()
{
    std::uint64_t round_number = 0;
    bool stopping = false;
    {
        const std::lock_guard hold(guard);
        std::swap(taken, handed);
        round_number = rounds_handed;
        stopping = stop_conversions && !conversions_off;
        used = given;
    }
    files.set_before_open(used.before_open);
    std::size_t written = 0;
    if (stopping) written += end_conversions();
    written += after_conversion();
    std::uint32_t written_out = now();
    for (std::size_t i = 0; i < taken.lines.size(); ++i) {
        const batch::line& line = taken.lines[i];
        if (!line.path) {
            files.close_all();
            ++written;
        } else if (write_line(line, std::string_view(taken.bytes).substr(line.at, line.size))) {
            ++written;
        }
        if (i % progress_lines != progress_lines - 1) continue;
        {
            const std::lock_guard hold(guard);
            waiting -= std::min(waiting, written);
        }
        written = 0;
        if (now() - written_out >= write_out_interval_ms) {
            written_out = now();
            files.write_out(written_out);
        }
    }
    files.write_out(now());
    taken.clear();

    bool over = false;
    {
        const std::lock_guard hold(guard);
        waiting = handed.lines.size() + queue.size();
        rounds_done = round_number;
        over = ending && rounds_done == rounds_handed && waiting == 0 && !job;
    }
    round_done.notify_all();
    return !over;
}

bool log_writer::writing::write_line(const batch::line& line, std::string_view bytes)
{
    // Straight into the file's buffer while the log is in the line's
    // encoding; anything else takes the way of every other text.
    if (!converting(*line.path)) {
        if (line.path != last_path) {
            last_path = line.path;
            last_place = {};
        }
        const log_append_result found = files.append(last_place, *line.path, line.wide, bytes);
        if (found.utf16 == line.wide) return true;  // written, or lost to a file error
    }
    return write(*line.path, text_of(line.wide, bytes));
}

bool log_writer::writing::write(const std::wstring& path, const log_text& text)
{
    if (path.empty()) return true;
    const bool wide = is_wide(text);
    if (converting(path)) {
        queue.push_back({path, in_encoding(text, job->converts_to_utf16())});
        return false;
    }
    const log_append_result found = wide ? files.append(path, text.get<std::wstring>())
                                         : files.append(path, false, text.get<std::string>());
    if (found.utf16 == wide) return true;  // written, or lost to a file error

    if (job) {
        queue.push_back({path, text});
        return false;
    }
    bool off = false;
    {
        const std::lock_guard hold(guard);
        off = conversions_off || failed(path);
    }
    if (off) {
        files.append(path, found.utf16, file_bytes(in_encoding(text, found.utf16)));
        return true;
    }
    queue.push_back({path, text});
    start_job(path, wide);
    return false;
}

bool log_writer::writing::converting(const std::wstring& path) const
{
    return job && same_log_path(job->path(), path);
}

bool log_writer::writing::failed(const std::wstring& path) const
{
    return std::any_of(failed_conversions.begin(), failed_conversions.end(),
                       [&](const std::wstring& f) { return same_log_path(f, path); });
}

void log_writer::writing::start_job(const std::wstring& path, bool to_utf16)
{
    files.close(path);  // the job reads the file with nobody writing
    job = std::make_unique<log_reencode_job>(to_utf16 ? log_reencode_job::to_utf16 : log_reencode_job::to_utf8,
                                             path);
    job->start();
}

std::size_t log_writer::writing::after_conversion()
{
    if (job && job->ended()) {
        // A conversion that failed would fail again: lines for that file now go
        // into its current encoding.
        if (job->result() != log_reencode_job::converted) {
            const std::lock_guard hold(guard);
            if (!failed(job->path())) failed_conversions.push_back(job->path());
        }
        job.reset();
    }
    return write_queue();
}

std::size_t log_writer::writing::write_queue()
{
    std::size_t written = 0;
    while (!job && !queue.empty()) {
        const log_record front = queue.front();
        write(front.path, front.text);
        if (job) {
            // The line needs a conversion of its own and waits again, at the
            // back; it keeps its place at the front.
            queue.pop_back();
            break;
        }
        queue.pop_front();
        ++written;
    }
    return written;
}

std::size_t log_writer::writing::end_conversions()
{
    if (job) {
        job->stop();
        job.reset();
    }
    {
        const std::lock_guard hold(guard);
        conversions_off = true;
    }
    return write_queue();
}

std::uint32_t log_writer::writing::now() const
{
    return used.clock ? used.clock() : GetTickCount();
}

std::optional<std::uint32_t> log_writer::writing::rest() const
{
    if (job) return conversion_poll_ms;
    return files.next_closing(now());
}
