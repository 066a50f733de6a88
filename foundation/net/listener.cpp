#include "foundation/net/listener.h"

#include "foundation/net/socket_manager.h"

#include <memory>

listener::listener(std::uint16_t port) : connection(0, port) {}

bool listener::listen()
{
    close();
    socket_handle& s = socket();
    s.reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s) return false;  // the manager records the platform's error

    const BOOL exclusive = TRUE;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port());
    int length = sizeof local;
    u_long non_blocking = 1;
    if (setsockopt(s.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                   sizeof exclusive) == SOCKET_ERROR ||
        bind(s.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
        getsockname(s.get(), reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR ||
        ioctlsocket(s.get(), FIONBIO, &non_blocking) == SOCKET_ERROR || ::listen(s.get(), 256) == SOCKET_ERROR) {
        record_last_error();
        close();
        return false;
    }
    set_port(ntohs(local.sin_port));
    set_connected();
    return true;
}

bool listener::accept(socket_manager& manager)
{
    sockaddr_in peer{};
    int length = sizeof peer;
    socket_handle accepted(::accept(handle(), reinterpret_cast<sockaddr*>(&peer), &length));
    if (!accepted) {
        record_last_error();
        return false;
    }
    // Closing never waits for unsent data. Accepted sockets inherit the
    // listener's non-blocking mode; it is set again so no platform can differ. A
    // peer whose socket refuses either is dropped; the listener goes on.
    const BOOL dont_linger = TRUE;
    u_long non_blocking = 1;
    if (setsockopt(accepted.get(), SOL_SOCKET, SO_DONTLINGER, reinterpret_cast<const char*>(&dont_linger),
                   sizeof dont_linger) == SOCKET_ERROR ||
        ioctlsocket(accepted.get(), FIONBIO, &non_blocking) == SOCKET_ERROR)
        return true;

    manager.add(std::make_unique<connection>(std::move(accepted), ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port), this),
                false);
    return true;
}
