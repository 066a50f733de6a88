/*
 * Loads string-table entries by id, as a CString or converted to UTF-8.
 */
#include "dialogs/resource_text.h"

#include "framework/cstring_text.h"

CString resource_text(unsigned id)
{
    CString text;
    text.LoadString(id);
    return text;
}

std::string resource_utf8(unsigned id)
{
    return to_utf8(resource_text(id));
}
