/*
 * Turns the window settings table into an XML tree and back, with visit_options as the one list of
 * options for both directions. Writing visits each record once with an options_writer, which skips
 * the options that are not set. Reading visits the list once per child element with an
 * option_reader, which sets the option of that name. The display option is handed on to the
 * appearance form, and placement is kept in attributes of its own element.
 */
#include "appearance/appearances_document.h"

#include <string>

#include "appearance/appearance_form.h"
#include "appearance/xml_numbers.h"
#include "foundation/xml/xml_values.h"

namespace {

// The options in their order; the names are the element names.
template <typename Settings, typename Visitor>
void visit_options(Settings& settings, Visitor& visit)
{
    // The method called here decides the encoding, so an option added to this list is both written
    // and read. Its name must differ from the others, since the reader would otherwise set two
    // options from one element.
    visit.flag("on_desktop", settings.on_desktop);
    visit.flag("display_toolbar", settings.display_toolbar);
    visit.flag("display_statusbar", settings.display_statusbar);
    visit.placement("placement", settings.placement);
    visit.display("display", settings.display);
    visit.number("encoding", settings.encoding);
    visit.number("alignment", settings.alignment);
    visit.number("formatting", settings.formatting);
    visit.number("paragraph_spacing_before", settings.paragraph_spacing_before);
    visit.number("paragraph_spacing_after", settings.paragraph_spacing_after);
    visit.flag("paragraph_same_style_no_space", settings.paragraph_same_style_no_space);
    visit.flag("show_joins", settings.show_joins);
    visit.flag("show_parts", settings.show_parts);
    visit.flag("show_quits", settings.show_quits);
}

// Appends an element for every option that is set.
struct options_writer {
    xml_element& entry;

    void flag(const char* name, const option<bool>& o)
    {
        // The test is for a value, not for true: an option set to false is still written, since it
        // differs from one that is not set.
        if (!o.empty()) add_value_element(entry, name, flag_text(o.front()));
    }
    void number(const char* name, const option<std::int32_t>& o)
    {
        if (!o.empty()) add_value_element(entry, name, std::to_string(o.front()));
    }
    void display(const char* name, const option<appearance>& o)
    {
        // The appearance goes in whole, including fields that equal the defaults; there is no
        // option per field.
        if (!o.empty()) write_appearance_xml(entry.add_child(name), o.front());
    }
    void placement(const char* name, const option<window_placement>& o)
    {
        // A placement that is set always gives an element with iconic and zoomed, even if it holds
        // neither position nor size.
        if (o.empty()) return;
        const window_placement& p = o.front();
        xml_element& element = entry.add_child(name);
        // Position and size are independent: a placement with only a size has cx and cy but no x
        // or y, and the reader then leaves the position empty.
        if (!p.position.empty()) {
            element.add_attribute("x", std::to_string(p.position.front().x));
            element.add_attribute("y", std::to_string(p.position.front().y));
        }
        if (!p.size.empty()) {
            element.add_attribute("cx", std::to_string(p.size.front().cx));
            element.add_attribute("cy", std::to_string(p.size.front().cy));
        }
        element.add_attribute("iconic", flag_text(p.iconic));
        element.add_attribute("zoomed", flag_text(p.zoomed));
    }
};

// Sets the option that one child element of an entry names.
struct option_reader {
    const xml_element& element;

    const std::string* value_of(const char* name) const
    {
        return element.name == name ? &element.attribute("value") : nullptr;
    }

    void flag(const char* name, option<bool>& o)
    {
        // The option becomes set whatever the text says, so a value read as false still counts as
        // the window's own.
        if (const std::string* value = value_of(name)) o = option<bool>(read_number_flag(*value));
    }
    void number(const char* name, option<std::int32_t>& o)
    {
        if (const std::string* value = value_of(name)) o = option<std::int32_t>(read_decimal_int32(*value));
    }
    void display(const char* name, option<appearance>& o)
    {
        if (element.name != name) return;
        // Starts from the default look, not from what the option held, so elements missing inside
        // display get default values and a second display element replaces the first entirely.
        appearance look;
        read_appearance_xml(element, look);
        o = option<appearance>(look);
    }
    // A coordinate pair counts only when its first attribute is there and not
    // empty; the second then defaults to 0.
    void placement(const char* name, option<window_placement>& o)
    {
        if (element.name != name) return;
        const auto number = [this](const char* attribute) { return read_decimal_int32(element.attribute(attribute)); };
        window_placement p;
        // The test is on the text, not the number: x="0" counts as a position, and x="10" without
        // y gives (10, 0), while y alone gives none.
        if (!element.attribute("x").empty()) p.position = option<window_point>(window_point{number("x"), number("y")});
        if (!element.attribute("cx").empty()) p.size = option<window_size>(window_size{number("cx"), number("cy")});
        p.iconic = read_number_flag(element.attribute("iconic"));
        p.zoomed = read_number_flag(element.attribute("zoomed"));
        // Stored even when the element has no attributes, so an empty placement element still sets
        // the option.
        o = option<window_placement>(p);
    }
};

}  // namespace

xml_document appearances_document(const window_settings_table& table)
{
    xml_document document;
    document.root.name = "appearances";
    for (const auto& [key, settings] : table) {
        // Added before it is known whether the record has anything to write. It is then the last
        // child of the root, so the pop_back below removes exactly this one, after which the
        // reference must not be used.
        xml_element& entry = document.root.add_child("entry");
        entry.add_attribute("server_group", key.server_group);
        entry.add_attribute("window_name", std::string(key.window_name.data(), key.window_name.size()));
        options_writer writer{entry};
        visit_options(settings, writer);
        // A record of nothing but defaults says nothing a missing one would
        // not: a crowd's conversations would fill the file with them.
        if (entry.children.empty()) document.root.children.pop_back();
    }
    return document;
}

void read_appearances(const xml_element& root, window_settings_table& table)
{
    for (const auto& entry : root.children) {
        if (entry->name != "entry") continue;
        // A reference into the table, so the options read below go straight into the record.
        window_settings& settings =
            table.lookup(window_key(entry->attribute("server_group"), entry->attribute("window_name")));
        // Without this reset, options of an earlier entry with the same key would show through
        // wherever this one leaves them out.
        settings = window_settings();
        for (const auto& child : entry->children) {
            // One reader per child: the whole option list is tried against its name, and a child
            // that matches none changes nothing.
            option_reader reader{*child};
            visit_options(settings, reader);
        }
    }
}
