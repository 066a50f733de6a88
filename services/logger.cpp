#include "services/logger.h"

#include <ctime>
#include <memory>
#include <vector>

#include "foundation/ansi_path.h"
#include "foundation/text_conversion.h"
#include "foundation/win32_path.h"
#include "irc/client_core_services.h"
#include "irc/irc_message.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "services/log_reencoder.h"
#include "services/log_text.h"

namespace {

const std::string no_suffix;

}  // namespace

logger::logger(client_core_services& core, session_manager& sessions) : session_performer(sessions), core_(&core) {}

logger::~logger()
{
    writer_.finish();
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
        writer_.close_all();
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
    writer_.close_all();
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
    if (targets_.empty()) writer_.close_all();
}

void logger::message_added(chat_target& target, irc_message& message, void*)
{
    if (message.kind != message_kinds::privmsg || !enabled_) return;
    message.format(line_, target, no_suffix, false, true, line_names::as_received);
    if (line_.empty()) return;
    known_log& known = known_log_of(target);
    if (known.path->empty()) return;
    if (shows_utf8(known, target))
        writer_.add_as_utf16(known.path, line_);
    else
        writer_.add(known.path, false, line_);
}

bool logger::shows_utf8(known_log& known, chat_target& target)
{
    if (known.utf8_pass != pass_) {
        known.utf8 = core_->is_utf8_target(target);
        known.utf8_pass = pass_;
    }
    return known.utf8;
}

logger::known_log& logger::known_log_of(const chat_target& target)
{
    // The path is made again only when what it is made of has changed.
    const std::string& name = target.bare_name();
    const std::string& group = target.session().server().server_group;
    known_log& known = known_logs_[&target];
    if (known.name != name || known.group != group || !known.path) {
        known.name = name;
        known.group = group;
        known.path = std::make_shared<const std::wstring>(log_path(target));
    }
    return known;
}

void logger::write_date_line(chat_target& target)
{
    if (!enabled_) return;
    // A crowd's windows open by the thousand within a second: the line is made
    // once a second.
    const std::time_t now = std::time(nullptr);
    if (now != dated_) {
        dated_ = now;
        date_line_ = log_date_line(now);
        wide_date_line_.clear();
    }
    if (date_line_.empty()) return;
    known_log& known = known_log_of(target);
    if (known.path->empty()) return;
    if (!shows_utf8(known, target)) {
        writer_.add(known.path, false, date_line_);
        return;
    }
    // The C library writes the names of days and months in the ANSI code page.
    if (wide_date_line_.empty()) wide_date_line_ = utf16le_bytes(from_ansi_path(date_line_));
    writer_.add(known.path, true, wide_date_line_);
}

void logger::flush_queue()
{
    writer_.hand();
    // The next pass asks the windows again, since the user may have changed
    // one in between.
    ++pass_;
}

void logger::job_ended()
{
    writer_.stop_conversions();
}
