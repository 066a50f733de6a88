#pragma once
// notify_list.xml in the data folder (a path ending in a separator).

#include <string>

#include "model/list_file.h"
#include "model/notify_list.h"

// Appends the file's entries to the list, without events.
list_load_result load_notify_list(notify_list& list, const std::string& data_folder, const question_callback& ask,
                                  unsigned question);

// False, with the old file intact, when the file could not be written.
bool save_notify_list(const notify_list& list, const std::string& data_folder);
