#pragma once
// Handing the options the protocol engine reads over to it: at start-up, and
// again by the option pages that change them.

#include <string_view>

class session_manager;
struct settings;

// ReconnectEnabled, ReconnectServer, ReconnectRetries and DisconnectTimeout.
void apply_connection_settings(session_manager& sessions, const settings& options);

// The reason of a QUIT the user gives none for (as stored), the display
// templates and the time-stamp template with their escaped line breaks turned
// into real ones, and whether messages show their time stamp.
void apply_display_settings(const settings& options);

// One display template (or the time-stamp template) by its setting's name, its
// escaped line breaks turned into real ones; an unknown name changes nothing.
void apply_display_setting(const settings& options, std::string_view setting_name);
