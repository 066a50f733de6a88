/*
 * Loads and saves the macro list as macros.xml in the data folder; both directions share one path
 * and one format, so a saved list can be read back.
 */
#include "services/macro_file.h"

#include "model/list_file.h"

list_load_result load_macros(macro_list& list, const std::string& data_folder, const question_callback& ask,
                             unsigned question)
{
    return load_stored_list(list, data_folder + macros_file_name, macro_list_format(), ask, question,
                            read_keyed_list);
}

bool save_macros(const macro_list& list, const std::string& data_folder)
{
    return save_stored_list(list, data_folder + macros_file_name, macro_list_format());
}
