#pragma once
// What a session tells the windows, performers and services that watch it.
// Operations that an observer has nothing to do in return at once.

class chat_target;
class irc_message;
class session;

class session_observer {
public:
    // The server's first welcome of a connection was handled (again after a reconnection).
    virtual void registered(session&) {}
    // A server target, channel or query was created; also replayed on subscription.
    virtual void target_added(chat_target&) {}
    // The target has left the session and is about to be destroyed: drop every pointer to it.
    virtual void target_removed(chat_target&) {}
    // Every received line, parsed, before the session handles it.
    virtual void message_received(session&, irc_message&) {}
    // A message goes to the connection now.
    virtual void message_sent(session&, irc_message&) {}
    // A QUIT is about to be sent.
    virtual void quitting(session&) {}
    virtual void disconnected(session&) {}
    // The connection closed and no reconnection follows.
    virtual void connection_abandoned(session&) {}

protected:
    ~session_observer() = default;
};
