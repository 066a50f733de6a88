#pragma once
// themes.xml in the data folder (a path ending in a separator).

#include <string>

#include "appearance/theme_manager.h"
#include "foundation/xml/list_file_loader.h"

inline constexpr const char* themes_file_name = "themes.xml";

// Resets the manager and fills it from the file. Missing, unreadable or
// without themes: the built-in theme alone. A damaged file asks `question`;
// yes keeps it as "<file>.damaged" and rewrites it with the built-in theme, no
// (or no callback) loads the themes read before the damage.
list_load_result load_themes_xml(const std::string& data_folder, theme_manager& manager,
                                 const question_callback& ask, unsigned question);

// Rewrites the file from the list; false, with the old file intact, when it
// could not be written.
bool save_themes_xml(const std::string& data_folder, const theme_manager& manager);
