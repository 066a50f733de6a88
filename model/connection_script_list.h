#pragma once
// Blocks of typed lines that a session's server window receives on its own once
// the session has registered. Each script belongs to a server (or every server
// of a group) and to an identity's nick, and can be switched off. Scripts
// follow their identity's renames and removal.

#include <string>

#include "irc/server_list.h"
#include "model/identity_list.h"
#include "model/list_format.h"
#include "model/stored_list.h"

struct connection_script {
    server_id server;   // server name "*": every server of the group
    std::string nick_name;
    std::string script;  // lines separated by CR LF
    bool enabled = true;

    bool operator==(const connection_script&) const = default;
};

using connection_script_list_observer = stored_list_observer<connection_script>;

class connection_script_list final : public stored_list<connection_script, connection_script_list_observer>,
                                     public identity_follower<connection_script_list> {
public:
    explicit connection_script_list(identity_list& identities);

    // The server match, and the nicks equal under ascii.
    static bool matches(const connection_script& entry, const server_id& server, const std::string& nick);

    // Whether a matching entry holds exactly this text.
    bool has_script(const server_id& server, const std::string& nick, const std::string& script) const;

    // False, changing nothing, when has_script holds.
    bool add(const server_id& server, const std::string& nick, const std::string& script, bool enabled);
    bool add_entry(const connection_script& e) { return add(e.server, e.nick_name, e.script, e.enabled); }
};

inline constexpr const char* connection_scripts_file_name = "connection_scripts.xml";

// The script text is stored one "line" element per non-empty line, and reads
// back with every line ending in CR LF.
const list_format<connection_script>& connection_script_format();
