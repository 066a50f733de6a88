#pragma once
// The channels the client joins by itself: each entry names a server (or every
// server of a group), the nick of one of the user's identities and a channel.
// Entries follow their identity's renames and removal.

#include <string>

#include "foundation/irc_string.h"
#include "irc/server_list.h"
#include "model/identity_list.h"
#include "model/list_format.h"
#include "model/stored_list.h"

struct auto_join_entry {
    std::string server_group;
    std::string server_name;  // "*": every server of the group
    std::string nick_name;
    std::string channel;      // as typed, with its leading "#"

    bool operator==(const auto_join_entry&) const = default;
};

using auto_join_list_observer = stored_list_observer<auto_join_entry>;

class auto_join_list final : public stored_list<auto_join_entry, auto_join_list_observer>,
                             public identity_follower<auto_join_list> {
public:
    explicit auto_join_list(identity_list& identities);

    // Whether the entry applies to nick on server: the server match, and the
    // nicks equal as IRC strings under cm.
    static bool matches(casemapping cm, const auto_join_entry& e, const server_id& server, const std::string& nick);

    // The duplicate test: an entry that matches under ascii names the same
    // channel byte for byte. A stored "*" covers a new entry for one server of
    // its group, not the other way round.
    bool contains(const server_id& server, const std::string& nick, const std::string& channel) const;

    // False, changing nothing, for a duplicate.
    bool add(const server_id& server, const std::string& nick, const std::string& channel);
    bool add_entry(const auto_join_entry& e) { return add({e.server_group, e.server_name}, e.nick_name, e.channel); }
};

inline constexpr const char* auto_join_list_file_name = "auto_join_list.xml";

const list_format<auto_join_entry>& auto_join_list_format();
