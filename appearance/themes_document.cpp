/*
 * Turns a theme_manager into an XML tree and back. Writing walks the list in order, so the tree
 * keeps that order. Reading refills the manager through clear_themes and append_loaded, which send
 * no events; observers hear only of set_current_theme.
 */
#include "appearance/themes_document.h"

#include <string>

#include "appearance/appearance_form.h"
#include "foundation/xml/xml_values.h"

namespace {

const xml_element* first_child_named(const xml_element& parent, const std::string& name)
{
    for (const auto& child : parent.children) {
        if (child->name == name) return &*child;
    }
    return nullptr;
}

}  // namespace

xml_document themes_document(const theme_manager& manager)
{
    xml_document document;
    document.root.name = "themes";
    add_value_element(document.root, "default", manager.current_theme().name);
    for (const theme& t : manager.theme_list()) {
        xml_element& element = document.root.add_child("theme");
        add_value_element(element, "name", t.name);
        write_appearance_xml(element, t);
    }
    return document;
}

void read_themes(const xml_element& root, theme_manager& manager)
{
    const xml_element* default_element = first_child_named(root, "default");
    bool cleared = false;
    bool made_current = false;
    for (const auto& child : root.children) {
        if (child->name != "theme") continue;
        // Clearing leaves current_ at the end of the list, so current_theme() must not be called
        // from here until a theme is made current.
        if (!cleared) {
            manager.clear_themes();
            cleared = true;
        }
        theme t;
        if (const xml_element* name = first_child_named(*child, "name")) t.name = name->attribute("value");
        read_appearance_xml(*child, t);
        const theme& loaded = manager.append_loaded(t);
        // For themes A, B, A and default A this matches twice; set_current_theme searches by name,
        // so both calls pick the first A.
        if (default_element && default_element->attribute("value") == loaded.name) {
            manager.set_current_theme(loaded);
            made_current = true;
        }
    }
    if (cleared && !made_current) manager.set_current_theme(manager.theme_list().front());
}
