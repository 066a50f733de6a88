#pragma once
// connection_scripts.xml in the data folder (a path ending in a separator).

#include <string>

#include "model/connection_script_list.h"
#include "model/list_file.h"

// Appends the file's scripts to the list, without duplicate rule and without events.
list_load_result load_connection_scripts(connection_script_list& list, const std::string& data_folder,
                                         const question_callback& ask, unsigned question);

// False, with the old file intact, when the file could not be written.
bool save_connection_scripts(const connection_script_list& list, const std::string& data_folder);
