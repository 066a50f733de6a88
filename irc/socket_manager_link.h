/*
 * Adapts the process's socket manager to the network_link interface. Calls about the network as a
 * whole (observers, connecting, the connected test) go to the socket manager, while calls about
 * one connection go straight to the connection passed in and never touch the manager. The link
 * keeps no state of its own besides the reference.
 */
#pragma once

#include "foundation/net/socket_manager.h"
#include "irc/network_link.h"

// The program's network link: the process's socket manager.
class socket_manager_link final : public network_link {
public:
    explicit socket_manager_link(socket_manager& sockets) : sockets_(sockets) {}

    void add_observer(socket_observer* o) override { sockets_.add_observer(o); }
    void remove_observer(socket_observer* o) override { sockets_.remove_observer(o); }
    connection* connect_host(const std::string& host, int port) override { return sockets_.connect_host(host, port); }
    bool any_connected() const override { return sockets_.any_connected(); }
    void close(connection& c) override { c.close(); }
    void queue_output(connection& c, buffer data) override { c.queue_output(std::move(data)); }
    // A write that fails closes the connection, which the next pass reports.
    void send_queued(connection& c) override { c.send_now(); }
    std::size_t queued_output(const connection& c) const override { return c.queued_output(); }
    int last_error_code(const connection& c) const override { return c.last_error_code(); }
    std::string last_error_text(const connection& c) const override { return c.last_error_text(); }

private:
    // Held by reference and not owned, so the socket manager must outlive this link.
    socket_manager& sockets_;
};
