/*
 * Appends value fields to an element and turns a field's text into an int32, clamping or giving 0
 * where the text is no proper number.
 */
#include "foundation/xml/xml_values.h"

#include <limits>

xml_element& add_value_element(xml_element& parent, const std::string& name, const std::string& value)
{
    xml_element& element = parent.add_child(name);
    element.add_attribute("value", value);
    return element;
}

std::int32_t read_decimal_int32(const std::string& text)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();

    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // The cap is one above the highest limit so that -2147483648 still fits, and capping after
        // each digit keeps the product far inside 64 bits. "-2147483649" is capped to 2147483648
        // and gives -2147483648; "2147483648" gives 2147483647.
        if (magnitude > highest + 1) magnitude = highest + 1;  // saturate; the limits apply below
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(value < lowest ? lowest : value > highest ? highest : value);
}
