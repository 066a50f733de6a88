#pragma once
// The File menu's four servers opened last. Each entry is a line of text, the
// nick of an identity, " on " (string 170), the server group, " - " and the
// server name, most recent first; it is kept in the profile section "Recent
// Server List" as "Server1" to "Server4". Choosing one reaches the
// application's OpenDocumentFile, which connects or brings the window forward.

#include <string>

#include "framework/recent_file_list.h"

class CWinApp;

class CRecentServerList final : public CRecentFileList {
public:
    explicit CRecentServerList(int size);

    // The entry as it stands, however long: it names no file.
    BOOL GetDisplayName(CString& name, int index, const wchar_t* current_directory) const override;
};

// The class library's own list first (its profile values read), then this one
// in its place, read from its section; nothing for size 0.
void install_recent_server_list(CWinApp& app, int size);

// What an entry names.
struct recent_server {
    std::string nick;
    std::string server_group;
    std::string server_name;
};

// The entry of a server window (string 167 filled, UTF-8).
std::string recent_server_entry(const recent_server& server);
// An entry read back: the nick before the first separator (empty without one),
// then the group before the first " - " of the rest and the name after it
// (both empty without one).
recent_server parse_recent_server_entry(const std::string& entry, const std::string& separator);
// String 170, UTF-8.
std::string recent_server_separator();
