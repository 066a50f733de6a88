/*
 * Compares two identities by value, taking the last used server by its group and name, alternate
 * nicks in order.
 */
#include "irc/identity.h"

bool operator==(const identity& a, const identity& b)
{
    return a.nick == b.nick && a.name == b.name && a.email == b.email && a.invisible == b.invisible &&
           a.last_server_used.server_group == b.last_server_used.server_group &&
           a.last_server_used.server_name == b.last_server_used.server_name && a.alternate_nicks == b.alternate_nicks;
}
