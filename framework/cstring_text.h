#pragma once
// Conversions between the program's narrow text and CString.

#include "framework/cstring.h"

#include <string>

class irc_string;

// The narrow text decoded to UTF-16. A CString holds no zero character: each
// one shows as "<U+0000>", so no text is cut short into another value.
CString to_cstring(const std::string& text);
CString irc_string_to_cstring(const irc_string& text);
// The CString's characters (up to its terminating zero) in the narrow encoding.
std::string to_utf8(const CString& text);

// What a field that was filled with to_cstring(original) now holds: original
// itself, byte for byte, while the field still shows it, else the text that
// the user made of it. The shown form does not always come back as the same
// bytes (a zero character, or UTF-8 that the narrow encoding writes otherwise),
// and an unchanged value must not go out as a changed one.
std::string edited_utf8(const CString& field, const std::string& original);
