/*
 * Binds the notify list to the shared stored-list code. Loading and saving build the same path and
 * pass the same format, so each reads what the other wrote.
 */
#include "model/notify_list_file.h"

list_load_result load_notify_list(notify_list& list, const std::string& data_folder, const question_callback& ask,
                                  unsigned question)
{
    return load_stored_list(list, data_folder + notify_list_file_name, notify_list_format(), ask, question,
                            [](const xml_element& root, notify_list& read, const list_format<notify_entry>& format) {
                                // Fills the list it is handed, and completes entries as they are
                                // read.
                                read_list(root, read, format, complete_loaded_notify_entry);
                            });
}

bool save_notify_list(const notify_list& list, const std::string& data_folder)
{
    return save_stored_list(list, data_folder + notify_list_file_name, notify_list_format());
}
