// Session life cycle: construction and destruction, connecting and registering,
// keep-alive, loss of the connection, reconnection and quitting.

#include "irc/session.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <utility>

#include "foundation/lib/tokenizer.h"
#include "foundation/mersenne_twister.h"
#include "foundation/observable.h"
#include "foundation/visible_text.h"
#include "irc/name_check.h"
#include "irc/session_manager.h"

std::string ignore_added_template;
std::string ignore_removed_template;
std::string ignore_added_many_template;
std::string ignore_removed_many_template;
std::string overlong_input_text = "The server sent more than 64 KiB without a line end; the data was discarded.";
std::string output_overflow_text =
    "The server has not taken what was sent to it for too long; the connection was closed.";
std::string invalid_port_text = "There is no port %P%: ports go from 1 to 65535.";
std::string reconnect_attempt_text = "Reconnecting to %S%: attempt %A% of %T%...";
std::string reconnect_wait_text = "Next attempt in %D% seconds.";
std::string reconnect_given_up_text =
    "No more attempts to reach %S%. To connect again, type /server or choose the server in the File menu.";
std::string unusable_own_nick_text =
    "The server gave you the nick \"%N%\", which holds a control character, a blank or a comma, or is no usable "
    "nick; it was not taken, and you are still %O% here.";

namespace {

// Multiplies in 64 bits and caps the result, so a huge time-out cannot wrap round to a short one:
// 3,000,000 seconds would be 3,000,000,000 ms and becomes 2,147,483,647.
std::uint32_t milliseconds(std::uint32_t seconds)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{seconds} * 1000, 0x7FFF'FFFF));
}

// The keep-alive timer runs every half of the disconnect time-out.
std::uint32_t keep_alive_interval(std::uint32_t disconnect_timeout_seconds)
{
    // Half, because on_timer needs two runs to end a silent link: a time-out of 121 seconds gives
    // 60,000 ms until the PING and 60,000 more until the close, the odd second being dropped.
    return milliseconds(disconnect_timeout_seconds / 2);
}

// Attempts of a reconnection follow one another a disconnect time-out apart;
// never sooner than a second, whatever the time-out.
std::uint32_t retry_delay(std::uint32_t disconnect_timeout_seconds)
{
    return std::max<std::uint32_t>(1000, milliseconds(disconnect_timeout_seconds));
}

// The wait before reconnecting after the short_links-th short welcomed connection
// in a row (from 1): the retry delay, doubled for each one before it.
std::uint32_t short_link_delay(std::uint32_t disconnect_timeout_seconds, std::uint32_t short_links)
{
    // With a time-out of 60 seconds the waits are 60,000, 120,000 and 240,000 ms; the fourth would
    // be 480,000 and is cut to 300,000.
    const std::uint64_t first = retry_delay(disconnect_timeout_seconds);
    const std::uint64_t longest = std::max<std::uint64_t>(first, session::longest_reconnect_wait);
    // The shift stops at 16 and first stays below 2^31, so the 64-bit product cannot overflow. A
    // count of 0 would wrap round in the subtraction and give the longest shift, hence counting
    // from 1.
    const std::uint64_t doubled = first << std::min<std::uint32_t>(short_links - 1, 16);
    return static_cast<std::uint32_t>(std::min(doubled, longest));
}

irc_message local_message(session& s, message_kind kind)
{
    irc_message message(static_cast<std::uint32_t>(s.next_message_id()), message_origin::local);
    message.kind = kind;
    return message;
}

// Replaces one occurrence and does not look at the inserted value again, so a value that holds the
// placeholder itself is not expanded. Text without the placeholder stays as it is.
void replace_first(std::string& text, const std::string& placeholder, const std::string& value)
{
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

// server_ and asked_server_ start on the same entry. Later attempt_next moves server_ along the
// rotation, while change_server and resume move asked_server_, so the two can differ during a
// reconnection.
session::session(client_core_services& core, mersenne_twister& random, session_manager& manager,
                 const ::server& entry, const ::identity& id, const std::string& password)
    : timer(core.timers(), keep_alive_interval(manager.interval())),
      core_(&core),
      random_(&random),
      manager_(&manager),
      sockets_(&manager.sockets()),
      id_(manager.take_session_id()),
      server_(entry),
      asked_server_(entry.id()),
      identity_(id),
      nick_(id.nick),
      password_(password),
      retry_timer_(core.timers(), *this)
{
    subscribe();
    // Made in the body because both helpers take the session itself: by now its other members have
    // their initial values.
    whois_ = std::make_unique<::whois_tracker>(*this);
    channel_list_ = std::make_unique<::channel_list>(*this);
}

// The empty initialisers for the two prefix members override their defaults "ov" and "@+", so this
// session starts without status prefixes. It still takes an id from the manager and subscribes
// like a connected one.
session::session(client_core_services& core)
    : timer(core.timers(), keep_alive_interval(core.sessions().interval())),
      core_(&core),
      random_(&core.random_generator()),
      manager_(&core.sessions()),
      sockets_(&core.sessions().sockets()),
      id_(core.sessions().take_session_id()),
      prefix_modes_(),
      prefix_symbols_(),
      retry_timer_(core.timers(), *this)
{
    subscribe();
    whois_ = std::make_unique<::whois_tracker>(*this);
    channel_list_ = std::make_unique<::channel_list>(*this);
}

session::~session()
{
    // Goes up before the rest: it lets notify_observer speak again for a retired session, and it
    // keeps quit from asking the manager to remove a session that is already being destroyed.
    destroying_ = true;
    // Before quit, so that closing the connection there does not call back into closed() of a
    // half-destroyed session.
    unsubscribe();
    quit(false);
    remove_all_conversations();
    if (server_target_) remove_target(*server_target_);
}

void session::subscribe()
{
    sockets_->add_observer(this);
    manager_->add_observer(this);
    manager_->ignore_list().add_observer(this);
}

// Runs twice for a retired session, once in retire and once in the destructor, so each step has to
// cope with being repeated.
void session::unsubscribe()
{
    manager_->ignore_list().remove_observer(this);
    manager_->remove_observer(this);
    sockets_->remove_observer(this);
    // Takes the keep-alive timer off its list as well; the retry timer is stopped separately, by
    // stop_waiting.
    list().remove(this);
}

void session::retire()
{
    // Set before unsubscribing, so that whatever the unsubscribing sets off already meets a
    // retired session.
    retired_ = true;
    unsubscribe();
}

// A method holds this scope when it goes on using the session after calls that may remove it, such
// as announcements and quit.
disposal_queue::scope session::busy() const
{
    return disposal_queue::scope(manager_->disposal());
}

void session::announce(int event, std::uintptr_t first, std::uintptr_t second)
{
    const auto scope = busy();
    notify_observers(event, first, second);
}

void session::add_observer(session_observer* o)
{
    const auto scope = busy();
    observable::add_observer(o);
    // The snapshot holds plain pointers, and a target_added may remove further targets or the
    // observer itself. Both are therefore looked up again before the next call.
    for (chat_target* target : snapshot(true, true, true)) {
        const auto& current = observers();
        if (std::find(current.begin(), current.end(), o) == current.end()) return;
        if (holds(target)) notify_observer(o, target_added_event, observer_word(target), 0);
    }
}

void session::notify_observer(session_observer* o, int event, std::uintptr_t first, std::uintptr_t)
{
    // Between its removal and its destruction a session has nothing more to tell;
    // what its destructor announces goes out again.
    if (retired_ && !destroying_) return;
    // The first word is a pointer in integer form, and the event decides its type: a chat_target
    // for the target events, an irc_message for the message events. The remaining events pass the
    // session itself and ignore the word.
    switch (event) {
    case registered_event: o->registered(*this); break;
    case target_added_event: o->target_added(*reinterpret_cast<chat_target*>(first)); break;
    case target_removed_event: o->target_removed(*reinterpret_cast<chat_target*>(first)); break;
    case message_received_event: o->message_received(*this, *reinterpret_cast<irc_message*>(first)); break;
    case message_sent_event: o->message_sent(*this, *reinterpret_cast<irc_message*>(first)); break;
    case quitting_event: o->quitting(*this); break;
    case disconnected_event: o->disconnected(*this); break;
    case connection_abandoned_event: o->connection_abandoned(*this); break;
    default: break;
    }
}

bool session::connect()
{
    const auto scope = busy();
    if (retired_) return false;
    // Cancels the wait but keeps the rotation: if this start fails, retry_later goes on with the
    // attempts still left in it.
    stop_waiting();
    automatic_attempt_ = false;
    if (start_connection()) {
        // A connection established at once has already run connected() and shown its own text,
        // after which "connecting" would come too late.
        if (!connected_) show_status(manager_->connecting_text(server_));
        return true;
    }
    // True from here means that a later attempt is waiting, not that a connection exists.
    return retry_later();
}

bool session::start_connection()
{
    const auto port = static_cast<int>(server_.random_port(*random_));
    // Raised just for the call to connect_host: meanwhile added() takes the first non-listening
    // connection reported as this session's own.
    awaiting_connection_ = true;
    connection* started = sockets_->connect_host(server_.host, port);
    // A connection adopted in added() may have moved on already; leave it to that.
    if (std::exchange(awaiting_connection_, false)) connection_ = started;
    // Judged by what connect_host returned, not by connection_, which may be null again if the
    // connection was established and lost within the call.
    return started != nullptr;
}

void session::added(connection* c, bool is_listener)
{
    // A connection that is established at once is reported before connect_host
    // returns it; this is how the session recognises it as its own.
    if (!awaiting_connection_ || is_listener) return;
    // Lowered at once, so a further connection reported during the same call is not adopted and
    // start_connection leaves connection_ alone.
    awaiting_connection_ = false;
    connection_ = c;
}

void session::connected(connection* c)
{
    // The network link reports other sessions' connections here too; the comparison with
    // connection_ picks out this session's own.
    if (retired_ || !c || c != connection_) return;
    const auto scope = busy();
    // The keep-alive timer runs from here until reset_connection_state or close_dead_link takes it
    // off the list.
    list().add(this);
    restart();
    connected_ = true;
    connected_at_ = list().now();
    show_status(automatic_attempt_ ? manager_->reconnected_text(server_) : manager_->connected_text(server_));
    // Showing the status can lead to the connection being dropped or replaced, and then there is
    // nothing here to register.
    if (connection_ == c) register_connection();
}

void session::register_connection()
{
    // IRC wants PASS before NICK and USER, so the order of the three sends matters.
    if (!password_.empty()) {
        irc_message pass = local_message(*this, message_kinds::pass);
        pass.params.push_back(password_);
        send(pass);
    }

    // An identity's nick read from its file has met no dialog's rule.
    if (!set_nick(nick_, false)) {
        if (retired_) return;
        // Without an accepted nick the registration would hang, so the refusal is handled as if
        // the server had refused the nick, and USER still follows.
        nickname_refused();
    }
    if (retired_) return;

    const std::string& email = identity_.email;
    // Without an @, find returns npos and substr takes the whole address as the user name. An
    // empty result falls back to the nick, since USER needs a value here.
    std::string user_name = email.substr(0, email.find('@'));
    if (user_name.empty()) user_name = nick_;
    irc_message user = local_message(*this, message_kinds::user);
    // The second USER parameter is a bit mask of user modes in which 8 asks for invisible (+i).
    user.params = {user_name, identity_.invisible ? "8" : "0", "*"};
    user.text = identity_.name.empty() ? nick_ : identity_.name;
    send(user);
}

void session::take_own_nick(const std::string& given)
{
    if (is_addressable_nick(given, channel_types_)) {
        nick_ = given;
        return;
    }
    std::string line = unusable_own_nick_text;
    // The kept nick goes in before the server's: a given nick that contains "%O%" then stays plain
    // text and is not expanded.
    replace_all(line, "%O%", nick_);
    replace_all(line, "%N%", visible_text(given));
    show_status(line);
}

void session::show_status(const std::string& text)
{
    irc_message status(static_cast<std::uint32_t>(next_message_id()), message_origin::received);
    status.text = text;
    // Creates the server target when there is none; when that yields null the text is dropped.
    if (::server_target* target = get_server_target(true)) target->deliver(status);
}

void session::on_timer()
{
    if (retired_ || !connection_) return;
    const auto scope = busy();
    if (!ping_pending_) {
        ping_pending_ = true;
        // Restarted with the PING, so the server has a full interval to answer, counted from now.
        restart();
        irc_message ping = local_message(*this, message_kinds::ping);
        ping.text = std::to_string(static_cast<long long>(std::time(nullptr)));
        send(ping);
        return;
    }
    // A whole interval of silence after the PING: the link is dead.
    close_dead_link();
}

void session::close_dead_link()
{
    ping_pending_ = false;
    list().remove(this);
    // connection_ must be set here, and it stays set: closed() accepts the report of this close
    // because the pointer still matches, and then starts the reconnection.
    sockets_->close(*connection_);
}

bool session::welcome_overdue() const
{
    // Compares with the whole time-out, not the keep-alive's half, counted from the moment
    // connected() noted.
    return connected_ && !registered_ && list().now() - connected_at_ >= milliseconds(manager_->interval());
}

void session::settings_changed()
{
    set_interval(keep_alive_interval(manager_->interval()));
    // The new interval counts from now, also for a PING still waiting for its answer.
    restart();
}

void session::closed(connection* c)
{
    if (retired_ || !c || c != connection_) return;
    const auto scope = busy();
    // After a QUIT the server's close is the expected end: quit(false) finishes what quit(true)
    // began, and no reconnection starts.
    if (quit_sent_) {
        quit(false);
        return;
    }
    // The welcome ended any reconnection: the loss of a welcomed connection starts
    // a new one with every attempt, at once after a connection that lasted, after
    // a growing wait after short ones (a server that welcomes and closes at once
    // is not hammered). A connection closed before the welcome was an attempt,
    // counted when it started (or now, for the first connection).
    const bool welcomed = registered_;
    const bool lasted = welcomed && list().now() - welcomed_at_ >= stable_connection;
    if (lasted) short_links_ = 0;
    drop_connection();
    reset_connection_state();
    // Evaluated after drop_connection, because what that announces may have made the user or an
    // observer quit.
    const bool reconnecting = !quit_requested_ && manager_->reconnect_enabled();
    bool trying = false;
    // A link welcomed 45 seconds ago reaches stable_connection (30,000 ms) and gets its next
    // attempt at once; one welcomed 5 seconds ago waits first. One that was not welcomed goes on
    // in the rotation under way.
    if (reconnecting) {
        if (!welcomed)
            trying = retry_later();
        else
            trying = lasted ? next_server(nullptr, false) : reconnect_after_short_link();
    }
    if (!trying && !retired_) give_up(reconnecting);
}

void session::give_up(bool say_so)
{
    rotation_.clear();
    stop_waiting();
    if (say_so) {
        std::string text = reconnect_given_up_text;
        replace_all(text, "%S%", server_.server_name);
        show_status(text);
    }
    // The status text can lead to the session's removal, after which nothing more is announced.
    if (retired_) return;
    // Told while the channels and queries still exist, so observers can still look at them.
    announce(connection_abandoned_event, observer_word(this));
    remove_all_conversations();
}

void session::drop_connection()
{
    if (!connection_) return;
    // Cleared before the close below: if that reports back to closed(), the pointer no longer
    // matches and the loss is not handled twice.
    connection* lost = std::exchange(connection_, nullptr);
    // The error is read before the connection is closed, while it can still be asked.
    const int code = sockets_->last_error_code(*lost);
    const std::string error_text = sockets_->last_error_text(*lost);
    sockets_->close(*lost);
    // What the old connection left unfinished is no start of the next one's first line.
    receive_buffer_.clear();
    discarding_line_ = false;

    announce(disconnected_event, observer_word(this));

    irc_message notice(static_cast<std::uint32_t>(next_message_id()), message_origin::received);
    notice.text = code == 0 ? manager_->disconnected_text(server_) : core_->format_network_error(code, error_text);
    if (server_target_) {
        server_target_->deliver(notice);
        // Delivering may have removed the target, so it is checked again.
        if (server_target_) server_target_->set_online(false);
    }
    for (chat_target* target : snapshot(false, true, true)) {
        // Targets already offline are skipped, so a second loss during a long reconnection does
        // not repeat the notice in them.
        if (!holds(target) || !target->online()) continue;
        // A fresh id for each conversation, so that an id still names one message in one place.
        notice.id = static_cast<std::uint32_t>(next_message_id());
        target->deliver(notice);
        if (holds(target)) target->set_online(false);
    }
    // Nothing the user sent goes out later on a connection of which they know nothing.
    if (quit_requested_ || quit_sent_ || destroying_)
        send_queue_.clear();
    else
        report_waiting_lines();
}

void session::reset_connection_state()
{
    connected_ = false;
    registered_ = false;
    pending_nicks_.clear();
    // A join asked for on the lost connection is no request for the next one's.
    asked_joins_.clear();
    asked_parts_.clear();
    output_overflowed_ = false;
    // A PING of the old connection must not make the next one's first silence fatal.
    ping_pending_ = false;
    // No keep-alive while there is no link; connected() puts the timer back.
    list().remove(this);
}

// Ends the link for good: with the rotation and the wait gone, no attempt follows by itself.
// connected_ and registered_ are left to next_server, which change_server and resume call right
// after.
void session::disconnect()
{
    rotation_.clear();
    stop_waiting();
    drop_connection();
}

bool session::next_server(const ::server* extra, bool asked)
{
    const auto scope = busy();
    reset_connection_state();
    stop_waiting();
    // rotation_ serves as an optional value: empty outside a reconnection, one element during it.
    rotation_.clear();
    rotation_.push_back(
        server_rotation::build(server_, extra, manager_->servers(), manager_->reconnect_any_server(), false));
    return attempt_next(asked);
}

bool session::attempt_next(bool asked)
{
    if (retired_ || rotation_.empty()) return false;
    server_rotation& rotation = rotation_.front();
    const std::int64_t retries = manager_->reconnect_retries();
    // The caller learns from false that no attempt is left; clearing the rotation lets a later
    // reconnection build a new one.
    if (rotation.exhausted(retries)) {
        rotation_.clear();
        return false;
    }
    server_ = (asked ? rotation.next_asked() : rotation.next()).entry;
    automatic_attempt_ = !asked;
    // What the user started is a connection like the first, not an attempt of the reconnection.
    std::string text = manager_->connecting_text(server_);
    if (!asked) {
        text = reconnect_attempt_text;
        replace_all(text, "%S%", server_.server_name);
        replace_all(text, "%A%", std::to_string(rotation.attempts_made()));
        replace_all(text, "%T%", std::to_string(rotation.attempts_allowed(retries)));
    }
    // The existing server target is carried over to the new entry and name, so its conversation
    // continues across servers.
    if (::server_target* target = get_server_target(true)) {
        target->set_server(server_);
        target->rename(server_.server_name);
    }
    // Before the connection starts: one that is established at once says so next.
    show_status(text);
    if (retired_) return false;
    // A start that fails outright is treated like a lost attempt: the next one waits, and the
    // result is false when none is left.
    return start_connection() || retry_later();
}

bool session::retry_later()
{
    if (retired_ || quit_requested_ || !manager_->reconnect_enabled()) return false;
    // A rotation under way keeps its remaining attempts. After the very first connection there is
    // none yet, so it is built here, with the final true counting that connection as an attempt.
    if (rotation_.empty()) {
        rotation_.push_back(
            server_rotation::build(server_, nullptr, manager_->servers(), manager_->reconnect_any_server(), true));
    }
    return wait_for_attempt(retry_delay(manager_->interval()));
}

bool session::reconnect_after_short_link()
{
    // The welcome ended the old reconnection, so this one starts with all its attempts, while
    // short_links_ carries over and lengthens the wait.
    rotation_.clear();
    rotation_.push_back(
        server_rotation::build(server_, nullptr, manager_->servers(), manager_->reconnect_any_server(), false));
    // Stops at 32, beyond the 16 doublings short_link_delay uses, so the count cannot overflow and
    // the wait is unaffected.
    short_links_ = std::min<std::uint32_t>(short_links_ + 1, 32);
    return wait_for_attempt(short_link_delay(manager_->interval(), short_links_));
}

bool session::wait_for_attempt(std::uint32_t delay)
{
    // Needs a rotation in place; both callers make sure of one before they call. Checked before
    // waiting, so the user is not promised an attempt that will not come.
    if (rotation_.front().exhausted(manager_->reconnect_retries())) {
        rotation_.clear();
        return false;
    }
    retry_timer_.set_interval(delay);
    retry_timer_.restart();
    list().add(&retry_timer_);
    std::string text = reconnect_wait_text;
    replace_all(text, "%D%", std::to_string(delay / 1000));
    show_status(text);
    return true;
}

void session::resume_reconnection()
{
    // A wait is for one attempt, so the timer leaves the list at once; a further failure puts it
    // back through wait_for_attempt.
    stop_waiting();
    if (retired_ || connection_ || rotation_.empty()) return;
    const auto scope = busy();
    // False means that neither a connection nor another wait came of it, which ends the
    // reconnection.
    if (!attempt_next(false) && !retired_) give_up(true);
}

// Leaves rotation_ alone; a caller that abandons the reconnection has to clear it as well.
void session::stop_waiting()
{
    list().remove(&retry_timer_);
}

bool session::quit(bool send_quit)
{
    const auto scope = busy();
    if (send_quit) quit_asked_ = true;
    // The first quit(true) on a connection sends the QUIT and leaves the session alive until
    // closed() calls quit(false). A second one, with quit_sent_ up, falls through and ends the
    // session without waiting for the server.
    if (send_quit && connection_ && !quit_sent_) {
        irc_message quit_message = local_message(*this, message_kinds::quit);
        send(quit_message);
        return true;
    }
    // Set before the teardown, so that release_target and retry_later do nothing while the
    // connection and the conversations go.
    quit_requested_ = true;
    // The conversations kept after the goodbye hold all the server said; they
    // close before the connection's end is told to each.
    if (std::exchange(reading_after_goodbye_, false)) close_conversations();
    disconnect();
    if (!destroying_) manager_->remove_session(*this);
    return true;
}

void session::change_server(const std::string& argument)
{
    const auto scope = busy();
    if (retired_) return;

    std::vector<std::string> words;
    tokenize(argument, ":", words, 2, true, false);
    // "host:7000" gives two words and port 7000. Without a port the default passes the check
    // below, so words[1] exists whenever the port is refused.
    const long port = words.size() > 1 ? string_to_long(words[1], 10) : 6667;
    if (port < 1 || port > 65535) {
        // Refused before anything is dropped: the connection in use stays.
        std::string text = invalid_port_text;
        replace_first(text, "%P%", words[1]);
        show_status(text);
        return;
    }
    disconnect();
    if (words.empty()) {
        next_server(nullptr, true);
        return;
    }

    const server_list& servers = manager_->servers();
    // Matches the host exactly as typed against the server list and takes the first entry that has
    // it.
    const auto known = std::find_if(servers.begin(), servers.end(),
                                    [&](const ::server& entry) { return entry.host == words[0]; });
    ::server target = known != servers.end() ? *known : server_;
    if (known == servers.end()) {
        target.server_name = words[0];
        target.host = words[0];
    }
    if (words.size() > 1 || known == servers.end()) {
        // A range from the port to itself, such as 7000 to 7000, leaves one choice. A known host
        // typed without a port keeps the ranges of its entry.
        target.port_ranges = {{static_cast<std::uint32_t>(port), static_cast<std::uint32_t>(port)}};
    }
    // Taken after the changes above, so that connects_to compares with the server as the user
    // asked for it.
    asked_server_ = target.id();
    next_server(&target, true);
}

bool session::resume(const ::server& entry)
{
    const auto scope = busy();
    // A welcomed session is left where it is: nothing changes and the caller gets false.
    if (retired_ || quit_sent_ || registered_) return false;
    asked_server_ = entry.id();
    // The attempt under way already goes to this server; dropping it would just begin the same one
    // again.
    if (connection_ && names_same_server(server_.id(), entry.id())) return true;
    disconnect();
    return next_server(&entry, true);
}

bool session::connects_to(const server_id& id) const
{
    if (names_same_server(server_.id(), id) || names_same_server(asked_server_, id)) return true;
    // The group is that of the server the user asked for, not of the one the rotation has reached.
    return !registered_ && manager_->reconnect_any_server() && id.server_group == asked_server_.server_group;
}

void session::release_target(chat_target& target)
{
    // A session that is ending lets its targets go itself; their release must not start a second
    // removal or another quit.
    if (quit_requested_ || quit_sent_ || retired_) return;
    const auto scope = busy();
    if (target.type() != target_type::server) remove_target(target);
    // The session lives on while it has a channel or a query. When the last of them has gone, it
    // is about to end too.
    if (retired_ || !channels_.empty() || !queries_.empty()) return;
    // The user is asked to confirm just when this session has a connection and some connection is
    // up; otherwise it quits without a question. No QUIT is sent on this path.
    if (!sockets_->any_connected() || !connection_ || manager_->confirm_close_session(*this)) quit(false);
}

void session::added(ignore_entry& entry)
{
    note_ignore_change(entry, ignores_added_);
}

void session::removed(ignore_entry& entry)
{
    note_ignore_change(entry, ignores_removed_);
}

void session::note_ignore_change(const ignore_entry& entry, std::vector<std::string>& changes)
{
    if (retired_ || !names_same_server(entry.server, server_.id())) return;
    changes.push_back(entry.user.mask_text());
    // During a larger change of the list the masks gather and are shown together later; a change
    // outside one is shown right away.
    if (!core_->list_change_open()) show_ignore_changes();
}

void session::show_ignore_changes()
{
    if (ignores_added_.empty() && ignores_removed_.empty()) return;
    // Taken out before anything is shown, so masks are not reported twice; they are also gone when
    // there is no server target to show them in.
    std::vector<std::string> added = std::exchange(ignores_added_, {});
    std::vector<std::string> removed = std::exchange(ignores_removed_, {});
    // An entry that went and came back (a change taken back) is no news.
    std::sort(added.begin(), added.end());
    // set_difference needs both lists sorted.
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> came;
    std::vector<std::string> went;
    // With masks a and b added and b and c removed, came holds a and went holds c. Repeats are
    // counted: a mask added twice and removed once still came once.
    std::set_difference(added.begin(), added.end(), removed.begin(), removed.end(), std::back_inserter(came));
    std::set_difference(removed.begin(), removed.end(), added.begin(), added.end(), std::back_inserter(went));
    if (retired_ || !server_target_) return;
    const auto scope = busy();
    show_ignore_change(came, ignore_added_template, ignore_added_many_template);
    show_ignore_change(went, ignore_removed_template, ignore_removed_many_template);
}

void session::show_ignore_change(const std::vector<std::string>& masks, const std::string& one_template,
                                 const std::string& many_template)
{
    // Checked again for the second call: delivering the first notice may have removed the server
    // target.
    if (masks.empty() || !server_target_) return;
    irc_message notice(static_cast<std::uint32_t>(next_message_id()), message_origin::received);
    if (masks.size() == 1) {
        notice.text = one_template;
        replace_first(notice.text, "%U%", masks.front());
    } else {
        notice.text = many_template;
        // Three masks give a single line with the number 3 and do not appear by name.
        replace_first(notice.text, "%N%", std::to_string(masks.size()));
    }
    server_target_->deliver(notice);
}
