#pragma once
// Conversions between the program's narrow text and CString.

#include "framework/cstring.h"

#include <string>

class irc_string;

// The narrow text decoded to UTF-16, up to its first zero character.
CString to_cstring(const std::string& text);
CString irc_string_to_cstring(const irc_string& text);
// The CString's characters (up to its terminating zero) in the narrow encoding.
std::string to_utf8(const CString& text);
