#pragma once
// The mask the entry editors store from their user-name and mask fields.

#include <string>

#include "irc/hostmask.h"

// The mask text split at every "!" and "@" into at most three parts (nick,
// user, host; what follows a third separator is dropped); a user name that is
// not empty takes the nick's place, as does one that is empty when the nick
// part is; every part left empty becomes "*". The case mapping is rfc1459.
hostmask user_mask_from_fields(const std::string& user_name, const std::string& mask_text);

// Whether every part of the mask is made of "*" alone, so that it matches
// every user.
bool matches_everyone(const hostmask& mask);
