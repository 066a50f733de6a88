/*
 * Ties a private chat to one partner: member lookups answer for that nick alone, and a NICK
 * message from the partner renames the chat before the base class handles it.
 */
#include "irc/query.h"

#include "irc/session.h"

query::query(client_core_services& core, ::session& owner, const hostmask& partner, bool incoming)
    : chat_target(core, target_type::query, owner, partner.nick, incoming), partner_(partner)
{
    // The session's casemapping replaces whatever the copied address carried, so later comparisons
    // fold letters by the session's rule.
    partner_.casemapping = owner.casemapping();
}

bool query::is_partner(const std::string& nick) const
{
    const hostmask asked(nick, casemapping());
    return irc_string(asked.nick, asked.casemapping).equals(partner_.nick);
}

bool query::has_member(const std::string& nick) const
{
    return is_partner(nick);
}

hostmask& query::member(const std::string& nick)
{
    // A reference cannot be null, so another nick gets the no_member() object.
    return is_partner(nick) ? partner_ : no_member();
}

const hostmask& query::member(const std::string& nick) const
{
    return is_partner(nick) ? partner_ : no_member_read_only();
}

void query::handle_message(irc_message& message)
{
    if (message.kind == message_kinds::nick) {
        const hostmask sender(message.prefix, casemapping());
        if (irc_string(sender.nick, casemapping()).equals(bare_name())) {
            // The new nick is the first parameter, or the message text when there are no
            // parameters.
            const std::string new_nick = message.params.empty() ? message.text : message.params.front();
            partner_.nick = new_nick;
            rename(new_nick);
        }
    }
    chat_target::handle_message(message);
}
