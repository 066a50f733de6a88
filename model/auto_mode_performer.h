#pragma once
// Acts on the auto-mode list: when a user joins a channel on any session, every
// matching entry sends its mode change, operator status, voice, or a ban
// followed by a kick with the entry's reason. It does not look at the client's
// own status in the channel: the server decides.

#include "model/session_performer.h"

class auto_mode_list;

class auto_mode_performer final : public session_performer {
public:
    auto_mode_performer(session_manager& manager, auto_mode_list& list);

    // session_observer
    void message_received(session& s, irc_message& message) override;

private:
    auto_mode_list& list_;
};
