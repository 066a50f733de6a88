#pragma once
// What the socket manager tells its observers. Every observer hears about every
// connection and picks out its own by pointer.

class buffer;
class connection;

class socket_observer {
public:
    // `c` joined the manager: a new outgoing connection, an accepted one, or a listener.
    virtual void added(connection* c, bool is_listener) = 0;
    // `c` has been removed and is deleted right after this call: drop every pointer to it.
    virtual void closed(connection* c) = 0;
    // `c` is established (a listener: it listens).
    virtual void connected(connection* c) = 0;
    // One read from `c`, at most 520 bytes; `data` is overwritten by the next read.
    virtual void received(connection* c, buffer* data) = 0;

protected:
    ~socket_observer() = default;
};
