/*
 * Moves the server list between memory and its file as whole contents, with the text read
 * completely before parsing and built completely before writing.
 */
#include "irc/server_list_file.h"

#include <sstream>

#include "foundation/stored_file.h"

namespace {

std::string server_file_path(const std::string& data_folder)
{
    return data_folder + servers_file_name;
}

}  // namespace

list_load_result load_server_list(server_list& list, const std::string& data_folder)
{
    list.clear();
    const std::string path = server_file_path(data_folder);
    std::string content;
    // Existence is asked only after a failed read, to tell an unreadable file from a missing one.
    if (!read_stored_file(path, content))
        return stored_file_exists(path) ? list_load_result::unreadable : list_load_result::missing;
    std::istringstream in(content);
    read_server_list(in, list);
    return list_load_result::loaded;
}

bool save_server_list(const server_list& list, const std::string& data_folder)
{
    std::ostringstream out;
    write_server_list(out, list);
    // A failed stream ends the save before the file is touched.
    return out && rewrite_stored_file(server_file_path(data_folder), out.str());
}
