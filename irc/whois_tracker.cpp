/*
 * Matches WHOIS replies to the targets that asked for them. A request adds an entry and sends the
 * command; take_reply then sorts what comes back: user replies are held, the end goes to complete,
 * the no-such-nick error to fail, and too many held replies to release_held. These share the
 * request list, the reply list and a byte count, which must change together with the reply list.
 * Observing the session keeps the entries right when targets go away or nicks change.
 */
#include "irc/whois_tracker.h"

#include <algorithm>
#include <vector>

#include "irc/chat_target.h"
#include "irc/hostmask.h"
#include "irc/server_target.h"
#include "irc/session.h"

namespace {

std::size_t held_size(const irc_message& reply)
{
    // Counts text only, not container overhead: a prefix of 20 bytes, a text of 10 and parameters
    // of 3 and 5 make 38. The same sum is added when a reply is held and subtracted when it is
    // dropped, so a held reply must not be altered in between.
    std::size_t size = reply.prefix.size() + reply.text.size();
    for (const std::string& param : reply.params) size += param.size();
    return size;
}

}  // namespace

bool whois_tracker::is_user_reply(message_kind kind)
{
    switch (kind) {
    case numeric_kind(301):
    case numeric_kind(307):
    case numeric_kind(308):
    case numeric_kind(309):
    case numeric_kind(310):
    case numeric_kind(311):
    case numeric_kind(312):
    case numeric_kind(313):
    case numeric_kind(317):
    case numeric_kind(319):
    case numeric_kind(320):
        return true;
    default:
        return false;
    }
}

bool whois_tracker::is_tracked_reply(message_kind kind)
{
    return is_user_reply(kind) || kind == numeric_kind(318) || kind == numeric_kind(401);
}

whois_tracker::whois_tracker(::session& owner) : session_(&owner)
{
    session_->add_observer(this);
}

whois_tracker::~whois_tracker()
{
    session_->remove_observer(this);
}

bool whois_tracker::same_nick(const std::string& a, const std::string& b) const
{
    // Nicks are compared under the session's casemapping, so a reply that spells the nick in other
    // case still finds its request.
    return session_->make_irc_string(a).equals(b);
}

bool whois_tracker::is_pending(const std::string& nick) const
{
    return std::any_of(requests_.begin(), requests_.end(),
                       [&](const request_entry& r) { return same_nick(r.nick, nick); });
}

void whois_tracker::request(const std::string& nick, chat_target& requester)
{
    // A target on its way out would never hear target_removed again.
    if (requester.closing()) return;
    // Recorded before the WHOIS goes out, so that target_removed finds the entry should the
    // delivery itself remove the requester.
    requests_.push_back({nick, &requester});
    irc_message whois(static_cast<std::uint32_t>(requester.next_message_id()), message_origin::local);
    whois.kind = message_kinds::whois;
    whois.params.push_back(nick);
    requester.deliver(whois);
}

bool whois_tracker::take_reply(irc_message& message)
{
    // Also guards the held replies: later code reads their first parameter without testing for
    // one.
    if (message.params.empty()) return false;
    const std::string& subject = message.params.front();
    if (is_user_reply(message.kind)) {
        if (!is_pending(subject)) return false;
        replies_.push_back(message);
        held_bytes_ += held_size(message);
        // Tested after adding, so the reply that crosses a limit is released with the others: 100
        // replies stay held, the 101st sends out all 101. The result is still true, as that reply
        // was in the released list.
        if (replies_.size() > max_held_replies || held_bytes_ > max_held_bytes) release_held();
        return true;
    }
    if (message.kind == numeric_kind(318)) {
        if (is_pending(subject)) {
            complete(message);
            return true;
        }
        // Replies held for a requester that has gone since.
        std::erase_if(replies_, [&](const irc_message& reply) {
            if (!same_nick(reply.params.front(), subject)) return false;
            held_bytes_ -= held_size(reply);
            return true;
        });
        // The end itself is not taken, since nobody is waiting for it here.
        return false;
    }
    if (message.kind != numeric_kind(401) || !is_pending(subject)) return false;
    fail(message);
    return true;
}

void whois_tracker::release_held()
{
    // What was asked is forgotten: the rest of these answers shows where
    // unrequested replies show.
    requests_.clear();
    std::list<irc_message> held;
    // The list is emptied and the count reset before the first delivery, so replies held during a
    // delivery start a fresh list and are not mixed into this loop.
    held.swap(replies_);
    held_bytes_ = 0;
    for (irc_message& reply : held) {
        // Tested before each reply, because an earlier delivery may have retired the session; the
        // server target is looked up anew each time for the same reason.
        if (session_->retired()) return;
        if (::server_target* target = session_->get_server_target(true)) target->deliver(reply);
    }
}

void whois_tracker::complete(const irc_message& end)
{
    const std::string subject = end.params.front();
    // Taken out before anything is delivered: a delivery may remove requesters or
    // ask again, and a request made meanwhile waits for its own answer.
    std::vector<chat_target*> requesters;
    std::erase_if(requests_, [&](const request_entry& r) {
        if (!same_nick(r.nick, subject)) return false;
        requesters.push_back(r.requester);
        return true;
    });
    std::vector<irc_message> answer;
    std::erase_if(replies_, [&](const irc_message& reply) {
        if (!same_nick(reply.params.front(), subject)) return false;
        held_bytes_ -= held_size(reply);
        answer.push_back(reply);
        return true;
    });
    // The end comes last, so requesters see it after the details; with nothing held, it is the
    // whole answer.
    answer.push_back(end);

    for (chat_target* requester : requesters) {
        for (const irc_message& reply : answer) {
            if (requester->closing()) break;
            // Each delivery gets its own copy, so a change made by one target cannot reach the
            // next requester.
            irc_message copy = reply;
            requester->deliver(copy);
        }
    }
}

// Ends the requests for the nick without an answer. Replies already held for it stay until its end
// arrives, where take_reply finds no request and drops them.
void whois_tracker::fail(const irc_message& error)
{
    std::vector<chat_target*> requesters;
    std::erase_if(requests_, [&](const request_entry& r) {
        if (!same_nick(r.nick, error.params.front())) return false;
        requesters.push_back(r.requester);
        return true;
    });
    for (chat_target* requester : requesters) {
        if (requester->closing()) continue;
        irc_message copy = error;
        requester->deliver(copy);
    }
}

void whois_tracker::target_removed(chat_target& target)
{
    // Compared by address, so every request of this target goes, whatever the nick; otherwise
    // complete or fail would use a pointer to a removed target.
    std::erase_if(requests_, [&](const request_entry& r) { return r.requester == &target; });
}

void whois_tracker::message_received(session&, irc_message& message)
{
    if (message.kind != message_kinds::nick) return;
    const hostmask old_mask(message.prefix, session_->casemapping());
    // The new nick is the first parameter, or the text when there are no parameters.
    const std::string& new_nick = message.params.empty() ? message.text : message.params.front();
    if (new_nick.empty()) return;
    for (request_entry& r : requests_) {
        if (same_nick(r.nick, old_mask.nick)) r.nick = new_nick;
    }
}
