#pragma once
// The application object's part for tests and benchmarks that run the client
// without it: stand_in_shell copies the options and the English texts of the
// string table into the engine and paces the send queues.
// The application's answers to client_core_observer need no stand-in: nobody
// answering leaves no password, keeps a session without windows connected,
// reads no window as UTF-8, ends a session whose nicks were all refused, and
// shows no macro error.

#include <string>

#include "irc/flood_timer.h"
#include "model/settings.h"

class client_core;

// Copies the settings and English status texts into the core and the engine, and
// runs the flood-prevention tick while flood prevention is on.
class stand_in_shell {
public:
    explicit stand_in_shell(client_core& core, const settings& options = {});
    stand_in_shell(const stand_in_shell&) = delete;
    stand_in_shell& operator=(const stand_in_shell&) = delete;
    ~stand_in_shell();

private:
    client_core& core_;
    flood_timer flood_tick_;
};
