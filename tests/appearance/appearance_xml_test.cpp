/*
 * Checks that the appearances and themes XML reads and writes as expected, against golden files
 * and small inline documents. A test parses text into an element tree, reads that into a
 * window_settings_table, an appearance or a theme_manager and checks values there; several then
 * write the result back and compare the whole text. read_one and read_option_flag hang a single
 * value in a tiny tree, so number rules can be tried without a file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appearance/appearance_form.h"
#include "appearance/appearances_document.h"
#include "appearance/themes_document.h"
#include "support/xml_text.h"

namespace {

// Two keys match when neither is less than the other, so the lookup follows the ordering of
// window_key rather than the spelling alone. A miss fails the test yet still returns a reference,
// to a static record of defaults that outlives the call.
const window_settings& record(const window_settings_table& table, const std::string& group, const std::string& name)
{
    for (const auto& [key, settings] : table) {
        if (!(key < window_key(group, name)) && !(window_key(group, name) < key)) return settings;
    }
    ADD_FAILURE() << "no record for " << group << "/" << name;
    static const window_settings none{};
    return none;
}

TEST(AppearancesXml, EveryQuirkLoadsAndSavesAsWritten)
{
    window_settings_table table;
    read_appearances(parsed(golden("appearances_quirks.xml")).root, table);
    EXPECT_EQ(written(appearances_document(table)), golden("appearances_quirks_saved.xml"));

    // "empty" has no option: read, but a record of defaults is not written.
    ASSERT_EQ(table.size(), 6u);
    // Two entries of one key: the first spelling, the later options only.
    const window_settings& chan = record(table, "Net", "#CHAN");
    // An option is empty when no element stated it; otherwise front() is its value. Position and
    // size inside a placement work the same way.
    EXPECT_TRUE(chan.show_joins.empty());
    EXPECT_EQ(chan.encoding.front(), 7);
    EXPECT_TRUE(chan.on_desktop.front());
    EXPECT_EQ(chan.formatting.front(), 2147483647);

    const window_settings& unnamed = record(table, "", "");
    EXPECT_FALSE(unnamed.on_desktop.front()) << "an element without value sets its option";
    EXPECT_EQ(unnamed.alignment.front(), 0);

    const window_placement& size_only = record(table, "net", "#chan").placement.front();
    EXPECT_TRUE(size_only.position.empty());
    EXPECT_EQ(size_only.size.front(), (window_size{640, 480}));
    // The literal is split because a hex escape takes in all hex digits that follow, and the c of
    // "cole" is one.
    EXPECT_EQ(record(table, "Net", "\xE9" "cole").placement.front().position.front(), (window_point{-8, 0}));

    // The second "display" alone counts, from the default appearance.
    const appearance& look = record(table, "\xE9t\xE9", "A").display.front();
    EXPECT_EQ(look.font_face, "Arial");
    EXPECT_EQ(look.font_height, -16);
    EXPECT_EQ(look.font_charset, 44);
    EXPECT_EQ(look.category_styles[category_normal].text_colour, make_colour(255, 128, 0));
    EXPECT_FALSE(look.outline) << "Outline is on for exactly 1";
    EXPECT_TRUE(look.shadow);
    EXPECT_EQ(look.background_image, "C:\\img\\a&b.png");
    EXPECT_EQ(look.background_image_position, 9);
}

TEST(AppearancesXml, AnEmptyTableIsABareRoot)
{
    EXPECT_EQ(written(appearances_document(window_settings_table())), "<appearances/>");
}

// One element of the form, read into a default appearance.
appearance read_one(const std::string& element, const std::string& value)
{
    xml_element parent;
    parent.add_child(element).add_attribute("value", value);
    appearance look;
    read_appearance_xml(parent, look);
    return look;
}

// Sends the text through the appearances reader into a yes-or-no option. The entry has no group or
// name, and begin() relies on the reader keeping it even when the option reads as false.
bool read_option_flag(const std::string& value)
{
    xml_document document;
    document.root.add_child("entry").add_child("show_joins").add_attribute("value", value);
    window_settings_table table;
    read_appearances(document.root, table);
    return table.begin()->second.show_joins.front();
}

// Blanks, a plus sign or zeros before the number and letters after it change nothing; "0x1" gives
// 0 because reading stops at the x. An option flag is on for any number but 0, Outline for 1
// alone, so "2" gives true and false.
TEST(AppearancesXml, NumbersReadAsTheFilesWriteThem)
{
    // Numbers beyond 32 bits stop at the nearest limit. The charset keeps the low eight bits of
    // the result: 300 gives 300 - 256 = 44, -1 gives 255, and the smallest number gives 0.
    const struct {
        const char* text;
        std::int32_t number;
        std::uint8_t charset;
        bool option_flag, outline;
    } numbers[] = {
        {"1", 1, 1, true, true},
        {" 1", 1, 1, true, true},
        {"01", 1, 1, true, true},
        {"+1x", 1, 1, true, true},
        {"2", 2, 2, true, false},
        {"-1", -1, 255, true, false},
        {"300", 300, 44, true, false},
        {"", 0, 0, false, false},
        {"abc", 0, 0, false, false},
        {"0x1", 0, 0, false, false},
        {"99999999999", 2147483647, 255, true, false},
        {"-99999999999", -2147483647 - 1, 0, true, false},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(std::string("\"") + n.text + "\"");
        EXPECT_EQ(read_one("FontHeight", n.text).font_height, n.number);
        EXPECT_EQ(read_one("BackgroundImagePosition", n.text).background_image_position, n.number);
        EXPECT_EQ(read_one("FontCharSet", n.text).font_charset, n.charset);
        EXPECT_EQ(read_one("Outline", n.text).outline, n.outline);
        EXPECT_EQ(read_option_flag(n.text), n.option_flag);
    }

    // Colours are hexadecimal, red first, and the low 24 bits count: "1FF0000" loses its leading
    // 1. "80000000" is past the signed 32-bit range and gives white, just as 7FFFFFFF cut to
    // FFFFFF would.
    const struct {
        const char* text;
        colour_ref colour;
    } colours[] = {
        {"FF8000", make_colour(255, 128, 0)}, {"ff8000", make_colour(255, 128, 0)}, {"000080", make_colour(0, 0, 128)},
        {"", 0},                               {"zz", 0},                            {"80000000", white_colour},
        {"1FF0000", make_colour(255, 0, 0)},   {"-1", white_colour},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_one("ShadowColour", c.text).shadow_colour, c.colour);
    }
}

// Writing appends, so the name stays at index 0 and the thirty elements take 1 to 30. The checks
// by index therefore also fix the order in which they are written.
TEST(AppearanceForm, WritesAllThirtyAfterExistingChildren)
{
    xml_document document;
    document.root.name = "theme";
    document.root.add_child("name").add_attribute("value", "first");
    appearance look;
    look.category_styles[category_hyperlink] = {make_colour(0, 0, 128), 15};
    look.font_charset = 255;
    // A difference, because 2147483648 does not fit an int and a plain minus would apply to a
    // wider type.
    look.font_height = -2147483647 - 1;
    write_appearance_xml(document.root, look);

    ASSERT_EQ(document.root.children.size(), 31u);
    EXPECT_EQ(document.root.children[0]->name, "name");
    const auto value = [&](std::size_t i) { return document.root.children[i]->attribute("value"); };
    EXPECT_EQ(document.root.children[2]->name + "=" + value(2), "FontHeight=-2147483648");
    EXPECT_EQ(document.root.children[3]->name + "=" + value(3), "FontCharSet=255");
    EXPECT_EQ(document.root.children[22]->name + "=" + value(22), "HyperlinkTextColour=000080");
    EXPECT_EQ(document.root.children[23]->name + "=" + value(23), "HyperlinkFontStyle=15");

    appearance back;
    read_appearance_xml(document.root, back);
    EXPECT_EQ(back, look);
}

// The first default element selects the theme whose name it spells exactly, wherever the element
// stands; failing that, the first theme is current. So "night" leaves "Day" current, as a missing
// default does, and those two cases share a saved file. A file without a theme leaves the built-in
// one.
TEST(ThemesXml, FilesLoadAndSaveAsWritten)
{
    const struct {
        const char* what;
        const char* file;
        std::vector<std::string> names;
        std::string current;
        const char* saved;
    } cases[] = {
        {"default names the second",
         "<themes><default value=\"Night\"/><theme><name value=\"Day\"/></theme>"
         "<theme><name value=\"Night\"/><BackgroundColour value=\"000000\"/><NormalTextColour value=\"c0c0c0\"/>"
         "</theme></themes>",
         {"Day", "Night"}, "Night", "themes_second_current_saved.xml"},
        {"default names none",
         "<themes><default value=\"night\"/><theme><name value=\"Day\"/></theme>"
         "<theme><name value=\"Night\"/><BackgroundColour value=\"000000\"/><NormalTextColour value=\"C0C0C0\"/>"
         "</theme></themes>",
         {"Day", "Night"}, "Day", "themes_first_current_saved.xml"},
        {"no default", "<x><theme><name value=\"Day\"/></theme><theme><name value=\"Night\"/>"
         "<BackgroundColour value=\"0\"/><NormalTextColour value=\"C0C0C0\"/><junk/></theme></x>",
         {"Day", "Night"}, "Day", "themes_first_current_saved.xml"},
        {"no theme", "<themes><default value=\"Night\"/><name value=\"Night\"/></themes>", {"Default"}, "Default",
         "themes_built_in_saved.xml"},
        {"nameless, FontHeight alone", "<themes><theme><FontHeight value=\"-13\"/></theme></themes>", {""}, "",
         "themes_nameless_saved.xml"},
        {"duplicates, default last",
         "<themes><theme><name value=\"Dup\"/><FontHeight value=\"-12\"/></theme>"
         "<theme><name value=\"Dup\"/><name value=\"Other\"/><FontHeight value=\"-14\"/></theme>"
         "<theme><name value=\"dup\"/></theme><default value=\"Dup\"/><default value=\"dup\"/></themes>",
         {"Dup", "Dup", "dup"}, "Dup", "themes_duplicates_saved.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        theme_manager manager;
        read_themes(parsed(c.file).root, manager);
        std::vector<std::string> names;
        for (const theme& t : manager.theme_list()) names.push_back(t.name);
        EXPECT_EQ(names, c.names);
        // Compared by address, since two themes may both be called "Dup": find_theme must give
        // back the very object that is current.
        EXPECT_EQ(&manager.current_theme(), &*manager.find_theme(manager.current_theme()));
        EXPECT_EQ(manager.current_theme().name, c.current);
        EXPECT_EQ(written(themes_document(manager)), golden(c.saved));
    }
}

}  // namespace
