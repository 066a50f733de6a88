#pragma once
// The base of what acts on session events (the performers, the favourite opener,
// the notify monitor, the chat logger): it watches the session manager for its
// whole life and each session from its addition until the manager removes it. Subscription order is
// the order in which a session tells them, so the model builds them in the order
// they must act. A derived class lets go of what it holds in the sessions (their
// windows) in its own destructor, before this one unsubscribes from the sessions.

#include <list>
#include <string>

#include "irc/server_list.h"
#include "irc/session_manager_observer.h"
#include "irc/session_observer.h"

class mersenne_twister;
class session;
class session_manager;

class session_performer : public session_manager_observer, public session_observer {
public:
    session_performer(const session_performer&) = delete;
    session_performer& operator=(const session_performer&) = delete;

    // session_manager_observer
    void session_added(session& s) override;
    // The session is going away and drops its observers itself.
    void session_removed(session& s) override;

protected:
    explicit session_performer(session_manager& sessions);
    ~session_performer();

    session_manager& sessions() const { return sessions_; }
    // Unsubscribes from every session and from the manager, as the destructor
    // does, for a derived class that must be deaf before it lets go of the rest.
    void leave_sessions();

private:
    session_manager& sessions_;
    std::list<session*> subscribed_;
};

// Whether the session has sent QUIT or left the manager. A line that a performer
// hands over may end its session; the engine keeps the session alive until the
// outermost call returns, but nothing more may go out on it.
bool session_has_ended(const session& s);

// Whether a stored entry for that server and identity nick is one for the
// session: the server match, and the nick equal byte for byte to the nick of
// the identity the session was opened with (not the nick in use, which may be
// an alternative).
bool entry_is_for_session(const server_id& server, const std::string& nick, const session& s);

// The server a new connection for a stored entry goes to: for the server name
// "*" a member of the group drawn from the generator (a group of one draws
// nothing), else the first server of that group and name; null when none fits.
const server* server_for_entry(mersenne_twister& random, const server_list& servers, const server_id& entry);

// Sends JOIN for the channel on the session, paced like any other line.
void send_join(session& s, const std::string& channel);
