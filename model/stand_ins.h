#pragma once
// Stand-ins for parts of the client that are not built yet, all in one place.
// Each goes when its part lands:
//  - stand_in_macro_list: the macro list and its language;
//  - stand_in_shell stays: tests and benchmarks that run the client without the
//    application object use it in its place. It copies the options and the
//    English texts of the string table into the engine and paces the send queues.
// The application's answers to client_core_observer need no stand-in: nobody
// answering leaves no password, keeps a session without windows connected,
// reads no window as UTF-8, and ends a session whose nicks were all refused.

#include <string>

#include "irc/flood_timer.h"
#include "model/settings.h"

class chat_target;
class client_core;

class stand_in_macro_list {
public:
    // Runs the macro that the line's first word names: there are none yet.
    bool execute(chat_target&, const std::string&) { return false; }
};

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
