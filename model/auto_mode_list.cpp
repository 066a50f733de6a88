/*
 * Keeps the users who get a mode or a ban on joining, and finds the entries that fit a user.
 * Lookup, adding and address learning all rest on entry_matches, but with different casemappings:
 * adding uses ascii, the other two the caller's. The format at the end ties the stored field names
 * to the entry's members, reaching into the nested server for two of them.
 */
#include "model/auto_mode_list.h"

#include "model/list_matching.h"

bool auto_mode_list::entry_matches(casemapping cm, const auto_mode_entry& entry, const server_id& server,
                                   const hostmask& user, const std::string& channel)
{
    return server_matches(entry.server, server) && channel_matches(cm, entry.channel, channel) &&
           mask_matches(cm, entry.user, user);
}

bool auto_mode_list::has_match(casemapping cm, const server_id& server, const hostmask& user,
                               const std::string& channel) const
{
    for (const auto_mode_entry& entry : entries()) {
        if (entry_matches(cm, entry, server, user, channel)) return true;
    }
    return false;
}

bool auto_mode_list::add(const server_id& server, const hostmask& mask, const std::string& channel,
                         std::int32_t type, const std::string& data)
{
    for (const auto_mode_entry& entry : entries()) {
        // The type has to agree here, so an op entry and a ban entry for the same mask can stand
        // side by side.
        if (entry.type != type || !entry_matches(casemapping_ascii, entry, server, mask, channel)) continue;
        if (!same_mask(entry.user, mask) || entry.data != data) {
            // Only mask and data are replaced; server and channel stay as stored. Adding a ban
            // with the reason "flood" over a matching one with "spam" changes the reason, and an
            // entry for "*" still covers every channel.
            auto_mode_entry updated = entry;
            updated.user = mask;
            updated.data = data;
            modify(entry, updated);
        }
        // Leaving at the first match means the loop does not go on over the entries after modify;
        // further matching entries stay as they are.
        return false;
    }
    append({server, mask, channel, type, data});
    return true;
}

void auto_mode_list::learn_user_address(casemapping cm, const server_id& server, const hostmask& old_mask,
                                        const hostmask& new_mask)
{
    ::learn_user_address(*this, new_mask, [&](const auto_mode_entry& entry) {
        return entry_matches(cm, entry, server, old_mask, "*");
    });
}

const list_format<auto_mode_entry>& auto_mode_list_format()
{
    static const list_format<auto_mode_entry> format{
        "auto_mode_list",
        "entry",
        auto_mode_entry{},
        {
            mask_field<auto_mode_entry>("user", [](auto& e) -> auto& { return e.user; }),
            text_field<auto_mode_entry>("server_group", [](auto& e) -> auto& { return e.server.server_group; }),
            text_field<auto_mode_entry>("server_name", [](auto& e) -> auto& { return e.server.server_name; }),
            text_field<auto_mode_entry>("channel", [](auto& e) -> auto& { return e.channel; }),
            number_field<auto_mode_entry>("type", [](auto& e) -> auto& { return e.type; }),
            text_field<auto_mode_entry>("data", [](auto& e) -> auto& { return e.data; }),
        }};
    return format;
}
