/*
 * Keeps a channel's members, topic, modes and caption in step with the messages routed to it.
 * Received messages enter through deliver and reach handle_message, which updates the state and
 * then passes the message to the base class. Members live in an ordered set with an index by
 * folded nick beside it, and the session holds the same keys, so insertions and erasures go
 * through add_member, remove_member and replace_member to keep all three in agreement. Elements
 * are never reordered in place: a changed member is a new copy inserted before the old element
 * goes.
 */
#include "irc/channel.h"

#include <algorithm>
#include <climits>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "foundation/lib/tokenizer.h"
#include "foundation/observable.h"
#include "irc/mode_change.h"
#include "irc/session.h"

namespace {

// Raised by find_member and has_member_key, so has_member, member, find_member_address and
// own_is_op count through find_member too.
std::uint64_t lookup_count = 0;

std::string new_nick_of(const irc_message& message)
{
    // The first parameter wins, even when there is text as well; the text serves only a message
    // without parameters.
    return message.params.empty() ? message.text : message.params.front();
}

// Clamps instead of wrapping where long is wider than 32 bits: 4294967296 gives 2147483647, where
// a plain cast would give 0.
std::int32_t to_int32(long value)
{
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

void channel::member_events::notify_observer(channel_member_observer* o, int event, std::uintptr_t first,
                                             std::uintptr_t second)
{
    // The words are addresses of iterators held by the caller, so they are good only during the
    // notification. An observer that needs the position later must copy it. The second word is
    // read for member_changed_event alone.
    const auto& at = *reinterpret_cast<const member_position*>(first);
    switch (event) {
    case member_added_event: o->member_added(owner_, at); break;
    case member_changed_event: o->member_changed(owner_, at, *reinterpret_cast<const member_position*>(second)); break;
    case member_removed_event: o->member_removed(owner_, at); break;
    default: break;
    }
}

// The set and the index both allocate from the session's member memory, so that memory must
// outlive the channel.
channel::channel(client_core_services& core, ::session& owner, const std::string& name, bool incoming)
    : chat_target(core, target_type::channel, owner, name, incoming),
      member_subject_(*this),
      members_(&owner.member_memory()),
      by_nick_(&owner.member_memory())
{
}

channel::~channel()
{
    leave_session_index();
}

const std::string& channel::name() const
{
    // The title stays empty until update_title first runs, which a topic or a 324 reply brings
    // about.
    return title_.empty() ? bare_name() : title_;
}

void channel::deliver(irc_message& message)
{
    if (message.origin == message_origin::local) {
        chat_target::deliver(message);
        return;
    }
    // What is neither local nor received is dropped here.
    if (message.origin != message_origin::received) return;
    switch (message.kind) {
    case numeric_kind(324):
    case numeric_kind(329):
    case numeric_kind(353):
    case numeric_kind(366): {
        // These four replies skip chat_target::deliver, so the busy scope and the closing test are
        // made here before the state is touched.
        const auto scope = busy();
        if (!closing()) handle_message(message);
        break;
    }
    default:
        chat_target::deliver(message);
        break;
    }
}

void channel::close()
{
    // The scope spans both the PART and the base close. The PART goes first, while the target is
    // still open.
    const auto scope = busy();
    irc_message part(static_cast<std::uint32_t>(next_message_id()), message_origin::local);
    part.kind = message_kinds::part;
    part.params.push_back(bare_name());
    deliver(part);
    chat_target::close();
}

std::string channel::member_key(std::string_view nick) const
{
    return fold_name(casemapping(), nick);
}

member_position channel::find_member(const std::string& text) const
{
    ++lookup_count;
    // The text is cut to its nick and then folded, so "Bob!u@host" and "bob" look up the same key.
    const auto found = by_nick_.find(member_key(hostmask_nick(text)));
    return found == by_nick_.end() ? members_.end() : found->second;
}

bool channel::has_member_key(const std::string& key) const
{
    ++lookup_count;
    return by_nick_.contains(key);
}

std::uint64_t channel::member_lookups()
{
    return lookup_count;
}

hostmask* channel::find_member_address(const std::string& nick)
{
    const member_position found = find_member(nick);
    // The address parts take no part in the set's order.
    return found == members_.end() ? nullptr : &const_cast<channel_member&>(*found);
}

const hostmask* channel::find_member_address(const std::string& nick) const
{
    const member_position found = find_member(nick);
    return found == members_.end() ? nullptr : &*found;
}

bool channel::has_member(const std::string& text) const
{
    return find_member(text) != members_.end();
}

hostmask& channel::member(const std::string& text)
{
    const member_position found = find_member(text);
    // A missing member yields no_member() rather than null, so a caller that must tell the two
    // apart asks has_member first.
    if (found == members_.end()) return no_member();
    // The address parts take no part in the set's order, and a nick written here
    // is the stored one under the case mapping.
    return const_cast<channel_member&>(*found);
}

const hostmask& channel::member(const std::string& text) const
{
    const member_position found = find_member(text);
    return found == members_.end() ? no_member_read_only() : *found;
}

bool channel::own_is_op() const
{
    const member_position own = find_member(session().nick());
    return own != members_.end() && own->is_op();
}

void channel::update_title()
{
    // Rebuilt from nothing each time: "#chat" with modes "+nt" and topic "Hello" gives "#chat
    // (+nt) - Hello", and an empty part leaves out its punctuation too.
    title_ = bare_name();
    if (!modes_.empty()) title_ += " (" + modes_ + ")";
    if (!topic_.empty()) title_ += " - " + topic_;
}

bool channel::is_own_nick(const std::string& nick) const
{
    return make_target_irc_string(*this, nick).compare_scoped(make_target_irc_string(*this, session().nick())) == 0;
}

void channel::index_member(member_position position)
{
    const auto entry = by_nick_.emplace(member_key(position->nick), position);
    if (in_session_index_) session().member_indexed(entry->first, *this);
}

void channel::unindex_member(member_position position)
{
    // Several elements can share one key, as both copies do while replace_member changes only
    // modes, so the entry is picked by position and not by key alone.
    auto [first, last] = by_nick_.equal_range(member_key(position->nick));
    for (; first != last; ++first) {
        if (first->second != position) continue;
        // The session is told before the erase because the key it is given lives in the entry.
        if (in_session_index_) session().member_unindexed(first->first, *this);
        by_nick_.erase(first);
        return;
    }
}

void channel::leave_session_index()
{
    if (!in_session_index_) return;
    // With the flag down, later index changes no longer reach the session and a second call does
    // nothing. The channel's own index stays, so find_member still works.
    in_session_index_ = false;
    for (const auto& [key, position] : by_nick_) session().member_unindexed(key, *this);
}

void channel::forget_index()
{
    if (in_session_index_)
        for (const auto& [key, position] : by_nick_) session().member_unindexed(key, *this);
    by_nick_.clear();
}

void channel::add_member(const channel_member& member)
{
    const member_position added = members_.insert(member);
    index_member(added);
    member_subject_.notify_observers(member_added_event, observer_word(&added));
}

void channel::remove_member(member_position position)
{
    // Observers are told first, while the position can still be read and the member can still be
    // found by nick.
    member_subject_.notify_observers(member_removed_event, observer_word(&position));
    unindex_member(position);
    members_.erase(position);
}

void channel::replace_member(member_position previous, const channel_member& changed)
{
    // The new copy goes in and is indexed before the old one leaves, so observers can compare the
    // two and the nick's key is never absent in between.
    const member_position current = members_.insert(changed);
    index_member(current);
    member_subject_.notify_observers(member_changed_event, observer_word(&previous), observer_word(&current));
    unindex_member(previous);
    members_.erase(previous);
}

void channel::reorder_members()
{
    if (members_.empty()) return;
    const auto scope = busy();
    // The set's order no longer holds, so nothing is looked up in it: every member
    // leaves by position and comes back under the session's mapping and prefixes.
    // The keys may have been folded under another mapping: they go as they were filed.
    std::vector<channel_member> kept(members_.begin(), members_.end());
    // The index is empty after this, so the remove_member calls below find no entry to take out
    // and only notify and erase.
    forget_index();
    while (!members_.empty()) remove_member(members_.begin());
    for (channel_member& member : kept) {
        member.casemapping = casemapping();
        add_member(member);
    }
}

void channel::handle_message(irc_message& message)
{
    const auto scope = busy();
    switch (message.kind) {
    case message_kinds::nick: {
        const member_position found = find_member(hostmask(message.prefix, casemapping()).nick);
        if (found != members_.end()) {
            // Set elements are const, so the rename is made on a copy, which keeps the member's
            // status modes.
            channel_member renamed = *found;
            renamed.nick = new_nick_of(message);
            replace_member(found, renamed);
        }
        break;
    }
    case message_kinds::quit:
    case message_kinds::part: {
        const member_position found = find_member(hostmask(message.prefix, casemapping()).nick);
        if (found != members_.end()) remove_member(found);
        break;
    }
    case message_kinds::kick:
        if (message.params.size() > 1) {
            // The member who leaves is the second parameter; the prefix names whoever did the
            // kicking.
            const member_position found = find_member(hostmask(message.params[1], casemapping()).nick);
            if (found != members_.end()) remove_member(found);
        }
        break;
    case message_kinds::join: {
        const channel_member joined(*this, message.prefix, casemapping());
        if (!is_own_nick(joined.nick))
            add_member(joined);
        else
            modes_requested_ = false;  // a fresh join answers nothing asked before it
        break;
    }
    case message_kinds::topic:
    case numeric_kind(332):
        topic_ = message.text;
        update_title();
        break;
    case message_kinds::mode:
        change_modes(message);
        break;
    case numeric_kind(324):
        modes_.clear();
        // The first parameter is skipped and the rest joined by spaces: "#chat", "+kl", "key",
        // "10" gives "+kl key 10".
        for (std::size_t i = 1; i < message.params.size(); ++i) {
            if (!modes_.empty()) modes_ += ' ';
            modes_ += message.params[i];
        }
        modes_requested_ = false;
        update_title();
        break;
    case numeric_kind(329):
        if (message.params.size() > 1) creation_time_ = to_int32(string_to_long(message.params[1], 10));
        break;
    case numeric_kind(353):
        take_names(message);
        break;
    case numeric_kind(366):
        names_complete_ = true;
        break;
    default:
        break;
    }
    // The base handler runs last and for every kind, so it sees the channel with its members and
    // caption already updated.
    chat_target::handle_message(message);
}

void channel::take_names(const irc_message& message)
{
    // The first 353 after a finished list empties the set, and further ones add to it until 366
    // marks the list complete. The flag starts true, so the first list of all begins the same way.
    if (names_complete_) {
        while (!members_.empty()) remove_member(members_.begin());
        names_complete_ = false;
    }
    std::vector<std::string> names;
    tokenize(message.text, " ", names, 0, true, false);
    for (const std::string& name : names) {
        channel_member member = channel_member::from_names_entry(*this, name, casemapping());
        // An entry of status symbols alone names nobody.
        if (!member.nick.empty()) add_member(member);
    }
}

void channel::change_modes(const irc_message& message)
{
    std::list<mode_change> changes;
    parse_mode_changes(message, changes);

    // One re-insertion and one notification per member, however many of its letters change.
    std::map<irc_string, std::pair<member_position, channel_member>> pending;
    bool other_mode_changed = false;
    for (const mode_change& change : changes) {
        const char letter = static_cast<char>(change.letter);
        // Ban, exception and invite lists are neither member status nor a reason to ask for the
        // modes again.
        if (letter == 'b' || letter == 'e' || letter == 'I') continue;
        if (!session().has_prefix_mode(letter)) {
            other_mode_changed = true;
            continue;
        }
        const irc_string key = make_target_irc_string(*this, change.argument);
        auto entry = pending.find(key);
        if (entry == pending.end()) {
            const member_position found = find_member(change.argument);
            // A status change for a nick that is not in the channel is ignored.
            if (found == members_.end()) continue;
            // Two spellings of one member (a nick and its full address) share its
            // entry: each element is replaced, and erased, once.
            entry = std::find_if(pending.begin(), pending.end(),
                                 [found](const auto& held) { return held.second.first == found; });
            if (entry == pending.end()) entry = pending.emplace(key, std::make_pair(found, *found)).first;
        }
        // Letters are applied in order to the pending copy: a member with "v" under +o-v goes to
        // "vo" and then "o". The set is left alone until the loop ends, so the held positions stay
        // valid.
        std::string& modes = entry->second.second.modes;
        const std::size_t at = modes.find(letter);
        if (change.sign == mode_change::set && at == std::string::npos) modes += letter;
        if (change.sign == mode_change::unset && at != std::string::npos) modes.erase(at, 1);
    }
    for (const auto& [key, change] : pending) replace_member(change.first, change.second);

    // The changed letters are not merged into modes_; the server is asked for the whole string.
    // While modes_ is empty nothing is asked.
    if (other_mode_changed && !modes_.empty()) request_modes();
}

void channel::request_modes()
{
    // The 324 answer rebuilds the mode string; one question at a time is enough,
    // however many MODE lines arrive before it.
    if (modes_requested_) return;
    // Cleared by the 324 reply or by the user's own new join.
    modes_requested_ = true;
    irc_message query(static_cast<std::uint32_t>(next_message_id()), message_origin::local);
    query.kind = message_kinds::mode;
    query.params.push_back(bare_name());
    send(query);
}
