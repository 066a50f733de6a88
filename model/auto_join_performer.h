#pragma once
// Puts the auto-join list into action: at start-up (when the user asked for it)
// it opens one connection per identity nick and server that the entries name,
// and whenever a session registers it sends one JOIN per entry for the
// session's identity and server.

#include <list>
#include <string>

#include "irc/server_list.h"
#include "model/session_performer.h"

class auto_join_list;
class mersenne_twister;
struct identity;

class auto_join_performer final : public session_performer {
public:
    auto_join_performer(mersenne_twister& random, session_manager& sessions, auto_join_list& auto_joins,
                        const std::list<identity>& identities, const server_list& servers);

    // One connection for every distinct (nick, server group, server name) of the
    // entries, in unsigned byte order; a whole group ("*") gets a random server
    // of it unless the same nick names a particular server of that group. Nicks
    // no identity has and servers the server list lacks open nothing.
    void connect_startup_servers();

    // session_observer: the JOINs, skipping channels the session holds.
    void registered(session& s) override;

private:
    bool open_startup_connection(const identity& id, const std::string& group, const std::string& name);

    mersenne_twister& random_;
    const std::list<identity>& identities_;
    const server_list& servers_;
    auto_join_list& auto_joins_;
};
