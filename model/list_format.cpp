/*
 * Turns multi-line text into line elements and back; blank lines and the original line ends are
 * lost, so a, LF, LF, b returns as a, CR LF, b, CR LF.
 */
#include "model/list_format.h"

#include "foundation/lib/tokenizer.h"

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
