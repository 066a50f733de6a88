#pragma once
// How stored entries recognise a server and a user. The ignore, auto-mode and
// notify lists share the mask match and the address learning.

#include <string>
#include <vector>

#include "foundation/irc_string.h"
#include "irc/hostmask.h"
#include "irc/server_list.h"

// The group compares byte for byte; the entry's server name matches byte for
// byte or, when it is exactly "*", any server of the group. No other wildcards.
bool server_matches(const server_id& entry, const server_id& server);

// The channel condition of an entry: the names equal as IRC strings under cm, or
// either of them exactly "*" (an event's "*" stands for every channel). No other
// wildcards.
bool channel_matches(casemapping cm, const std::string& entry, const std::string& channel);

// A mask part that is empty or exactly "*" names nothing.
bool is_specified_mask_part(const std::string& part);

// Whether a stored mask recognises a user under cm: a specified nick that
// agrees; else, when user or host is specified, both agreeing; else (nothing
// specified) every user. Specified parts compare as IRC strings under cm.
bool mask_matches(casemapping cm, const hostmask& stored, const hostmask& user);

// Whether a new mask would change nothing in a stored one: the nicks equal under
// the stored mask's own case mapping, user and host byte for byte.
bool same_mask(const hostmask& stored, const hostmask& given);

// A mask as the list files store it (the text hostmask::to_string writes): the
// nick before the first "!", the user before the following "@", the host after
// it. Nothing is skipped or trimmed, so every written mask reads back as itself.
hostmask read_stored_mask(const std::string& text);

// Learning a user's address from a nick change, for a list whose entries carry
// their mask in `user`: every entry that matches_old accepts (the match of the
// user's old mask), whose mask names a nick but no host, takes the user and host
// of new_mask through the list's modify, one changed event each.
template <typename List, typename Matches>
void learn_user_address(List& list, const hostmask& new_mask, Matches matches_old)
{
    using entry = typename List::entry_type;
    std::vector<const entry*> found;
    for (const auto& element : list.entries()) {
        const entry& e = List::entry_of(element);
        if (matches_old(e)) found.push_back(&e);
    }
    for (const entry* e : found) {
        // An observer of an earlier change may have removed a later entry.
        if (!list.holds(e)) continue;
        if (!is_specified_mask_part(e->user.nick) || is_specified_mask_part(e->user.host)) continue;
        entry learned = *e;
        learned.user.user = new_mask.user;
        learned.user.host = new_mask.host;
        list.modify(*e, learned);
    }
}
