#pragma once
// servers.dat in the user's data folder.

#include <string>

#include "foundation/xml/list_file_loader.h"
#include "irc/server_list.h"

inline constexpr const char* servers_file_name = "servers.dat";

// Clears the list and fills it from data_folder + "servers.dat" (the folder
// path ends with a separator): loaded, missing, or unreadable when the file is
// there but could not be read; the list is then empty. Lines that do not hold
// a server are skipped.
list_load_result load_server_list(server_list& list, const std::string& data_folder);

// Rewrites the file with the list, one CR LF line per entry. False when the
// file could not be written; the old file is then left as it was.
bool save_server_list(const server_list& list, const std::string& data_folder);
