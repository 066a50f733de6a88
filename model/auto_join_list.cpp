/*
 * Decides which auto-join entries apply to a nick on a server and keeps duplicates out of the
 * list. Adding asks contains first, which runs the entries through matches, and appends only when
 * none covers the new one. The format at the end names the stored fields and ties each to its
 * member.
 */
#include "model/auto_join_list.h"

#include "model/list_matching.h"

auto_join_list::auto_join_list(identity_list& identities) : identity_follower(identities) {}

bool auto_join_list::matches(casemapping cm, const auto_join_entry& e, const server_id& server,
                             const std::string& nick)
{
    return server_matches({e.server_group, e.server_name}, server) && irc_string(e.nick_name, cm).equals(nick);
}

bool auto_join_list::contains(const server_id& server, const std::string& nick, const std::string& channel) const
{
    for (const auto_join_entry& e : entries()) {
        // Only the nick ignores case: with "bob" and "#chat" stored, "Bob" and "#chat" is a
        // duplicate, while "bob" and "#Chat" is a new entry.
        if (e.channel == channel && matches(casemapping_ascii, e, server, nick)) return true;
    }
    return false;
}

bool auto_join_list::add(const server_id& server, const std::string& nick, const std::string& channel)
{
    if (contains(server, nick, channel)) return false;
    append({server.server_group, server.server_name, nick, channel});
    return true;
}

const list_format<auto_join_entry>& auto_join_list_format()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const list_format<auto_join_entry> format{
        "auto_join_list",
        "entry",
        auto_join_entry{},
        {
            text_field<auto_join_entry>("server_group", [](auto& e) -> auto& { return e.server_group; }),
            text_field<auto_join_entry>("server_name", [](auto& e) -> auto& { return e.server_name; }),
            text_field<auto_join_entry>("nick_name", [](auto& e) -> auto& { return e.nick_name; }),
            text_field<auto_join_entry>("channel", [](auto& e) -> auto& { return e.channel; }),
        }};
    return format;
}
