#pragma once
// The values of the program's XML files: a field is an element whose attribute
// "value" carries its text.

#include <cstdint>
#include <string>

#include "foundation/xml/xml_document.h"

// <name value="..."/> appended to parent.
xml_element& add_value_element(xml_element& parent, const std::string& name, const std::string& value);

// A decimal int32 as the files store it: leading white space and one sign
// allowed, reading stops at the first non-digit, no digits give 0, values out of
// range give the nearest limit.
std::int32_t read_decimal_int32(const std::string& text);
