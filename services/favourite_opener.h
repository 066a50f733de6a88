#pragma once
// Opens a favourite: joins its channel on a session of its identity and server,
// connecting first when there is none. A join that has to wait for a session
// to register is kept as a request until it does, or until the session or the
// identity goes. Nothing is reported: a favourite that cannot be opened is
// left alone, so opening it again tries again.

#include <set>

#include "irc/server_list.h"
#include "model/identity_list.h"
#include "model/session_performer.h"
#include "services/favourite_tree.h"

class mersenne_twister;
class session;
class session_manager;

// Requests are ordered by group, server name, nick, channel and type, each
// compared exactly; two requests equal in all five are one.
struct favourite_request_order {
    bool operator()(const favourite_entry& a, const favourite_entry& b) const;
};

class favourite_opener final : public session_performer, private identity_list_observer {
public:
    using request_set = std::set<favourite_entry, favourite_request_order>;

    favourite_opener(mersenne_twister& random, session_manager& sessions, identity_list& identities,
                     server_list& servers);
    ~favourite_opener() override;

    void open(const favourite_entry& favourite);

    // The joins waiting for their session to register.
    const request_set& pending() const { return pending_; }

    // session_manager_observer
    void session_removed(session& s) override;
    // session_observer
    void registered(session& s) override;
    void quitting(session& s) override { drop_requests(s); }
    void disconnected(session& s) override;
    void connection_abandoned(session& s) override { drop_requests(s); }

private:
    // identity_list_observer
    void changed(identity& now, const identity& before) override;
    void removed(identity& gone) override;

    void drop_requests(const session& s);

    mersenne_twister& random_;
    identity_list& identities_;
    server_list& servers_;
    request_set pending_;
};
