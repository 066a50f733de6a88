#pragma once
// The number forms appearances.xml and themes.xml share beyond the stored
// lists' helpers.

#include <cstdint>
#include <string>

#include "foundation/xml/xml_values.h"

// Flags are written as 0 or 1.
inline const char* flag_text(bool value)
{
    return value ? "1" : "0";
}

// Read as a number: any non-zero value is true (" 1", "01" and "2" among them).
inline bool read_number_flag(const std::string& text)
{
    return read_decimal_int32(text) != 0;
}

// A LOGFONT character set keeps the low 8 bits of the number (300 is 44, -1 is 255).
inline std::uint8_t read_charset(const std::string& text)
{
    return static_cast<std::uint8_t>(read_decimal_int32(text));
}
