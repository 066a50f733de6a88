#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "foundation/counted_ptr.h"
#include "foundation/lib/tokenizer.h"

// An element of an XML tree, or a text node when its name is empty.
class xml_element {
public:
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in order; duplicates allowed
    // A text node's text; for an element that was read, the texts of its text
    // children joined in document order.
    std::string text;
    std::vector<counted_ptr<xml_element>> children;

    // An empty name makes a text node.
    xml_element& add_child(const std::string& child_name);
    xml_element& insert_child(std::size_t position, const std::string& child_name);
    void add_attribute(const std::string& attribute_name, const std::string& value);

    // The first attribute of that name, or an empty string.
    const std::string& attribute(const std::string& attribute_name) const;

    bool is_text() const { return name.empty(); }
};

// The tree behind every stored XML file, with a forgiving reader and a writer
// whose byte layout every file shares: no declaration, tab indentation, CR LF
// line ends, no line end after the root.
class xml_document {
public:
    bool error = false;  // set by the reader when it meets damage
    xml_element root;
    std::vector<std::pair<std::string, std::string>> entities;
    char indent_char = '\t';
    int indent_count = 1;
    bool trim_whitespace = true;

    xml_document();

    // Reads a whole document from a binary stream (a CR before each LF is
    // dropped). True when a root element was found. Damage sets error, and so
    // does a document that ends before its root element is closed.
    bool read(std::istream& in);

    // The inner text of the next tag in [first, last), between "<" and its
    // closing ">", skipping comments and processing instructions. An empty
    // range at last when there is none.
    token_range next_tag(const char* first, const char* last) const;

    // Fills e from its start tag and its content; returns the position after
    // what it consumed.
    const char* parse_element(xml_element& e, token_range tag, const char* end);

    // Entity and character references replaced; a "&" without a ";" after it
    // sets error and leaves the text as it was.
    std::string decode_entities(const std::string& text);
    std::string escape(const std::string& text) const;

    // Writes the root to a binary stream; false when the stream failed.
    bool write(std::ostream& out);
    void write_element(std::ostream& out, const xml_element& e, int depth) const;

    // Nesting deeper than this is damage: no file of the program comes near it,
    // and the reader recurses once per level.
    static constexpr int max_depth = 256;

private:
    const char* parse_element(xml_element& e, token_range tag, const char* end, int depth);
    void write_indent(std::ostream& out, int depth) const;
};
