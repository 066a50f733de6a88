/*
 * Keeps the connection scripts, refuses to add one that a matching entry already holds, and
 * defines their file form. A call to add goes through has_script, which narrows by text first and
 * then asks matches about server and nick.
 */
#include "model/connection_script_list.h"

#include "foundation/irc_string.h"
#include "model/list_matching.h"

connection_script_list::connection_script_list(identity_list& identities) : identity_follower(identities) {}

bool connection_script_list::matches(const connection_script& entry, const server_id& server, const std::string& nick)
{
    return server_matches(entry.server, server) && irc_string(entry.nick_name, casemapping_ascii).equals(nick);
}

bool connection_script_list::has_script(const server_id& server, const std::string& nick,
                                        const std::string& script) const
{
    // The enabled flag plays no part, so a switched-off script still blocks adding the same text.
    // An entry for server "*" also blocks it for a single server of that group.
    for (const connection_script& e : entries()) {
        if (e.script == script && matches(e, server, nick)) return true;
    }
    return false;
}

bool connection_script_list::add(const server_id& server, const std::string& nick, const std::string& script,
                                 bool enabled)
{
    if (has_script(server, nick, script)) return false;
    append({server, nick, script, enabled});
    return true;
}

const list_format<connection_script>& connection_script_format()
{
    // Built on the first call and shared afterwards. The accessors return auto& so that one lambda
    // serves both a const entry being written and a mutable one being read.
    static const list_format<connection_script> format{
        "connection_scripts",
        "entry",
        connection_script{},
        {
            text_field<connection_script>("server_group", [](auto& e) -> auto& { return e.server.server_group; }),
            text_field<connection_script>("server_name", [](auto& e) -> auto& { return e.server.server_name; }),
            text_field<connection_script>("nick_name", [](auto& e) -> auto& { return e.nick_name; }),
            flag_field<connection_script>("enabled", [](auto& e) -> auto& { return e.enabled; }),
            lines_field<connection_script>("script", [](auto& e) -> auto& { return e.script; }),
        }};
    return format;
}
