#pragma once
// One connection of the client to one IRC server under one identity: connecting
// and registering, keeping the link alive, reconnecting through a rotation of
// servers, pacing what goes out, dispatching what comes in, and owning the
// conversations of the connection (its server target, channels and queries).
//
// Sessions and their targets are removed by the code they run (an own QUIT, a
// released window, a lost connection): the session manager's disposal queue keeps
// them alive until the outermost engine call returns, so callers survive them.
// A removed one reports retired() (sessions) or closing() (targets) from then on.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "foundation/folded_names.h"
#include "foundation/irc_string.h"
#include "foundation/lib/vecarray.h"
#include "foundation/net/socket_observer.h"
#include "foundation/observable.h"
#include "foundation/timer.h"
#include "irc/channel.h"
#include "irc/channel_list.h"
#include "irc/client_core_services.h"
#include "irc/ctcp.h"
#include "irc/disposal_queue.h"
#include "irc/identity.h"
#include "irc/ignore_entry.h"
#include "irc/irc_message.h"
#include "irc/member_channel_index.h"
#include "irc/network_link.h"
#include "irc/query.h"
#include "irc/server_list.h"
#include "irc/server_rotation.h"
#include "irc/server_target.h"
#include "irc/session_manager_observer.h"
#include "irc/session_observer.h"
#include "irc/whois_tracker.h"

class mersenne_twister;
class session_manager;

// Texts of the server target when an ignore entry for the session's server is
// added or removed, with "%U%" for the entry's mask; and when several were in
// one change of the list, with "%N%" for how many. Set by the application.
extern std::string ignore_added_template;
extern std::string ignore_removed_template;
extern std::string ignore_added_many_template;
extern std::string ignore_removed_many_template;
// Shown in the server target when the server sends more than max_pending_input
// bytes without a line end.
extern std::string overlong_input_text;
// Shown in the server target when the server stops taking what the client sends
// and the connection is ended for it.
extern std::string output_overflow_text;
// Shown in the server target when the SERVER command names a port outside
// 1-65535, with "%P%" for the port as given.
extern std::string invalid_port_text;
// Lines of a reconnection in the server target. An attempt starts, with "%S%" for
// the server, "%A%" for the attempt's number and "%T%" for the attempts allowed;
// the next attempt waits, with "%D%" for the seconds; no attempt is left, with
// "%S%" for the server, and the session lets its channels and queries go.
extern std::string reconnect_attempt_text;
extern std::string reconnect_wait_text;
extern std::string reconnect_given_up_text;
// Shown in the server target when the server gives the user a nick that the
// client could not address (is_addressable_nick), which is not taken; "%N%" is
// that nick made visible, "%O%" the nick kept.
extern std::string unusable_own_nick_text;
// Shown where a line was typed when it cannot go out, with "%M%" for the line
// and "%S%" for the server: there is no connection (none is being tried); the
// connection is down and waits for its next attempt; the connection is not
// ready yet; the channel "%C%" is not joined again yet after a reconnection;
// the connection ended while the line waited its turn. Nothing is sent later
// in its place.
extern std::string unsent_no_connection_text;
extern std::string unsent_waiting_text;
extern std::string unsent_connecting_text;
extern std::string unsent_not_rejoined_text;
extern std::string unsent_connection_ended_text;

class session : public observable<session_observer>,
                public timer,
                public socket_observer,
                public session_manager_observer,
                public ignore_list_observer {
public:
    enum event : int {
        registered_event = 0,
        target_added_event,
        target_removed_event,
        message_received_event,
        message_sent_event,
        quitting_event,
        disconnected_event,
        connection_abandoned_event,
    };

    // Bytes kept while waiting for a line end; more are discarded.
    static constexpr std::size_t max_pending_input = 64 * 1024;
    // Bytes that may wait for a server that does not read; past them the
    // connection ends.
    static constexpr std::size_t max_queued_output = 1024 * 1024;
    // A welcomed connection that closes sooner than this (milliseconds) is a short
    // one: the reconnection after it waits before its first attempt, the longer the
    // more short ones came in a row, up to longest_reconnect_wait (or the
    // disconnect time-out, when that is longer).
    static constexpr std::uint32_t stable_connection = 30'000;
    static constexpr std::uint32_t longest_reconnect_wait = 300'000;

    // A session for a connection, made by the session manager, which then connects it.
    session(client_core_services& core, mersenne_twister& random, session_manager& manager, const ::server& entry,
            const ::identity& id, const std::string& password);
    // A session without server: only a case-mapping context for comparisons.
    explicit session(client_core_services& core);
    session(const session&) = delete;
    session& operator=(const session&) = delete;
    ~session() override;

    // Subscribes, then tells the new observer of every target the session holds.
    void add_observer(session_observer* o) override;
    void notify_observer(session_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // Connection and life cycle. Starts a connection to the session's server now,
    // in place of a reconnection attempt that waits; false when none started and
    // no later attempt is due.
    bool connect();
    // With send_quit and a connection: sends QUIT and ends when the server closes.
    // Otherwise disconnects and has the session manager remove the session.
    bool quit(bool send_quit);
    // The SERVER command: "host", "host:port", or nothing for the next server. A
    // port outside 1-65535 is refused with a line in the server target.
    void change_server(const std::string& argument);
    // The user connects to entry again (Connect, the recent servers): a session
    // without a working link goes on at once, to entry, in place of a wait or of an
    // attempt on another server; an attempt on entry under way goes on. False when
    // no connection is under way and none is due.
    bool resume(const ::server& entry);
    // Whether a connection the user asks for to id is this session's: the server it
    // is on, the one the user connected it to, and, while it has no working link
    // and may reconnect to any server of its group, any server of that group.
    bool connects_to(const server_id& id) const;
    // A target whose observers all let go.
    void release_target(chat_target& target);

    // Outgoing messages. Without a connection a message is not kept for a later
    // one: it is shown as not sent instead (leaving a channel needs no word). A
    // QUIT goes to the server at once, ahead of anything queued, and then every
    // conversation of the session closes (inside the session manager's
    // goodbyes_first scope: when the connection closes, the lines up to then
    // read and delivered, or at a quit without goodbye).
    void send(irc_message& message);
    // Tells the user that a line did not go out, and why: in typed_in, or,
    // without it, in the line's own conversation or the server window.
    void report_unsent(const irc_message& message, chat_target* typed_in);
    void send_next_queued();
    // Sends NICK (and, with store, takes the nick at once); false, with the
    // server window saying why, for a nick is_addressable_nick refuses.
    bool set_nick(const std::string& nick, bool store);
    int next_message_id();
    int next_target_id();

    // Every channel and query, then the server target, leave the session: each
    // of its windows closes.
    void close_conversations();

    // Targets.
    chat_target* find_target(const std::string& name);
    bool has_target(const std::string& name) { return find_target(name) != nullptr; }
    // The existing target; else the server target (create false) or a new channel
    // or query. Null when the new target is already gone again, and for a user
    // name without a nick.
    chat_target* get_target(const std::string& name, bool create, bool incoming);
    // The private chat with the user a nick or an address names.
    chat_target* find_query(const std::string& who);
    // The private chat with that user, made when there is none: always a query,
    // under the nick as it stands, whatever it looks like. Null for a mask
    // without a nick and when the new query is already gone again.
    chat_target* get_query(const hostmask& partner, bool incoming);
    ::server_target* get_server_target(bool create);
    void remove_target(chat_target& target);
    void collect_targets(std::vector<chat_target*>& targets) const;
    bool is_on_any_channel(const hostmask& user) const;
    // The channels that hold who (a nick or nick!user@host), in the order of the
    // session's channels; found by the nick, however many channels there are.
    std::vector<channel*> channels_with(const std::string& who) const;
    void deliver_to_all(irc_message& message);
    bool has_open_targets() const;
    bool find_message(std::uint32_t id, chat_target*& target, irc_message*& message);
    irc_string make_irc_string(const std::string& text) const { return irc_string(text, casemapping_); }
    // The query of old_nick continues under new_nick. When new_nick has a query
    // already, that one stays and the moved one is removed.
    void rename_query(const std::string& old_nick, const std::string& new_nick);

    // The server's status prefixes (ISUPPORT PREFIX): letters and symbols paired by index.
    bool is_prefix_symbol(char symbol) const;
    bool has_prefix_mode(char letter) const;
    char prefix_mode(char symbol) const;
    int mode_rank(const std::string& letters) const;
    char prefix_symbol(const std::string& letters) const;
    const std::string& prefix_modes() const { return prefix_modes_; }
    const std::string& prefix_symbols() const { return prefix_symbols_; }
    // The server's channel types (ISUPPORT CHANTYPES), default_channel_types
    // until it announces them: every target is classified by them.
    const std::string& channel_types() const { return channel_types_; }
    bool is_channel_name(std::string_view name) const { return ::is_channel_name(name, channel_types_); }

    const std::string& nick() const { return nick_; }
    ::casemapping casemapping() const { return casemapping_; }
    int id() const { return id_; }
    const ::server& server() const { return server_; }
    const ::identity& identity() const { return identity_; }
    // Takes every field of the identity; the nick in use stays.
    void set_identity(const ::identity& id) { identity_ = id; }
    const std::string& password() const { return password_; }
    // Sent with PASS at the next registration.
    void set_password(const std::string& password) { password_ = password; }
    connection* server_connection() const { return connection_; }
    bool is_connected() const { return connected_; }
    bool registered() const { return registered_; }
    bool quit_requested() const { return quit_requested_; }
    bool quit_sent() const { return quit_sent_; }
    // The user (or the program at its end) asked the session to end: a QUIT
    // sent, the server window closed; not so when the server ends it.
    bool quit_asked() const { return quit_asked_ || quit_sent_; }
    bool show_pings() const { return show_pings_; }
    void set_show_pings(bool show) { show_pings_ = show; }
    const std::deque<irc_message>& send_queue() const { return send_queue_; }
    const lib::vecarray<server_rotation, 1>& rotation() const { return rotation_; }
    client_core_services& core() const { return *core_; }
    session_manager& manager() const { return *manager_; }
    ::whois_tracker& whois() const { return *whois_; }
    ::channel_list& channel_list() const { return *channel_list_; }
    // Whether the line being announced and dispatched is a PRIVMSG or NOTICE from an
    // ignored sender. Decided once per line, before message_received, so every
    // reaction to the line can honour it.
    bool line_ignored() const { return line_ignored_; }
    // The session manager removed the session; it only waits to be destroyed.
    bool retired() const { return retired_; }
    // The session runs what a registration after a reconnection of its own
    // runs (connection scripts, auto-join, rejoins): as the network's own
    // doings, the windows that opens come up behind the one the user types in,
    // and none is brought forward.
    bool acting_on_its_own() const { return acting_on_its_own_; }

    // socket_observer
    void added(connection* c, bool is_listener) override;
    void closed(connection* c) override;
    void connected(connection* c) override;
    void received(connection* c, buffer* data) override;
    // The keep-alive timer.
    void on_timer() override;
    // session_manager_observer: the disconnect time-out changed.
    void settings_changed() override;
    // ignore_list_observer: what a change of the list did for this session's
    // server is shown once it has settled, one line each way, however many
    // entries it took; what it took back is not shown at all.
    void added(ignore_entry& entry) override;
    void removed(ignore_entry& entry) override;
    void show_ignore_changes();

private:
    friend class session_manager;
    // Keeps its members in the session's pool and files them in its index of who is where.
    friend class channel;

    template <typename Target>
    using target_map = std::map<irc_string, std::unique_ptr<Target>>;

    [[nodiscard]] disposal_queue::scope busy() const;
    void announce(int event, std::uintptr_t first = 0, std::uintptr_t second = 0);
    void subscribe();
    void unsubscribe();
    void retire();

    // Connection.
    // The wait between two attempts of a reconnection.
    class retry_timer final : public timer {
    public:
        retry_timer(timer_list& list, session& owner) : timer(list, 0), owner_(owner) {}
        void on_timer() override { owner_.resume_reconnection(); }

    private:
        session& owner_;
    };

    bool start_connection();
    // A new reconnection through the rotation after server_ (extra first), its
    // first attempt at once: one the user asked for, or the first automatic one.
    // False when no attempt started or is due.
    bool next_server(const ::server* extra, bool asked);
    bool attempt_next(bool asked);
    // After a failed attempt: the next one is due one disconnect time-out later.
    // False when the rotation has no attempt left (or reconnection is off).
    bool retry_later();
    // After a short welcomed connection: a new reconnection whose first attempt waits.
    bool reconnect_after_short_link();
    bool wait_for_attempt(std::uint32_t delay);
    void resume_reconnection();
    void stop_waiting();
    void reset_connection_state();
    void disconnect();
    void drop_connection();
    // say_so: a reconnection ran out of attempts (with reconnection off, or after
    // a quit, there was none to give up).
    void give_up(bool say_so);
    void register_connection();
    void show_status(const std::string& text);

    // Sending. Every line goes out through irc_message::serialize, which keeps
    // line breaks and NULs of its fields off the wire.
    void transmit(irc_message& message);
    void purge_queued_text(const std::string& target_name);
    // Why a line cannot go out now; target is the conversation it was for.
    const std::string& unsent_reason(const chat_target* target) const;
    void report_unsent(const irc_message& message, chat_target* typed_in, const std::string& reason);
    // The lines still waiting when the connection ends go nowhere: each is told.
    void report_waiting_lines();
    // The channels a JOIN sent names, kept until their own JOIN comes back:
    // only such a join, which the user, a script or the auto-join list asked
    // for, brings its window to the front.
    void remember_asked_joins(const irc_message& join);
    bool take_asked_join(const std::string& channel);
    // The channels a PART sent names, kept until their own PART (or a JOIN)
    // comes back: a channel that goes so is the user's doing, not the network's.
    void remember_asked_parts(const irc_message& part);
    bool take_asked_part(const std::string& channel);

    // Receiving.
    bool still_reading(const connection* c) const;
    // Ends a link that will not serve: the loss then takes its usual course.
    void close_dead_link();
    // A server that keeps talking but never welcomes would hold an attempt open
    // for ever: it has the disconnect time-out to welcome, as a silent one has.
    bool welcome_overdue() const;
    void keep_only_trailing_cr();
    bool is_from_ignored_sender(const irc_message& message) const;
    void dispatch(irc_message& message, bool ignored);
    void deliver_to_server_target(irc_message& message);
    // A server line for no conversation in particular: the window the user
    // works in when it is this session's, else the server window.
    void deliver_to_active_or_server(irc_message& message);
    // The user's own NICK: in the server window and the conversations with a
    // window; the channels without one take the new nick without the line.
    void show_own_nick_change(irc_message& message);
    bool is_own_nick(const std::string& text) const;
    // The key channels find the nick of who (a nick or an address) under.
    std::string member_key(const std::string& who) const;
    std::vector<channel*> channels_with_key(const std::string& key) const;
    std::pmr::memory_resource& member_memory() { return member_pool_; }
    void member_indexed(const std::string& key, channel& c);
    void member_unindexed(const std::string& key, channel& c);
    void deliver_to_channels_with(irc_message& message, const std::string& who);
    void deliver_to_query_of(irc_message& message, const std::string& who);
    void on_privmsg(irc_message& message);
    bool answer_ctcp(irc_message& message);
    std::size_t queued_ctcp_answers() const;
    void on_notice(irc_message& message);
    void on_nick(irc_message& message);
    void on_quit(irc_message& message);
    void on_join(irc_message& message);
    void on_part(irc_message& message);
    void on_kick(irc_message& message);
    void on_mode(irc_message& message);
    void on_names(irc_message& message);
    void welcome(irc_message& message);
    // The nick the server gives the user becomes the session's when the client can
    // address it; otherwise the server target says why and the nick stays.
    void take_own_nick(const std::string& given);
    void nickname_refused();
    void answer_ping(irc_message& message);
    void apply_isupport(irc_message& message);
    void change_casemapping(::casemapping cm);
    void reorder_channel_members();
    template <typename Target>
    void rekey(target_map<Target>& targets, ::casemapping cm);

    // The query kept under the mask's nick, as it stands.
    chat_target* find_query_of(const hostmask& partner);

    // Targets. holds takes a target that is still alive: held now, or retired
    // during the engine call in progress.
    bool holds(const chat_target* target) const;
    std::vector<chat_target*> snapshot(bool server, bool channels, bool queries) const;
    void remove_all_conversations();
    void discard(std::unique_ptr<chat_target> target);
    void note_ignore_change(const ignore_entry& entry, std::vector<std::string>& changes);
    void show_ignore_change(const std::vector<std::string>& masks, const std::string& one_template,
                            const std::string& many_template);

    client_core_services* core_;
    mersenne_twister* random_;
    session_manager* manager_;
    network_link* sockets_;
    int id_;
    ::server server_;
    // The server the user connected the session to (at its start, with Connect or
    // a SERVER command); a reconnection may have taken it to another of the group.
    server_id asked_server_;
    ::identity identity_;
    std::string nick_;
    std::string password_;
    connection* connection_ = nullptr;
    bool connected_ = false;
    bool registered_ = false;
    bool quit_requested_ = false;
    bool quit_sent_ = false;
    bool quit_asked_ = false;
    // The QUIT went out at the end of the program: the server's last lines
    // are read into the open conversations until the connection closes.
    bool reading_after_goodbye_ = false;
    std::string receive_buffer_;
    std::unique_ptr<::server_target> server_target_;
    ::casemapping casemapping_ = casemapping_rfc1459;
    // The channels' members, their indexes and the index below come from one pool
    // of the session's: a channel of many members that goes hands its blocks back
    // to the pool for the next ones, not one at a time to the heap, which takes
    // seconds for a few hundred thousand. The pool lets go with the session.
    std::pmr::unsynchronized_pool_resource member_pool_;
    // Which channels hold each member. Before channels_: channels leave it as they go.
    member_channel_index channels_by_member_{member_pool_};
    target_map<channel> channels_;
    target_map<query> queries_;
    std::deque<irc_message> send_queue_;
    lib::vecarray<server_rotation, 1> rotation_;
    lib::vecarray<std::vector<std::string>, 1> pending_nicks_;
    std::vector<std::string> asked_joins_;
    // A PART may name thousands.
    folded_names<std::monostate> asked_parts_;
    // The masks of this server's ignore entries added and removed in the change
    // of the list under way.
    std::vector<std::string> ignores_added_;
    std::vector<std::string> ignores_removed_;
    std::string prefix_modes_ = "ov";
    std::string prefix_symbols_ = "@+";
    std::string channel_types_{default_channel_types};
    bool ping_pending_ = false;
    bool show_pings_ = false;
    bool awaiting_connection_ = false;
    // The connection under way is an attempt the reconnection made by itself.
    bool automatic_attempt_ = false;
    bool retired_ = false;
    bool destroying_ = false;
    bool line_ignored_ = false;
    bool discarding_line_ = false;
    bool output_overflowed_ = false;
    bool acting_on_its_own_ = false;
    std::uint32_t connected_at_ = 0;
    std::uint32_t welcomed_at_ = 0;
    // Welcomed connections in a row that were short.
    std::uint32_t short_links_ = 0;
    retry_timer retry_timer_;
    ctcp_reply_limiter ctcp_limiter_;
    // Last: they unsubscribe from the session while it is still whole.
    std::unique_ptr<::whois_tracker> whois_;
    std::unique_ptr<::channel_list> channel_list_;
};
