/*
 * Reads a small XML dialect into a tree of elements and writes such a tree back. read joins the
 * input lines into one buffer, next_tag finds the tags in it, and parse_element descends through
 * them, decoding text and attribute values on the way. Damage is recorded in `error` while the
 * part of the tree built so far stays. write walks the same tree from the root, escaping with the
 * table that decoding uses.
 */
#include "foundation/xml/xml_document.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string_view>

#include "foundation/line_reader.h"

namespace {

constexpr std::string_view trimmed_chars = " \t\r\n";
constexpr std::string_view name_ends = "<> /=\"'";
constexpr std::string_view quotes = "\"'";

std::string_view trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(trimmed_chars);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(trimmed_chars) - first + 1);
}

bool is_one_of(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

const char* find_one_of(const char* first, const char* last, std::string_view set)
{
    return std::find_if(first, last, [set](char c) { return is_one_of(c, set); });
}

counted_ptr<xml_element> make_element(const std::string& name)
{
    counted_ptr<xml_element> element(new xml_element);
    element->name = name;
    return element;
}

int digit_value(char c, int base)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The low 8 bits of the number the digits begin with; no digits gives 0.
char character_reference(std::string_view digits, int base)
{
    unsigned value = 0;
    for (const char c : digits) {
        const int digit = digit_value(c, base);
        if (digit < 0) break;
        // Masking at each step gives the same low byte as masking at the end, and value cannot
        // overflow: 8364 goes 8, 83, 68, 172, and 8364 mod 256 is 172.
        value = (value * static_cast<unsigned>(base) + static_cast<unsigned>(digit)) & 0xFF;
    }
    return static_cast<char>(value);
}

}  // namespace

// The reference stays good while more children are added, as the vector holds pointers to elements
// allocated one by one; parse_element fills a child through it.
xml_element& xml_element::add_child(const std::string& child_name)
{
    children.push_back(make_element(child_name));
    return *children.back();
}

// `position` may be at most children.size(), which appends; nothing checks it here.
xml_element& xml_element::insert_child(std::size_t position, const std::string& child_name)
{
    const auto at = children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), make_element(child_name));
    return **at;
}

void xml_element::add_attribute(const std::string& attribute_name, const std::string& value)
{
    attributes.emplace_back(attribute_name, value);
}

// The first of several equal names wins. A missing attribute gives a shared empty string, so it
// looks the same as one with an empty value.
const std::string& xml_element::attribute(const std::string& attribute_name) const
{
    static const std::string none;
    for (const auto& [key, value] : attributes)
        if (key == attribute_name) return value;
    return none;
}

// "amp" must stay first: escape runs through the table in order, and a later "&" pass would turn
// the "&lt;" already written into "&amp;lt;".
xml_document::xml_document() : entities{{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"apos", "'"}, {"quot", "\""}} {}

bool xml_document::read(std::istream& in)
{
    error = false;

    std::string buffer;
    std::string line;
    while (read_line(in, line)) {
        std::string_view part = line;
        if (trim_whitespace) part = trim(part);
        // A line break inside a tag or text counts as one blank, so that words do not run
        // together: "<a b='1'" and "c='2'>" join with a blank between. Next to a tag's edge or an
        // existing blank none is added.
        if (!buffer.empty() && !part.empty() && buffer.back() != '>' && buffer.back() != ' ' && part.front() != ' ' &&
            part.front() != '<')
            buffer += ' ';
        buffer += part;
    }

    const char* const end = buffer.data() + buffer.size();
    token_range tag = next_tag(buffer.data(), end);
    while (tag.first == tag.last && tag.last != end) tag = next_tag(tag.first, end);
    // The loop above passes over empty tags such as "<>", so an empty range here means that no tag
    // was found. Empty input also returns false, but without an error.
    if (tag.first == tag.last) {
        error = !buffer.empty();  // content, but not one element: a damaged file
        return false;
    }
    if (tag.last == end) {
        error = true;  // the root's start tag never closes
        return false;
    }
    // True says only that a root was found; damage inside it shows in `error`, which the caller
    // must check as well.
    parse_element(root, tag, end);
    return true;
}

// The range returned lies between the brackets, without them. It is empty at `last` when there is
// no further tag, and its end is `last` when the tag is cut off, so callers must test both.
token_range xml_document::next_tag(const char* first, const char* last) const
{
    for (;;) {
        const char* const open = std::find(first, last, '<');
        if (open == last) return {last, last};
        const char* const start = open + 1;
        const char* const stop = find_one_of(start, last, "<>");

        // Comments and "<?" instructions are passed over up to the next '>', and the search goes
        // on behind them.
        const char* skip_from = nullptr;
        if (stop - start > 2 && std::string_view(start, 3) == "!--")
            skip_from = start + 3;
        else if (stop - start > 0 && *start == '?')
            skip_from = start;
        else
            return {start, stop};

        const char* const close = std::find(skip_from, last, '>');
        if (close == last) return {last, last};
        first = close + 1;
    }
}

const char* xml_document::parse_element(xml_element& e, token_range tag, const char* end)
{
    return parse_element(e, tag, end, 0);
}

// Returns the position behind the element, or `end` after damage. The callers here pass only tags
// that close before `end`, so stepping one past the tag stays within the buffer.
const char* xml_document::parse_element(xml_element& e, token_range tag, const char* end, int depth)
{
    const char* const first = tag.first;
    const char* const last = tag.last;
    if (first == last) return end;
    // Each level of nesting is a level of recursion, so the limit keeps a deeply nested file from
    // using up the stack. Returning `end` stops the content loops of all enclosing elements too.
    if (depth > max_depth) {
        error = true;
        return end;
    }

    // The name, up to the first character that cannot be part of it.
    const char* const name_end = find_one_of(first, last, name_ends);
    // A name may end at a blank or '/'; a quote or '=' right behind it, as in <a="1">, is damage.
    if (name_end != last && is_one_of(*name_end, "<=\"'")) {
        error = true;  // nothing after this can be read
        return end;
    }
    e.name.assign(first, name_end);
    if (e.name.empty()) error = true;  // an element without a name cannot be written back
    const char* pos = name_end == last ? last : name_end + 1;

    // Attributes: name="value", in either kind of quotes.
    while (pos != last) {
        const char* const attribute_name = std::find_if(pos, last, [](char c) { return c != ' ' && c != '='; });
        if (attribute_name == last) break;
        const char* const attribute_name_end = find_one_of(attribute_name, last, " =");
        // The closing '/' of <a b="c"/> arrives here as a last word without '='. Moving pos to the
        // end of the tag makes the step past '>' below come out right.
        if (attribute_name_end == last) {
            pos = last;
            break;
        }
        pos = attribute_name_end + 1;
        if (*attribute_name_end != '=') break;

        const char* const open_quote = find_one_of(pos, last, quotes);
        const char* const value = open_quote == last ? last : open_quote + 1;
        const char* const close_quote = find_one_of(value, last, quotes);
        // An opening quote with nothing behind it is damage, but a value that lacks only its
        // closing quote is taken up to the end of the tag.
        if (open_quote == last || (close_quote == last && value == last)) {
            error = true;
            break;
        }
        e.attributes.emplace_back(std::string(attribute_name, attribute_name_end),
                                  decode_entities(std::string(value, close_quote)));
        pos = close_quote == last ? last : close_quote + 1;
    }

    if (*(last - 1) == '/') return pos + 1;

    // Content, up to the matching end tag.
    pos = pos + 1;
    while (pos < end) {
        const char* const delimiter = find_one_of(pos, end, "<>");
        if (delimiter == end) break;

        std::string_view run(pos, static_cast<std::size_t>(delimiter - pos));
        if (trim_whitespace) run = trim(run);
        // Blanks alone between two tags make no text child, even with trim_whitespace off.
        if (!trim(run).empty()) {
            const std::string decoded = decode_entities(std::string(run));
            // Text is kept twice: as a nameless child, which holds its place among the other
            // children for writing, and joined in the element's own text for easy reading.
            e.add_child(std::string()).text = decoded;
            e.text += decoded;
        }

        const token_range next = next_tag(delimiter, end);
        // Either no tag is left, which puts pos at `end` and ends the loop, or the tag is empty.
        // pos then lies beyond the '<' just found, so the loop still moves forward.
        if (next.first == next.last) {
            pos = next.first;
            continue;
        }
        if (next.last == end) break;  // a tag cut off by the end of the document
        if (*next.first == '/') {
            // The names must match exactly, case included; <a><b></a> fails at "/a" while b is
            // open.
            if (std::string_view(next.first + 1, static_cast<std::size_t>(next.last - next.first - 1)) == e.name)
                return next.last + 1;
            error = true;
            return end;
        }
        xml_element& child = e.add_child(std::string());
        pos = parse_element(child, next, end, depth + 1);
    }

    error = true;  // the document ended before this element was closed
    return end;
}

std::string xml_document::decode_entities(const std::string& text)
{
    std::string decoded;
    std::size_t pos = 0;
    for (std::size_t amp = text.find('&'); amp != std::string::npos; amp = text.find('&', pos)) {
        const std::size_t semicolon = text.find(';', amp + 1);
        // Without a closing ';' the whole text comes back undecoded, including references before
        // this one.
        if (semicolon == std::string::npos) {
            error = true;
            return text;
        }
        // For "a&lt;b", amp is 1 and semicolon 4: "a" is copied, "<" added, and pos moves to 5 for
        // the rest.
        decoded.append(text, pos, amp - pos);

        const std::string_view reference(text.data() + amp + 1, semicolon - amp - 1);
        if (!reference.empty() && reference.front() == '#') {
            if (reference.size() > 1 && reference[1] == 'x')
                decoded += character_reference(reference.substr(2), 16);
            else
                decoded += character_reference(reference.substr(1), 10);
        } else {
            for (const auto& [entity, character] : entities)
                if (reference == entity) {
                    decoded += character;
                    break;
                }
        }
        pos = semicolon + 1;
    }
    decoded.append(text, pos, std::string::npos);
    return decoded;
}

std::string xml_document::escape(const std::string& text) const
{
    std::string escaped = text;
    for (const auto& [entity, character] : entities) {
        // An empty string is found at every position, so replacing it would never end.
        if (character.empty()) continue;
        const std::string reference = "&" + entity + ";";
        for (std::size_t pos = escaped.find(character); pos != std::string::npos; pos = escaped.find(character, pos)) {
            escaped.replace(pos, character.size(), reference);
            // Steps over the reference just written; otherwise the '&' in "&amp;" would be found
            // and replaced without end.
            pos += reference.size();
        }
    }
    return escaped;
}

// The result is the state of the stream after the flush, so a failed write shows here and not in
// `error`.
bool xml_document::write(std::ostream& out)
{
    error = false;
    write_element(out, root, 0);
    out.flush();
    return static_cast<bool>(out);
}

void xml_document::write_indent(std::ostream& out, int depth) const
{
    for (int i = 0; i < depth * indent_count; ++i) out.put(indent_char);
}

// An element's own text goes out only where is_text() holds; any other element is written from its
// children, so the joined text kept by the parser does not appear twice.
void xml_document::write_element(std::ostream& out, const xml_element& e, int depth) const
{
    if (e.is_text()) {
        out << escape(e.text);
        return;
    }
    if (&e != &root) out << "\r\n";
    write_indent(out, depth);
    out << '<' << e.name;
    for (const auto& [name, value] : e.attributes) out << ' ' << name << "=\"" << escape(value) << '"';

    if (e.children.empty()) {
        out << (e.attributes.empty() ? "/>" : " />");
        return;
    }

    out << '>';
    bool first = true;
    for (const counted_ptr<xml_element>& child : e.children) {
        // The first text stays right behind the start tag, so <a>text</a> keeps to one line. With
        // trim_whitespace off, later text gets no indent, which would become part of it on the
        // next read.
        if (child->is_text() && !first) {
            out << "\r\n";
            if (trim_whitespace) write_indent(out, depth);
        }
        write_element(out, *child, depth + 1);
        first = false;
    }
    // After a child element the end tag goes on its own line, level with its start tag; after text
    // it follows directly.
    if (!e.children.back()->is_text()) {
        out << "\r\n";
        write_indent(out, depth);
    }
    out << "</" << e.name << '>';
}
