#pragma once
// Users the user wants to hear about: when such a user speaks, joins or leaves,
// the application shows a tray message, opens a popup or plays a sound. An entry
// names a server, a user mask, a channel condition ("*" any channel, "~" users
// who share no channel with the session), the events of interest and the action.
// Entries are shared through counted_ptr, so an open popup keeps its entry alive
// after the entry has left the list.

#include <cstdint>
#include <string>

#include "foundation/counted_ptr.h"
#include "foundation/irc_string.h"
#include "irc/hostmask.h"
#include "irc/message_kind.h"
#include "irc/server_list.h"
#include "model/list_format.h"
#include "model/stored_list.h"

class client_core_services;
class session;

// What the application does on a match.
inline constexpr std::int32_t notify_action_tray = 0;
inline constexpr std::int32_t notify_action_popup = 1;
inline constexpr std::int32_t notify_action_sound = 2;

// The events of interest, as bits.
inline constexpr std::int32_t notify_event_message = 1;  // PRIVMSG, NOTICE
inline constexpr std::int32_t notify_event_join = 2;     // JOIN
inline constexpr std::int32_t notify_event_part = 4;     // PART, QUIT

struct notify_entry {
    server_id server;
    hostmask user{casemapping_rfc1459};
    std::string channel = "*";
    std::int32_t action = notify_action_tray;
    std::int32_t event = notify_event_join;
    std::string data;  // the sound file of the sound action

    bool operator==(const notify_entry&) const = default;
};

// removed: the entry has left the list; it lives on only while someone else holds it.
using notify_list_observer = stored_list_observer<notify_entry>;

class notify_list final : public stored_list<notify_entry, notify_list_observer, counted_ptr<notify_entry>> {
public:
    explicit notify_list(client_core_services& core);

    // The event bit of a message kind; 0 for kinds no entry can ask about.
    static std::int32_t event_bit(message_kind kind);

    // Server, channel condition and mask, under the session's case mapping; the
    // session also tells whether the user shares a channel with it ("~").
    static bool matches(const session& s, const notify_entry& entry, const server_id& server, const hostmask& user,
                        const std::string& channel);

    // Whether some entry matches and asks for the event of that kind.
    bool has_match(const session& s, const server_id& server, const hostmask& user, const std::string& channel,
                   message_kind kind) const;

    // The first entry that matches the query's server, mask (taken as the user's)
    // and channel; entries().end() when none does.
    entry_list::const_iterator first_match(const session& s, const notify_entry& query) const;

    // first_match under rfc1459, for a caller without a session: another holder
    // of the entry found, or an empty pointer.
    counted_ptr<notify_entry> find_entry(const notify_entry& query) const;

    // Appends a copy unless an entry is equivalent: the same group, the same
    // server name or "*" on either side, the same nick under the stored mask's
    // case mapping, and the same channel under ascii or a stored "*".
    bool add_entry(const notify_entry& values);

    // Entries that name the user by the old nick only take the user's address.
    void learn_user_address(const session& s, const server_id& server, const hostmask& old_mask,
                            const hostmask& new_mask);

private:
    client_core_services* core_;
};

inline constexpr const char* notify_list_file_name = "notify_list.xml";

const list_format<notify_entry>& notify_list_format();

// An entry read from the file names at least the nick "*" and a channel.
void complete_loaded_notify_entry(notify_entry& entry);
