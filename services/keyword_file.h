#pragma once
// keywords.xml in the data folder (a path ending in a separator). Nothing saves
// the keyword list by itself: the keyword manager calls save_keywords after
// every change it sees.

#include <string>

#include "foundation/xml/list_file_loader.h"
#include "services/keyword_list.h"

// Adds the file's keywords to the list without added or modified events; a
// keyword the file holds twice takes the later values.
list_load_result load_keywords(keyword_list& list, const std::string& data_folder, const question_callback& ask,
                               unsigned question);

// False, with the old file intact, when the file could not be written.
bool save_keywords(const keyword_list& list, const std::string& data_folder);
