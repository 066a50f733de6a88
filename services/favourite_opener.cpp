/*
 * Joins favourite channels, connecting first where needed. open either joins at once on a
 * registered session or leaves the favourite in pending_, and session events settle what waits
 * there: registration sends the joins, while a session that goes, or is lost without reconnecting,
 * drops them. Requests know their identity by nick only, so the identity events rename or drop
 * them in step.
 */
#include "services/favourite_opener.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "irc/session.h"
#include "irc/session_manager.h"

namespace {

bool is_for_session(const favourite_entry& favourite, const session& s)
{
    return entry_is_for_session(favourite.server(), favourite.nick_name, s);
}

}  // namespace

bool favourite_request_order::operator()(const favourite_entry& a, const favourite_entry& b) const
{
    return std::tie(a.server_group, a.server_name, a.nick_name, a.channel, a.type) <
           std::tie(b.server_group, b.server_name, b.nick_name, b.channel, b.type);
}

favourite_opener::favourite_opener(mersenne_twister& random, session_manager& sessions, identity_list& identities,
                                   server_list& servers)
    : session_performer(sessions), random_(random), identities_(identities), servers_(servers)
{
    identities_.add_observer(this);
    // Sessions started before the opener are watched as well, so a join waiting
    // for one of them is not kept for ever.
    for (const auto& s : sessions.sessions())
        if (!s->retired()) session_added(*s);
}

favourite_opener::~favourite_opener()
{
    identities_.remove_observer(this);
}

void favourite_opener::open(const favourite_entry& favourite)
{
    // Opening a favourite again while it waits neither connects again nor queues a second join.
    if (pending_.contains(favourite)) return;

    for (const auto& candidate : sessions().sessions()) {
        session& s = *candidate;
        if (session_has_ended(s) || !is_for_session(favourite, s)) continue;
        if (s.registered())
            send_join(s, favourite.channel);
        else if (s.server_connection() || s.connect())
            pending_.insert(favourite);
        // The first live match decides: when its connect fails, nothing is kept and no other
        // session is tried or started.
        return;
    }

    const auto& identities = identities_.entries();
    const auto named = std::find_if(identities.begin(), identities.end(),
                                    [&](const identity& id) { return id.nick == favourite.nick_name; });
    if (named == identities.end()) return;
    const server* entry = server_for_entry(random_, servers_, favourite.server());
    // The new session is announced, and so watched, before connect returns.
    if (entry && sessions().connect(*entry, *named, {})) pending_.insert(favourite);
}

void favourite_opener::session_removed(session& s)
{
    drop_requests(s);
    session_performer::session_removed(s);
}

void favourite_opener::registered(session& s)
{
    // Taken out first: a JOIN may set off anything, this walk included.
    std::vector<std::string> channels;
    for (auto at = pending_.begin(); at != pending_.end();) {
        if (is_for_session(*at, s)) {
            channels.push_back(at->channel);
            at = pending_.erase(at);
        } else {
            ++at;
        }
    }
    for (const std::string& channel : channels) {
        // Channels left when an earlier join ended the session are given up, as their requests are
        // already out of pending_.
        if (session_has_ended(s)) return;
        send_join(s, channel);
    }
}

void favourite_opener::disconnected(session& s)
{
    // With reconnecting enabled the requests stay, to be joined once the session registers again.
    if (!sessions().reconnect_enabled()) drop_requests(s);
}

void favourite_opener::changed(identity& now, const identity& before)
{
    if (now.nick == before.nick) return;
    // The nick is part of the set's sort key, so a request is taken out before it changes. Putting
    // it back merges duplicates: with #x waiting under nicks a and b, same server and type,
    // renaming a to b leaves one request.
    std::vector<request_set::node_type> renamed;
    for (auto at = pending_.begin(); at != pending_.end();) {
        // Fetched first, since extract invalidates the iterator to the node it takes.
        const auto next = std::next(at);
        if (at->nick_name == before.nick) renamed.push_back(pending_.extract(at));
        at = next;
    }
    for (auto& request : renamed) {
        request.value().nick_name = now.nick;
        pending_.insert(std::move(request));
    }
}

void favourite_opener::removed(identity& gone)
{
    std::erase_if(pending_, [&](const favourite_entry& request) { return request.nick_name == gone.nick; });
}

void favourite_opener::drop_requests(const session& s)
{
    std::erase_if(pending_, [&](const favourite_entry& request) { return is_for_session(request, s); });
}
