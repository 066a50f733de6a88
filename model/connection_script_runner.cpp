/*
 * Plays the stored scripts into a session's server window once it has registered. It first
 * collects the lines of every enabled script that fits the session, then feeds them in one at a
 * time.
 */
#include "model/connection_script_runner.h"

#include <string>
#include <vector>

#include "foundation/lib/tokenizer.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/connection_script_list.h"

connection_script_runner::connection_script_runner(session_manager& sessions, connection_script_list& scripts)
    : session_performer(sessions), scripts_(scripts)
{
}

void connection_script_runner::registered(session& s)
{
    // Copied out before any line runs, since a typed line may change the script list or end the
    // session; both the session and its window are therefore looked up again for each line.
    std::vector<std::string> lines;
    for (const connection_script& script : scripts_.entries()) {
        if (script.enabled && entry_is_for_session(script.server, script.nick_name, s))
            tokenize(script.script, "\r\n", lines, 0, true, false);
    }
    for (const std::string& line : lines) {
        if (session_has_ended(s)) return;
        server_target* window = s.get_server_target(true);
        if (!window) return;
        window->process_input(line, false);
    }
}
