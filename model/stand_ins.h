#pragma once
// Stand-ins for parts of the client that are not built yet, all in one place.
// Each goes when its part lands:
//  - stand_in_settings and stand_in_shell: the application shell's settings
//    record, string table and flood-prevention timer, which copy the options and
//    texts into the engine at start-up and pace the send queues.
// The application's answers to client_core_observer need no stand-in: nobody
// answering leaves no password, keeps a session without windows connected,
// reads no window as UTF-8, ends a session whose nicks were all refused, and
// shows no macro error.

#include <cstdint>
#include <string>

#include "irc/flood_timer.h"

class client_core;

// The defaults of the options the engine reads.
struct stand_in_settings {
    bool reconnect_enabled = true;               // ReconnectEnabled
    int reconnect_server = 1;                    // ReconnectServer: 1 = any server of the group
    std::uint32_t reconnect_retries = 3;         // ReconnectRetries
    std::uint32_t disconnect_timeout = 120;      // DisconnectTimeout, seconds
    bool flood_prevention = true;                // FloodPrevention
    std::uint32_t flood_prevention_delay = 500;  // FloodPreventionDelay, milliseconds
    int format_buffer_size = 1000;               // FormatBufferSize: the history limit
    std::string own_quit_message;                // OwnQuitMessage
};

// Copies the settings and English status texts into the core and the engine, and
// runs the flood-prevention tick while flood prevention is on.
class stand_in_shell {
public:
    explicit stand_in_shell(client_core& core, const stand_in_settings& settings = {});
    stand_in_shell(const stand_in_shell&) = delete;
    stand_in_shell& operator=(const stand_in_shell&) = delete;
    ~stand_in_shell();

private:
    client_core& core_;
    flood_timer flood_tick_;
};
