/*
 * Converts between UTF-8 std::string and CString; edited_utf8 compares the shown form of the
 * original with the field to decide which bytes to return.
 */
#include "framework/cstring_text.h"

#include "foundation/irc_string.h"
#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"

CString to_cstring(const std::string& text)
{
    std::wstring wide = utf8_to_utf16(text);
    if (wide.find(L'\0') == std::wstring::npos) return CString(wide);
    static const std::wstring zero = visible_code(0);
    // The search resumes behind the inserted text, so "a", zero, "b" grows from three characters
    // to ten.
    for (std::size_t at = wide.find(L'\0'); at != std::wstring::npos; at = wide.find(L'\0', at + zero.size()))
        wide.replace(at, 1, zero);
    return CString(wide);
}

CString irc_string_to_cstring(const irc_string& text) { return to_cstring(text.str()); }

std::string to_utf8(const CString& text) { return utf16_to_utf8(std::wstring(text.GetString())); }

std::string edited_utf8(const CString& field, const std::string& original)
{
    return field == to_cstring(original) ? original : to_utf8(field);
}
