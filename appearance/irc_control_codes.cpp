/*
 * Scans a string for formatting codes, stopping at the first found.
 */
#include "appearance/irc_control_codes.h"

#include <algorithm>

bool contains_irc_control_codes(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return is_irc_control_code(c); });
}
