/*
 * Hands the settings and status texts to the core and its session manager once, during
 * construction, so a later change to the settings record is not picked up here. The flood tick
 * joins the core's timers only while flood prevention is on, and the destructor takes it out
 * again.
 */
#include "model/stand_ins.h"

#include "irc/irc_message.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/client_core.h"

stand_in_shell::stand_in_shell(client_core& core, const stand_in_settings& settings)
    : core_(core), flood_tick_(core.timers(), core.sessions(), settings.flood_prevention_delay)
{
    connecting_template = "Connecting to %S%...";
    connected_template = "Connected to %S%";
    reconnected_template = "Reconnected to %S%";
    disconnected_template = "Disconnected from %S%";
    ignore_added_template = "%U% has been added to the ignore list";
    ignore_removed_template = "%U% has been removed from the ignore list";
    client_core::network_error_template = "A network error occurred: %E%Code: %C%";
    own_quit_message = settings.own_quit_message;

    session_manager& sessions = core.sessions();
    sessions.set_reconnect_enabled(settings.reconnect_enabled);
    sessions.set_reconnect_any_server(settings.reconnect_server == 1);
    sessions.set_reconnect_retries(settings.reconnect_retries);
    sessions.set_interval(settings.disconnect_timeout);
    sessions.set_flood_prevention(settings.flood_prevention);
    core.set_option_value(settings.format_buffer_size);
    if (settings.flood_prevention) core.timers().add(&flood_tick_);
}

stand_in_shell::~stand_in_shell()
{
    // The timers were given the address of a member, so it is taken out before that member is
    // destroyed.
    core_.timers().remove(&flood_tick_);
}
