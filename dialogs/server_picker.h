#pragma once
// What the entry editors of the stored lists share about servers: where a new
// entry starts, and the server-group and server-name pickers.

#include <string>

#include "framework/cstring.h"
#include "irc/server_list.h"

class CComboBox;
class CComboBoxEx;
class client_core;

// Where a new entry starts: the server and the nick of the session whose
// window the user activated last; without one, the default identity's last
// server and nick.
struct entry_start {
    server_id server;
    std::string nick;
};
entry_start new_entry_start(client_core& core);

// The two pickers: the groups of the server list, each once, in byte order;
// the chosen group's servers in list order (item data: the server entry), then
// the any-server item (string 186). A chosen text holding "*" stores "*", so
// only the any-server item can name every server of the group.
class server_picker {
public:
    // Plain drop-down lists.
    server_picker(CComboBox& groups, CComboBox& names);
    // Combo-box-ex controls showing the group and server icons.
    server_picker(CComboBoxEx& groups, CComboBoxEx& names);

    // Fills the group picker and selects the group named exactly so, else the first.
    void fill_groups(const server_list& servers, const std::string& group) const;
    // Selects the group the control finds by its own search (which ignores
    // letter case), else the first.
    void select_group_like(const std::string& group) const;

    // The group chosen goes into the server; the names are refilled with the
    // server's name selected when the group has it exactly, else the
    // any-server item; then name_chosen.
    void group_chosen(const server_list& servers, server_id& server) const;
    // The name chosen goes into the server.
    void name_chosen(server_id& server) const;

private:
    CString selected_text(const CComboBox& box) const;
    int append(CComboBox& box, const CString& text, int icon, const void* data) const;

    CComboBox& groups_;
    CComboBox& names_;
    bool icons_;
    CString any_server_;
};
