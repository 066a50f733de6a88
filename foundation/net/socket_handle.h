#pragma once
// Ownership of the Winsock resources the TCP layer holds.

#include <winsock2.h>

#include <utility>

// One socket, closed when the owner lets go of it. SOCKET is pointer-sized and
// is never narrowed.
class socket_handle {
public:
    socket_handle() = default;
    explicit socket_handle(SOCKET s) : socket_(s) {}
    socket_handle(socket_handle&& other) noexcept : socket_(other.release()) {}
    socket_handle& operator=(socket_handle&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~socket_handle() { reset(); }

    SOCKET get() const { return socket_; }
    bool valid() const { return socket_ != INVALID_SOCKET; }
    explicit operator bool() const { return valid(); }

    SOCKET release() { return std::exchange(socket_, INVALID_SOCKET); }
    void reset(SOCKET s = INVALID_SOCKET)
    {
        const SOCKET old = std::exchange(socket_, s);
        if (old != INVALID_SOCKET) closesocket(old);
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
};

// An auto-reset event that sockets signal (WSAEventSelect), closed by its owner.
class socket_wake_event {
public:
    socket_wake_event() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    socket_wake_event(const socket_wake_event&) = delete;
    socket_wake_event& operator=(const socket_wake_event&) = delete;
    ~socket_wake_event()
    {
        if (event_) CloseHandle(event_);
    }

    HANDLE get() const { return event_; }

private:
    HANDLE event_;
};

// The process's use of the socket layer: started by the constructor, shut down by
// the destructor when the start worked.
class winsock_session {
public:
    winsock_session();
    winsock_session(const winsock_session&) = delete;
    winsock_session& operator=(const winsock_session&) = delete;
    ~winsock_session();

    bool started() const { return error_ == 0; }
    int error() const { return error_; }  // the code WSAStartup returned

private:
    int error_;
};
