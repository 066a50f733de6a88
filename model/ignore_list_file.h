#pragma once
// ignore_list.xml in the data folder (a path ending in a separator).

#include <string>

#include "model/ignore_list.h"
#include "model/list_file.h"

// Appends the file's entries to the list, without events.
list_load_result load_ignore_list(ignore_list& list, const std::string& data_folder, const question_callback& ask,
                                  unsigned question);

// False, with the old file intact, when the file could not be written.
bool save_ignore_list(const ignore_list& list, const std::string& data_folder);
