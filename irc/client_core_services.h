#pragma once
// What the protocol engine asks of the client core it runs in. The client core of
// the model implements it; the engine's tests implement it with plain parts.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/irc_string.h"
#include "foundation/observable.h"
#include "irc/server_list.h"

class chat_target;
class hostmask;
class mersenne_twister;
class session;
class session_manager;
class timer_list;

// Listener of the chat-history limit.
class client_core_option_observer {
public:
    virtual void option_changed(int value) = 0;

protected:
    ~client_core_option_observer() = default;
};

class client_core_services : public observable<client_core_option_observer> {
public:
    client_core_services() = default;

    // The chat-history limit; 0 until the application sets it.
    int option_value() const { return option_value_; }
    // Stores the value and announces it to every subscriber, also when it is unchanged.
    void set_option_value(int value);
    void notify_observer(client_core_option_observer* o, int event, std::uintptr_t first,
                         std::uintptr_t second) override;

    virtual timer_list& timers() = 0;
    virtual mersenne_twister& random_generator() = 0;
    virtual server_list& servers() = 0;
    virtual session_manager& sessions() = 0;

    // Runs the macro that the line's first word names; false when there is none.
    virtual bool execute_macro(chat_target& target, const std::string& line) = 0;
    // Whether the window of the target shows UTF-8 text; false when nobody answers.
    virtual bool is_utf8_target(chat_target& target) = 0;
    // Appends the session's conversations that have a window the user can see:
    // what concerns every conversation of the session but changes nothing in
    // them is shown there, not in the thousands a server can open without one.
    // The engine alone has no windows: every conversation.
    virtual void collect_windowed_targets(session& s, std::vector<chat_target*>& targets);
    // The text shown for a failed or lost connection.
    virtual std::string format_network_error(int code, const std::string& text) const = 0;

    // The stored user lists, as far as the engine consults them. They belong to the
    // client model, which links the engine, so the engine reaches them only here.
    // Whether an ignore entry for that server matches the sender under cm.
    virtual bool is_ignored(::casemapping cm, const server_id& server, const hostmask& sender) const = 0;
    // Adds an ignore entry unless one matches the mask already; false when none was added.
    virtual bool ignore_user(const server_id& server, const hostmask& mask) = 0;
    virtual void unignore_user(const server_id& server, const hostmask& mask) = 0;
    // A user of that session changed nick: entries that know the user by the old
    // nick alone learn the address.
    virtual void learn_user_address(session& s, const hostmask& old_mask, const hostmask& new_mask) = 0;
    // Whether the stored lists are in the middle of a change: what it does to
    // them is settled (written, or taken back) when it ends, and the session
    // manager hears of that (show_list_changes). False where nothing is stored.
    virtual bool list_change_open() const { return false; }

protected:
    ~client_core_services() = default;

private:
    int option_value_ = 0;
};
