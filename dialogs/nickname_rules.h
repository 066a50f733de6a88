#pragma once
// What a nickname may hold, tested per byte of its UTF-8 text: letters, digits
// and "-[]\`_^{|}", beginning with a letter or one of "[]\`_^{|}". Anything
// else (a blank, a non-ASCII letter) is refused.

#include <string_view>

// The string-table text that says what is wrong with the nickname
// (IDS_NICK_EMPTY, IDS_NICK_CHARACTERS, IDS_NICK_FIRST_CHARACTER, tested in
// that order), or 0 for a valid one.
unsigned nickname_fault(std::string_view nick);
