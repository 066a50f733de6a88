#pragma once
// macros.xml in the data folder (a path ending in a separator).

#include <string>

#include "foundation/xml/list_file_loader.h"
#include "services/macro_list.h"

// Adds the file's macros to the list without events; of two with one name
// (ignoring case) the first is kept.
list_load_result load_macros(macro_list& list, const std::string& data_folder, const question_callback& ask,
                             unsigned question);

// False, with the old file intact, when the file could not be written.
bool save_macros(const macro_list& list, const std::string& data_folder);
