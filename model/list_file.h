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

// `read` fills the list from the document's root: read_list unless the list
// has a reader of its own.
template <typename List, typename Read>
list_load_result load_stored_list(List& list, const std::string& path,
                                  const list_format<typename List::entry_type>& format, const question_callback& ask,
                                  unsigned question, Read read)
{
    return load_list_file(
        path, ask, question, [&](const xml_document& document) { read(document.root, list, format); },
        [&] { list.discard_all(); }, [&] { return save_stored_list(list, path, format); });
}

template <typename List>
list_load_result load_stored_list(List& list, const std::string& path,
                                  const list_format<typename List::entry_type>& format, const question_callback& ask,
                                  unsigned question)
{
    return load_stored_list(list, path, format, ask, question,
                            [](const xml_element& root, List& l, const auto& f) { read_list(root, l, f); });
}
