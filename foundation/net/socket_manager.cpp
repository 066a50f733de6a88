#include "foundation/net/socket_manager.h"

#include "foundation/lib/value_scope.h"
#include "foundation/net/socket_errors.h"
#include "foundation/observable.h"

#include <algorithm>

namespace {

constexpr int highest_port = 65535;
// No FD_WRITE or FD_CONNECT: Wine signals those again after every poll of a
// connected socket, which would keep a waiting loop spinning. Connects and
// sends that had to wait go on at the polls the timer and the idle loop run.
constexpr long readiness_events = FD_READ | FD_ACCEPT | FD_CLOSE;

}  // namespace

socket_manager::socket_manager()
{
    if (!winsock_.started()) set_last_error(winsock_.error());
}

socket_manager::~socket_manager() = default;

void socket_manager::notify_observer(socket_observer* o, int event, std::uintptr_t first, std::uintptr_t second)
{
    auto* c = reinterpret_cast<connection*>(first);
    switch (event) {
    case added_event: o->added(c, second != 0); break;
    case closed_event: o->closed(c); break;
    case connected_event: o->connected(c); break;
    case received_event: o->received(c, reinterpret_cast<buffer*>(second)); break;
    default: break;
    }
}

bool socket_manager::hand_on_received(connection& c)
{
    ++read_count_;
    return hand_on_held(c);
}

bool socket_manager::hand_on_held(connection& c)
{
    while (c.take_held_piece()) {
        notify_observers(received_event, observer_word(&c), observer_word(&c.received()));
        if (!owns(&c)) return false;
        if (!c.has_socket() || pass_budget_spent()) break;
    }
    return true;
}

bool socket_manager::pass_budget_spent() const
{
    return pass_budget_ms_ != 0 && GetTickCount() - pass_start_ >= pass_budget_ms_;
}

void socket_manager::set_last_error()
{
    set_last_error(WSAGetLastError());
}

void socket_manager::set_last_error(int code)
{
    last_error_code_ = code;
    last_error_text_ = socket_error_text(code);
}

bool socket_manager::refuse_port(int port, int lowest)
{
    // A port cut to 16 bits would reach another service than the one asked for.
    if (port >= lowest && port <= highest_port) return false;
    set_last_error(WSAEADDRNOTAVAIL);
    return true;
}

connection* socket_manager::connect_host(const std::string& host, int port)
{
    if (refuse_port(port, 1)) return nullptr;
    const unsigned long dotted = inet_addr(host.c_str());
    if (dotted != INADDR_NONE) return connect_address(ntohl(dotted), port);

    auto c = std::make_unique<connection>(connection::unresolved, static_cast<std::uint16_t>(port));
    if (!c->open_socket()) {
        if (c->last_error_code() != 0) set_last_error(c->last_error_code());
        else set_last_error();
        return nullptr;
    }
    // The lookup starts before the observers hear of the connection, so one that
    // removes it at once also cancels the lookup.
    lookups_.start(c.get(), host);
    return add(std::move(c), false);
}

connection* socket_manager::connect_address(std::uint32_t address, int port)
{
    if (refuse_port(port, 1)) return nullptr;
    auto c = std::make_unique<connection>(address, static_cast<std::uint16_t>(port));
    if (!c->connect()) {
        // connect() keeps the error of the call that failed; only a socket that
        // could not be created leaves it to the platform's last error.
        if (c->last_error_code() != 0) set_last_error(c->last_error_code());
        else set_last_error();
        return nullptr;
    }
    return add(std::move(c), false);
}

listener* socket_manager::listen_port(int port)
{
    if (refuse_port(port, 0)) return nullptr;
    auto l = std::make_unique<listener>(static_cast<std::uint16_t>(port));
    if (!l->listen()) {
        if (l->last_error_code() != 0) set_last_error(l->last_error_code());
        else set_last_error();
        return nullptr;
    }
    listener* raw = l.get();
    add(std::move(l), true);
    return raw;
}

connection* socket_manager::add(std::unique_ptr<connection> c, bool is_listener)
{
    connection* raw = c.get();
    // A socket the event cannot watch is still served by every poll.
    if (raw->has_socket()) WSAEventSelect(raw->handle(), readiness_.get(), readiness_events);
    connections_.push_back(std::move(c));
    notify_observers(added_event, observer_word(raw), is_listener ? 1 : 0);
    if (owns(raw) && raw->is_connected()) notify_observers(connected_event, observer_word(raw));
    return raw;
}

void socket_manager::remove(connection* c)
{
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [c](const std::unique_ptr<connection>& owned) { return owned.get() == c; });
    if (it == connections_.end()) return;
    const std::unique_ptr<connection> doomed = std::move(*it);
    connections_.erase(it);
    lookups_.cancel(c);
    std::erase(readable_, c);
    std::erase(writable_, c);
    std::erase(failed_, c);
    notify_observers(closed_event, observer_word(c));
}

bool socket_manager::owns(const connection* c) const
{
    return std::any_of(connections_.begin(), connections_.end(),
                       [c](const std::unique_ptr<connection>& owned) { return owned.get() == c; });
}

bool socket_manager::any_connected() const
{
    return std::any_of(connections_.begin(), connections_.end(),
                       [](const std::unique_ptr<connection>& c) { return c->is_connected(); });
}

bool socket_manager::has_unsignalled_work() const
{
    if (lookups_.size() > 0) return true;
    return std::any_of(connections_.begin(), connections_.end(), [](const std::unique_ptr<connection>& c) {
        return c->has_socket() && (c->has_output() || !c->is_connected() || c->has_held_input());
    });
}

bool socket_manager::poll(unsigned budget_ms)
{
    // A notification that leads back into the idle loop must not start a second pass.
    if (polling_) return false;
    const lib::value_scope<bool> polling(polling_, true);
    budget_spent_ = false;

    reap_closed();
    finish_lookups();
    if (connections_.empty()) return true;
    return run_cycles(budget_ms);
}

void socket_manager::reap_closed()
{
    for (;;) {
        const auto closed = std::find_if(connections_.begin(), connections_.end(),
                                         [](const std::unique_ptr<connection>& c) { return !c->has_socket(); });
        if (closed == connections_.end()) return;
        remove(closed->get());
    }
}

void socket_manager::finish_lookups()
{
    host_lookup_list::finished_lookup done;
    while (lookups_.take_finished(done)) {
        connection* c = done.target;
        c->set_address(done.address);
        if (done.address == connection::unresolved) {
            c->set_error(done.error);
            remove(c);
            continue;
        }
        if (!c->connect()) {
            if (c->last_error_code() == 0) c->set_error(WSAGetLastError());
            set_last_error(c->last_error_code());
            remove(c);
            continue;
        }
        if (c->is_connected()) notify_observers(connected_event, observer_word(c));
    }
}

bool socket_manager::run_cycles(unsigned budget_ms)
{
    pass_start_ = GetTickCount();
    pass_budget_ms_ = budget_ms;
    for (;;) {
        if (pass_budget_spent()) {
            budget_spent_ = true;
            return true;
        }

        // This select sees whatever came before it, and under Wine the reads of
        // the last cycle leave the event signalled: from here on it tells of
        // news only, so the waiting loop runs no pass that finds nothing.
        ResetEvent(readiness_.get());
        fd_set read_set, write_set, error_set;
        FD_ZERO(&read_set);
        FD_ZERO(&write_set);
        FD_ZERO(&error_set);
        std::size_t collected = 0;
        for (const std::unique_ptr<connection>& c : connections_) {
            if (c->address() == connection::unresolved || !c->has_socket()) continue;
            const SOCKET s = c->handle();
            // Held bytes go before the socket is read again.
            if (!c->has_held_input()) FD_SET(s, &read_set);
            FD_SET(s, &error_set);
            if (c->has_output() || !c->is_connected()) FD_SET(s, &write_set);
            if (++collected == batch_size) {
                if (!select_batch(read_set, write_set, error_set)) return false;
                FD_ZERO(&read_set);
                FD_ZERO(&write_set);
                FD_ZERO(&error_set);
                collected = 0;
            }
        }
        if (collected > 0 && !select_batch(read_set, write_set, error_set)) return false;
        // After what the sockets brought, so a connection that just spoke is
        // not kept waiting behind another's flood.
        for (const std::unique_ptr<connection>& c : connections_)
            if (c->has_held_input()) readable_.push_back(c.get());

        ++cycle_count_;
        if (!has_events()) return true;
        handle_events();
    }
}

bool socket_manager::select_batch(fd_set& read_set, fd_set& write_set, fd_set& error_set)
{
    timeval no_wait{0, 0};
    if (select(0, &read_set, &write_set, &error_set, &no_wait) == SOCKET_ERROR) {
        set_last_error();
        return false;
    }
    for (const std::unique_ptr<connection>& c : connections_) {
        if (!c->has_socket()) continue;
        const SOCKET s = c->handle();
        if (FD_ISSET(s, &read_set)) readable_.push_back(c.get());
        if (FD_ISSET(s, &write_set)) writable_.push_back(c.get());
        if (FD_ISSET(s, &error_set)) failed_.push_back(c.get());
    }
    return true;
}

bool socket_manager::has_events() const
{
    return !readable_.empty() || !writable_.empty() || !failed_.empty();
}

void socket_manager::handle_events()
{
    // A connection that an observer closed before its turn is removed instead of served.
    while (!readable_.empty()) {
        connection* c = readable_.front();
        readable_.pop_front();
        // Wine reports a refused connect as readable before it shows in the
        // exception set; reading it would look like a clean close with no error.
        if (c->has_socket() && !c->is_connected() && !connect_completed(c)) continue;
        if (!c->has_socket()) {
            remove(c);
            continue;
        }
        const bool keep = c->on_readable(*this);
        if (!owns(c)) continue;  // an observer removed it
        if (!keep || !c->has_socket()) remove(c);
    }
    while (!writable_.empty()) {
        connection* c = writable_.front();
        writable_.pop_front();
        if (!c->has_socket()) remove(c);
        else if (!c->is_connected()) connect_completed(c);
        else if (!c->on_writable(*this) || !c->has_socket()) remove(c);
    }
    while (!failed_.empty()) {
        connection* c = failed_.front();
        failed_.pop_front();
        if (c->has_socket()) c->on_error(*this);
        remove(c);
    }
}

bool socket_manager::connect_completed(connection* c)
{
    // A failed connect can show as writable: its pending error decides.
    c->record_socket_error();
    if (c->last_error_code() != 0) {
        remove(c);
        return false;
    }
    c->set_connected();
    notify_observers(connected_event, observer_word(c));
    return owns(c);
}
