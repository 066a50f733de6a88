#pragma once
// Loading one of the program's XML files from the data folder, with the question
// a damaged file asks. Lists, themes and appearances share it.

#include <functional>
#include <string>

#include "foundation/xml/xml_document.h"

// Asks the user a yes/no question given by its string-table id; true for yes.
// The application supplies it; an empty callback answers no.
using question_callback = std::function<bool(unsigned question)>;

enum class list_load_result {
    loaded,          // the file was read (an empty file reads as an empty list)
    missing,         // no file: the list and the disk are unchanged
    unreadable,      // the file is there but could not be read (another program may hold
                     // it): the list and the disk are unchanged, and a save would replace
                     // the user's file with what the list holds
    damaged_kept,    // damaged, answered no (or nobody to ask): the entries read before the
                     // damage were loaded, the file is left as it is
    damaged_reset,   // damaged, answered yes: the file was kept as "<file>.damaged", the
                     // list emptied and the file rewritten without entries
    reset_failed,    // answered yes, but the copy or the new file could not be written; the
                     // damaged file stays. The list is empty when only the rewrite failed, and
                     // holds what could be read when the copy failed
};

// The file name beside a list file where a damaged file is kept before it is replaced.
std::string damaged_copy_path(const std::string& path);

// The loader skeleton. `fill` reads a parsed document into the list (for a damaged
// file, what the reader built before the damage); `discard` empties the list
// without events; `save` writes the list and reports success.
list_load_result load_list_file(const std::string& path, const question_callback& ask, unsigned question,
                                const std::function<void(const xml_document&)>& fill,
                                const std::function<void()>& discard, const std::function<bool()>& save);
