#pragma once
// The order in which the server dialogs and start-up keep the server list.

#include "irc/server_list.h"

// Groups first, compared byte by byte with A-Z folded to lower case and every
// byte taken as signed (so the bytes of non-ASCII characters come before all
// ASCII); a prefix comes first. Within a group spelt exactly alike, names by
// the same comparison, except that a "*" name is ordered against nothing.
// Groups that differ only in letter case are ordered against nothing either:
// this is no strict weak ordering, so sort only with sort_servers.
bool server_order_less(const server& a, const server& b);

// Sorts by server_order_less with a top-down merge sort that takes from the
// left run unless the right element is less, so the result is defined for
// every input and entries that are not ordered keep their relative order.
void sort_servers(server_list& servers);
