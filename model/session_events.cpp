/*
 * Reads the channel and the client's own nick out of session data, for callers deciding whether an
 * event concerns them.
 */
#include "model/session_events.h"

#include <string_view>

#include "irc/irc_message.h"
#include "irc/session.h"

bool event_channel(const irc_message& message, std::string_view channel_types, std::string& channel)
{
    channel.clear();
    for (const std::string& param : message.params) {
        if (is_channel_name(param, channel_types)) {
            channel = param;
            break;
        }
    }
    if (channel.empty() && is_channel_name(message.text, channel_types)) channel = message.text;
    // The length 6 keeps the closing NUL in the set.
    constexpr std::string_view forbidden(" ,\a\r\n\0", 6);
    // An empty channel also gives true.
    return channel.find_first_of(forbidden) == std::string::npos;
}

bool is_own_nick(const session& s, const std::string& nick)
{
    return nick == s.identity().nick || s.make_irc_string(s.nick()).equals(nick);
}
