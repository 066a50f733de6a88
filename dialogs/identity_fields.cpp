/*
 * Scans the address bytewise; the unsigned cast lets UTF-8 bytes from 0x80 up pass.
 */
#include "dialogs/identity_fields.h"

bool is_usable_email(const std::string& email)
{
    if (!email.empty() && email.front() == ':') return false;
    for (const char c : email) {
        if (c == ' ' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}
