/*
 * Connects the settings table to its file in the data folder: loading hands load_list_file the
 * steps to read, clear and save the table, and saving builds the whole document anew.
 */
#include "appearance/appearances_file.h"

#include "appearance/appearances_document.h"
#include "foundation/xml/xml_file.h"

list_load_result load_appearances_xml(const std::string& data_folder, window_settings_table& table,
                                      const question_callback& ask, unsigned question)
{
    // read_appearances only adds or replaces records, so old ones would otherwise remain.
    table.clear();
    return load_list_file(
        data_folder + appearances_file_name, ask, question,
        [&](const xml_document& document) { read_appearances(document.root, table); }, [&] { table.clear(); },
        [&] { return save_appearances_xml(data_folder, table); });
}

bool save_appearances_xml(const std::string& data_folder, const window_settings_table& table)
{
    xml_document document = appearances_document(table);
    return save_xml_file(data_folder + appearances_file_name, document);
}
