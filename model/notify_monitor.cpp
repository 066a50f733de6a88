#include "model/notify_monitor.h"

#include <algorithm>
#include <utility>

#include "irc/channel.h"
#include "irc/hostmask.h"
#include "irc/irc_message.h"
#include "irc/name_check.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/ignore_list.h"
#include "model/session_events.h"

notify_listener_handle::notify_listener_handle(notify_monitor* owner, counted_ptr<notify_entry> about,
                                               std::string user_nick, message_kind event_kind)
    : monitor(owner), entry(std::move(about)), nick(std::move(user_nick)), kind(event_kind)
{
}

void notify_listener_handle::unsubscribe()
{
    // The monitor may hold the last reference: nothing of this handle is touched after.
    if (notify_monitor* owner = std::exchange(monitor, nullptr)) owner->remove_handle(this);
}

notify_monitor::notify_monitor(session_manager& manager, notify_list& list, const ignore_list& ignores)
    : session_performer(manager), list_(list), ignores_(ignores)
{
}

notify_monitor::~notify_monitor()
{
    // Letting go of a window may release it; nothing goes before the walk is over.
    const disposal_queue::scope busy(sessions().disposal());
    const std::unordered_set<chat_target*> targets = std::exchange(targets_, {});
    for (chat_target* target : targets) target->remove_observer(this);
    // Deaf to everything before a handle goes: its destructor is the application's.
    leave_sessions();
    for (const counted_ptr<notify_listener_handle>& handle : handles_) {
        if (handle->monitor == this) handle->monitor = nullptr;
    }
    handles_.clear();
}

void notify_monitor::notify_observer(notify_listener* o, int, std::uintptr_t first, std::uintptr_t second)
{
    auto& entry = *reinterpret_cast<notify_entry*>(first);
    const auto& match = *reinterpret_cast<const notify_match*>(second);
    counted_ptr<notify_listener_handle> handle = o->matched(entry, match, match.kind);
    // A popup that went again before its handle came back has unsubscribed already:
    // kept, the handle would hold the user's events back for the rest of the run.
    if (handle && handle->monitor == this) handles_.push_back(std::move(handle));
}

void notify_monitor::session_removed(session& s)
{
    session_performer::session_removed(s);
    std::erase_if(targets_, [&s](const chat_target* target) { return &target->session() == &s; });
    if (quit_.from == &s) quit_ = {};
}

void notify_monitor::target_added(chat_target& target)
{
    targets_.insert(&target);
    target.add_observer(this);
}

void notify_monitor::target_removed(chat_target& target)
{
    targets_.erase(&target);
    std::erase(quit_.targets, &target);
}

void notify_monitor::message_received(session& s, irc_message& message)
{
    if (message.kind == message_kinds::notice) {
        check(s, message);
        return;
    }
    if (message.kind != message_kinds::quit || list_.empty()) return;
    const std::string nick = hostmask(message.prefix, s.casemapping()).nick;
    quit_ = {&s, message.id, {}};
    // Asked of the session by the nick: a QUIT costs what the user was in, not
    // what the session holds.
    for (const channel* c : s.channels_with(nick)) quit_.targets.push_back(c);
    const chat_target* chat = s.find_target(nick);
    if (chat && chat->type() == target_type::query && chat->has_member(nick)) quit_.targets.push_back(chat);
}

void notify_monitor::message_added(chat_target& target, irc_message& message, void*)
{
    if (message.origin != message_origin::received) return;
    switch (message.kind) {
    case message_kinds::privmsg:
    case message_kinds::quit:
    case message_kinds::join:
    case message_kinds::part:
        check(target.session(), message);
        break;
    default:
        break;
    }
}

bool notify_monitor::had_user(const session& s, const chat_target* target, const std::string& nick,
                              const irc_message& message) const
{
    if (!target) return false;
    if (message.kind == message_kinds::quit && quit_.from == &s && quit_.message_id == message.id &&
        std::find(quit_.targets.begin(), quit_.targets.end(), target) != quit_.targets.end())
        return true;
    return target->has_member(nick);
}

void notify_monitor::check(session& s, const irc_message& message)
{
    // Every channel line comes here: with nobody watched there is nothing to decide.
    if (list_.empty()) return;
    const message_kind kind = message.kind;
    const casemapping cm = s.casemapping();
    chat_target* const active = sessions().last_activated();
    const bool active_here = active && &active->session() == &s;
    const hostmask user(message.prefix, cm);
    if (user.nick.empty() || is_own_nick(s, user.nick)) return;
    // A popup that named a sender no command can address would offer the user
    // a conversation that goes nowhere, or to someone else.
    if (addressable_sender(message.prefix, s.channel_types()).empty()) return;

    const server_id server = s.server().id();
    const auto ignored = [&] { return ignores_.is_ignored(cm, server, user); };
    std::string channel;
    switch (kind) {
    case message_kinds::privmsg:
        if (!message.params.empty()) channel = message.params.front();
        if (ignored()) return;
        break;
    case message_kinds::notice:
        if (!message.params.empty()) channel = message.params.front();
        if (active_here && active->has_member(user.nick)) return;
        if (ignored()) return;
        break;
    case message_kinds::quit:
        if (active_here && had_user(s, active, user.nick, message)) return;
        break;
    case message_kinds::join:
    case message_kinds::part:
        if (!event_channel(message, s.channel_types(), channel)) return;
        if (active_here && active->type() == target_type::channel && irc_string(active->bare_name(), cm).equals(channel))
            return;
        break;
    default:
        return;
    }
    if (channel.empty()) channel.push_back('*');  // no channel of its own: every channel

    // The user is looking at the conversation the event belongs to.
    const chat_target* event_target = s.find_target(s.is_channel_name(channel) ? channel : user.nick);
    if (event_target && event_target == active) return;
    if (has_handle(s, user, channel, kind)) return;
    if (!list_.has_match(s, server, user, channel, kind)) return;

    // Held here: a listener may change the list while it is told.
    const notify_list::entry_list entries = list_.entries();
    const notify_match match{user.nick, kind};
    for (const counted_ptr<notify_entry>& entry : entries) {
        if (!notify_list::matches(s, *entry, server, user, channel) || !fires(s, *entry, user.nick, message))
            continue;
        notify_observers(0, observer_word(entry.get()), observer_word(&match));
    }
}

bool notify_monitor::fires(session& s, const notify_entry& entry, const std::string& nick,
                           const irc_message& message) const
{
    if ((entry.event & notify_list::event_bit(message.kind)) == 0) return false;
    if (message.kind != message_kinds::quit || entry.channel == "*") return true;
    // A QUIT has no channel of its own: an entry for a channel fires when that
    // window had the user.
    return had_user(s, s.find_target(entry.channel), nick, message);
}

bool notify_monitor::has_handle(const session& s, const hostmask& user, const std::string& channel,
                                message_kind kind) const
{
    const casemapping cm = s.casemapping();
    const server_id server = s.server().id();
    return std::any_of(handles_.begin(), handles_.end(), [&](const counted_ptr<notify_listener_handle>& handle) {
        if (!handle->entry || handle->kind != kind) return false;
        const notify_entry& entry = *handle->entry;
        return entry.server.server_group == server.server_group &&
               (entry.server.server_name == server.server_name || entry.server.server_name == "*" ||
                server.server_name == "*") &&
               irc_string(handle->nick, cm).equals(user.nick) &&
               (entry.channel == "*" || irc_string(entry.channel, cm).equals(channel));
    });
}

void notify_monitor::remove_handle(const notify_listener_handle* handle)
{
    const auto kept = std::find_if(handles_.begin(), handles_.end(),
                                   [handle](const counted_ptr<notify_listener_handle>& h) { return h.get() == handle; });
    if (kept == handles_.end()) return;
    // Out of the vector before the reference goes: the handle's destructor may call back.
    const counted_ptr<notify_listener_handle> leaving = std::move(*kept);
    handles_.erase(kept);
}
