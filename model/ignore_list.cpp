/*
 * Decides whether a sender is ignored and keeps the stored masks current. Queries, additions and
 * removals go through first_match, which walks the entries in list order and stops at the first
 * hit, so order decides which entry is updated or removed. Senders are tested under the session's
 * case mapping, while add and remove_matching, which are given none, use ascii.
 */
#include "model/ignore_list.h"

#include "model/list_matching.h"

bool ignore_list::entry_matches(casemapping cm, const ignore_entry& entry, const server_id& server,
                                const hostmask& user)
{
    return server_matches(entry.server, server) && mask_matches(cm, entry.user, user);
}

const ignore_entry* ignore_list::first_match(casemapping cm, const server_id& server, const hostmask& user) const
{
    for (const ignore_entry& entry : entries()) {
        if (entry_matches(cm, entry, server, user)) return &entry;
    }
    return nullptr;
}

bool ignore_list::is_ignored(casemapping cm, const server_id& server, const hostmask& user) const
{
    return first_match(cm, server, user) != nullptr;
}

bool ignore_list::add(const server_id& server, const hostmask& mask)
{
    const ignore_entry* found = first_match(casemapping_ascii, server, mask);
    if (!found) {
        append({server, mask});
        return true;
    }
    // With bob stored, adding bob!u@h matches by nick but differs in user and host, so the entry
    // takes the fuller mask. Its server stays as stored, even when the server name is *.
    if (!same_mask(found->user, mask)) {
        ignore_entry updated = *found;
        updated.user = mask;
        modify(*found, updated);
    }
    return false;
}

void ignore_list::remove_matching(const server_id& server, const hostmask& mask)
{
    remove(first_match(casemapping_ascii, server, mask));
}

// The body needs the leading :: because this method's own name hides the shared template.
void ignore_list::learn_user_address(casemapping cm, const server_id& server, const hostmask& old_mask,
                                     const hostmask& new_mask)
{
    ::learn_user_address(*this, new_mask,
                         [&](const ignore_entry& entry) { return entry_matches(cm, entry, server, old_mask); });
}

const list_format<ignore_entry>& ignore_list_format()
{
    static const list_format<ignore_entry> format{
        "ignore_list",
        "entry",
        ignore_entry{},
        {
            mask_field<ignore_entry>("user", [](auto& e) -> auto& { return e.user; }),
            text_field<ignore_entry>("server_group", [](auto& e) -> auto& { return e.server.server_group; }),
            text_field<ignore_entry>("server_name", [](auto& e) -> auto& { return e.server.server_name; }),
        }};
    return format;
}
