#pragma once
// One conversation of a session: the server window, a channel or a private chat.
// It keeps the history its window shows, routes the messages that concern it, and
// is the subject its windows observe. The session creates, owns and removes it.

#include <cstdint>
#include <deque>
#include <string>

#include "foundation/irc_string.h"
#include "foundation/observable.h"
#include "irc/client_core_services.h"
#include "irc/disposal_queue.h"
#include "irc/hostmask.h"
#include "irc/irc_message.h"

class chat_target;
class session;
class session_manager;

class chat_target_observer {
public:
    // The message was appended to the target's history (the stored copy).
    virtual void message_added(chat_target&, irc_message&, void* /*hint*/) {}
    virtual void activated(chat_target&) {}
    // Bring this message of the history into view.
    virtual void show_message(chat_target&, irc_message&) {}
    // The target is going away: drop every pointer to it; only unsubscribing is allowed.
    virtual void destroying(chat_target&) {}
    // Whether the target may be released when another observer lets go of it.
    virtual bool can_release(chat_target&) { return false; }
    virtual void renamed(chat_target&, const std::string& /*old_name*/) {}
    virtual void online_changed(chat_target&) {}

protected:
    ~chat_target_observer() = default;
};

namespace target_type {
inline constexpr int server = 0;
inline constexpr int channel = 1;
inline constexpr int query = 2;
}  // namespace target_type

class chat_target : public observable<chat_target_observer>, public client_core_option_observer {
public:
    enum event : int {
        message_added_event = 0,
        activated_event,
        show_message_event,
        destroying_event,
        can_release_event,
        renamed_event,
        online_changed_event,
    };

    // incoming: the network opened the conversation, not the user (someone
    // else's private message, a join the user did not ask for); its window
    // comes up without taking the keyboard.
    chat_target(client_core_services& core, int type, ::session& owner, std::string name, bool incoming = false);
    chat_target(const chat_target&) = delete;
    chat_target& operator=(const chat_target&) = delete;
    virtual ~chat_target();

    // Removes the observer; when every observer left agrees, the session may release
    // the target. The caller must expect the target to be gone when this returns.
    void remove_observer(chat_target_observer* o) override;
    void notify_observer(chat_target_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // The window's caption; the name itself for all but channels.
    virtual const std::string& name() const { return name_; }
    // A received message is stored and announced; a local one is sent when the
    // conversation allows it and, for text to this target, stored and announced too.
    virtual void deliver(irc_message& message);
    // Asks the session to remove this target.
    virtual void close();
    virtual bool has_member(const std::string& nick) const = 0;
    // The stored address of that user; an empty shared mask when there is none.
    virtual hostmask& member(const std::string& nick) = 0;
    virtual const hostmask& member(const std::string& nick) const = 0;
    // The stored address of that user, or null: one lookup where has_member and
    // member would take two.
    virtual hostmask* find_member_address(const std::string& nick)
    {
        return has_member(nick) ? &member(nick) : nullptr;
    }
    virtual const hostmask* find_member_address(const std::string& nick) const
    {
        return has_member(nick) ? &member(nick) : nullptr;
    }
    // Announces message_added; each kind of target handles its own kinds first.
    virtual void handle_message(irc_message& message);

    // The history limit.
    void option_changed(int value) override;

    void append_history(const irc_message& message);
    void send(irc_message& message);
    int next_message_id();
    void rename(const std::string& new_name);
    void set_online(bool online);
    // Records the target as the one the user activated last and announces it.
    void activate();
    void show_message(irc_message& message);
    bool find_message(std::uint32_t id, chat_target*& target, irc_message*& message);

    // What the message changes in the target (a member's nick), without keeping
    // or showing it: for a conversation that has no window to show it in.
    void follow(irc_message& message);

    // What the user typed into the target's window, or a program part in the user's
    // place: commands, macros and text, line by line. With literal, a leading "/"
    // in a channel or query window is text.
    void process_input(const std::string& text, bool literal);
    // Typed text as it may be shown or kept without being sent: each line, one a
    // line, with the password it would give hidden as if it went out.
    std::string hidden_input(const std::string& text) const;

    ::casemapping casemapping() const;
    int type() const { return type_; }
    int id() const { return id_; }
    ::session& session() const { return *session_; }
    client_core_services& core() const { return *core_; }
    // The channel name, the partner's nick or the server's name, whatever name() shows.
    const std::string& bare_name() const { return name_; }
    bool online() const { return online_; }
    bool incoming() const { return incoming_; }
    // Set once the target left its session or is being destroyed.
    bool closing() const { return closing_; }
    // The target went because the user asked it to (a PART they sent), not
    // because the network closed it.
    bool left_as_asked() const { return left_as_asked_; }
    std::uint32_t history_limit() const { return history_limit_; }
    const std::deque<irc_message>& history() const { return history_; }

protected:
    // Keeps every retired session and target alive until the outermost engine call returns.
    [[nodiscard]] disposal_queue::scope busy() const;
    void announce(int event, std::uintptr_t first = 0, std::uintptr_t second = 0);

private:
    friend class ::session;

    // The session has unlinked the target: no more events but destroying, no more
    // release questions, and it is no longer the last activated target.
    void begin_closing();
    void trim_history();

    client_core_services* core_;
    session_manager* manager_;
    int type_;
    int id_;
    ::session* session_;
    std::uint32_t history_limit_;
    std::string name_;
    std::deque<irc_message> history_;
    bool closing_ = false;
    bool left_as_asked_ = false;
    bool online_;
    bool incoming_;
};

// The text as an IRC name under the case mapping of the target's session.
irc_string make_target_irc_string(const chat_target& target, const std::string& text);

// The shared empty address that member() returns for a nick that is not there.
hostmask& no_member();
const hostmask& no_member_read_only();
