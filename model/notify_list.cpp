/*
 * Finds the notify entries that a user's activity concerns and refuses equivalent additions. Live
 * events go through has_match, which filters by event bit before matches tests server, channel
 * condition and mask. first_match applies the same test to a query entry but leaves the event bits
 * out. add_entry does not use matches; it has a comparison of its own.
 */
#include "model/notify_list.h"

#include "irc/session.h"
#include "model/list_matching.h"

notify_list::notify_list(client_core_services& core) : core_(&core) {}

std::int32_t notify_list::event_bit(message_kind kind)
{
    switch (kind) {
    case message_kinds::privmsg:
    case message_kinds::notice:
        return notify_event_message;
    case message_kinds::join:
        return notify_event_join;
    case message_kinds::part:
    case message_kinds::quit:
        return notify_event_part;
    default:
        return 0;
    }
}

bool notify_list::matches(const session& s, const notify_entry& entry, const server_id& server, const hostmask& user,
                          const std::string& channel)
{
    const casemapping cm = s.casemapping();
    if (!server_matches(entry.server, server)) return false;
    // A ~ entry holds for a user on none of the session's channels, and also when the given
    // channel is *, since channel_matches then accepts any entry.
    const bool channel_holds =
        channel_matches(cm, entry.channel, channel) || (entry.channel == "~" && !s.is_on_any_channel(user));
    return channel_holds && mask_matches(cm, entry.user, user);
}

bool notify_list::has_match(const session& s, const server_id& server, const hostmask& user,
                            const std::string& channel, message_kind kind) const
{
    const std::int32_t bit = event_bit(kind);
    // Masking with 0 gives 0, so no entry could match such a kind and the walk is skipped.
    if (bit == 0) return false;
    for (const counted_ptr<notify_entry>& entry : entries()) {
        if ((entry->event & bit) != 0 && matches(s, *entry, server, user, channel)) return true;
    }
    return false;
}

notify_list::entry_list::const_iterator notify_list::first_match(const session& s, const notify_entry& query) const
{
    for (auto it = entries().begin(); it != entries().end(); ++it) {
        if (matches(s, **it, query.server, query.user, query.channel)) return it;
    }
    return entries().end();
}

counted_ptr<notify_entry> notify_list::find_entry(const notify_entry& query) const
{
    // matches takes its case mapping and channel lookup from a session, so a temporary one is made
    // for this search.
    const session probe(*core_);
    const auto found = first_match(probe, query);
    return found != entries().end() ? *found : counted_ptr<notify_entry>();
}

bool notify_list::add_entry(const notify_entry& values)
{
    for (const counted_ptr<notify_entry>& entry : entries()) {
        const bool same_server = entry->server.server_group == values.server.server_group &&
                                 (entry->server.server_name == values.server.server_name ||
                                  entry->server.server_name == "*" || values.server.server_name == "*");
        // Nicks compare as names here, not as masks: a stored * does not cover bob. User and host
        // play no part, so a stored bob!a@b blocks bob!c@d on the same server and channel.
        const bool same_nick = irc_string(entry->user.nick, entry->user.casemapping).equals(values.user.nick);
        // The rule is one-sided: a stored * covers a new #a, but a stored #a does not block a new
        // *.
        const bool same_channel =
            entry->channel == "*" || irc_string(entry->channel, casemapping_ascii).equals(values.channel);
        if (same_server && same_nick && same_channel) return false;
    }
    append(values);
    return true;
}

// Passing * as the channel makes the channel condition hold for every entry, ~ included, so only
// server and mask decide which entries are considered.
void notify_list::learn_user_address(const session& s, const server_id& server, const hostmask& old_mask,
                                     const hostmask& new_mask)
{
    ::learn_user_address(*this, new_mask,
                         [&](const notify_entry& entry) { return matches(s, entry, server, old_mask, "*"); });
}

const list_format<notify_entry>& notify_list_format()
{
    // The mask is read as a message prefix is, unlike the other lists' masks.
    static const list_field<notify_entry> user_field{
        "user",
        [](xml_element& parent, const notify_entry& e) { add_value_element(parent, "user", e.user.to_string()); },
        [](const xml_element& element, notify_entry& e) {
            e.user = hostmask::from_text(element.attribute("value"), casemapping_rfc1459);
        }};
    // user_field has to be built before this table, which takes it as its first field.
    static const list_format<notify_entry> format{
        "notify_list",
        "entry",
        notify_entry{},
        {
            user_field,
            text_field<notify_entry>("server_group", [](auto& e) -> auto& { return e.server.server_group; }),
            text_field<notify_entry>("server_name", [](auto& e) -> auto& { return e.server.server_name; }),
            text_field<notify_entry>("channel", [](auto& e) -> auto& { return e.channel; }),
            number_field<notify_entry>("action", [](auto& e) -> auto& { return e.action; }),
            number_field<notify_entry>("event", [](auto& e) -> auto& { return e.event; }),
            text_field<notify_entry>("data", [](auto& e) -> auto& { return e.data; }),
        }};
    return format;
}

void complete_loaded_notify_entry(notify_entry& entry)
{
    // mask_matches treats an empty nick like *, but add_entry compares the two as different names,
    // so loaded entries get the one spelling.
    if (entry.user.nick.empty()) entry.user.nick = "*";
    // Left empty, the channel would match only an empty channel or *, not every channel. A file
    // can cause this with an empty value, which overwrites the default *.
    if (entry.channel.empty()) entry.channel = "*";
}
