/*
 * Loads and saves the keyword list by handing the list, the joined path and one shared field
 * format to the general stored-list functions, reading through read_keyed_list.
 */
#include "services/keyword_file.h"

#include "model/list_file.h"

list_load_result load_keywords(keyword_list& list, const std::string& data_folder, const question_callback& ask,
                               unsigned question)
{
    return load_stored_list(list, data_folder + keywords_file_name, keyword_list_format(), ask, question,
                            read_keyed_list);
}

bool save_keywords(const keyword_list& list, const std::string& data_folder)
{
    return save_stored_list(list, data_folder + keywords_file_name, keyword_list_format());
}
