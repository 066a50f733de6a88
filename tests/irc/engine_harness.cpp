/*
 * Drives client sessions without a network and records what they announce. A session's output
 * collects in the fake link's connections, while a test plays the peer through establish, receive
 * and drop, which pass numbered events to the socket observers. A close asked for by the client is
 * only marked, and is reported at the next poll. The test core hands this link, or one supplied by
 * the test, to the session manager along with its own lists. The logs subscribe on construction
 * and must let go before their session, target or channel is gone.
 */
#include "engine_harness.h"
#include "foundation/observable.h"

#include <algorithm>
#include <utility>

namespace engine_test {

namespace {

// Only text ended by CR LF counts as a line. A rest without that end is left out, so "A\r\nB"
// gives just "A".
std::vector<std::string> split_lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace

bool are_whole_lines(std::string_view bytes, std::size_t max_length)
{
    while (!bytes.empty()) {
        const std::size_t end = bytes.find("\r\n");
        if (end == std::string_view::npos) return false;
        // The explicit length 3 keeps the NUL in the set of forbidden characters; as a plain
        // literal the set would stop before it.
        if (bytes.substr(0, end).find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
        // The limit includes the line end: with max_length 512, a line may hold 510 bytes before
        // its CR LF.
        if (max_length != 0 && end + 2 > max_length) return false;
        bytes.remove_prefix(end + 2);
    }
    return true;
}

std::vector<std::string> fake_connection::sent_lines() const
{
    return split_lines(sent);
}

// The event numbers are a private agreement with connect_host (0), drop (1), establish (2) and
// receive (3). A new event needs the same number on both sides, as an unknown one is silently
// dropped.
void fake_link::subject::notify_observer(socket_observer* o, int event, std::uintptr_t first, std::uintptr_t second)
{
    auto* c = reinterpret_cast<connection*>(first);
    switch (event) {
    case 0: o->added(c, false); break;
    case 1: o->closed(c); break;
    case 2: o->connected(c); break;
    case 3: o->received(c, reinterpret_cast<buffer*>(second)); break;
    default: break;
    }
}

connection* fake_link::connect_host(const std::string& host, int port)
{
    // Recorded before the refusal check, so refused attempts count too. A refusal returns null and
    // notifies nobody.
    attempts.push_back(host + ":" + std::to_string(port));
    if (refuse) return nullptr;
    // Each connection has its own heap allocation, so its address survives when the vector grows.
    connections_.push_back(std::make_unique<fake_connection>());
    connections_.back()->host = host;
    connections_.back()->port = port;
    // The connection's address is its token; nothing outside this link looks behind it.
    auto* c = reinterpret_cast<connection*>(connections_.back().get());
    // Observers hear of the connection before the caller has the returned pointer.
    events_.notify_observers(0, observer_word(c));
    return c;
}

// The token is only compared, never read through. Null or a connection of another link matches
// nothing and throws.
fake_connection& fake_link::of(const connection* c) const
{
    const auto found = std::find_if(connections_.begin(), connections_.end(), [c](const auto& f) {
        return reinterpret_cast<const connection*>(f.get()) == c;
    });
    if (found == connections_.end()) throw std::logic_error("not a connection of this link");
    return **found;
}

// A connection with close() pending still counts until its end has been reported.
bool fake_link::any_connected() const
{
    return std::any_of(connections_.begin(), connections_.end(),
                       [](const auto& f) { return f->established && !f->gone; });
}

// The flag is set before the event, so an observer that asks any_connected() during it gets true.
void fake_link::establish(connection* c)
{
    of(c).established = true;
    events_.notify_observers(2, observer_word(c));
}

// The bytes go out as one event, uncut and unchecked, so a test can split a protocol line over two
// calls. The buffer lives only for the duration of the call.
void fake_link::receive(connection* c, std::string_view bytes)
{
    buffer data(bytes);
    events_.notify_observers(3, observer_word(c), observer_word(&data));
}

void fake_link::drop(connection* c, int error_code, std::string error_text)
{
    fake_connection& f = of(c);
    // The end of a connection is reported once; a later drop changes neither the error nor the
    // state.
    if (f.gone) return;
    f.error_code = error_code;
    f.error_text = std::move(error_text);
    f.gone = true;
    f.established = false;
    // Comes last so that observers can already read the error code and text of the ended
    // connection.
    events_.notify_observers(1, observer_word(c));
}

void fake_link::poll()
{
    // Counts by index because an observer may connect again during drop(), which can grow the
    // vector and invalidate iterators. The size is read anew each round, so such a connection is
    // visited too.
    for (std::size_t i = 0; i < connections_.size(); ++i) {
        fake_connection& f = *connections_[i];
        // Passing the connection's own error back keeps whatever was set on it before the close.
        if (f.closing && !f.gone) drop(reinterpret_cast<connection*>(&f), f.error_code, f.error_text);
    }
}

test_core::test_core() : test_core(nullptr) {}

test_core::test_core(network_link& link) : test_core(&link) {}

// A null link selects the core's own fake one. The manager is declared after the parts it is given
// here, so they are constructed before it and destroyed after it.
test_core::test_core(network_link* link)
    : manager(*this, random, identities, server_entries, link ? *link : fake, ignores)
{
    set_option_value(1000);
}

test_core::~test_core() = default;

bool test_core::execute_macro(chat_target& target, const std::string& line)
{
    // The line is kept before the engine sees it, so declined lines are recorded as well.
    macro_lines.push_back(line);
    return macro_engine ? macro_engine(target, line) : macros_take_lines;
}

bool test_core::is_ignored(::casemapping cm, const server_id& server, const hostmask& sender) const
{
    ++ignore_checks;
    return ignores.is_ignored(cm, server, sender);
}

void test_core::collect_windowed_targets(session& s, std::vector<chat_target*>& targets)
{
    // Collected into a separate list so that the filter touches this session's targets only; what
    // the caller already has in `targets` stays.
    std::vector<chat_target*> every;
    s.collect_targets(every);
    for (chat_target* target : every)
        if (!windowless.contains(target->bare_name())) targets.push_back(target);
}

// The three lists hold their masks separately, so each has to be told of the new address.
void test_core::learn_user_address(session& s, const hostmask& old_mask, const hostmask& new_mask)
{
    ignores.learn_user_address(s.casemapping(), s.server().id(), old_mask, new_mask);
    notifies.learn_user_address(s, s.server().id(), old_mask, new_mask);
    auto_modes.learn_user_address(s.casemapping(), s.server().id(), old_mask, new_mask);
}

std::string test_core::format_network_error(int code, const std::string& text) const
{
    // For example, code 5 with the text "refused" gives "Network error: refused (5)".
    return "Network error: " + text + " (" + std::to_string(code) + ")";
}

namespace {

// Pairs a global text with the value it has during a test.
struct test_text {
    std::string* text;
    const char* value;
};

// Constructor and destructor of status_texts both walk this one list, and its order ties each
// saved text to its global.
const std::vector<test_text>& test_status_texts()
{
    static const std::vector<test_text> texts = {
        {&connecting_template, "Connecting to %S%"},
        {&connected_template, "Connected to %S%"},
        {&reconnected_template, "Back on %S%"},
        {&disconnected_template, "Disconnected from %S%"},
        {&ignore_added_template, "Ignoring %U%"},
        {&ignore_removed_template, "No longer ignoring %U%"},
        {&ignore_added_many_template, "Ignoring %N% more"},
        {&ignore_removed_many_template, "No longer ignoring %N%"},
        {&reconnect_attempt_text, "Attempt %A% of %T% on %S%"},
        {&reconnect_wait_text, "Next in %D% s"},
        {&reconnect_given_up_text, "Given up on %S%"},
        {&unsent_no_connection_text, "Unsent (no connection to %S%) %M%"},
        {&unsent_waiting_text, "Unsent (waiting) %M%"},
        {&unsent_connecting_text, "Unsent (connecting) %M%"},
        {&unsent_not_rejoined_text, "Unsent (not in %C%) %M%"},
        {&unsent_connection_ended_text, "Unsent (ended) %M%"},
    };
    return texts;
}

}  // namespace

status_texts::status_texts()
{
    // exchange() puts the test's value in place and hands back the old one, which lands in saved_
    // at the same index as its entry.
    for (const test_text& t : test_status_texts()) saved_.push_back(std::exchange(*t.text, t.value));
}

status_texts::~status_texts()
{
    for (std::size_t i = 0; i < saved_.size(); ++i) *test_status_texts()[i].text = saved_[i];
}

// The manager is kept separately because the session may be gone when the log is destroyed and
// could not be asked for it then.
session_log::session_log(session& s) : session_(&s), manager_(s.manager())
{
    session_->add_observer(this);
    manager_.add_observer(this);
}

session_log::~session_log()
{
    manager_.remove_observer(this);
    if (session_) session_->remove_observer(this);
}

void session_log::message_received(session& s, irc_message& m)
{
    // Recorded before the callback runs, so the callback finds its own event already in the list.
    events.push_back("received " + m.command);
    if (on_received) on_received(s, m);
}

void session_log::message_sent(session& s, irc_message& m)
{
    std::string line = m.serialize();
    // Cuts off the CR LF that ends the serialized line; the text must have at least these two
    // characters.
    line.resize(line.size() - 2);
    events.push_back("sent " + line);
    if (on_sent) on_sent(s, m);
}

void session_log::session_removed(session& s)
{
    // The manager announces other sessions too, and their end must not detach this log.
    if (&s != session_) return;
    events.push_back("session_removed");
    session_->remove_observer(this);
    // Null makes session_alive() false and keeps the destructor from touching the session.
    session_ = nullptr;
}

std::vector<std::string> session_log::with_prefix(std::string_view prefix) const
{
    std::vector<std::string> found;
    // The prefix is removed from the results: with "sent ", the event "sent NICK a" comes back as
    // "NICK a".
    for (const std::string& e : events)
        if (e.starts_with(prefix)) found.push_back(e.substr(prefix.size()));
    return found;
}

target_log::target_log(chat_target& t, bool releases_target) : releases(releases_target), target_(&t)
{
    target_->add_observer(this);
}

target_log::~target_log()
{
    unsubscribe();
}

void target_log::unsubscribe()
{
    // target_ is cleared before the observer is removed. If letting go leads to destroying(), the
    // nested call finds null and does nothing.
    if (chat_target* t = std::exchange(target_, nullptr)) t->remove_observer(this);
}

void target_log::message_added(chat_target& t, irc_message& m, void*)
{
    events.push_back("message_added");
    texts.push_back(m.text);
    if (on_added) on_added(t, m);
}

void target_log::destroying(chat_target&)
{
    events.push_back("destroying");
    // Lets go while the target can still be reached; afterwards target() is null and the
    // destructor has nothing left to do.
    unsubscribe();
}

bool target_log::can_release(chat_target&)
{
    events.push_back("can_release");
    // Read at each question, so a test can change `releases` while the log is subscribed.
    return releases;
}

void target_log::renamed(chat_target& t, const std::string& old_name)
{
    events.push_back("renamed " + old_name + " -> " + t.bare_name());
}

void target_log::online_changed(chat_target& t)
{
    events.push_back(t.online() ? "online" : "offline");
}

member_log::member_log(channel& c) : channel_(&c)
{
    // Two subscriptions are needed: the member subject reports the member changes, the channel
    // itself reports its end.
    channel_->member_subject().add_observer(this);
    channel_->add_observer(this);
}

member_log::~member_log()
{
    if (!channel_) return;
    // A closing channel's member subject is left alone, just as in destroying().
    if (!channel_->closing()) channel_->member_subject().remove_observer(this);
    // Last: letting go may release the channel.
    channel_->remove_observer(static_cast<chat_target_observer*>(this));
}

void member_log::destroying(chat_target&)
{
    // The member subject has gone with the channel's members.
    channel_->remove_observer(static_cast<chat_target_observer*>(this));
    // Tells the destructor that both subscriptions are over.
    channel_ = nullptr;
}

std::vector<std::string> member_nicks(const channel& c)
{
    std::vector<std::string> nicks;
    for (const channel_member& m : c.members()) nicks.push_back(m.display_nick());
    return nicks;
}

std::vector<std::string> history_texts(const chat_target& t)
{
    std::vector<std::string> texts;
    for (const irc_message& m : t.history()) texts.push_back(m.text);
    return texts;
}

server make_server(std::string group, std::string name, std::string host, std::uint32_t port)
{
    server entry;
    entry.server_group = std::move(group);
    entry.server_name = std::move(name);
    entry.host = std::move(host);
    // A range from the port to itself allows that single port: 6667 becomes {6667, 6667}.
    entry.port_ranges = {{port, port}};
    return entry;
}

identity make_identity(std::string nick, std::string name, std::string email, bool invisible,
                       std::vector<std::string> alternates)
{
    identity id;
    id.nick = std::move(nick);
    id.name = std::move(name);
    id.email = std::move(email);
    id.invisible = invisible;
    id.alternate_nicks = std::move(alternates);
    return id;
}

}  // namespace engine_test
