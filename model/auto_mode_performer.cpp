#include "model/auto_mode_performer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "irc/hostmask.h"
#include "irc/irc_message.h"
#include "irc/name_check.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/auto_mode_list.h"
#include "model/session_events.h"

namespace {

bool same_line(const irc_message& a, const irc_message& b)
{
    return a.kind == b.kind && a.params == b.params && a.text == b.text;
}

// A user who joins again and again while flood prevention holds the queue would
// otherwise stack up the same commands.
void send_unless_waiting(session& s, irc_message& message)
{
    const auto& waiting = s.send_queue();
    if (std::any_of(waiting.begin(), waiting.end(), [&](const irc_message& m) { return same_line(m, message); }))
        return;
    s.send(message);
}

irc_message local_message(session& s, message_kind kind, const std::string& channel)
{
    irc_message message(static_cast<std::uint32_t>(s.next_message_id()), message_origin::local);
    message.kind = kind;
    message.params.push_back(channel);
    return message;
}

// The names the entry's commands would carry, each one parameter of one line, and
// the user's nick exactly as the JOIN named it; otherwise nothing is sent and the
// channel's window (or the server window) says why.
bool usable_names(session& s, const std::string& channel, const irc_message& join, const hostmask& user,
                  std::int32_t type)
{
    const std::string_view sender = hostmask_nick(join.prefix);
    std::string_view refused;
    if (!is_usable_channel(channel, s.channel_types()))
        refused = channel;
    else if (addressable_sender(join.prefix, s.channel_types()).empty())
        refused = sender;
    else if (type == auto_mode_type::ban_kick && breaks_parameter(user.ban_mask()))
        refused = user.host;
    else
        return true;
    chat_target* window = s.find_target(channel);
    if (!window) window = s.get_server_target(true);
    if (window) show_unusable_name(*window, refused);
    return false;
}

}  // namespace

auto_mode_performer::auto_mode_performer(session_manager& manager, auto_mode_list& list)
    : session_performer(manager), list_(list)
{
}

void auto_mode_performer::message_received(session& s, irc_message& message)
{
    if (message.kind != message_kinds::join || list_.empty()) return;
    const casemapping cm = s.casemapping();
    const hostmask user(message.prefix, cm);
    if (user.nick.empty() || is_own_nick(s, user.nick)) return;
    std::string channel;
    if (!event_channel(message, s.channel_types(), channel) || channel.empty()) return;
    const server_id server = s.server().id();
    if (!list_.has_match(cm, server, user, channel)) return;

    // Taken first: what sending sets off must not walk the list under us.
    std::vector<auto_mode_entry> acting;
    for (const auto_mode_entry& entry : list_.entries()) {
        if (auto_mode_list::entry_matches(cm, entry, server, user, channel)) acting.push_back(entry);
    }
    for (const auto_mode_entry& entry : acting) {
        if (!usable_names(s, channel, message, user, entry.type)) return;
        irc_message mode = local_message(s, message_kinds::mode, channel);
        switch (entry.type) {
        case auto_mode_type::op: mode.params.insert(mode.params.end(), {"+o", user.nick}); break;
        case auto_mode_type::voice: mode.params.insert(mode.params.end(), {"+v", user.nick}); break;
        case auto_mode_type::ban_kick: mode.params.insert(mode.params.end(), {"+b", user.ban_mask()}); break;
        default: break;  // a type from a hand-edited file: the channel alone
        }
        if (!mode.fits_one_line()) continue;
        if (entry.type != auto_mode_type::ban_kick) {
            send_unless_waiting(s, mode);
            continue;
        }
        // No kick without its ban: the user would be back at once.
        irc_message kick = local_message(s, message_kinds::kick, channel);
        kick.params.push_back(user.nick);
        kick.text = entry.data;
        if (!kick.fits_one_line()) continue;
        send_unless_waiting(s, mode);
        send_unless_waiting(s, kick);
    }
}
