/*
 * Writes an appearance as child elements and reads it back, both through the single field list in
 * visit_form. For writing, one form_writer goes through the list once and appends an element per
 * field. For reading, every child element gets its own form_reader and a full pass through the
 * list, in which only the field of the same name is stored.
 */
#include "appearance/appearance_form.h"

#include <string>

#include "appearance/xml_numbers.h"
#include "foundation/text_conversion.h"
#include "foundation/xml/xml_values.h"

namespace {

// Indexed by text_category, like category_styles: a name out of step with the enum would put a
// colour in another category.
constexpr const char* text_colour_names[text_category_count] = {
    "NormalTextColour", "ActionTextColour", "JoinTextColour",  "PartTextColour",  "QuitTextColour",
    "NoticeTextColour", "KickTextColour",   "ModeTextColour",  "OtherTextColour", "HyperlinkTextColour",
};
// Same index order as the colour names, since visit_form pairs the two arrays by one index.
constexpr const char* font_style_names[text_category_count] = {
    "NormalFontStyle", "ActionFontStyle", "JoinFontStyle", "PartFontStyle",  "QuitFontStyle",
    "NoticeFontStyle", "KickFontStyle",   "ModeFontStyle", "OtherFontStyle", "HyperlinkFontStyle",
};

// The form, in its order: each field goes to the visitor by its encoding. One
// list serves reading and writing, so the two never disagree.
template <typename Appearance, typename Visitor>
void visit_form(Appearance& look, Visitor& visit)
{
    // Appearance is deduced as const for writing and as mutable for reading, so the same calls
    // hand the writer values and the reader fields to fill.
    visit.text("FontFaceName", look.font_face);
    visit.decimal("FontHeight", look.font_height);
    visit.charset("FontCharSet", look.font_charset);
    // Colour and style alternate per category. These 20 elements, with the 3 before and the 7
    // after, make the 30 of the form.
    for (int i = 0; i < text_category_count; ++i) {
        visit.colour(text_colour_names[i], look.category_styles[i].text_colour);
        visit.decimal(font_style_names[i], look.category_styles[i].font_style);
    }
    visit.exact_flag("Outline", look.outline);
    visit.colour("OutlineColour", look.outline_colour);
    visit.exact_flag("Shadow", look.shadow);
    visit.colour("ShadowColour", look.shadow_colour);
    visit.colour("BackgroundColour", look.background_colour);
    visit.text("BackgroundImage", look.background_image);
    visit.decimal("BackgroundImagePosition", look.background_image_position);
}

// Visitor that appends one element per call, so the order of calls in visit_form is the order in
// the XML.
struct form_writer {
    xml_element& parent;

    void text(const char* name, const std::string& value) { add_value_element(parent, name, value); }
    void decimal(const char* name, std::int32_t value) { add_value_element(parent, name, std::to_string(value)); }
    void charset(const char* name, std::uint8_t value) { add_value_element(parent, name, std::to_string(value)); }
    void colour(const char* name, colour_ref value) { add_value_element(parent, name, colour_to_hex(value)); }
    void exact_flag(const char* name, bool value) { add_value_element(parent, name, flag_text(value)); }
};

// Stores the value of one element in the field of its name.
struct form_reader {
    const xml_element& element;

    const std::string* value_of(const char* name) const
    {
        // Null means that the element has another name; an element of the right name gives a
        // pointer even when its value is empty, and the field is then overwritten.
        return element.name == name ? &element.attribute("value") : nullptr;
    }

    void text(const char* name, std::string& field)
    {
        if (const std::string* value = value_of(name)) field = *value;
    }
    void decimal(const char* name, std::int32_t& field)
    {
        if (const std::string* value = value_of(name)) field = read_decimal_int32(*value);
    }
    void charset(const char* name, std::uint8_t& field)
    {
        if (const std::string* value = value_of(name)) field = read_charset(*value);
    }
    void colour(const char* name, colour_ref& field)
    {
        if (const std::string* value = value_of(name)) field = hex_to_colour(*value);
    }
    // Outline and shadow are on only for exactly 1.
    void exact_flag(const char* name, bool& field)
    {
        // A number such as 2 therefore turns the flag off, rather than counting as true because it
        // is not zero.
        if (const std::string* value = value_of(name)) field = read_decimal_int32(*value) == 1;
    }
};

}  // namespace

void write_appearance_xml(xml_element& parent, const appearance& look)
{
    form_writer writer{parent};
    visit_form(look, writer);
}

void read_appearance_xml(const xml_element& parent, appearance& look)
{
    for (const auto& child : parent.children) {
        // The names in the list are all different, so a child changes at most one field, and an
        // unknown one passes through without effect.
        form_reader reader{*child};
        visit_form(look, reader);
    }
}
