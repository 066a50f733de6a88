/*
 * Keeps the list of sessions and carries out what concerns them as a group: creation, removal,
 * announcements and calls to each live one. connect() appends a session, announces it and only
 * then starts it; remove_session() marks it retired, announces it, unlinks it and hands it to the
 * disposal queue. Observers and sessions can call back in and end a session halfway through, so
 * methods that act on them hold a disposal scope, which puts off destruction until they are done.
 */
#include "irc/session_manager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/observable.h"
#include "irc/chat_target.h"
#include "irc/session.h"

std::string connecting_template;
std::string connected_template;
std::string reconnected_template;
std::string disconnected_template;

namespace {

// Replaces the first "%S%" only; a text without it comes back as it is. With a server named
// "Home", "Disconnected from %S%" gives "Disconnected from Home".
std::string with_server_name(std::string text, const server& entry)
{
    const std::size_t at = text.find("%S%");
    if (at != std::string::npos) text.replace(at, 3, entry.server_name);
    return text;
}

}  // namespace

session_manager::session_manager(client_core_services& core, mersenne_twister& random,
                                 observable<identity_list_observer>& identities, server_list& servers,
                                 network_link& sockets, observable<ignore_list_observer>& ignore)
    : core_(&core),
      random_(&random),
      identities_(&identities),
      servers_(&servers),
      sockets_(&sockets),
      ignore_(&ignore)
{
    identities_->add_observer(this);
}

session_manager::~session_manager()
{
    // Unsubscribed first, so that no identity change arrives while the sessions are being
    // destroyed.
    identities_->remove_observer(this);
    disposal_.flush();
    while (!sessions_.empty()) {
        session& oldest = *sessions_.front();
        announce(session_removed_event, observer_word(&oldest));
        // Taken off the list before it is destroyed, so sessions() no longer shows it while its
        // destructor runs.
        std::unique_ptr<session> doomed = unlink(oldest);
        doomed.reset();
        disposal_.flush();
    }
}

void session_manager::notify_observer(session_manager_observer* o, int event, std::uintptr_t first, std::uintptr_t)
{
    switch (event) {
    case session_added_event: o->session_added(*reinterpret_cast<session*>(first)); break;
    case session_removed_event: o->session_removed(*reinterpret_cast<session*>(first)); break;
    case settings_changed_event: o->settings_changed(); break;
    default: break;
    }
}

void session_manager::announce(int event, std::uintptr_t first)
{
    // The event carries a bare pointer, so a session that an observer ends must stay alive until
    // the last observer was told.
    const disposal_queue::scope busy(disposal_);
    notify_observers(event, first);
}

// Finds the session by address and passes its ownership to the caller; null when the list does not
// hold it.
std::unique_ptr<session> session_manager::unlink(const session& s)
{
    const auto found = std::find_if(sessions_.begin(), sessions_.end(),
                                    [&s](const std::unique_ptr<session>& held) { return held.get() == &s; });
    if (found == sessions_.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the session.
    std::unique_ptr<session> taken = std::move(*found);
    sessions_.erase(found);
    return taken;
}

bool session_manager::holds(const session& s) const
{
    return std::any_of(sessions_.begin(), sessions_.end(),
                       [&s](const std::unique_ptr<session>& held) { return held.get() == &s; });
}

bool session_manager::connect(const server& entry, const identity& id, const std::string& password)
{
    // Keeps the new session readable below even if an observer, or its own connect(), removes it.
    const disposal_queue::scope busy(disposal_);
    sessions_.push_back(std::make_unique<session>(*core_, *random_, *this, entry, id, password));
    session& added = *sessions_.back();
    announce(session_added_event, observer_word(&added));
    if (added.retired()) return false;
    if (added.connect()) return true;
    // Does nothing if the failed attempt already retired the session, so its removal is announced
    // once.
    remove_session(added);
    return false;
}

void session_manager::remove_session(session& s)
{
    const disposal_queue::scope busy(disposal_);
    // Observers are told while the list still holds the session, so the count they
    // read includes it; a removal asked for from inside the announcement is this one.
    if (s.retired() || !holds(s)) return;
    // Set before the announcement: this is what makes a nested call return at the test above.
    s.retire();
    announce(session_removed_event, observer_word(&s));
    // The queue takes ownership instead of destroying at once, as the caller may be one of the
    // session's own methods.
    if (std::unique_ptr<session> leaving = unlink(s)) disposal_.retire(std::move(leaving));
}

session_manager::goodbyes_first::goodbyes_first(session_manager& manager)
    : manager_(manager), busy_(manager.disposal_)
{
    // A count, not a flag, so scopes can nest: with two open, closing one leaves 1 and
    // goodbyes_first_open() stays true.
    ++manager_.goodbye_scopes_;
}

session_manager::goodbyes_first::~goodbyes_first()
{
    --manager_.goodbye_scopes_;
}

void session_manager::pump_send_queues()
{
    // Takes at most one line per session: queues of 5, 0 and 1 become 4, 0 and 0.
    each_live_session(&session::send_next_queued);
}

void session_manager::show_list_changes()
{
    each_live_session(&session::show_ignore_changes);
}

void session_manager::each_live_session(void (session::*act)())
{
    const disposal_queue::scope busy(disposal_);
    // A copy, because the action may remove sessions from the list; those added meanwhile are not
    // visited.
    std::vector<session*> current;
    for (const auto& s : sessions_) current.push_back(s.get());
    for (session* s : current) {
        if (!s->retired()) (s->*act)();
    }
}

bool session_manager::has_queued_messages() const
{
    return std::any_of(sessions_.begin(), sessions_.end(),
                       [](const std::unique_ptr<session>& s) { return !s->retired() && !s->send_queue().empty(); });
}

bool session_manager::has_open_targets() const
{
    return std::any_of(sessions_.begin(), sessions_.end(),
                       [](const std::unique_ptr<session>& s) { return s->has_open_targets(); });
}

bool session_manager::find_message(std::uint32_t id, chat_target*& target, irc_message*& message)
{
    return std::any_of(sessions_.begin(), sessions_.end(),
                       [&](const std::unique_ptr<session>& s) { return s->find_message(id, target, message); });
}

void session_manager::set_interval(std::uint32_t seconds)
{
    if (seconds == interval_) return;
    // Stored before the announcement, so observers that read interval() get the new value.
    interval_ = seconds;
    announce(settings_changed_event);
}

bool session_manager::confirm_close_session(session& s)
{
    const disposal_queue::scope busy(disposal_);
    const std::vector<session_manager_observer*> asked = observers();
    return std::any_of(asked.begin(), asked.end(), [&s](session_manager_observer* o) { return o->may_close_session(s); });
}

void session_manager::nickname_rejected(session& s)
{
    const disposal_queue::scope busy(disposal_);
    const std::vector<session_manager_observer*> told = observers();
    for (session_manager_observer* o : told) o->nickname_rejected(s);
}

std::string session_manager::connecting_text(const server& entry) const
{
    return with_server_name(connecting_template, entry);
}

std::string session_manager::connected_text(const server& entry) const
{
    return with_server_name(connected_template, entry);
}

std::string session_manager::reconnected_text(const server& entry) const
{
    return with_server_name(reconnected_template, entry);
}

std::string session_manager::disconnected_text(const server& entry) const
{
    return with_server_name(disconnected_template, entry);
}

void session_manager::changed(identity& now, const identity& before)
{
    const disposal_queue::scope busy(disposal_);
    std::vector<session*> current;
    for (const auto& s : sessions_) current.push_back(s.get());
    for (session* s : current) {
        if (s->retired() || s->identity().nick != before.nick) continue;
        s->set_identity(now);
        // A session that goes by another nick keeps it. When "ann" becomes "bea", a session using
        // "ann" asks the server for "bea", while one using "ann_" only takes the new identity.
        // With false the session's own nick stays until the server confirms the change.
        if (s->nick() == before.nick && s->nick() != now.nick) s->set_nick(now.nick, false);
    }
}
