// Session: outgoing messages, the flood-prevention queue and the numbering.

#include "irc/session.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/ci_string.h"
#include "foundation/irc_string.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/observable.h"
#include "foundation/visible_text.h"
#include "irc/chat_target.h"
#include "irc/hidden_password.h"
#include "irc/name_check.h"
#include "irc/session_manager.h"

std::string unsent_no_connection_text = "Not sent, as there is no connection to %S%: %M%";
std::string unsent_waiting_text = "Not sent, as the connection to %S% is down until its next attempt: %M%";
std::string unsent_connecting_text = "Not sent, as the connection to %S% is not ready yet: %M%";
std::string unsent_not_rejoined_text = "Not sent, as you are not back in %C% yet: %M%";
std::string unsent_connection_ended_text = "Not sent, as the connection to %S% ended before its turn: %M%";

namespace {

constexpr std::string_view action_head = "\x01" "ACTION ";

// The program's own answers to the server (PONG, CTCP replies) and its keep-alive
// PING go unmentioned: they were for the connection that is gone, and a server
// that stops reading would have them told by the thousand.
bool is_told_when_unsent(const irc_message& message)
{
    switch (message.kind) {
    case message_kinds::pong:
    case message_kinds::ping: return false;
    case message_kinds::notice: return !message.text.starts_with('\x01');
    default: return true;
    }
}

// The line as the user would type it again: the text of a line to the window's
// own conversation ("/me" for an action), else the protocol line; a password
// it gives stays hidden.
std::string typed_form(irc_message line, const chat_target& shown_in)
{
    hide_password(line);
    const bool own_conversation = line.kind == message_kinds::privmsg && !line.params.empty() &&
                                  shown_in.type() != target_type::server &&
                                  make_target_irc_string(shown_in, line.params.front()).equals(shown_in.bare_name());
    if (own_conversation) {
        if (ci_starts_with(line.text, action_head) && line.text.size() > action_head.size() && line.text.back() == '\x01')
            return "/me " + line.text.substr(action_head.size(), line.text.size() - action_head.size() - 1);
        if (!line.is_ctcp()) return line.text;
    }
    std::string wire = line.sent_line();
    while (!wire.empty() && (wire.back() == '\n' || wire.back() == '\r')) wire.pop_back();
    return wire;
}

// Registration, keep-alive and answers to the server never wait behind user lines;
// leaving a channel does not wait either.
bool goes_at_once(message_kind kind)
{
    switch (kind) {
    case message_kinds::part:
    case message_kinds::pong:
    case message_kinds::pass:
    case message_kinds::nick:
    case message_kinds::user:
    case message_kinds::ping:
        return true;
    default:
        return false;
    }
}

}  // namespace

int session::next_message_id()
{
    return manager_->take_message_id();
}

int session::next_target_id()
{
    return manager_->take_target_id();
}

void session::send(irc_message& message)
{
    const auto scope = busy();
    if (retired_) return;
    if (!connection_ && message.kind != message_kinds::quit) {
        if (message.kind != message_kinds::part) report_unsent(message, nullptr);
        return;
    }
    // What the session runs by itself brings no window forward.
    if (message.kind == message_kinds::join && !acting_on_its_own_) remember_asked_joins(message);
    if (message.kind == message_kinds::part && !acting_on_its_own_) remember_asked_parts(message);

    if (message.kind == message_kinds::quit) {
        quit_sent_ = true;
        announce(quitting_event, observer_word(this));
        if (retired_) return;
        if (!connection_) {
            quit(false);
            return;
        }
        // The server hears the goodbye before the windows close, which may
        // take seconds when there are a thousand.
        transmit(message);
        if (connection_) sockets_->send_queued(*connection_);
        if (retired_) return;
        if (connection_ && manager_->goodbyes_first_open())
            reading_after_goodbye_ = true;
        else
            close_conversations();
        return;
    }

    if (!manager_->flood_prevention() || goes_at_once(message.kind))
        transmit(message);
    else
        send_queue_.push_back(message);
}

void session::transmit(irc_message& message)
{
    // A line that cannot go out is not announced as sent.
    if (!connection_ || output_overflowed_) {
        report_unsent(message, nullptr);
        return;
    }
    const std::string line = message.sent_line();
    if (sockets_->queued_output(*connection_) + line.size() > max_queued_output) {
        // The link reports the close at its next pass, and the loss takes its usual course.
        output_overflowed_ = true;
        show_status(output_overflow_text);
        sockets_->close(*connection_);
        report_unsent(message, nullptr);
        return;
    }
    if (gives_password(message)) {
        irc_message shown = message;
        hide_password(shown);
        announce(message_sent_event, observer_word(&shown));
    } else {
        announce(message_sent_event, observer_word(&message));
    }
    if (connection_ && !output_overflowed_) sockets_->queue_output(*connection_, buffer(line));
}

const std::string& session::unsent_reason(const chat_target* target) const
{
    if (output_overflowed_) return unsent_connection_ended_text;
    if (!connection_) return list().contains(&retry_timer_) ? unsent_waiting_text : unsent_no_connection_text;
    if (!registered_ || !target || target->type() != target_type::channel) return unsent_connecting_text;
    return unsent_not_rejoined_text;
}

void session::report_unsent(const irc_message& message, chat_target* typed_in)
{
    report_unsent(message, typed_in, unsent_reason(typed_in));
}

void session::report_unsent(const irc_message& message, chat_target* typed_in, const std::string& reason)
{
    if (retired_ || !is_told_when_unsent(message)) return;
    const auto scope = busy();
    chat_target* shown_in = typed_in && !typed_in->closing() ? typed_in : nullptr;
    if (!shown_in && (message.kind == message_kinds::privmsg || message.kind == message_kinds::notice) &&
        !message.params.empty())
        shown_in = find_target(message.params.front());
    if (!shown_in) shown_in = get_server_target(true);
    if (!shown_in) return;

    irc_message notice(static_cast<std::uint32_t>(next_message_id()), message_origin::received);
    notice.text = reason;
    replace_all(notice.text, "%S%", server_.server_name);
    replace_all(notice.text, "%C%", visible_text(shown_in->bare_name()));
    replace_all(notice.text, "%M%", typed_form(message, *shown_in));
    shown_in->deliver(notice);
}

void session::report_waiting_lines()
{
    std::deque<irc_message> waiting = std::exchange(send_queue_, {});
    for (const irc_message& line : waiting) {
        if (retired_) return;
        report_unsent(line, nullptr, unsent_connection_ended_text);
    }
}

void session::remember_asked_joins(const irc_message& join)
{
    std::vector<std::string> names;
    tokenize(join.params.empty() ? join.text : join.params.front(), ",", names, 0, true, false);
    for (const std::string& name : names) {
        // "JOIN 0" leaves every channel without naming one: what the user had
        // typed in their windows is kept as when the network closes them.
        if (!is_channel_name(name)) continue;
        const irc_string asked = make_irc_string(name);
        if (std::none_of(asked_joins_.begin(), asked_joins_.end(), [&](const std::string& a) { return asked.equals(a); }))
            asked_joins_.push_back(name);
    }
}

bool session::take_asked_join(const std::string& channel)
{
    const irc_string joined = make_irc_string(channel);
    const auto found =
        std::find_if(asked_joins_.begin(), asked_joins_.end(), [&](const std::string& a) { return joined.equals(a); });
    if (found == asked_joins_.end()) return false;
    asked_joins_.erase(found);
    return true;
}

void session::remember_asked_parts(const irc_message& part)
{
    std::vector<std::string> names;
    tokenize(part.params.empty() ? part.text : part.params.front(), ",", names, 0, true, false);
    for (const std::string& name : names)
        if (is_channel_name(name)) asked_parts_[name];
}

bool session::take_asked_part(const std::string& channel)
{
    return asked_parts_.erase(channel);
}

void session::send_next_queued()
{
    const auto scope = busy();
    if (retired_ || send_queue_.empty()) return;
    irc_message next = send_queue_.front();
    send_queue_.pop_front();
    transmit(next);
}

bool session::set_nick(const std::string& nick, bool store)
{
    const auto scope = busy();
    // Whoever offers it (the identity, an alternate, the prompt), a nick the
    // client could not take as the user's own is not asked for.
    if (!is_addressable_nick(nick, channel_types_)) {
        if (::server_target* target = get_server_target(true)) show_unusable_name(*target, nick);
        return false;
    }
    if (store) nick_ = nick;
    irc_message change(static_cast<std::uint32_t>(next_message_id()), message_origin::local);
    change.kind = message_kinds::nick;
    change.params.push_back(nick);
    send(change);
    return true;
}

void session::purge_queued_text(const std::string& target_name)
{
    const irc_string name = make_irc_string(target_name);
    std::erase_if(send_queue_, [&](const irc_message& queued) {
        return queued.kind == message_kinds::privmsg && !queued.params.empty() && name.equals(queued.params.front());
    });
}
