#pragma once
// The client core's questions to the application and its news for it. The
// application object is the one implementation; records passed by reference live
// for the call only. Operations nobody answers leave the defaults their callers
// start with.

#include <string>

class chat_target;
class session;
struct dcc_offer;
struct macro_entry;
struct notify_match_record;
struct unsaved_file;

class client_core_observer {
public:
    // The session's server needs a password; the observer may store one in the session.
    virtual void password_needed(session&) {}
    // The last window of a connected session closed: true in stop ends the session.
    virtual void confirm_continue_connecting(session&, bool& /*stop*/) {}
    // No nick is left to try: a new nick, giving up, or taking the matter over (deferred).
    virtual void nickname_rejected(session&, std::string& /*new_nick*/, bool& /*give_up*/, bool& /*deferred*/) {}
    // Show or open the window of the target; the core's current_target is the target.
    virtual void show_target(chat_target&) {}
    virtual void channel_list_started(session&) {}
    virtual void notify_matched(notify_match_record&) {}
    virtual void is_utf8(chat_target&, bool& /*answer*/) {}
    // Appends the session's conversations that have a window.
    virtual void collect_windows(session&, std::vector<chat_target*>& /*targets*/) {}
    virtual void dcc_offer_received(dcc_offer&) {}
    virtual void macro_error(const macro_entry&, int /*line*/, int /*code*/) {}
    // A stored file was not written (the rule of stored_files); what changed
    // stays in memory.
    virtual void save_failed(const unsaved_file&) {}

protected:
    ~client_core_observer() = default;
};
