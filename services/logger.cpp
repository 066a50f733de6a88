#include "services/logger.h"

#include <algorithm>
#include <ctime>
#include <typeinfo>

#include "foundation/ansi_path.h"
#include "foundation/text_conversion.h"
#include "foundation/timer.h"
#include "foundation/win32_path.h"
#include "irc/client_core_services.h"
#include "irc/irc_message.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "services/log_file.h"
#include "services/log_reencoder.h"
#include "services/log_text.h"

namespace {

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

const std::string no_suffix;

}  // namespace

logger::logger(client_core_services& core, session_manager& sessions) : session_performer(sessions), core_(&core) {}

logger::~logger()
{
    job_ended();
    // A target let go of may be released, and its session may end with it: the
    // session still tells us, so the list only ever holds what is alive.
    while (!targets_.empty()) {
        chat_target* target = *targets_.begin();
        targets_.erase(targets_.begin());
        target->remove_observer(this);
    }
}

bool logger::set_enabled(bool on)
{
    if (on == enabled_) return false;
    enabled_ = on;
    if (enabled_)
        write_date_headers();
    else
        files_.close_all();
    return true;
}

void logger::write_date_headers()
{
    // A date line cannot add or remove targets, but stay safe should it ever.
    const std::vector<chat_target*> open(targets_.begin(), targets_.end());
    for (chat_target* target : open) write_date_line(*target);
}

bool logger::set_folder(const std::string& path)
{
    if (path == log_root_) return false;
    log_root_ = path;
    // Nothing more goes to the old folder's logs.
    files_.close_all();
    known_logs_.clear();
    return true;
}

std::string logger::kind_folder(int type) const
{
    if (log_root_.empty()) return {};
    std::string folder = log_root_;
    if (folder.back() != path_separator) folder += path_separator;
    folder += type == target_type::channel ? "channels" : "users";
    folder += path_separator;
    return folder;
}

std::wstring logger::log_path(const chat_target& target) const
{
    const std::string folder = kind_folder(target.type());
    if (folder.empty()) return {};
    return win32_path(folder + log_file_name(target.bare_name(), target.session().server().server_group));
}

void logger::target_added(chat_target& target)
{
    if (target.type() == target_type::server) return;
    targets_.insert(&target);
    target.add_observer(this);
    write_date_line(target);
}

void logger::target_removed(chat_target& target)
{
    targets_.erase(&target);
    known_logs_.erase(&target);
    // With no conversation left, no line follows, and the idle passes may stop.
    if (targets_.empty()) files_.close_all();
}

void logger::message_added(chat_target& target, irc_message& message, void*)
{
    if (message.kind != message_kinds::privmsg || !enabled_) return;
    message.format(line_, target, no_suffix, false, true, line_names::as_received);
    if (line_.empty()) return;
    known_log& known = known_log_of(target);
    if (known.path.empty()) return;
    if (known.utf8_pass != pass_) {
        known.utf8 = core_->is_utf8_target(target);
        known.utf8_pass = pass_;
    }
    const bool wide = known.utf8;
    // Straight into the file's buffer while the log is in the line's
    // encoding; anything else takes the way of every other text.
    if (!converting(known.path)) {
        const log_append_result found = wide ? files_.append_as_utf16(known.file, known.path, line_)
                                             : files_.append(known.file, known.path, false, line_);
        if (found.utf16 == wide) return;  // written, or lost to a file error
    }
    write(known.path, wide ? log_text(utf8_to_utf16(line_)) : log_text(line_));
}

logger::known_log& logger::known_log_of(const chat_target& target)
{
    // The path is made again only when what it is made of has changed.
    const std::string& name = target.bare_name();
    const std::string& group = target.session().server().server_group;
    known_log& known = known_logs_[&target];
    if (known.name != name || known.group != group || known.path.empty()) {
        known.name = name;
        known.group = group;
        known.path = log_path(target);
        known.file = {};
    }
    return known;
}

void logger::write_date_line(chat_target& target)
{
    if (!enabled_) return;
    const std::string line = log_date_line(std::time(nullptr));
    if (line.empty()) return;
    // The C library writes the names of days and months in the ANSI code page.
    if (core_->is_utf8_target(target))
        write(log_path(target), from_ansi_path(line));
    else
        write(log_path(target), line);
}

void logger::write(const std::wstring& path, const log_text& text)
{
    if (path.empty()) return;
    const bool wide = is_wide(text);
    if (converting(path)) {
        queue_.push_back({path, in_encoding(text, job_->converts_to_utf16())});
        return;
    }
    const log_append_result found = wide ? files_.append(path, text.get<std::wstring>())
                                         : files_.append(path, false, text.get<std::string>());
    if (found.utf16 == wide) return;  // written, or lost to a file error

    if (job_) {
        queue_.push_back({path, text});
    } else if (conversions_off_ || conversion_failed(path)) {
        files_.append(path, found.utf16, file_bytes(in_encoding(text, found.utf16)));
    } else {
        queue_.push_back({path, text});
        start_job(path, wide);
    }
}

bool logger::converting(const std::wstring& path) const
{
    return job_ && same_log_path(job_->path(), path);
}

void logger::start_job(const std::wstring& path, bool to_utf16)
{
    files_.close(path);  // the job reads the file with nobody writing
    job_ = std::make_unique<log_reencode_job>(to_utf16 ? log_reencode_job::to_utf16 : log_reencode_job::to_utf8,
                                              path);
    job_->start();
}

void logger::flush_queue()
{
    if (job_ && job_->ended()) {
        // A conversion that failed would fail again: lines for that file now go
        // into its current encoding.
        if (job_->result() != log_reencode_job::converted && !conversion_failed(job_->path()))
            failed_conversions_.push_back(job_->path());
        job_.reset();
    }
    while (!job_ && !queue_.empty()) {
        const log_record front = queue_.front();
        write(front.path, front.text);
        if (job_) {
            // The line needs a conversion of its own and waits again, at the
            // back; it keeps its place at the front.
            queue_.pop_back();
            break;
        }
        queue_.pop_front();
    }
    // The next pass asks the windows again, since the user may have changed
    // one in between.
    ++pass_;
    write_out();
}

void logger::write_out()
{
    files_.write_out(core_->timers().now());
}

std::optional<std::uint32_t> logger::next_closing() const
{
    return files_.next_closing(core_->timers().now());
}

bool logger::conversion_failed(const std::wstring& path) const
{
    return std::any_of(failed_conversions_.begin(), failed_conversions_.end(),
                       [&](const std::wstring& failed) { return same_log_path(failed, path); });
}

void logger::job_ended()
{
    if (job_) {
        job_->stop();
        job_.reset();
    }
    conversions_off_ = true;
    flush_queue();
}
