#pragma once
// What the session manager tells and asks its observers.

class session;

class session_manager_observer {
public:
    // The session joined the manager's list and has not connected yet.
    virtual void session_added(session&) {}
    // The session has left the list and is about to be destroyed.
    virtual void session_removed(session&) {}
    // Whether a connected session whose last channel and query have gone may end.
    virtual bool may_close_session(session&) { return false; }
    // The server refused the nick before registration and no alternative is left.
    virtual void nickname_rejected(session&) {}
    // The disconnect time-out changed.
    virtual void settings_changed() {}

protected:
    ~session_manager_observer() = default;
};
