#include "framework/cstring_text.h"

#include "foundation/irc_string.h"
#include "foundation/text_conversion.h"

CString to_cstring(const std::string& text) { return CString(utf8_to_utf16(text).c_str()); }

CString irc_string_to_cstring(const irc_string& text) { return to_cstring(text.str()); }

std::string to_utf8(const CString& text) { return utf16_to_utf8(std::wstring(text.GetString())); }
