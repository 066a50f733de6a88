#pragma once
// The tree of server groups and servers that the Manage servers and Connect
// dialogs show: a group item per distinct group (in the order of its first
// server in the list, item data 0, the folder icon) and below it an item per
// server (in list order, item data the entry itself, the server icon). The
// item data stays valid until the list changes; the dialogs refill the tree
// after every change they make.

#include <windows.h>
#include <commctrl.h>

#include "irc/server_list.h"

class CTreeCtrl;

// Empties the tree and fills it with the whole list. The first group is
// selected and scrolled to the top; then the groups are collapsed, and the
// last entry whose group and name equal `select` (exactly) is selected and
// scrolled to the top instead, which expands its group. An empty `select`
// matches nothing.
void fill_server_tree(CTreeCtrl& tree, server_list& servers, const server_id& select);

// The entry of a server item; null for a group item or no item.
server* server_of(const CTreeCtrl& tree, HTREEITEM item);
// The entry of the selected item; null when a group or nothing is selected.
server* selected_server(const CTreeCtrl& tree);
