/*
 * Carries the messages of one target: deliver puts received ones into the history and before the
 * observers, and sends local ones through the session first. Observers also decide its life: when
 * one leaves, remove_observer asks the others and releases the target if none objects. Once
 * closing_ is set, only the destroying event gets through. Calls to observers or the session may
 * end in removal, so methods hold a busy scope on the manager's disposal queue and several test
 * closing_ before going on.
 */
#include "irc/chat_target.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/irc_string.h"
#include "foundation/observable.h"
#include "irc/hidden_password.h"
#include "irc/session.h"
#include "irc/session_manager.h"

namespace {

// A limit below 1 would leave the history empty right after an append, while the
// appended message is still to be announced.
std::uint32_t usable_limit(int value)
{
    return value < 1 ? 1u : static_cast<std::uint32_t>(value);
}

}  // namespace

hostmask& no_member()
{
    static hostmask empty(casemapping_rfc1459);
    empty = hostmask(casemapping_rfc1459);  // nobody may keep what a caller wrote into it
    return empty;
}

const hostmask& no_member_read_only()
{
    static const hostmask empty(casemapping_rfc1459);
    return empty;
}

irc_string make_target_irc_string(const chat_target& target, const std::string& text)
{
    return irc_string(text, target.casemapping());
}

chat_target::chat_target(client_core_services& core, int type, ::session& owner, std::string name, bool incoming)
    : core_(&core),
      manager_(&owner.manager()),
      type_(type),
      id_(owner.next_target_id()),
      session_(&owner),
      history_limit_(usable_limit(core.option_value())),
      name_(std::move(name)),
      online_(owner.registered()),
      incoming_(incoming)
{
}

chat_target::~chat_target()
{
    closing_ = true;
    // The manager's pointer is cleared before the last event, so it does not outlive the target.
    if (manager_->last_activated() == this) manager_->set_last_activated(nullptr);
    announce(destroying_event);
}

disposal_queue::scope chat_target::busy() const
{
    return disposal_queue::scope(manager_->disposal());
}

void chat_target::announce(int event, std::uintptr_t first, std::uintptr_t second)
{
    // An observer may unsubscribe during the call, and that can release this target; the scope is
    // held until the round is over.
    const auto scope = busy();
    notify_observers(event, first, second);
}

void chat_target::notify_observer(chat_target_observer* o, int event, std::uintptr_t first, std::uintptr_t second)
{
    // What is still on its way to the observers of a target that has left its
    // session is dropped; only its end is told.
    if (closing_ && event != destroying_event) return;
    switch (event) {
    case message_added_event:
        o->message_added(*this, *reinterpret_cast<irc_message*>(first), reinterpret_cast<void*>(second));
        break;
    case activated_event: o->activated(*this); break;
    case show_message_event: o->show_message(*this, *reinterpret_cast<irc_message*>(first)); break;
    case destroying_event: o->destroying(*this); break;
    case can_release_event: *reinterpret_cast<bool*>(first) = o->can_release(*this); break;
    case renamed_event: o->renamed(*this, *reinterpret_cast<const std::string*>(first)); break;
    case online_changed_event: o->online_changed(*this); break;
    default: break;
    }
}

void chat_target::remove_observer(chat_target_observer* o)
{
    const auto scope = busy();
    observable::remove_observer(o);
    if (closing_) return;

    // A copy is walked because observers may leave or join while being asked; the search below
    // skips those that have left. With no observer remaining, the loop does not run and the target
    // is released.
    const std::vector<chat_target_observer*> asked = observers();
    for (chat_target_observer* other : asked) {
        if (std::find(observers().begin(), observers().end(), other) == observers().end()) continue;
        // Starts as a refusal, so a question dropped because of closing_ does not count as
        // consent.
        bool answer = false;
        notify_observer(other, can_release_event, observer_word(&answer), 0);
        if (!answer || closing_) return;
    }
    session_->release_target(*this);
}

void chat_target::begin_closing()
{
    closing_ = true;
    if (manager_->last_activated() == this) manager_->set_last_activated(nullptr);
}

::casemapping chat_target::casemapping() const
{
    return session_->casemapping();
}

void chat_target::option_changed(int value)
{
    // A lower limit drops the oldest messages at once: with 5 stored, an option value of 0 leaves
    // the newest one, since usable_limit makes it 1.
    history_limit_ = usable_limit(value);
    trim_history();
}

void chat_target::trim_history()
{
    while (history_.size() > history_limit_) history_.pop_front();
}

void chat_target::append_history(const irc_message& message)
{
    // The limit is at least 1, so front() is reached only when a message is stored. If the message
    // is itself the front, moving it out below would gut it before it is copied; here it is copied
    // to the end first and the old one trimmed afterwards.
    if (history_.size() < history_limit_ || &message == &history_.front()) {
        history_.push_back(message);
        trim_history();
        return;
    }
    // A full history takes the new message into the storage of the one it
    // drops: line after line of a flood then copies without allocating.
    irc_message reused = std::move(history_.front());
    history_.pop_front();
    reused = message;
    history_.push_back(std::move(reused));
    trim_history();
}

void chat_target::handle_message(irc_message& message)
{
    announce(message_added_event, observer_word(&message), 0);
}

void chat_target::follow(irc_message& message)
{
    const auto scope = busy();
    // Unlike deliver, this neither stores nor sends the message.
    if (!closing_) handle_message(message);
}

void chat_target::deliver(irc_message& message)
{
    const auto scope = busy();
    if (closing_) return;

    if (message.origin == message_origin::received) {
        append_history(message);
        if (hostmask* known = find_member_address(std::string(hostmask_nick(message.prefix)))) {
            // Found by the sender's own nick, so the nick keeps the member's place.
            if (known->user.empty() || known->user == "*") *known = hostmask(message.prefix, casemapping());
        }
        handle_message(history_.back());
        return;
    }
    if (message.origin != message_origin::local) return;

    // Without a connection a quit still goes on to send; a part is dropped silently, and other
    // kinds are reported as unsent.
    if (!session_->server_connection() && message.kind != message_kinds::quit) {
        // Leaving needs no connection: there is nothing to be in.
        if (message.kind != message_kinds::part) session_->report_unsent(message, this);
        return;
    }
    if (message.kind != message_kinds::privmsg) {
        send(message);
        return;
    }
    if (message.params.empty()) return;
    if (!online_) {
        session_->report_unsent(message, this);
        return;
    }
    // A CTCP message goes out without entering the history or being announced here.
    if (message.is_ctcp()) {
        send(message);
        return;
    }

    const std::string destination = message.params.front();
    // Text to a conversation's own name is the conversation's, whatever the name looks like.
    chat_target* target =
        type_ != target_type::server && make_target_irc_string(*this, destination).equals(name_) ? this : nullptr;
    // A name that is no channel goes to get_target in any case, a channel name only if the session
    // already has a target for it; otherwise the text goes no further.
    if (!target && (!session_->is_channel_name(destination) || session_->has_target(destination)))
        target = session_->get_target(destination, true, session_->acting_on_its_own());
    if (!target) return;
    // The other target runs the checks again with its own online_ and keeps the text in its own
    // history.
    if (target != this) {
        target->deliver(message);
        return;
    }
    // Sending comes before storing, and it may close the target, in which case nothing is stored
    // or shown.
    send(message);
    if (closing_) return;
    append_history(message);
    // What the window, its log and the monitor show of it: the password stays on the wire.
    hide_password(history_.back());
    handle_message(history_.back());
}

void chat_target::close()
{
    const auto scope = busy();
    session_->remove_target(*this);
}

void chat_target::send(irc_message& message)
{
    const auto scope = busy();
    session_->send(message);
}

int chat_target::next_message_id()
{
    return session_->next_message_id();
}

void chat_target::rename(const std::string& new_name)
{
    if (new_name == name_) return;
    // The event points at this local, so an observer must copy the old name to keep it. The test
    // above is exact, so "Ann" to "ann" is a rename too.
    const std::string old_name = std::exchange(name_, new_name);
    announce(renamed_event, observer_word(&old_name));
}

void chat_target::set_online(bool online)
{
    online_ = online;
    announce(online_changed_event);
}

void chat_target::activate()
{
    const auto scope = busy();
    if (closing_) return;
    // Set before the event, so that observers already find this target as the last activated one.
    manager_->set_last_activated(this);
    announce(activated_event);
}

void chat_target::show_message(irc_message& message)
{
    announce(show_message_event, observer_word(&message));
}

bool chat_target::find_message(std::uint32_t id, chat_target*& target, irc_message*& message)
{
    // The search starts at the oldest message and leaves both outputs untouched when it fails. The
    // pointer it gives leads into history_ and must not be used once that message is trimmed.
    for (irc_message& stored : history_) {
        if (stored.id != id) continue;
        target = this;
        message = &stored;
        return true;
    }
    return false;
}
