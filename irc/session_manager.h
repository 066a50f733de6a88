#pragma once
// Owner of every session: the one place that starts connections, announces
// sessions coming and going, reaches all sessions at once, and holds what every
// session reads: the reconnection policy, the disconnect time-out, flood
// prevention, the id counters and the target the user activated last.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/observable.h"
#include "irc/client_core_services.h"
#include "irc/disposal_queue.h"
#include "irc/identity.h"
#include "irc/ignore_entry.h"
#include "irc/network_link.h"
#include "irc/server_list.h"
#include "irc/session_manager_observer.h"

class chat_target;
class irc_message;
class mersenne_twister;
class session;

// Status texts, each with "%S%" for a server's name; the application loads them
// from its string table at start-up (UTF-8).
extern std::string connecting_template;    // a connection to a server is being made
extern std::string connected_template;     // connected to a server
extern std::string reconnected_template;   // the connection to the server is back
extern std::string disconnected_template;  // "Disconnected from %S%"

class session_manager final : public observable<session_manager_observer>, public identity_list_observer {
public:
    enum event : int { session_added_event = 0, session_removed_event = 1, settings_changed_event = 2 };

    // The identity and ignore lists are the model's: the manager and its sessions
    // only watch them, and ask the ignore list through the core's services.
    session_manager(client_core_services& core, mersenne_twister& random,
                    observable<identity_list_observer>& identities, server_list& servers, network_link& sockets,
                    observable<ignore_list_observer>& ignore);
    session_manager(const session_manager&) = delete;
    session_manager& operator=(const session_manager&) = delete;
    // Announces session_removed for each session, oldest first, and destroys it.
    ~session_manager() override;

    void notify_observer(session_manager_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // A new session for that server entry, identity and server password, announced
    // and connecting; false (and the session gone again) when no connection started
    // and no later attempt is due.
    bool connect(const server& entry, const identity& id, const std::string& password);
    // Called by a session that ends; the caller must not touch the session afterwards.
    void remove_session(session& s);
    // One queued message of every session: the flood-prevention tick.
    void pump_send_queues();
    // The stored lists' change has settled: each session shows what it did to
    // the ignore entries of its server.
    void show_list_changes();
    // Whether any session holds a message waiting for the flood-prevention tick.
    bool has_queued_messages() const;
    bool has_open_targets() const;
    bool find_message(std::uint32_t id, chat_target*& target, irc_message*& message);
    // While one lives, a session that says goodbye writes its QUIT to the
    // server at once and keeps its conversations, reading on, until its
    // connection closes or it is told to quit at once: at the end of the
    // program every server hears its QUIT before any of the windows, which may
    // take seconds, close, and what a server says after reading it still
    // reaches its conversation and that conversation's log.
    class goodbyes_first {
    public:
        explicit goodbyes_first(session_manager& manager);
        goodbyes_first(const goodbyes_first&) = delete;
        goodbyes_first& operator=(const goodbyes_first&) = delete;
        ~goodbyes_first();

    private:
        session_manager& manager_;
        // The sessions that quit meanwhile are destroyed only after it.
        disposal_queue::scope busy_;
    };
    // Whether a goodbyes_first scope is open.
    bool goodbyes_first_open() const { return goodbye_scopes_ > 0; }
    // Asks may_close_session in order of subscription up to the first yes.
    bool confirm_close_session(session& s);
    void nickname_rejected(session& s);

    std::string connecting_text(const server& entry) const;
    std::string connected_text(const server& entry) const;
    std::string reconnected_text(const server& entry) const;
    std::string disconnected_text(const server& entry) const;

    // The options the application copies in ("ReconnectEnabled", "ReconnectServer",
    // "ReconnectRetries", "DisconnectTimeout", "FloodPrevention").
    bool reconnect_enabled() const { return reconnect_enabled_; }
    void set_reconnect_enabled(bool on) { reconnect_enabled_ = on; }
    bool reconnect_any_server() const { return reconnect_any_server_; }
    void set_reconnect_any_server(bool on) { reconnect_any_server_ = on; }
    std::uint32_t reconnect_retries() const { return reconnect_retries_; }
    void set_reconnect_retries(std::uint32_t retries) { reconnect_retries_ = retries; }
    // The disconnect time-out in seconds: the keep-alive's pace (a PING after half
    // of it without data, the end after the other half) and the wait between two
    // attempts of a reconnection. A change is announced to every session.
    std::uint32_t interval() const { return interval_; }
    void set_interval(std::uint32_t seconds);
    bool flood_prevention() const { return flood_prevention_; }
    void set_flood_prevention(bool on) { flood_prevention_ = on; }

    chat_target* last_activated() const { return last_activated_; }
    void set_last_activated(chat_target* target) { last_activated_ = target; }

    // Each returns the counter and advances it; numbers are never reused.
    int take_session_id() { return next_session_id_++; }
    int take_target_id() { return next_target_id_++; }
    int take_message_id() { return next_message_id_++; }

    client_core_services& core() const { return *core_; }
    mersenne_twister& random() const { return *random_; }
    server_list& servers() const { return *servers_; }
    network_link& sockets() const { return *sockets_; }
    // The ignore list, for the sessions that show its changes.
    observable<ignore_list_observer>& ignore_list() const { return *ignore_; }
    disposal_queue& disposal() { return disposal_; }

    const std::list<std::unique_ptr<session>>& sessions() const { return sessions_; }

    // A renamed identity carries its sessions along.
    void changed(identity& now, const identity& before) override;

private:
    bool holds(const session& s) const;
    // Each session that has not ended, as they stand now: one may end meanwhile.
    void each_live_session(void (session::*act)());
    std::unique_ptr<session> unlink(const session& s);
    void announce(int event, std::uintptr_t first = 0);

    disposal_queue disposal_;  // first in, last out: retired sessions outlive nothing they use
    client_core_services* core_;
    mersenne_twister* random_;
    observable<identity_list_observer>* identities_;
    server_list* servers_;
    network_link* sockets_;
    observable<ignore_list_observer>* ignore_;
    std::list<std::unique_ptr<session>> sessions_;
    bool reconnect_enabled_ = false;
    bool reconnect_any_server_ = true;
    std::uint32_t reconnect_retries_ = 3;
    std::uint32_t interval_ = 120;
    chat_target* last_activated_ = nullptr;
    bool flood_prevention_ = false;
    int goodbye_scopes_ = 0;
    int next_session_id_ = 0;
    int next_target_id_ = 0;
    int next_message_id_ = 0;
};
