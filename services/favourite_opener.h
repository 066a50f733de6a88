#pragma once
// Opens a favourite: joins its channel on a session of its identity and server,
// connecting first when there is none. A join that has to wait for a session
// to register is kept as a request until it does, or until the session or the
// identity goes. Nothing is reported: a favourite that cannot be opened is
// left alone, so opening it again tries again.

#include <list>
#include <set>

#include "irc/server_list.h"
#include "irc/session_manager_observer.h"
#include "irc/session_observer.h"
#include "model/identity_list.h"
#include "services/favourite_tree.h"

class mersenne_twister;
class session;
class session_manager;

// Requests are ordered by group, server name, nick, channel and type, each
// compared exactly; two requests equal in all five are one.
struct favourite_request_order {
    bool operator()(const favourite_entry& a, const favourite_entry& b) const;
};

// Whether the favourite is for that session: the nick of the identity the session
// was opened with (not the nick in use), the group of its server, and its
// server name unless the favourite takes any ("*").
bool favourite_matches(const favourite_entry& favourite, const session& s);

class favourite_opener final : private identity_list_observer,
                               private session_manager_observer,
                               private session_observer {
public:
    using request_set = std::set<favourite_entry, favourite_request_order>;

    favourite_opener(mersenne_twister& random, session_manager& sessions, identity_list& identities,
                     server_list& servers);
    favourite_opener(const favourite_opener&) = delete;
    favourite_opener& operator=(const favourite_opener&) = delete;
    ~favourite_opener() override;

    void open(const favourite_entry& favourite);

    // The joins waiting for their session to register.
    const request_set& pending() const { return pending_; }

private:
    // identity_list_observer
    void changed(identity& now, const identity& before) override;
    void removed(identity& gone) override;
    // session_manager_observer
    void session_added(session& s) override;
    void session_removed(session& s) override;
    // session_observer
    void registered(session& s) override;
    void quitting(session& s) override { drop_requests(s); }
    void disconnected(session& s) override;
    void connection_abandoned(session& s) override { drop_requests(s); }

    void observe(session& s);
    void drop_requests(const session& s);
    // The server entry a new connection for the favourite goes to; null when none fits.
    const server* choose_server(const favourite_entry& favourite) const;

    mersenne_twister* random_;
    session_manager* sessions_;
    identity_list* identities_;
    server_list* servers_;
    std::list<session*> observed_;
    request_set pending_;
};
