#include "services/favourite_opener.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/mersenne_twister.h"
#include "irc/irc_message.h"
#include "irc/message_kind.h"
#include "irc/session.h"
#include "irc/session_manager.h"

namespace {

void send_join(session& s, const std::string& channel)
{
    irc_message join(static_cast<std::uint32_t>(s.next_message_id()), message_origin::local);
    join.kind = message_kinds::join;
    join.params.push_back(channel);
    s.send(join);
}

bool has_ended(const session& s)
{
    return s.retired() || s.quit_sent();
}

}  // namespace

bool favourite_request_order::operator()(const favourite_entry& a, const favourite_entry& b) const
{
    return std::tie(a.server_group, a.server_name, a.nick_name, a.channel, a.type) <
           std::tie(b.server_group, b.server_name, b.nick_name, b.channel, b.type);
}

bool favourite_matches(const favourite_entry& favourite, const session& s)
{
    return favourite.nick_name == s.identity().nick && favourite.server_group == s.server().server_group &&
           (favourite.server_name == "*" || favourite.server_name == s.server().server_name);
}

favourite_opener::favourite_opener(mersenne_twister& random, session_manager& sessions, identity_list& identities,
                                   server_list& servers)
    : random_(&random), sessions_(&sessions), identities_(&identities), servers_(&servers)
{
    sessions_->add_observer(this);
    identities_->add_observer(this);
    // Sessions started before the opener are watched as well, so a join waiting
    // for one of them is not kept for ever.
    for (const auto& s : sessions_->sessions())
        if (!s->retired()) observe(*s);
}

favourite_opener::~favourite_opener()
{
    for (session* s : observed_) s->remove_observer(this);
    sessions_->remove_observer(this);
    identities_->remove_observer(this);
}

void favourite_opener::open(const favourite_entry& favourite)
{
    if (pending_.contains(favourite)) return;

    for (const auto& candidate : sessions_->sessions()) {
        session& s = *candidate;
        if (has_ended(s) || !favourite_matches(favourite, s)) continue;
        if (s.registered())
            send_join(s, favourite.channel);
        else if (s.server_connection() || s.connect())
            pending_.insert(favourite);
        return;
    }

    const auto& identities = identities_->entries();
    const auto named = std::find_if(identities.begin(), identities.end(),
                                    [&](const identity& id) { return id.nick == favourite.nick_name; });
    if (named == identities.end()) return;
    const server* entry = choose_server(favourite);
    // The new session is announced, and so observed, before connect returns.
    if (entry && sessions_->connect(*entry, *named, {})) pending_.insert(favourite);
}

const server* favourite_opener::choose_server(const favourite_entry& favourite) const
{
    const auto in_group = [&](const server& entry) { return entry.server_group == favourite.server_group; };
    if (favourite.server_name != "*") {
        const auto found = std::find_if(servers_->begin(), servers_->end(), [&](const server& entry) {
            return in_group(entry) && entry.server_name == favourite.server_name;
        });
        return found == servers_->end() ? nullptr : &*found;
    }
    const auto count = static_cast<std::uint32_t>(std::count_if(servers_->begin(), servers_->end(), in_group));
    if (count == 0) return nullptr;
    // A group of one server draws no number.
    std::uint32_t position = count > 1 ? random_->next(count - 1) : 0;
    for (const server& entry : *servers_)
        if (in_group(entry) && position-- == 0) return &entry;
    return nullptr;
}

void favourite_opener::changed(identity& now, const identity& before)
{
    if (now.nick == before.nick) return;
    std::vector<request_set::node_type> renamed;
    for (auto at = pending_.begin(); at != pending_.end();) {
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

void favourite_opener::session_added(session& s)
{
    observe(s);
}

void favourite_opener::session_removed(session& s)
{
    drop_requests(s);
    if (std::find(observed_.begin(), observed_.end(), &s) == observed_.end()) return;
    std::erase(observed_, &s);
    s.remove_observer(this);
}

void favourite_opener::registered(session& s)
{
    // Taken out first: a JOIN may set off anything, this walk included.
    std::vector<std::string> channels;
    for (auto at = pending_.begin(); at != pending_.end();) {
        if (favourite_matches(*at, s)) {
            channels.push_back(at->channel);
            at = pending_.erase(at);
        } else {
            ++at;
        }
    }
    for (const std::string& channel : channels) {
        if (has_ended(s)) return;
        send_join(s, channel);
    }
}

void favourite_opener::disconnected(session& s)
{
    if (!sessions_->reconnect_enabled()) drop_requests(s);
}

void favourite_opener::observe(session& s)
{
    observed_.push_back(&s);
    s.add_observer(this);
}

void favourite_opener::drop_requests(const session& s)
{
    std::erase_if(pending_, [&](const favourite_entry& request) { return favourite_matches(request, s); });
}
