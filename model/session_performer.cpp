/*
 * Keeps an observer subscribed to the manager and to each session it announces, and gives
 * performers shared helpers for matching entries, picking servers and joining. Sessions enter the
 * list when added and leave it when removed, so leave_sessions touches only those still there.
 */
#include "model/session_performer.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/mersenne_twister.h"
#include "irc/irc_message.h"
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
    // The list is emptied first, so the destructor's call after a derived class's own finds no
    // session left.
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
    // A pointer kept here would be followed by leave_sessions after the session had gone.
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

const server* server_for_entry(mersenne_twister& random, const server_list& servers, const server_id& entry)
{
    if (entry.server_name != "*") {
        const auto found = std::find_if(servers.begin(), servers.end(), [&](const server& s) {
            return s.server_group == entry.server_group && s.server_name == entry.server_name;
        });
        return found == servers.end() ? nullptr : &*found;
    }
    std::vector<const server*> members;
    for (const server& s : servers) {
        if (s.server_group == entry.server_group) members.push_back(&s);
    }
    // Returning early for a single member leaves the generator's sequence untouched.
    if (members.size() < 2) return members.empty() ? nullptr : members.front();
    // The argument is the highest index: 2 for three members.
    return members[random.next(static_cast<std::uint32_t>(members.size() - 1))];
}

void send_join(session& s, const std::string& channel)
{
    // The id comes from the session's own counter.
    irc_message join(static_cast<std::uint32_t>(s.next_message_id()), message_origin::local);
    join.kind = message_kinds::join;
    join.params.push_back(channel);
    s.send(join);
}
