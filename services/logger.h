#pragma once
// Writes the chat of every channel and private conversation to a text file per
// conversation and server group under the log folder: a date line when a
// window opens or logging is switched on, and each PRIVMSG as its window shows
// it. A window that shows UTF-8 has a UTF-16 log (FF FE first), any other a
// byte log; when a window's setting no longer matches its file, the file is
// converted while its lines wait in order, and lines for other files go on
// being written.
//
// The logger makes each line on the thread that serves the network; the files
// are the writer's (log_writer), on a thread of its own. The application sets
// the folder, switches logging with its option and calls flush_queue at the
// end of every idle pass, which hands the pass's lines to the writer.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "irc/chat_target.h"
#include "model/session_performer.h"
#include "services/log_writer.h"

class client_core_services;
class irc_message;

class logger final : public session_performer, public chat_target_observer {
public:
    // Between the log folder and the kind folder, and after the kind folder.
    static constexpr char path_separator = '\\';

    logger(client_core_services& core, session_manager& sessions);
    // Ends a running conversion (the file stays as it was) and waits until
    // every line is written, in its file's encoding, before letting go of
    // everything.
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

    // The idle pass's end: hands the pass's lines to the writer.
    void flush_queue();
    // Stops a running conversion, leaving its file as it was; from then on no
    // file is converted, and lines go into each file's current encoding.
    void job_ended();
    // Hands the lines over and waits, at most `most_ms`, until each is in its
    // file; true when every one is. The end of the program waits so.
    bool wait_written(std::uint32_t most_ms) { return writer_.wait_written(most_ms); }
    // Lines made and not yet in their files.
    std::size_t lines_waiting() const { return writer_.lines_waiting(); }
    // Taken by the writer's next round: tests slow its files down or set its clock.
    void set_writer_seams(log_writer::seams seams) { writer_.set_seams(std::move(seams)); }

    bool conversions_off() const { return writer_.conversions_off(); }
    // A conversion of that log failed: its lines go into its current encoding
    // from then on. Other logs are converted as ever.
    bool conversion_failed(const std::wstring& path) const { return writer_.conversion_failed(path); }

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
        log_path_ref path;
        // Whether the window shows UTF-8, asked once a pass (the pass it was
        // asked in): the user changes it between passes, and asking costs the
        // application a look-up.
        bool utf8 = false;
        std::optional<std::uint64_t> utf8_pass;
    };

    void write_date_line(chat_target& target);
    known_log& known_log_of(const chat_target& target);
    // Whether the conversation's window shows UTF-8, as asked this pass.
    bool shows_utf8(known_log& known, chat_target& target);

    client_core_services* core_;
    bool enabled_ = false;
    // Hashed by the conversation: a flood's line finds its log at once, and
    // thousands of conversations leave at the end one by one.
    std::unordered_set<chat_target*> targets_;
    std::string log_root_;
    // By conversation: a burst of new senders leaves tens of thousands, and
    // each line finds its own without a walk past the others.
    std::unordered_map<const chat_target*, known_log> known_logs_;
    // The idle passes so far; a pass forgets every window's encoding at once.
    std::uint64_t pass_ = 0;
    // Each message's line, formatted into the same storage line after line.
    std::string line_;
    // The date line of the second it was made in, and its UTF-16 bytes once asked for.
    std::time_t dated_ = -1;
    std::string date_line_;
    std::string wide_date_line_;
    // Last, so that it ends first: its thread may still be writing.
    log_writer writer_;
};
