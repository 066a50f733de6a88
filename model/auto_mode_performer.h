#pragma once
// Acts on the auto-mode list: when a user joins a channel on any session, every
// matching entry sends its mode change, operator status, voice, or a ban
// followed by a kick with the entry's reason. It does not look at the client's
// own status in the channel: the server decides.

#include <list>

#include "irc/session_manager_observer.h"
#include "irc/session_observer.h"

class auto_mode_list;
class session_manager;

class auto_mode_performer final : public session_manager_observer, public session_observer {
public:
    // Takes the list from the manager and subscribes to it.
    explicit auto_mode_performer(session_manager& manager);
    auto_mode_performer(const auto_mode_performer&) = delete;
    auto_mode_performer& operator=(const auto_mode_performer&) = delete;
    ~auto_mode_performer();

    // session_manager_observer
    void session_added(session& s) override;
    void session_removed(session& s) override;

    // session_observer
    void message_received(session& s, irc_message& message) override;

private:
    session_manager& manager_;
    auto_mode_list& list_;
    std::list<session*> sessions_;
};
