/*
 * Ties the ignore list's file name and XML format to the shared list loader and saver, so both
 * directions use the same path and fields.
 */
#include "model/ignore_list_file.h"

list_load_result load_ignore_list(ignore_list& list, const std::string& data_folder, const question_callback& ask,
                                  unsigned question)
{
    return load_stored_list(list, data_folder + ignore_list_file_name, ignore_list_format(), ask, question);
}

bool save_ignore_list(const ignore_list& list, const std::string& data_folder)
{
    return save_stored_list(list, data_folder + ignore_list_file_name, ignore_list_format());
}
