// Session: what each received kind does to the conversations: private and
// channel text with the CTCP answers, notices, nick changes, joins, parts, kicks,
// quits, mode changes and the names replies.

#include "irc/session.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "irc/name_check.h"
#include "irc/session_manager.h"

namespace {

// The channel of a JOIN or PART: the first parameter that names one, else the text.
std::string channel_of(const irc_message& message, const session& s)
{
    for (const std::string& param : message.params)
        if (s.is_channel_name(param)) return param;
    return s.is_channel_name(message.text) ? message.text : std::string();
}

}  // namespace

bool session::is_own_nick(const std::string& text) const
{
    return make_irc_string(hostmask(text, casemapping_).nick).equals(nick_);
}

void session::deliver_to_channels_with(irc_message& message, const std::string& who)
{
    const std::string key = member_key(who);
    for (channel* target : channels_with_key(key)) {
        if (retired_) return;
        if (holds(target) && target->has_member_key(key)) target->deliver(message);
    }
}

std::string session::member_key(const std::string& who) const
{
    return fold_name(casemapping_, hostmask_nick(who));
}

std::vector<channel*> session::channels_with(const std::string& who) const
{
    return channels_with_key(member_key(who));
}

std::vector<channel*> session::channels_with_key(const std::string& key) const
{
    std::vector<channel*> found = channels_by_member_.channels(key);
    // The order of the channel map.
    std::sort(found.begin(), found.end(), [this](const channel* a, const channel* b) {
        return name_less(casemapping_, a->bare_name(), b->bare_name());
    });
    return found;
}

void session::member_indexed(const std::string& key, channel& c)
{
    channels_by_member_.add(key, c);
}

void session::member_unindexed(const std::string& key, channel& c)
{
    channels_by_member_.remove(key, c);
}

void session::deliver_to_query_of(irc_message& message, const std::string& who)
{
    if (retired_) return;
    if (chat_target* query = find_query(who)) query->deliver(message);
}

// PRIVMSG.

void session::on_privmsg(irc_message& message)
{
    if (answer_ctcp(message) || retired_ || message.params.empty()) return;

    const std::string& destination = message.params.front();
    if (is_channel_name(destination)) {
        if (chat_target* target = find_target(destination)) target->deliver(message);
        return;
    }

    // A sender no command could address as it stands gets no private chat, where
    // the user's answers would go to someone else.
    if (addressable_sender(message.prefix, channel_types_).empty()) {
        deliver_to_server_target(message);
        return;
    }
    const hostmask sender(message.prefix, casemapping_);
    // A private message opens its query without taking the user's window away.
    chat_target* active = manager_->last_activated();
    chat_target* partner = get_query(sender, true);
    if (active && manager_->last_activated() != active) active->activate();
    if (partner && !retired_) partner->deliver(message);
}

bool session::answer_ctcp(irc_message& message)
{
    const ctcp_request request = classify_ctcp_request(message.text);
    if (request == ctcp_request::none) return false;

    deliver_to_server_target(message);
    if (retired_) return true;
    const std::string answer = ctcp_answer_text(request, message.text);
    if (answer.empty()) return true;

    // The answer goes to the sender exactly, or to nobody.
    const std::string sender = addressable_sender(message.prefix, channel_types_);
    if (sender.empty()) return true;
    if (!ctcp_limiter_.admit(sender, list().now(), queued_ctcp_answers())) return true;

    message.kind = message_kinds::notice;
    message.origin = message_origin::local;
    message.prefix.clear();
    message.params = {sender};
    message.text = answer;
    if (!message.fits_one_line()) return true;
    send(message);
    return true;
}

std::size_t session::queued_ctcp_answers() const
{
    return static_cast<std::size_t>(std::count_if(send_queue_.begin(), send_queue_.end(), [](const irc_message& m) {
        return m.kind == message_kinds::notice && m.is_ctcp();
    }));
}

// NOTICE: in every window the sender shares with us, and in the window the user
// is looking at; a notice from nobody known, where a server line goes.

void session::on_notice(irc_message& message)
{
    bool delivered = false;
    bool reached_active = false;
    const std::string sender_key = member_key(message.prefix);
    std::vector<chat_target*> concerned;
    for (channel* c : channels_with_key(sender_key)) concerned.push_back(c);
    if (chat_target* sender_query = find_query(message.prefix)) concerned.push_back(sender_query);
    for (chat_target* target : concerned) {
        if (retired_) return;
        if (!holds(target)) continue;
        if (target->type() == target_type::channel && !static_cast<channel*>(target)->has_member_key(sender_key))
            continue;
        reached_active = reached_active || target == manager_->last_activated();
        target->deliver(message);
        delivered = true;
    }
    if (retired_) return;

    if (!delivered) {
        deliver_to_active_or_server(message);
        return;
    }
    chat_target* active = manager_->last_activated();
    if (!reached_active && active && holds(active)) active->deliver(message);
}

void session::deliver_to_active_or_server(irc_message& message)
{
    // One window, however many the server made this session hold: a line for
    // all of them would cost what it says times the windows.
    chat_target* active = manager_->last_activated();
    if (active && holds(active))
        active->deliver(message);
    else
        deliver_to_server_target(message);
}

// NICK.

void session::on_nick(irc_message& message)
{
    const hostmask old_mask(message.prefix, casemapping_);
    const std::string new_nick = message.params.empty() ? message.text : message.params.front();
    const bool own = make_irc_string(old_mask.nick).equals(nick_);
    // A nick the client could not address would carry a second command into
    // every line that names the user, and the user's own lines would no longer
    // be recognised as such: it is not taken, and nothing learns it.
    if (own && !is_addressable_nick(new_nick, channel_types_)) {
        take_own_nick(new_nick);  // refused, and said so
        return;
    }
    // Without a new nick nobody can be renamed; the line only shows.
    if (new_nick.empty()) {
        deliver_to_server_target(message);
        return;
    }
    hostmask new_mask = old_mask;
    new_mask.nick = new_nick;
    core_->learn_user_address(*this, old_mask, new_mask);
    if (retired_) return;

    if (own) {
        show_own_nick_change(message);
        if (retired_) return;
        nick_ = new_nick;
    } else {
        deliver_to_channels_with(message, message.prefix);
        deliver_to_query_of(message, message.prefix);
        if (retired_) return;
    }
    rename_query(old_mask.nick, new_nick);
}

void session::show_own_nick_change(irc_message& message)
{
    // Every channel has the user as a member, but a server can make the user
    // join ten thousand channels and force a nick change after nick change: the
    // line goes where the user can see it, the other channels only follow it.
    const auto scope = busy();
    std::vector<chat_target*> windowed;
    core_->collect_windowed_targets(*this, windowed);
    const std::unordered_set<const chat_target*> shown(windowed.begin(), windowed.end());
    for (chat_target* target : snapshot(true, true, true)) {
        if (retired_) return;
        if (!holds(target)) continue;
        if (target == server_target_.get() || shown.contains(target))
            target->deliver(message);
        else if (target->type() == target_type::channel)
            target->follow(message);
    }
}

// QUIT.

void session::on_quit(irc_message& message)
{
    deliver_to_channels_with(message, message.prefix);
    deliver_to_query_of(message, message.prefix);
    if (!retired_ && is_own_nick(message.prefix)) quit(false);
}

// JOIN and PART.

void session::on_join(irc_message& message)
{
    const std::string name = channel_of(message, *this);
    if (name.empty()) return;
    chat_target* target = find_target(name);
    if (!is_own_nick(message.prefix)) {
        if (target) target->deliver(message);
        return;
    }
    // A join the server made on its own (a forced join, a redirect) opens its
    // window behind the one the user types in.
    const bool asked = take_asked_join(name);
    // A part the server refused asks nothing of this stay.
    take_asked_part(name);

    if (!target) {
        // A window for a channel no command could name would send what is typed
        // there, and its member commands, to another channel.
        if (breaks_parameter(name)) {
            deliver_to_server_target(message);
            if (::server_target* server_window = retired_ ? nullptr : get_server_target(true))
                show_unusable_name(*server_window, name);
            return;
        }
        target = get_target(name, true, !asked);
        if (!target) return;
        if (asked) target->activate();
    } else if (!target->online()) {
        // Joined again after a reconnection.
        target->set_online(true);
        irc_message notice(static_cast<std::uint32_t>(next_message_id()), message_origin::received);
        notice.text = manager_->reconnected_text(server_);
        if (holds(target)) target->deliver(notice);
    } else if (asked) {
        target->activate();
    }
    if (!retired_ && holds(target)) target->deliver(message);
}

void session::on_part(irc_message& message)
{
    const std::string name = channel_of(message, *this);
    if (name.empty()) return;
    chat_target* target = find_target(name);
    if (!target) return;
    if (is_own_nick(message.prefix)) {
        target->left_as_asked_ = take_asked_part(name);
        remove_target(*target);
    } else
        target->deliver(message);
}

// KICK.

void session::on_kick(irc_message& message)
{
    if (message.params.size() < 2) {
        deliver_to_server_target(message);
        return;
    }
    chat_target* target = find_target(message.params[0]);
    if (!target) return;
    if (is_own_nick(message.params[1])) {
        deliver_to_server_target(message);
        if (!retired_) remove_target(*target);
    } else {
        target->deliver(message);
    }
}

// MODE: a channel's modes to the channel, a user's modes where the user is; the
// user's own, which every channel holds, where a server line goes.

void session::on_mode(irc_message& message)
{
    if (message.params.size() < 2) return;
    const std::string& subject = message.params.front();
    if (is_channel_name(subject)) {
        if (chat_target* target = find_target(subject)) target->deliver(message);
        return;
    }
    if (is_own_nick(subject)) {
        deliver_to_active_or_server(message);
        return;
    }
    deliver_to_channels_with(message, subject);
    deliver_to_query_of(message, subject);
}

// 353 and 366: the channel comes first, or after its type ("=", "*" or "@"),
// which some servers glue to it.

void session::on_names(irc_message& message)
{
    if (message.params.empty()) return;
    const std::string& first = message.params.front();
    std::string name;
    if (first.empty() || std::string_view("=*@").find(first.front()) == std::string_view::npos)
        name = first;
    else if (first.size() > 1)
        name = first.substr(1);
    else if (message.params.size() > 1)
        name = message.params[1];
    if (chat_target* target = get_target(name, false, false)) target->deliver(message);
}
