/*
 * Keeps the recent servers as lines of text in the application's recent-file slot, and converts
 * between such a line and its nick, group and server name. Building and parsing an entry agree
 * only while both use the same separator string.
 */
#include "app/recent_server_list.h"

#include <memory>

#include "dialogs/resource_text.h"
#include "foundation/template_text.h"
#include "framework/cstring_text.h"
#include "framework/win_app.h"
#include "res/app_ids.h"

namespace {

}  // namespace

CRecentServerList::CRecentServerList(int size)
    : CRecentFileList(0, L"Recent Server List", L"Server%d", size, 0)
{
}

BOOL CRecentServerList::GetDisplayName(CString& name, int index, const wchar_t*) const
{
    // The range is tested before the entry is read; an unused, empty slot also yields FALSE and
    // leaves the name untouched.
    if (index < 0 || index >= GetSize() || (*this)[index].IsEmpty()) return FALSE;
    name = (*this)[index];
    return TRUE;
}

void install_recent_server_list(CWinApp& app, int size)
{
    app.LoadStdProfileSettings(static_cast<UINT>(size));
    // At size 0 the profile settings have been read, but the list is not replaced.
    if (size == 0) return;
    app.m_pRecentFileList = std::make_unique<CRecentServerList>(size);
    app.m_pRecentFileList->ReadList();
}

std::string recent_server_separator()
{
    return resource_utf8(IDS_RECENT_SERVER_ON);
}

std::string recent_server_entry(const recent_server& server)
{
    return fill_template(resource_utf8(IDS_RECENT_SERVER), {{"%N%", server.nick},
                                                        {"%MS%", recent_server_separator()},
                                                        {"%SG%", server.server_group},
                                                        {"%S%", server.server_name}});
}

recent_server parse_recent_server_entry(const std::string& entry, const std::string& separator)
{
    recent_server parsed;
    std::string rest = entry;
    // Searching for an empty separator would match at position 0, so it counts as not found and
    // the whole entry goes on to the group split.
    if (const std::size_t at = separator.empty() ? std::string::npos : entry.find(separator); at != std::string::npos) {
        parsed.nick = entry.substr(0, at);
        rest = entry.substr(at + separator.size());
    }
    static constexpr std::string_view dash = " - ";
    // With separator " on ", "Ann on Net - Hub - 2" gives "Ann", "Net" and "Hub - 2"; "Ann on Net"
    // keeps only the nick.
    if (const std::size_t at = rest.find(dash); at != std::string::npos) {
        parsed.server_group = rest.substr(0, at);
        parsed.server_name = rest.substr(at + dash.size());
    }
    return parsed;
}
