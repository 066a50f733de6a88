#pragma once
// Loading a keyed list's file: entries go through the list's add, so a name
// that the file holds twice is kept once.

#include <string>

#include "model/list_file.h"
#include "services/keyed_list.h"

template <typename List>
list_load_result load_keyed_list(List& list, const std::string& path,
                                 const list_format<typename List::entry_type>& format, const question_callback& ask,
                                 unsigned question)
{
    return load_list_file(
        path, ask, question, [&](const xml_document& document) { read_keyed_list(document.root, list, format); },
        [&] { list.discard_all(); }, [&] { return save_stored_list(list, path, format); });
}
