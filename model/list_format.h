#pragma once
// The XML form that every stored list file shares: a root named after the list,
// one element per entry, and below it one element per field, which carries the
// field's text in its attribute "value". A list describes its entry once, as a
// table of fields; that table both writes and reads the file, so the two always
// agree on names and order.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text_conversion.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_values.h"
#include "irc/hostmask.h"
#include "model/list_matching.h"

// One field of an entry: the element(s) it writes below the entry element, and
// how an element of its name read from a file sets it. A field that occurs twice
// in a file is read twice; for plain values the later one wins.
template <typename Entry>
struct list_field {
    std::string name;
    std::function<void(xml_element& entry_element, const Entry& entry)> write;
    std::function<void(const xml_element& field_element, Entry& entry)> read;
};

template <typename Entry>
struct list_format {
    std::string root_name;            // the file name without ".xml"
    std::string entry_name;           // "entry" for most lists
    Entry defaults;                   // what a field missing from the file keeps
    std::vector<list_field<Entry>> fields;  // in written order
};

// The text of a multi-line field cut into its non-empty lines (at every CR and
// every LF), and the lines read back, each followed by CR LF.
void add_line_elements(xml_element& parent, const std::string& text);
std::string read_line_elements(const xml_element& parent);

// Field makers. `access` is a generic lambda giving the field's member from an
// entry, const or not, for example [](auto& e) -> auto& { return e.channel; }.

template <typename Entry, typename Access>
list_field<Entry> text_field(const std::string& name, Access access)
{
    return {name, [name, access](xml_element& parent, const Entry& e) { add_value_element(parent, name, access(e)); },
            [access](const xml_element& element, Entry& e) { access(e) = element.attribute("value"); }};
}

// "1" or "0"; only exactly "1" reads as true.
template <typename Entry, typename Access>
list_field<Entry> flag_field(const std::string& name, Access access)
{
    return {name,
            [name, access](xml_element& parent, const Entry& e) { add_value_element(parent, name, access(e) ? "1" : "0"); },
            [access](const xml_element& element, Entry& e) { access(e) = element.attribute("value") == "1"; }};
}

template <typename Entry, typename Access>
list_field<Entry> number_field(const std::string& name, Access access)
{
    return {name,
            [name, access](xml_element& parent, const Entry& e) {
                add_value_element(parent, name, std::to_string(static_cast<std::int32_t>(access(e))));
            },
            [access](const xml_element& element, Entry& e) { access(e) = read_decimal_int32(element.attribute("value")); }};
}

// A COLORREF as six upper-case hexadecimal digits, red first.
template <typename Entry, typename Access>
list_field<Entry> colour_field(const std::string& name, Access access)
{
    return {name, [name, access](xml_element& parent, const Entry& e) { add_value_element(parent, name, colour_to_hex(access(e))); },
            [access](const xml_element& element, Entry& e) { access(e) = hex_to_colour(element.attribute("value")); }};
}

// A user mask, written as hostmask::to_string gives it and read with
// read_stored_mask (case mapping rfc1459); the case mapping is not stored.
template <typename Entry, typename Access>
list_field<Entry> mask_field(const std::string& name, Access access)
{
    return {name, [name, access](xml_element& parent, const Entry& e) { add_value_element(parent, name, access(e).to_string()); },
            [access](const xml_element& element, Entry& e) { access(e) = read_stored_mask(element.attribute("value")); }};
}

// Multi-line text (scripts): an element with one "line" child per non-empty
// line; a second such element in a file appends its lines.
template <typename Entry, typename Access>
list_field<Entry> lines_field(const std::string& name, Access access)
{
    return {name, [name, access](xml_element& parent, const Entry& e) { add_line_elements(parent.add_child(name), access(e)); },
            [access](const xml_element& element, Entry& e) { access(e) += read_line_elements(element); }};
}

// The entry element of one entry, appended to parent.
template <typename Entry>
xml_element& write_entry(xml_element& parent, const list_format<Entry>& format, const Entry& entry)
{
    xml_element& element = parent.add_child(format.entry_name);
    for (const list_field<Entry>& field : format.fields) field.write(element, entry);
    return element;
}

// An entry from its element: the defaults, then every child that names a field,
// in document order. Children with other names are skipped.
template <typename Entry>
Entry read_entry(const xml_element& element, const list_format<Entry>& format)
{
    Entry entry = format.defaults;
    for (const auto& child : element.children) {
        for (const list_field<Entry>& field : format.fields) {
            if (child->name == field.name) {
                field.read(*child, entry);
                break;
            }
        }
    }
    return entry;
}

// The whole list as a document in the shared form.
template <typename List>
xml_document list_document(const List& list, const list_format<typename List::entry_type>& format)
{
    xml_document document;
    document.root.name = format.root_name;
    for (const auto& element : list.entries()) write_entry(document.root, format, List::entry_of(element));
    return document;
}

// What a list does to an entry read from its file before the entry is appended.
template <typename Entry>
using loaded_entry_fix = std::function<void(Entry&)>;

// Appends one entry per entry element below root (the root's own name does not
// matter), as loaders do: no duplicate rule, no event.
template <typename List>
void read_list(const xml_element& root, List& list, const list_format<typename List::entry_type>& format,
               const loaded_entry_fix<typename List::entry_type>& fix = {})
{
    const typename List::loading_scope loading(list);
    for (const auto& child : root.children) {
        if (child->name != format.entry_name) continue;
        typename List::entry_type entry = read_entry(*child, format);
        if (fix) fix(entry);
        list.append_loaded(std::move(entry));
    }
}
