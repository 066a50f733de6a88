#include "model/list_format.h"

#include <limits>

#include "foundation/lib/tokenizer.h"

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
        if (magnitude > highest + 1) magnitude = highest + 1;  // saturate; the limits apply below
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(value < lowest ? lowest : value > highest ? highest : value);
}

void add_line_elements(xml_element& parent, const std::string& text)
{
    std::vector<std::string> lines;
    tokenize(text, "\r\n", lines, 0, true, false);
    for (const std::string& line : lines) parent.add_child("line").add_child("").text = line;
}

std::string read_line_elements(const xml_element& parent)
{
    std::string text;
    for (const auto& child : parent.children) {
        if (child->name == "line") text += child->text + "\r\n";
    }
    return text;
}
