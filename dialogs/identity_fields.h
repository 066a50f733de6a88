#pragma once
// What an identity's e-mail address must satisfy (UTF-8); nicknames are
// checked by nickname_rules.h.

#include <string>

// The part of the e-mail address before "@" becomes the registration's user
// name, one parameter of its line: a blank or a control character would shift
// or end the parameters, and a leading ":" would swallow the rest. An empty
// address passes here (the dialog asks for one first).
bool is_usable_email(const std::string& email);
