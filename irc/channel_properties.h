#pragma once
// What the channel modes dialog edits: a channel's simple modes as flags, its key
// and user limit, and its ban, ban-exception and invitation masks. It asks the
// server for the modes when it is made, follows every reply and MODE change of
// its session for the channel, and turns edited flags, key and limit into MODE
// commands. It must be destroyed while its channel target still exists.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/irc_string.h"
#include "foundation/observable.h"
#include "irc/session_observer.h"

class chat_target;
class irc_message;
class session;
struct mode_change;

// The simple channel modes by bit.
namespace channel_flags {
inline constexpr std::uint32_t limit = 0x001;        // l: the user limit is set
inline constexpr std::uint32_t topic_lock = 0x002;   // t: only operators set the topic
inline constexpr std::uint32_t server_reop = 0x004;  // r
inline constexpr std::uint32_t secret = 0x008;       // s
inline constexpr std::uint32_t quiet = 0x010;        // q
inline constexpr std::uint32_t private_channel = 0x020;  // p
inline constexpr std::uint32_t no_outside = 0x040;   // n: no messages from outside
inline constexpr std::uint32_t moderated = 0x080;    // m
inline constexpr std::uint32_t invite_only = 0x100;  // i
inline constexpr std::uint32_t key = 0x200;          // k: the key is set
inline constexpr std::uint32_t anonymous = 0x400;    // a
}  // namespace channel_flags

// The bit of a simple mode letter; 0 for any other letter.
std::uint32_t channel_flag(char letter);

class channel_properties;

class channel_properties_observer {
public:
    // After the mask was appended.
    virtual void ban_added(channel_properties&, const irc_string& mask) = 0;
    // Before the mask is erased.
    virtual void ban_removed(channel_properties&, const irc_string& mask) = 0;
    // After the list was emptied because a new list starts.
    virtual void bans_cleared(channel_properties&) = 0;
    virtual void exception_added(channel_properties&, const irc_string& mask) = 0;
    virtual void exception_removed(channel_properties&, const irc_string& mask) = 0;
    virtual void exceptions_cleared(channel_properties&) = 0;
    virtual void invite_added(channel_properties&, const irc_string& mask) = 0;
    virtual void invite_removed(channel_properties&, const irc_string& mask) = 0;
    virtual void invites_cleared(channel_properties&) = 0;
    // An end-of-list reply arrived; the complete flags tell which lists are still coming.
    virtual void list_finished(channel_properties&) = 0;
    // The flags, key or limit may have changed.
    virtual void modes_changed(channel_properties&) = 0;

protected:
    ~channel_properties_observer() = default;
};

class channel_properties final : public observable<channel_properties_observer>, public session_observer {
public:
    enum event : int {
        ban_added_event = 0,
        ban_removed_event,
        bans_cleared_event,
        exception_added_event,
        exception_removed_event,
        exceptions_cleared_event,
        invite_added_event,
        invite_removed_event,
        invites_cleared_event,
        list_finished_event,
        modes_changed_event,
    };

    enum class apply_result {
        applied,
        // The key or the limit to be sent holds a space, CR, LF or NUL, which
        // would change the command; nothing was sent or stored.
        key_refused,
        limit_refused,
    };

    // Subscribes to the channel's session and asks the server for the channel's modes.
    explicit channel_properties(chat_target& channel);
    ~channel_properties();

    void notify_observer(channel_properties_observer* o, int event, std::uintptr_t first,
                         std::uintptr_t second) override;
    void message_received(session&, irc_message& message) override;

    // Sends each difference from the stored flags, key and limit as a MODE command
    // (limit, key, then r s q p n m i a t), all with one message id, then stores
    // the new values. The server's echoes announce the changes.
    apply_result apply(std::uint32_t new_flags, const std::string& new_key, const std::string& new_limit);
    // What apply would answer, without sending or storing anything: a caller
    // that sends more with the change can refuse the whole of it first.
    apply_result check(std::uint32_t new_flags, const std::string& new_key, const std::string& new_limit) const;

    chat_target& channel() const { return *channel_; }
    // Masks stay valid until the next change of their list.
    const std::vector<irc_string>& bans() const { return bans_.masks; }
    const std::vector<irc_string>& exceptions() const { return exceptions_.masks; }
    const std::vector<irc_string>& invites() const { return invites_.masks; }
    bool bans_complete() const { return bans_.complete; }
    bool exceptions_complete() const { return exceptions_.complete; }
    bool invites_complete() const { return invites_.complete; }
    std::uint32_t flags() const { return flags_; }
    const std::string& key() const { return key_; }
    const std::string& limit() const { return limit_; }
    bool modes_known() const { return modes_known_; }

private:
    struct mask_list {
        std::vector<irc_string> masks;
        bool complete = true;  // the next entry reply starts a new list
        event added;
        event removed;
        event cleared;
    };

    bool names_this_channel(const irc_message& message) const;
    mask_list* list_of(char letter);
    // Servers list a channel's modes in the order they were set ("+ls 50"), so
    // each argument goes to the next letter that takes one.
    bool takes_argument(const mode_change& change) const;
    void take_modes(const irc_message& message);
    void change_list(mask_list& list, const mode_change& change);
    void take_list_entry(mask_list& list, const irc_message& message);
    void end_list(mask_list& list);
    void append(mask_list& list, const std::string& mask);

    chat_target* channel_;
    ::session* session_;
    mask_list bans_{{}, true, ban_added_event, ban_removed_event, bans_cleared_event};
    mask_list exceptions_{{}, true, exception_added_event, exception_removed_event, exceptions_cleared_event};
    mask_list invites_{{}, true, invite_added_event, invite_removed_event, invites_cleared_event};
    std::uint32_t flags_ = 0;
    std::string key_;
    std::string limit_;
    bool modes_known_ = false;
};
