/*
 * Turns the callbacks of a socket manager into a growing list of events that a test queries
 * afterwards by kind and connection. A callback appends its record first; a connect or a read then
 * runs the test's hook, so the hook already finds its own event in the list. The log registers
 * itself when built and unregisters when destroyed, so the manager must outlive it.
 */
#pragma once
// Records what a socket manager tells its observers, with optional hooks that
// act inside the notifications.

#include "foundation/net/buffer.h"
#include "foundation/net/connection.h"
#include "foundation/net/socket_manager.h"
#include "foundation/net/socket_observer.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

struct socket_event {
    enum kind { added, closed, connected, received };
    kind what = added;
    // The queries only compare this address and never follow it, so an event can still be looked
    // up once the manager has dropped its connection.
    const connection* c = nullptr;
    bool is_listener = false;
    std::string data;          // received: the bytes
    int error_code = 0;        // closed: the connection's last error
    std::string error_text;
};

class socket_event_log : public socket_observer {
public:
    explicit socket_event_log(socket_manager& manager) : manager_(manager) { manager_.add_observer(this); }
    socket_event_log(const socket_event_log&) = delete;
    socket_event_log& operator=(const socket_event_log&) = delete;
    ~socket_event_log() { manager_.remove_observer(this); }

    void added(connection* c, bool is_listener) override { record(socket_event::added, c).is_listener = is_listener; }
    void closed(connection* c) override
    {
        // The error is copied now, so that a test can read it after the manager has let the
        // connection go.
        socket_event& e = record(socket_event::closed, c);
        e.error_code = c->last_error_code();
        e.error_text = c->last_error_text();
    }
    void connected(connection* c) override
    {
        record(socket_event::connected, c);
        // Runs last, with no reference into `events` held: a hook that opens a connection appends
        // further events and may move the vector's storage.
        if (on_connected) on_connected(c);
    }
    void received(connection* c, buffer* data) override
    {
        record(socket_event::received, c).data = data->view();
        if (on_received) on_received(c, *data);
    }

    int count(socket_event::kind what, const connection* c) const
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const socket_event& e) { return e.what == what && e.c == c; }));
    }
    bool has(socket_event::kind what, const connection* c) const { return count(what, c) > 0; }
    const socket_event* find(socket_event::kind what, const connection* c) const
    {
        // Gives the first match. The pointer leads into `events` and holds only until the next
        // event is appended or the list is cleared.
        const auto it = std::find_if(events.begin(), events.end(),
                                     [&](const socket_event& e) { return e.what == what && e.c == c; });
        return it == events.end() ? nullptr : &*it;
    }
    std::string received_from(const connection* c) const
    {
        // Joins the chunks in order of arrival, so a test need not care how the stream was split:
        // "on" and "e\r\n" read as "one\r\n".
        std::string all;
        for (const socket_event& e : events)
            if (e.what == socket_event::received && e.c == c) all += e.data;
        return all;
    }

    std::vector<socket_event> events;
    std::function<void(connection*)> on_connected;
    std::function<void(connection*, const buffer&)> on_received;

private:
    // The reference is good only until the next append, so callers fill the event in at once.
    socket_event& record(socket_event::kind what, const connection* c)
    {
        socket_event& e = events.emplace_back();
        e.what = what;
        e.c = c;
        return e;
    }

    socket_manager& manager_;
};
