/*
 * Prepares a core to run without the application: the constructor sets texts and connection
 * options, then starts the flood tick if it is wanted, and the destructor takes the tick out
 * again.
 */
#include "client/stand_ins.h"

#include "irc/irc_message.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"

stand_in_shell::stand_in_shell(client_core& core, const settings& options)
    : core_(core),
      flood_tick_(core.timers(), core.sessions(), static_cast<std::uint32_t>(options.FloodPreventionDelay))
{
    // These texts are not members of the shell: they outlast it, and a second shell overwrites
    // them.
    connecting_template = "Connecting to %S%...";
    connected_template = "Connected to %S%";
    reconnected_template = "Reconnected to %S%";
    disconnected_template = "Disconnected from %S%";
    ignore_added_template = "%U% has been added to the ignore list";
    ignore_removed_template = "%U% has been removed from the ignore list";
    client_core::network_error_template = "A network error occurred: %E%Code: %C%";
    own_quit_message = options.OwnQuitMessage;

    session_manager& sessions = core.sessions();
    core.apply_connection_settings(options);
    sessions.set_flood_prevention(options.FloodPrevention);
    core.set_option_value(options.FormatBufferSize);
    if (options.FloodPrevention) core.timers().add(&flood_tick_);
}

stand_in_shell::~stand_in_shell()
{
    // Also runs when the tick was never added, so remove has to accept a timer it does not hold.
    core_.timers().remove(&flood_tick_);
}
