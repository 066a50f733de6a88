#pragma once
// The session's road to the TCP layer. In the program it is the socket manager
// (socket_manager_link); the engine's tests put a scripted link in its place.

#include <cstddef>
#include <string>

#include "foundation/net/buffer.h"
#include "foundation/net/socket_observer.h"

class connection;

class network_link {
public:
    // Every connection's events, as the socket manager reports them.
    virtual void add_observer(socket_observer* o) = 0;
    virtual void remove_observer(socket_observer* o) = 0;

    // Starts a connection to host:port; null when none could be started.
    virtual connection* connect_host(const std::string& host, int port) = 0;
    // Whether any connection of the process is established.
    virtual bool any_connected() const = 0;

    // The link reports the connection closed at its next pass.
    virtual void close(connection& c) = 0;
    virtual void queue_output(connection& c, buffer data) = 0;
    // Hands what the socket takes of c's queued output to it now, not at the
    // link's next pass.
    virtual void send_queued(connection& c) = 0;
    // Bytes queued for c that the peer has not taken yet.
    virtual std::size_t queued_output(const connection& c) const = 0;
    virtual int last_error_code(const connection& c) const = 0;
    virtual std::string last_error_text(const connection& c) const = 0;

protected:
    ~network_link() = default;
};
