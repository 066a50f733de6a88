/*
 * Decides whether a name can travel as one parameter of a command and tells the window when it
 * cannot. The predicates build on each other, from plain parameter syntax through nick or channel
 * to the stricter addressable nick, and touch no window. The check functions take the channel
 * types from the window's session where they need them, run a predicate and show the refusal line
 * on failure.
 */
#include "irc/name_check.h"

#include <algorithm>

#include "foundation/visible_text.h"
#include "irc/chat_target.h"
#include "irc/hostmask.h"
#include "irc/irc_message.h"
#include "irc/session.h"

std::string unusable_name_text =
    "Nothing was sent: the name \"%N%\" holds a line break, a blank, a comma or a NUL, or it is no name for this "
    "command.";

namespace {

// Takes the finished verdict and returns it unchanged, so a caller can test and report in one
// condition.
bool checked(chat_target& window, std::string_view name, bool usable)
{
    if (!usable) show_unusable_name(window, name);
    return usable;
}

}  // namespace

bool breaks_parameter(std::string_view name)
{
    // The explicit length of 5 keeps the NUL and what follows it; built from the bare literal, the
    // view would end after CR LF.
    constexpr std::string_view splitting("\r\n\0 ,", 5);
    return name.empty() || name.front() == ':' || name.find_first_of(splitting) != std::string_view::npos;
}

bool is_usable_nick(std::string_view nick, std::string_view channel_types)
{
    return !breaks_parameter(nick) && !is_channel_name(nick, channel_types);
}

bool is_addressable_nick(std::string_view nick, std::string_view channel_types)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // compare below 0x20 and be refused as a control character.
    const auto refused = [channel_types](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
               std::string_view("$*?!@%").find(c) != std::string_view::npos ||
               channel_types.find(c) != std::string_view::npos;
    };
    return is_usable_nick(nick, channel_types) && std::none_of(nick.begin(), nick.end(), refused);
}

std::string addressable_sender(std::string_view prefix, std::string_view channel_types)
{
    // A prefix that starts with "!" leaves an empty nick, which fails as a parameter and gives the
    // empty result.
    const std::string_view nick = hostmask_nick(prefix);
    return is_addressable_nick(nick, channel_types) ? std::string(nick) : std::string();
}

bool is_usable_channel(std::string_view channel, std::string_view channel_types)
{
    return !breaks_parameter(channel) && is_channel_name(channel, channel_types);
}

bool has_usable_name(const chat_target& conversation)
{
    const std::string& channel_types = conversation.session().channel_types();
    switch (conversation.type()) {
    case target_type::channel: return is_usable_channel(conversation.bare_name(), channel_types);
    case target_type::query: return is_usable_nick(conversation.bare_name(), channel_types);
    default: return true;
    }
}

std::string unusable_name_line(std::string_view name)
{
    std::string line = unusable_name_text;
    // Only the first "%N%" is replaced, and the result is not searched again, so a name containing
    // "%N%" is not expanded. A text without the mark is shown as it is.
    if (const std::size_t at = line.find("%N%"); at != std::string::npos)
        line.replace(at, 3, visible_text(std::string(name)));
    return line;
}

void show_unusable_name(chat_target& window, std::string_view name)
{
    irc_message notice(static_cast<std::uint32_t>(window.next_message_id()), message_origin::received);
    notice.text = unusable_name_line(name);
    window.deliver(notice);
}

bool check_nick(chat_target& window, std::string_view nick)
{
    return checked(window, nick, is_usable_nick(nick, window.session().channel_types()));
}

bool check_channel(chat_target& window, std::string_view channel)
{
    return checked(window, channel, is_usable_channel(channel, window.session().channel_types()));
}

// Tests the syntax alone, so a nick and a channel name both pass.
bool check_parameter(chat_target& window, std::string_view name)
{
    return checked(window, name, !breaks_parameter(name));
}
