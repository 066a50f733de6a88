#pragma once
// Runs the connection scripts: when a session has registered (again after every
// reconnection), each line of the enabled scripts of its identity and server is
// typed into its server window, script after script in list order.

#include "model/session_performer.h"

class connection_script_list;

class connection_script_runner final : public session_performer {
public:
    connection_script_runner(session_manager& sessions, connection_script_list& scripts);

    // session_observer
    void registered(session& s) override;

private:
    connection_script_list& scripts_;
};
