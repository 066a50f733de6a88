/*
 * Loads and saves the auto-mode list through the shared stored-list routines; both directions use
 * the same path and format, so a saved list can be read back.
 */
#include "model/auto_mode_list_file.h"

list_load_result load_auto_mode_list(auto_mode_list& list, const std::string& data_folder,
                                     const question_callback& ask, unsigned question)
{
    return load_stored_list(list, data_folder + auto_mode_list_file_name, auto_mode_list_format(), ask, question);
}

bool save_auto_mode_list(const auto_mode_list& list, const std::string& data_folder)
{
    return save_stored_list(list, data_folder + auto_mode_list_file_name, auto_mode_list_format());
}
