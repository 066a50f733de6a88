/*
 * Keeps identities sorted by nick and converts them to and from XML, together with the nick of the
 * default one. That nick travels beside the entries as an extra element under the root, so writing
 * and reading each handle it in a separate step after the list itself.
 */
#include "model/identity_list.h"

identity& identity_list::add(const identity& values)
{
    return append(values);
}

void identity_list::keep_order()
{
    // std::list::sort is a stable merge sort that relinks nodes, so references stay valid.
    mutable_entries().sort([](const identity& a, const identity& b) { return a.nick < b.nick; });
}

// Each field pairs a writer with a reader under one element name, so a change to either half has
// to be matched in the other.
const list_format<identity>& identity_format()
{
    static const list_format<identity> format{
        "identities",
        "identity",
        identity{},
        {
            text_field<identity>("nick", [](auto& i) -> auto& { return i.nick; }),
            text_field<identity>("name", [](auto& i) -> auto& { return i.name; }),
            text_field<identity>("email", [](auto& i) -> auto& { return i.email; }),
            flag_field<identity>("invisible", [](auto& i) -> auto& { return i.invisible; }),
            {"last_server_used",
             [](xml_element& parent, const identity& i) {
                 xml_element& element = parent.add_child("last_server_used");
                 element.add_attribute("group", i.last_server_used.server_group);
                 element.add_attribute("name", i.last_server_used.server_name);
             },
             [](const xml_element& element, identity& i) {
                 i.last_server_used = {element.attribute("group"), element.attribute("name")};
             }},
            {"alternate_nick",
             [](xml_element& parent, const identity& i) {
                 // One element per nick, in order; the reader appends one nick for each element,
                 // which restores the same sequence.
                 for (const std::string& nick : i.alternate_nicks) add_value_element(parent, "alternate_nick", nick);
             },
             [](const xml_element& element, identity& i) { i.alternate_nicks.push_back(element.attribute("value")); }},
        }};
    return format;
}

xml_document identities_document(const identity_list& list, const std::string& default_nick)
{
    xml_document document = list_document(list, identity_format());
    add_value_element(document.root, "default", default_nick);
    return document;
}

void read_identities(const xml_element& root, identity_list& list, std::string& default_nick)
{
    read_list(root, list, identity_format());
    // Runs through all children without stopping, so the last "default" wins, and default_nick
    // keeps its incoming value when there is none.
    for (const auto& child : root.children) {
        if (child->name == "default") default_nick = child->attribute("value");
    }
}

// The result points into the list and is valid only while that entry exists. With nicks "ann" and
// "bob", a saved "bob" gives bob and false, while "Bob" matches nothing exactly and gives ann and
// true.
default_identity_pick pick_default_identity(const identity_list& list, const std::string& saved_nick)
{
    for (const identity& i : list.entries()) {
        if (i.nick == saved_nick) return {&i, false};
    }
    if (list.empty()) return {};
    return {&list.entries().front(), true};
}
