/*
 * Binds the connection scripts' file name and format to the shared list routines; the path is
 * plain concatenation, so data_folder must already end in a separator.
 */
#include "model/connection_script_file.h"

list_load_result load_connection_scripts(connection_script_list& list, const std::string& data_folder,
                                         const question_callback& ask, unsigned question)
{
    return load_stored_list(list, data_folder + connection_scripts_file_name, connection_script_format(), ask,
                            question);
}

bool save_connection_scripts(const connection_script_list& list, const std::string& data_folder)
{
    return save_stored_list(list, data_folder + connection_scripts_file_name, connection_script_format());
}
