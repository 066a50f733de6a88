// Session: outgoing messages, the flood-prevention queue and the numbering.

#include "irc/session.h"

#include <algorithm>

#include "foundation/lib/tokenizer.h"
#include "foundation/observable.h"
#include "irc/hidden_password.h"
#include "irc/session_manager.h"

namespace {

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
    if (message.kind == message_kinds::join) remember_asked_joins(message);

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
        if (!retired_ && !manager_->close_after_goodbyes(*this)) close_conversations();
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
    if (!connection_ || output_overflowed_) return;
    const std::string line = message.sent_line();
    if (sockets_->queued_output(*connection_) + line.size() > max_queued_output) {
        // The link reports the close at its next pass, and the loss takes its usual course.
        output_overflowed_ = true;
        show_status(output_overflow_text);
        sockets_->close(*connection_);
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

void session::remember_asked_joins(const irc_message& join)
{
    std::vector<std::string> names;
    tokenize(join.params.empty() ? join.text : join.params.front(), ",", names, 0, true, false);
    for (const std::string& name : names) {
        // "JOIN 0" leaves every channel.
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

void session::send_next_queued()
{
    const auto scope = busy();
    if (retired_ || send_queue_.empty()) return;
    irc_message next = send_queue_.front();
    send_queue_.pop_front();
    transmit(next);
}

void session::set_nick(const std::string& nick, bool store)
{
    const auto scope = busy();
    if (store) nick_ = nick;
    irc_message change(static_cast<std::uint32_t>(next_message_id()), message_origin::local);
    change.kind = message_kinds::nick;
    change.params.push_back(nick);
    send(change);
}

void session::purge_queued_text(const std::string& target_name)
{
    const irc_string name = make_irc_string(target_name);
    std::erase_if(send_queue_, [&](const irc_message& queued) {
        return queued.kind == message_kinds::privmsg && !queued.params.empty() && name.equals(queued.params.front());
    });
}
