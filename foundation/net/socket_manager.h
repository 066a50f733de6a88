#pragma once
// Owner of every connection and listener of the process. The idle loop polls it;
// it selects all sockets with a zero time-out and reports what happened to its
// observers, so no socket call ever blocks the GUI thread. Between polls its
// readiness event tells a waiting loop that a socket has something for it.

#include "foundation/net/connection.h"
#include "foundation/net/host_lookup.h"
#include "foundation/net/listener.h"
#include "foundation/net/socket_handle.h"
#include "foundation/net/socket_observer.h"
#include "foundation/observable.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class socket_manager : public observable<socket_observer> {
public:
    enum event : int { added_event = 0, closed_event = 1, connected_event = 2, received_event = 3 };
    // Sockets per select call: the size of a Winsock descriptor set.
    static constexpr std::size_t batch_size = 64;

    socket_manager();
    socket_manager(const socket_manager&) = delete;
    socket_manager& operator=(const socket_manager&) = delete;
    // Deletes every connection without telling anyone and abandons pending lookups.
    ~socket_manager();

    void notify_observer(socket_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // A dotted address connects at once; a name is looked up on a worker thread
    // first. Null on failure, with the error in last_error_code/last_error_text
    // (10049 for a port outside 1-65535).
    connection* connect_host(const std::string& host, int port);
    // `address` in host byte order.
    connection* connect_address(std::uint32_t address, int port);
    // Port 0 lets the system choose a port; the listener's port() tells which.
    // Ports above 65535 are refused like connects to them.
    listener* listen_port(int port);

    // Takes ownership of `c` and tells the observers added (and connected when it is).
    connection* add(std::unique_ptr<connection> c, bool is_listener);
    // Tells the observers closed and deletes `c`.
    void remove(connection* c);
    bool any_connected() const;

    // One network pass of at most about `budget_ms` (0: until a cycle finds nothing
    // to do). False when a select failed or when called from inside a notification.
    bool poll(unsigned budget_ms);
    // The last pass ended on its budget while its sockets still had work: the
    // caller should come back at once rather than wait for its next tick.
    bool budget_spent() const { return budget_spent_; }

    // Records the platform's last socket error.
    void set_last_error();
    void set_last_error(int code);
    int last_error_code() const { return last_error_code_; }
    const std::string& last_error_text() const { return last_error_text_; }
    bool started() const { return winsock_.started(); }

    const std::vector<std::unique_ptr<connection>>& connections() const { return connections_; }
    std::size_t pending_lookups() const { return lookups_.size(); }

    // Used by connections to pass on what they read and hold: tells the observers
    // received for each held piece of at most connection::area_size bytes, in
    // order, and stops when an observer closes or removes c, or when the pass's
    // budget is spent (the rest stays held for the next cycle, so one read of a
    // flood cannot hold every other connection for the time its lines take).
    // False when c was removed (and deleted). hand_on_received follows a read
    // (counted), hand_on_held goes on with what an earlier read left.
    bool hand_on_received(connection& c);
    bool hand_on_held(connection& c);
    // Signalled when a socket it owns has data, a connection to accept or a
    // close that no poll has seen yet. Auto-reset: the wait that wakes for it
    // resets it before the poll that reads, and each poll cycle resets it
    // before its select.
    HANDLE readiness_event() const { return readiness_.get(); }
    // Work that the readiness event does not tell of, so that a waiting loop
    // must come back on its own soon: a name being looked up, a connect under
    // way, bytes waiting to be written, bytes read and not yet handed on.
    bool has_unsignalled_work() const;
    // Receive calls and poll cycles so far, for measurements.
    std::uint64_t read_count() const { return read_count_; }
    std::uint64_t cycle_count() const { return cycle_count_; }

private:
    // Records error 10049 for a port outside lowest-65535.
    bool refuse_port(int port, int lowest);
    void reap_closed();
    void finish_lookups();
    bool run_cycles(unsigned budget_ms);
    // The pass under way has run for its budget (never for a pass without one).
    bool pass_budget_spent() const;
    bool select_batch(fd_set& read_set, fd_set& write_set, fd_set& error_set);
    bool has_events() const;
    void handle_events();
    // Settles a connect in progress; false when it failed and c was removed.
    bool connect_completed(connection* c);
    bool owns(const connection* c) const;

    winsock_session winsock_;  // first in, last out: every socket closes before the layer shuts down
    socket_wake_event readiness_;
    int last_error_code_ = 0;
    std::string last_error_text_;
    bool polling_ = false;
    bool budget_spent_ = false;
    unsigned pass_budget_ms_ = 0;
    DWORD pass_start_ = 0;
    host_lookup_list lookups_;
    std::vector<std::unique_ptr<connection>> connections_;
    std::deque<connection*> readable_;
    std::deque<connection*> writable_;
    std::deque<connection*> failed_;
    std::uint64_t read_count_ = 0;
    std::uint64_t cycle_count_ = 0;
};
