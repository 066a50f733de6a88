#pragma once
// Users the client gives operator status or voice, or bans and kicks, when they
// join a channel. An entry names a server, a user mask and a channel; adding a
// mask that an entry of the same type already matches updates that entry, and
// nick-only entries learn the address of the user behind the nick from NICK
// messages.

#include <cstdint>
#include <string>

#include "foundation/irc_string.h"
#include "irc/hostmask.h"
#include "irc/server_list.h"
#include "model/list_format.h"
#include "model/stored_list.h"

namespace auto_mode_type {
inline constexpr std::int32_t op = 0;
inline constexpr std::int32_t voice = 1;
inline constexpr std::int32_t ban_kick = 2;
}  // namespace auto_mode_type

struct auto_mode_entry {
    server_id server;
    hostmask user{casemapping_rfc1459};
    std::string channel = "*";  // "*": every channel
    std::int32_t type = auto_mode_type::op;
    std::string data;  // the kick reason of a ban

    bool operator==(const auto_mode_entry&) const = default;
};

using auto_mode_list_observer = stored_list_observer<auto_mode_entry>;

class auto_mode_list final : public stored_list<auto_mode_entry, auto_mode_list_observer> {
public:
    // Server, then channel, then mask, under cm; the type plays no part.
    static bool entry_matches(casemapping cm, const auto_mode_entry& entry, const server_id& server,
                              const hostmask& user, const std::string& channel);

    bool has_match(casemapping cm, const server_id& server, const hostmask& user, const std::string& channel) const;

    // Appends the entry unless one of the same type matches it under ascii; such an
    // entry takes the new mask and reason when they differ (changed), and the
    // result is false either way.
    bool add(const server_id& server, const hostmask& mask, const std::string& channel, std::int32_t type,
             const std::string& data);
    bool add_entry(const auto_mode_entry& entry)
    {
        return add(entry.server, entry.user, entry.channel, entry.type, entry.data);
    }

    // Entries of every channel that name the user by the old nick only take the
    // user's address.
    void learn_user_address(casemapping cm, const server_id& server, const hostmask& old_mask,
                            const hostmask& new_mask);
};

inline constexpr const char* auto_mode_list_file_name = "auto_mode_list.xml";

const list_format<auto_mode_entry>& auto_mode_list_format();
