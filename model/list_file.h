#pragma once
// Loading and saving a stored list's file in the data folder. Every save goes
// through the safe rewrite: the old file is replaced only by a complete new one.

#include <functional>
#include <string>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_file.h"
#include "model/list_format.h"

// Asks the user a yes/no question given by its string-table id; true for yes.
// The application supplies it; an empty callback answers no.
using question_callback = std::function<bool(unsigned question)>;

enum class list_load_result {
    loaded,          // the file was read (an empty file reads as an empty list)
    missing,         // no file, or it could not be read: the list and the disk are unchanged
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

// Loading and saving a list that needs nothing beyond its format.
template <typename List>
bool save_stored_list(const List& list, const std::string& path, const list_format<typename List::entry_type>& format)
{
    xml_document document = list_document(list, format);
    return save_xml_file(path, document);
}

template <typename List>
list_load_result load_stored_list(List& list, const std::string& path,
                                  const list_format<typename List::entry_type>& format, const question_callback& ask,
                                  unsigned question)
{
    return load_list_file(
        path, ask, question, [&](const xml_document& document) { read_list(document.root, list, format); },
        [&] { list.discard_all(); }, [&] { return save_stored_list(list, path, format); });
}
