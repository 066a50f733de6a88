#include "irc/channel_member.h"

#include "foundation/irc_string.h"
#include "irc/channel.h"
#include "irc/session.h"

namespace {

std::uint64_t comparison_count = 0;

}  // namespace

channel_member::channel_member(const channel& owner, const std::string& text, int mapping)
    : hostmask(text, mapping), session_(&owner.session())
{
    std::string symbols, rest;
    split_nick_prefix(text, symbols, rest);
    for (const char symbol : symbols) {
        if (!session_->is_prefix_symbol(symbol)) continue;
        const char letter = session_->prefix_mode(symbol);
        if (letter != '\0' && modes.find(letter) == std::string::npos) modes += letter;
    }
}

std::uint32_t channel_member::rank() const
{
    return static_cast<std::uint32_t>(session_->mode_rank(modes));
}

bool channel_member::is_op() const
{
    if (!session_->has_prefix_mode('o')) return false;
    return static_cast<std::uint32_t>(session_->mode_rank("o")) >= rank();
}

bool channel_member::is_voice() const
{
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
