/*
 * Copies stored options into the session manager and into the global message display state. The
 * full display update goes through the same single-setting function that can be called alone, so
 * both expand line breaks alike.
 */
#include "model/engine_settings.h"

#include <cstdint>

#include "irc/irc_message.h"
#include "irc/message_format.h"
#include "irc/session_manager.h"
#include "model/settings.h"

void apply_connection_settings(session_manager& sessions, const settings& options)
{
    sessions.set_reconnect_enabled(options.ReconnectEnabled);
    // Only the value 1 allows any server; every other value turns that off.
    sessions.set_reconnect_any_server(options.ReconnectServer == 1);
    sessions.set_reconnect_retries(static_cast<std::uint32_t>(options.ReconnectRetries));
    sessions.set_interval(static_cast<std::uint32_t>(options.DisconnectTimeout));
}

void apply_display_settings(const settings& options)
{
    own_quit_message = options.OwnQuitMessage;
    for (const message_display_text& text : message_display_texts()) apply_display_setting(options, text.setting_name);
    message_display.display_timestamps = options.DisplayTimestamps;
}

void apply_display_setting(const settings& options, std::string_view setting_name)
{
    // The name is looked up twice: here for the member holding the stored text, below for the
    // display field that receives it. A setting that is not text is ignored like an unknown one.
    const setting_field* field = find_setting(std::string(setting_name));
    if (!field || !field->text_member) return;
    for (const message_display_text& text : message_display_texts())
        if (text.setting_name == setting_name) message_display.*text.field = expand_line_breaks(options.*field->text_member);
}
