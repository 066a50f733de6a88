/*
 * Builds a channel's users from NAMES entries or plain addresses and answers status questions by
 * comparing PREFIX indexes, where a smaller index is a higher status. No rank is cached: it is
 * worked out from modes on each call, so members kept in order must be placed anew when their
 * modes or nick change.
 */
#include "irc/channel_member.h"

#include "foundation/irc_string.h"
#include "irc/channel.h"
#include "irc/session.h"

namespace {

std::uint64_t comparison_count = 0;

}  // namespace

channel_member::channel_member(const channel& owner, const std::string& address, int mapping)
    : hostmask(address, mapping), session_(&owner.session())
{
}

channel_member channel_member::from_names_entry(const channel& owner, const std::string& entry, int mapping)
{
    const ::session& s = owner.session();
    std::string symbols, address;
    split_nick_prefix(entry, s.prefix_symbols(), symbols, address);
    channel_member member(owner, address, mapping);
    for (const char symbol : symbols) {
        const char letter = s.prefix_mode(symbol);
        // Under PREFIX (ov)@+ the entry "@+ann" gives modes "ov"; a repeated symbol adds nothing.
        if (letter != '\0' && member.modes.find(letter) == std::string::npos) member.modes += letter;
    }
    return member;
}

std::uint32_t channel_member::rank() const
{
    return static_cast<std::uint32_t>(session_->mode_rank(modes));
}

bool channel_member::is_op() const
{
    if (!session_->has_prefix_mode('o')) return false;
    // Under PREFIX (qaohv) 'o' has index 2: a holder of 'a' (1) passes, a holder of 'h' (3) does
    // not.
    return static_cast<std::uint32_t>(session_->mode_rank("o")) >= rank();
}

bool channel_member::is_voice() const
{
    // Operators are ruled out first, since their smaller rank would pass the comparison below too.
    if (is_op() || !session_->has_prefix_mode('v')) return false;
    return static_cast<std::uint32_t>(session_->mode_rank("v")) >= rank();
}

std::string channel_member::display_nick() const
{
    if (modes.empty()) return nick;
    return session_->prefix_symbol(modes) + nick;
}

bool channel_member::operator<(const channel_member& other) const
{
    ++comparison_count;
    const std::uint32_t mine = rank();
    const std::uint32_t theirs = other.rank();
    if (mine != theirs) return mine < theirs;
    return name_less(other);
}

bool channel_member::name_less(const channel_member& other) const
{
    return ::name_less(casemapping, nick, other.nick);
}

std::uint64_t channel_member::comparisons()
{
    return comparison_count;
}
