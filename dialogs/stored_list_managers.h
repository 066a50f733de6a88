#pragma once
// How the shell opens the managers of the stored lists, each modal over
// `parent`: the commands 1148 (ignore list), 1149 (notify list), 1150 to 1152
// (auto-op, auto-voice, auto-ban/kick) and the Manage servers dialog's
// auto-join and connection-script buttons.

#include <cstdint>

class CWnd;

void show_ignore_list(CWnd* parent);
void show_notify_list(CWnd* parent);
// type: auto_mode_type (0 auto-op, 1 auto-voice, 2 auto-ban/kick).
void show_auto_mode_list(std::int32_t type, CWnd* parent);
void show_auto_join_manager(CWnd* parent);
void show_connection_scripts_manager(CWnd* parent);
