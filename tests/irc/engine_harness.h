#pragma once
// What the session tests run on: a client core made of plain parts on a settable
// clock, a network link whose connections the test drives by hand, and observers
// that record what sessions and targets announce.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/mersenne_twister.h"
#include "foundation/observable.h"
#include "foundation/timer.h"
#include "irc/channel.h"
#include "irc/chat_target.h"
#include "irc/client_core_services.h"
#include "irc/network_link.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/auto_join_list.h"
#include "model/auto_mode_list.h"
#include "model/connection_script_list.h"
#include "model/identity_list.h"
#include "model/ignore_list.h"
#include "model/notify_list.h"

namespace engine_test {

// One connection of the fake link: never freed while the link lives, so its
// address stays unique.
struct fake_connection {
    std::string host;
    int port = 0;
    std::string sent;  // every byte queued for output
    std::size_t unread = 0;  // bytes queued while the peer did not read
    std::size_t sent_at_once = 0;  // bytes queued before the session last asked for them to go now
    bool established = false;
    bool closing = false;  // close() was called; the next poll reports it closed
    bool gone = false;     // closed was reported
    int error_code = 0;
    std::string error_text;

    std::vector<std::string> sent_lines() const;
};

class fake_link final : public network_link {
public:
    fake_link() = default;
    fake_link(const fake_link&) = delete;
    fake_link& operator=(const fake_link&) = delete;

    void add_observer(socket_observer* o) override { events_.add_observer(o); }
    void remove_observer(socket_observer* o) override { events_.remove_observer(o); }
    connection* connect_host(const std::string& host, int port) override;
    bool any_connected() const override;
    void close(connection& c) override { of(&c).closing = true; }
    void queue_output(connection& c, buffer data) override
    {
        of(&c).sent.append(data.view());
        if (!peer_reads) of(&c).unread += data.size();
    }
    void send_queued(connection& c) override { of(&c).sent_at_once = of(&c).sent.size(); }
    std::size_t queued_output(const connection& c) const override { return of(&c).unread; }
    int last_error_code(const connection& c) const override { return of(&c).error_code; }
    std::string last_error_text(const connection& c) const override { return of(&c).error_text; }

    // Test controls.
    bool refuse = false;  // connect_host starts nothing
    bool peer_reads = true;  // false: what is queued from now on stays unread
    void establish(connection* c);
    void receive(connection* c, std::string_view bytes);
    // The peer or the network ends the connection.
    void drop(connection* c, int error_code = 0, std::string error_text = {});
    // Reports the connections closed from this side, as the socket manager's next pass would.
    void poll();

    fake_connection& of(const connection* c) const;
    const std::vector<std::unique_ptr<fake_connection>>& connections() const { return connections_; }
    // Every attempt as "host:port", refused ones included.
    std::vector<std::string> attempts;

private:
    class subject final : public observable<socket_observer> {
    public:
        void notify_observer(socket_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;
    };

    subject events_;
    std::vector<std::unique_ptr<fake_connection>> connections_;
};

// The client core of the tests. Its link is the fake one unless a test gives it
// another (the socket manager, under Wine).
class test_core final : public client_core_services {
public:
    test_core();
    explicit test_core(network_link& link);
    ~test_core();

    timer_list& timers() override { return clock; }
    mersenne_twister& random_generator() override { return random; }
    server_list& servers() override { return server_entries; }
    session_manager& sessions() override { return manager; }
    bool execute_macro(chat_target& target, const std::string& line) override;
    bool is_utf8_target(chat_target& t) override
    {
        ++utf8_questions;
        return is_utf8 || utf8_windows.contains(t.bare_name());
    }
    std::string format_network_error(int code, const std::string& text) const override;
    bool is_ignored(::casemapping cm, const server_id& server, const hostmask& sender) const override;
    bool ignore_user(const server_id& server, const hostmask& mask) override { return ignores.add(server, mask); }
    void unignore_user(const server_id& server, const hostmask& mask) override { ignores.remove_matching(server, mask); }
    void learn_user_address(session& s, const hostmask& old_mask, const hostmask& new_mask) override;
    // Every conversation but those named in `windowless`.
    void collect_windowed_targets(session& s, std::vector<chat_target*>& targets) override;
    bool list_change_open() const override { return list_changing; }

    manual_timer_list clock;
    mersenne_twister random{5489};
    server_list server_entries;
    identity_list identities;
    auto_join_list auto_joins{identities};
    connection_script_list scripts{identities};
    ignore_list ignores;
    notify_list notifies{*this};
    auto_mode_list auto_modes;
    fake_link fake;
    session_manager manager;
    std::vector<std::string> macro_lines;  // every line offered to the macro engine
    bool macros_take_lines = false;        // the macro engine claims every line offered
    // When set, the macro engine the lines are offered to, in place of macros_take_lines.
    std::function<bool(chat_target&, const std::string&)> macro_engine;
    bool is_utf8 = false;                  // the answer to is_utf8_target for every target
    std::set<std::string> utf8_windows;    // the targets that answer true besides
    int utf8_questions = 0;                // calls of is_utf8_target
    std::set<std::string> windowless;      // conversations without a window, by name
    mutable int ignore_checks = 0;         // calls of is_ignored
    bool list_changing = false;            // the answer to list_change_open

private:
    explicit test_core(network_link* link);
};

// Status texts with visible placeholders, set for the life of a test.
class status_texts {
public:
    status_texts();
    ~status_texts();

private:
    std::vector<std::string> saved_;
};

// Records a session's events as short texts, and follows the session's end.
class session_log final : public session_observer, public session_manager_observer {
public:
    explicit session_log(session& s);
    ~session_log();

    void registered(session&) override { events.push_back("registered"); }
    void target_added(chat_target& t) override { events.push_back("target_added " + t.bare_name()); }
    void target_removed(chat_target& t) override { events.push_back("target_removed " + t.bare_name()); }
    void message_received(session&, irc_message& m) override;
    void message_sent(session&, irc_message& m) override;
    void quitting(session&) override { events.push_back("quitting"); }
    void disconnected(session&) override { events.push_back("disconnected"); }
    void connection_abandoned(session&) override { events.push_back("connection_abandoned"); }
    void session_removed(session& s) override;

    // The events that begin with prefix, in order.
    std::vector<std::string> with_prefix(std::string_view prefix) const;
    bool session_alive() const { return session_ != nullptr; }

    std::vector<std::string> events;
    std::function<void(session&, irc_message&)> on_received;
    std::function<void(session&, irc_message&)> on_sent;

private:
    session* session_;
    session_manager& manager_;
};

// Records a target's events; follows the target's end.
class target_log final : public chat_target_observer {
public:
    explicit target_log(chat_target& t, bool releases = false);
    ~target_log();
    void unsubscribe();

    void message_added(chat_target&, irc_message& m, void*) override;
    void activated(chat_target&) override { events.push_back("activated"); }
    void show_message(chat_target&, irc_message&) override { events.push_back("show_message"); }
    void destroying(chat_target&) override;
    bool can_release(chat_target&) override;
    void renamed(chat_target& t, const std::string& old_name) override;
    void online_changed(chat_target& t) override;

    std::vector<std::string> events;
    std::vector<std::string> texts;  // the text of every message added
    bool releases;
    std::function<void(chat_target&, irc_message&)> on_added;
    chat_target* target() const { return target_; }

private:
    chat_target* target_;
};

// Records a channel's member events as short texts ("added @Bob", "changed Bob -> @Bob",
// "removed Bob"), with each member's display nick.
class member_log final : public channel_member_observer, public chat_target_observer {
public:
    explicit member_log(channel& c);
    ~member_log();

    void destroying(chat_target&) override;
    bool can_release(chat_target&) override { return true; }

    void member_added(channel&, member_position at) override { events.push_back("added " + at->display_nick()); }
    void member_changed(channel&, member_position previous, member_position current) override
    {
        events.push_back("changed " + previous->display_nick() + " -> " + current->display_nick());
    }
    void member_removed(channel&, member_position at) override { events.push_back("removed " + at->display_nick()); }

    std::vector<std::string> events;

private:
    channel* channel_;
};

// Whether the bytes are whole protocol lines: each ended by CR LF, with no CR, LF
// or NUL inside, and, unless max_length is 0, at most max_length bytes with its end.
bool are_whole_lines(std::string_view bytes, std::size_t max_length = 0);

// The display nicks of a channel's members, in set order.
std::vector<std::string> member_nicks(const channel& c);

// The texts of a target's history.
std::vector<std::string> history_texts(const chat_target& t);

server make_server(std::string group, std::string name, std::string host, std::uint32_t port);
identity make_identity(std::string nick, std::string name, std::string email, bool invisible,
                       std::vector<std::string> alternates = {});

}  // namespace engine_test
