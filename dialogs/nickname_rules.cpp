/*
 * Tests a nickname byte by byte and returns the string id of the first fault found.
 */
#include "dialogs/nickname_rules.h"

#include <algorithm>

#include "irc/hostmask.h"
#include "res/dialogs_ids.h"

unsigned nickname_fault(std::string_view nick)
{
    if (nick.empty()) return IDS_NICK_EMPTY;
    if (!std::all_of(nick.begin(), nick.end(), [](char c) { return is_nick_char(c, false); }))
        return IDS_NICK_CHARACTERS;
    // The empty test above makes front() valid; "7up" passes the character test and is refused
    // here.
    if (!is_nick_char(nick.front(), true)) return IDS_NICK_FIRST_CHARACTER;
    return 0;
}
