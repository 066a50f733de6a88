#pragma once
// A listening socket; each accepted peer becomes a connection of the manager.

#include "foundation/net/connection.h"

#include <cstdint>

class listener : public connection {
public:
    // Port 0 lets the system choose; the port is then the one it chose.
    explicit listener(std::uint16_t port);

    // Listens on the port on every local address. Holds the port exclusively, so
    // no other socket can bind it while this one listens.
    bool listen();
    // Takes one pending peer and hands it to the manager.
    bool accept(socket_manager& manager);

    bool on_readable(socket_manager& manager) override { return accept(manager); }
    bool on_writable(socket_manager&) override { return true; }
};
