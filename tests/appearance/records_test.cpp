/*
 * Checks the plain records behind window appearance: the default look, the per-window settings
 * whose options can be unset, and the ordered table that finds settings by server group and window
 * name. An option behaves like a container of at most one value, so the tests use empty, size,
 * front and clear on it. Copies, assignments and swaps are compared option by option, and a
 * fallback value stands in where an option is unset. The key's ordering decides which names share
 * one record in the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appearance/appearance.h"
#include "appearance/window_settings.h"
#include "appearance/window_settings_table.h"

namespace {

TEST(Appearance, DefaultsAreTheBuiltInLook)
{
    const appearance look;
    EXPECT_EQ(look.font_face, "Arial");
    EXPECT_EQ(look.font_height, -11);
    EXPECT_EQ(look.font_charset, 0);
    // The array takes its size from text_category_count. Extra rows would not compile, while a
    // category without a row here would be compared with colour 0 and style 0.
    const struct {
        colour_ref colour;
        std::int32_t style;
    } categories[text_category_count] = {
        {0x000000, 1}, {0x9900CC, 1}, {0x0066FF, 1}, {0xCC6600, 1}, {0x663300, 1},
        {0x009900, 1}, {0x000080, 1}, {0xFFCC33, 1}, {0x003366, 1}, {0x808080, 4},
    };
    for (int i = 0; i < text_category_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(look.category_styles[i].text_colour, categories[i].colour);
        EXPECT_EQ(look.category_styles[i].font_style, categories[i].style);
    }
    EXPECT_FALSE(look.outline);
    EXPECT_FALSE(look.shadow);
    EXPECT_EQ(look.outline_colour, 0xFFFFFFu);
    EXPECT_EQ(look.shadow_colour, 0xFFFFFFu);
    EXPECT_EQ(look.background_colour, 0xFFFFFFu);
    EXPECT_EQ(look.background_image, "");
    EXPECT_EQ(look.background_image_position, 5);
}

// Gives one flag per option, true when it is set, so a whole record can be compared with 14 false
// values. A new option needs a flag here and a higher count in the tests that compare.
std::vector<bool> set_options(const window_settings& s)
{
    return {!s.on_desktop.empty(),
            !s.display_toolbar.empty(),
            !s.display_statusbar.empty(),
            !s.placement.empty(),
            !s.display.empty(),
            !s.encoding.empty(),
            !s.alignment.empty(),
            !s.formatting.empty(),
            !s.paragraph_spacing_before.empty(),
            !s.paragraph_spacing_after.empty(),
            !s.paragraph_same_style_no_space.empty(),
            !s.show_joins.empty(),
            !s.show_parts.empty(),
            !s.show_quits.empty()};
}

TEST(WindowSettings, OptionsSetReplaceUnsetAndCopyWhole)
{
    EXPECT_EQ(set_options(window_settings()), std::vector<bool>(14, false));

    window_settings s;
    s.alignment = option<alignment_mode>(3);
    // Assigning replaces the value instead of adding a second one, also when the new value equals
    // the old.
    s.alignment = option<alignment_mode>(2);
    s.alignment = option<alignment_mode>(2);
    EXPECT_EQ(s.alignment.size(), 1u);
    EXPECT_EQ(s.alignment.front(), 2);

    s.encoding = option<encoding_mode>(7);  // outside the table: kept as it is
    // Leaves the position unset inside a placement that is itself set, so the copy has to keep
    // both levels apart.
    window_placement size_only;
    size_only.size = option<window_size>({640, 480});
    size_only.zoomed = true;
    s.placement = option<window_placement>(size_only);

    window_settings copy(s);
    EXPECT_EQ(copy.encoding.front(), 7);
    EXPECT_TRUE(copy.placement.front().position.empty());
    EXPECT_EQ(copy.placement.front().size.front(), (window_size{640, 480}));
    EXPECT_TRUE(copy.placement.front().zoomed);

    // Assignment takes the source's state: an option it lacks becomes unset.
    window_settings target;
    target.encoding = option<encoding_mode>(1);
    // An option set to false still counts as set, so the assignment below has something to clear
    // here.
    target.show_joins = option<bool>(false);
    target = window_settings();
    EXPECT_EQ(set_options(target), std::vector<bool>(14, false));

    // Going through a reference makes this a self-assignment without writing s = s. Clearing the
    // old values before copying would lose the 7.
    const window_settings& same = s;
    s = same;
    EXPECT_EQ(s.encoding.front(), 7);
    s.encoding.clear();
    // Clearing an option that is already unset has to leave it unset.
    s.encoding.clear();
    EXPECT_TRUE(s.encoding.empty());
}

// Faces beyond and within the short-string buffer: a value moved bytewise
// instead of copied shows up under the address sanitizer.
TEST(WindowSettings, DisplayOptionCopiesItsStrings)
{
    appearance long_face;
    long_face.font_face = std::string(40, 'L');
    long_face.background_image = std::string(60, 'p');
    appearance short_face;
    short_face.font_face = "Ssh";

    window_settings s;
    // The short face comes first, so the long one is assigned over an existing value. Replacing it
    // once more after the copy shows that the copy holds strings of its own.
    s.display = option<appearance>(short_face);
    s.display = option<appearance>(long_face);
    window_settings copy = s;
    s.display = option<appearance>(short_face);
    const window_settings& same = copy;
    copy = same;
    EXPECT_EQ(copy.display.front(), long_face);
    EXPECT_EQ(s.display.front().font_face, "Ssh");
    swap(s.display, copy.display);
    EXPECT_EQ(s.display.front(), long_face);
    EXPECT_EQ(copy.display.front(), short_face);
}

TEST(WindowSettings, EffectiveValueFallsBackWhenUnset)
{
    window_settings s;
    EXPECT_EQ(effective(s.formatting, 2), 2);
    s.formatting = option<formatting_mode>(0);
    // The value 0 wins over the fallback 2: what counts is whether the option is set, not whether
    // its value is zero.
    EXPECT_EQ(effective(s.formatting, 2), 0);

    appearance current;
    current.font_face = "Current";
    // The addresses are equal because the fallback itself is returned by reference, so it has to
    // outlive the use of the result.
    EXPECT_EQ(&effective(s.display, current), &current);
    s.display = option<appearance>(appearance());
    EXPECT_EQ(effective(s.display, current).font_face, "Arial");
}

TEST(WindowKey, OrdersGroupsByByteAndNamesIgnoringCase)
{
    // Both directions are tested, and two false results mean one and the same key. Folding matters
    // for "#a" and "#B": as raw bytes 97 is greater than 66, but folded, a comes before b. As
    // signed bytes 0xE9 is -23 and sorts before a (97); as unsigned it is 233 and sorts after it.
    const struct {
        window_key a, b;
        bool a_first, b_first;
    } cases[] = {
        {{"Net", "#chan"}, {"Net", "#CHAN"}, false, false},  // one key
        {{"Net", "#chan"}, {"net", "#chan"}, true, false},
        {{"Net", "#ab"}, {"Net", "#abc"}, true, false},
        {{"Net", "#a"}, {"Net", "#B"}, true, false},
        {{"", ""}, {"", "a"}, true, false},
        {{"", ""}, {"\x01", ""}, true, false},
        {{"Net", "\xE9t\xE9"}, {"Net", "a"}, true, false},  // signed bytes in names
        {{"a", "x"}, {"\xE9", "x"}, true, false},           // unsigned in groups
        {{"Net", "[x]"}, {"Net", "{x}"}, true, false},      // only A-Z fold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.server_group + "/" + std::string(c.a.window_name.data(), c.a.window_name.size()));
        EXPECT_EQ(c.a < c.b, c.a_first);
        EXPECT_EQ(c.b < c.a, c.b_first);
    }
}

TEST(WindowSettingsTable, LookupInsertsOnceAndKeepsTheFirstSpelling)
{
    window_settings_table table;
    EXPECT_TRUE(table.empty());
    // A missing key is inserted with every option unset, and the returned reference leads to the
    // stored record, so changes through it stay in the table.
    window_settings& record = table.lookup({"Net", "#Chan"});
    EXPECT_EQ(set_options(record), std::vector<bool>(14, false));
    record.show_joins = option<bool>(true);

    window_settings& again = table.lookup({"Net", "#chan"});
    EXPECT_EQ(&again, &record);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(std::string(table.begin()->first.window_name.data(), 5), "#Chan");
    // Group names keep their case, so this is a second record. It sorts after the first, since N
    // (78) comes before n (110).
    table.lookup({"net", "#chan"});
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.begin()->first.server_group, "Net");

    table.clear();
    EXPECT_TRUE(table.empty());
}

}  // namespace
