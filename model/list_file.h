#pragma once
// Loading and saving a stored list's file in the data folder. Every save goes
// through the safe rewrite: the old file is replaced only by a complete new one.

#include <string>

#include "foundation/xml/list_file_loader.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_file.h"
#include "model/list_format.h"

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
                                  unsigned question, const loaded_entry_fix<typename List::entry_type>& fix = {})
{
    return load_list_file(
        path, ask, question, [&](const xml_document& document) { read_list(document.root, list, format, fix); },
        [&] { list.discard_all(); }, [&] { return save_stored_list(list, path, format); });
}
