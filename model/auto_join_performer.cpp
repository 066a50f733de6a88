/*
 * Turns the auto-join entries into connections and JOINs. The start-up step reduces the entries to
 * distinct wanted connections and opens them; it sends no JOIN itself. That happens in registered,
 * which reads the list again for the session at hand, so sessions opened in other ways get their
 * channels too.
 */
#include "model/auto_join_performer.h"

#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/auto_join_list.h"
#include "model/identity_list.h"

auto_join_performer::auto_join_performer(mersenne_twister& random, session_manager& sessions,
                                         auto_join_list& auto_joins, const std::list<identity>& identities,
                                         const server_list& servers)
    : session_performer(sessions),
      random_(random),
      identities_(identities),
      servers_(servers),
      auto_joins_(auto_joins)
{
}

void auto_join_performer::connect_startup_servers()
{
    // std::string orders its bytes as unsigned values.
    std::set<std::tuple<std::string, std::string, std::string>> wanted;  // nick, group, name
    std::set<std::pair<std::string, std::string>> named_servers;         // nick, group
    for (const auto_join_entry& e : auto_joins_.entries()) {
        wanted.emplace(e.nick_name, e.server_group, e.server_name);
        if (e.server_name != "*") named_servers.emplace(e.nick_name, e.server_group);
    }
    // With entries for bob on group A under "*" and "irc1", only "irc1" remains, so bob gets one
    // connection to A; a "*" entry of another nick for A is kept.
    std::erase_if(wanted, [&](const auto& t) {
        const auto& [nick, group, name] = t;
        return name == "*" && named_servers.contains({nick, group});
    });

    for (const auto& [nick, group, name] : wanted) {
        for (const identity& id : identities_) {
            // A failed attempt moves on to the next identity with the same nick; the first that
            // succeeds ends the search.
            if (id.nick == nick && open_startup_connection(id, group, name)) break;
        }
    }
}

bool auto_join_performer::open_startup_connection(const identity& id, const std::string& group,
                                                  const std::string& name)
{
    const server* chosen = server_for_entry(random_, servers_, {group, name});
    // No server found for the entry counts as a failure, and no connection is tried.
    return chosen && sessions().connect(*chosen, id, "");
}

void auto_join_performer::registered(session& s)
{
    // Collected before anything is sent, so the list is not being walked while a JOIN goes out.
    std::vector<std::string> channels;
    for (const auto_join_entry& e : auto_joins_.entries()) {
        if (entry_is_for_session({e.server_group, e.server_name}, e.nick_name, s)) channels.push_back(e.channel);
    }
    // One JOIN per entry: two entries for one channel send two, as neither has
    // been answered when the other is tested.
    for (const std::string& channel : channels) {
        // Sending a JOIN may end the session, so this is tested before each use of it.
        if (session_has_ended(s)) return;
        if (!s.has_target(channel)) send_join(s, channel);
    }
}
