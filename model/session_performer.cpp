#include "model/session_performer.h"

#include <utility>

#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/list_matching.h"

session_performer::session_performer(session_manager& sessions) : sessions_(sessions)
{
    sessions_.add_observer(this);
}

session_performer::~session_performer()
{
    leave_sessions();
}

void session_performer::leave_sessions()
{
    for (session* s : std::exchange(subscribed_, {})) s->remove_observer(this);
    sessions_.remove_observer(this);
}

void session_performer::session_added(session& s)
{
    subscribed_.push_back(&s);
    s.add_observer(this);
}

void session_performer::session_removed(session& s)
{
    subscribed_.remove(&s);
}

bool session_has_ended(const session& s)
{
    return s.quit_sent() || s.retired();
}

bool entry_is_for_session(const server_id& server, const std::string& nick, const session& s)
{
    return nick == s.identity().nick && server_matches(server, s.server().id());
}
