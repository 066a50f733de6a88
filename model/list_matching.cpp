/*
 * Compares stored entries with servers, channels and users, and reads masks from their stored
 * text. In masks only the stored side has wildcards: an empty or * part there accepts anything,
 * while the same value on the given side is compared as plain text.
 */
#include "model/list_matching.h"

namespace {

bool part_agrees(casemapping cm, const std::string& stored, const std::string& given)
{
    return !is_specified_mask_part(stored) || names_equal(cm, stored, given);
}

}  // namespace

bool server_matches(const server_id& entry, const server_id& server)
{
    return entry.server_group == server.server_group &&
           (entry.server_name == "*" || entry.server_name == server.server_name);
}

bool channel_matches(casemapping cm, const std::string& entry, const std::string& channel)
{
    return entry == "*" || channel == "*" || irc_string(entry, cm).equals(channel);
}

bool is_specified_mask_part(const std::string& part)
{
    return !part.empty() && part != "*";
}

bool mask_matches(casemapping cm, const hostmask& stored, const hostmask& user)
{
    // The explicit check is needed because part_agrees accepts an unspecified nick; without it
    // *!u@h would match everyone.
    if (is_specified_mask_part(stored.nick) && part_agrees(cm, stored.nick, user.nick)) return true;
    if (is_specified_mask_part(stored.user) || is_specified_mask_part(stored.host))
        return part_agrees(cm, stored.user, user.user) && part_agrees(cm, stored.host, user.host);
    // Reached when neither user nor host is stored: bob alone rejects alice, and an empty mask
    // accepts her.
    return !is_specified_mask_part(stored.nick);
}

bool same_mask(const hostmask& stored, const hostmask& given)
{
    return irc_string(stored.nick, stored.casemapping).equals(given.nick) && stored.user == given.user &&
           stored.host == given.host;
}

hostmask read_stored_mask(const std::string& text)
{
    hostmask mask(casemapping_rfc1459);
    const std::size_t bang = text.find('!');
    mask.nick = text.substr(0, bang);
    if (bang == std::string::npos) return mask;
    const std::string rest = text.substr(bang + 1);
    // Searching only after the ! lets the nick part contain @: a@b!c@d gives nick a@b, user c and
    // host d.
    const std::size_t at = rest.find('@');
    mask.user = rest.substr(0, at);
    if (at != std::string::npos) mask.host = rest.substr(at + 1);
    return mask;
}
