#pragma once
// Writes the chat of every channel and private conversation to a text file per
// conversation and server group under the log folder: a date line when a
// window opens or logging is switched on, and each PRIVMSG as its window shows
// it. A window that shows UTF-8 has a UTF-16 log (FF FE first), any other a
// byte log; when a window's setting no longer matches its file, the file is
// converted on a worker thread while its lines wait in order, and lines for
// other files go on being written at once.
//
// The application sets the folder, switches logging with its option and calls
// flush_queue on every idle pass, which writes what waited once a conversion
// has ended.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/lib/variant.h"
#include "irc/chat_target.h"
#include "model/session_performer.h"
#include "services/log_file.h"
#include "services/log_reencode_job.h"

class client_core_services;
class irc_message;

// A line held back while a conversion runs: narrow text for a byte log, wide
// text for a UTF-16 log.
using log_text = lib::variant<std::string, std::wstring>;

struct log_record {
    std::wstring path;
    log_text text;
};

class logger final : public session_performer, public chat_target_observer {
public:
    // Between the log folder and the kind folder, and after the kind folder.
    static constexpr char path_separator = '\\';

    logger(client_core_services& core, session_manager& sessions);
    // Ends a running conversion (the file stays as it was) and writes every
    // waiting line in its file's encoding before letting go of everything.
    ~logger();

    // False when logging is in that state already. Switching on writes a date
    // line to the log of every open conversation.
    bool set_enabled(bool on);
    bool enabled() const { return enabled_; }
    // A date line to the log of every open conversation.
    void write_date_headers();
    // The log folder, a path in the program's narrow encoding (UTF-8); false when
    // unchanged. The next line goes to the new folder. Nothing is logged while it
    // is empty.
    bool set_folder(const std::string& path);
    const std::string& folder() const { return log_root_; }
    // The folder of channel logs (target_type::channel) or of user logs (any
    // other type), ending in a separator; empty while no folder is set.
    std::string kind_folder(int type) const;
    // The file a conversation is logged to; empty while no folder is set.
    std::wstring log_path(const chat_target& target) const;

    // The idle pass: clears an ended conversion and writes the lines that waited
    // for it, until one of them needs a conversion of its own; then writes out
    // every open log.
    void flush_queue();
    // Writes what the open logs have gathered, so that each is whole on disk,
    // and closes those open for a second (open_logs), leaving the queue as it
    // is; flush_queue ends with it.
    void write_out();
    // Milliseconds until the pass that closes the first open log; none while none is open.
    std::optional<std::uint32_t> next_closing() const;
    // Stops a running conversion, leaving its file as it was; from then on no
    // file is converted, and lines go into each file's current encoding.
    void job_ended();

    // What is going on, for the application's idle pass and for tests.
    bool converting() const { return static_cast<bool>(job_); }
    bool conversions_off() const { return conversions_off_; }
    // A conversion of that log failed: its lines go into its current encoding
    // from then on. Other logs are converted as ever.
    bool conversion_failed(const std::wstring& path) const;
    const std::deque<log_record>& queue() const { return queue_; }

    // session_observer
    void target_added(chat_target& target) override;
    void target_removed(chat_target& target) override;

    // chat_target_observer
    void message_added(chat_target& target, irc_message& message, void* hint) override;
    bool can_release(chat_target&) override { return true; }

private:
    // What a conversation's lines need, kept from line to line; forgotten
    // when the folder changes.
    struct known_log {
        std::string name;
        std::string group;
        // log_path, made again only when the target's name or its server
        // group has changed.
        std::wstring path;
        // Where the log of that path was last found among the open ones.
        open_logs::place file;
        // Whether the window shows UTF-8, asked once a pass (the pass it was
        // asked in): the user changes it between passes, and asking costs the
        // application a look-up.
        bool utf8 = false;
        std::optional<std::uint64_t> utf8_pass;
    };

    void write_date_line(chat_target& target);
    known_log& known_log_of(const chat_target& target);
    // A line into a log of its encoding, or into the queue while the log is
    // being converted or must be first.
    void write(const std::wstring& path, const log_text& text);
    void start_job(const std::wstring& path, bool to_utf16);
    // Whether the running conversion is that log's: its lines wait.
    bool converting(const std::wstring& path) const;

    client_core_services* core_;
    bool enabled_ = false;
    // Hashed by the conversation: a flood's line finds its log at once, and
    // thousands of conversations leave at the end one by one.
    std::unordered_set<chat_target*> targets_;
    std::unique_ptr<log_reencode_job> job_;
    bool conversions_off_ = false;
    std::vector<std::wstring> failed_conversions_;
    std::deque<log_record> queue_;
    std::string log_root_;
    open_logs files_;
    // By conversation: a burst of new senders leaves tens of thousands, and
    // each line finds its own without a walk past the others.
    std::unordered_map<const chat_target*, known_log> known_logs_;
    // The idle passes so far; a pass forgets every window's encoding at once.
    std::uint64_t pass_ = 0;
    // Each message's line, formatted into the same storage line after line.
    std::string line_;
};
