#pragma once
// auto_mode_list.xml in the data folder (a path ending in a separator).

#include <string>

#include "model/auto_mode_list.h"
#include "model/list_file.h"

// Appends the file's entries to the list, without events.
list_load_result load_auto_mode_list(auto_mode_list& list, const std::string& data_folder,
                                     const question_callback& ask, unsigned question);

// False, with the old file intact, when the file could not be written.
bool save_auto_mode_list(const auto_mode_list& list, const std::string& data_folder);
