/*
 * Builds a nick, user and host mask from typed text and tests whether a mask is nothing but stars.
 */
#include "dialogs/user_mask.h"

#include <algorithm>
#include <array>

#include "foundation/irc_string.h"

namespace {

bool only_stars(const std::string& part)
{
    // all_of is true for an empty string, so emptiness is tested separately.
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c == '*'; });
}

}  // namespace

hostmask user_mask_from_fields(const std::string& user_name, const std::string& mask_text)
{
    std::array<std::string, 3> parts;
    std::size_t part = 0;
    for (const char c : mask_text) {
        if (c == '!' || c == '@') {
            // In "a!b@c!d" the third separator raises part to 3 and ends the loop, so d is
            // dropped.
            if (++part == parts.size()) break;
        } else {
            parts[part] += c;
        }
    }
    if (!user_name.empty() || parts[0].empty()) parts[0] = user_name;
    for (std::string& p : parts) {
        if (p.empty()) p.push_back('*');
    }
    hostmask mask(casemapping_rfc1459);
    mask.nick = parts[0];
    mask.user = parts[1];
    mask.host = parts[2];
    return mask;
}

bool matches_everyone(const hostmask& mask)
{
    return only_stars(mask.nick) && only_stars(mask.user) && only_stars(mask.host);
}
