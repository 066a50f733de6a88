#pragma once
// appearances.xml in the data folder (a path ending in a separator): the
// window_settings_table between runs.

#include <string>

#include "appearance/window_settings_table.h"
#include "foundation/xml/list_file_loader.h"

inline constexpr const char* appearances_file_name = "appearances.xml";

// Empties the table and fills it from the file. A damaged file asks `question`;
// yes keeps it as "<file>.damaged" and rewrites it without entries, no (or no
// callback) loads what was read before the damage. `unreadable` (the file is
// there but could not be read, say while another program holds it) leaves the
// table empty: saving it then would replace the user's file with nothing.
list_load_result load_appearances_xml(const std::string& data_folder, window_settings_table& table,
                                      const question_callback& ask, unsigned question);

// Rewrites the file from the table; false, with the old file intact, when it
// could not be written.
bool save_appearances_xml(const std::string& data_folder, const window_settings_table& table);
