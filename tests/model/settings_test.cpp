// The settings record and its table, and handing the options to the engine.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "irc/irc_message.h"
#include "irc/message_format.h"
#include "model/engine_settings.h"
#include "model/monitor_columns.h"
#include "model/settings.h"

namespace {

// Gives every field a value no other field has, through the table.
void mark_every_field(settings& options)
{
    // Numbers start at 1001 and count every entry, boolean and text ones too, so a second walk
    // over the table can work out each entry's number again.
    int serial = 1000;
    for (const setting_field& field : settings_table()) {
        ++serial;
        switch (field.kind) {
        case setting_kind::int32: options.*field.int32_member = serial; break;
        case setting_kind::boolean: options.*field.bool_member = !(options.*field.bool_member); break;
        case setting_kind::text: options.*field.text_member = field.name; break;
        }
    }
}

TEST(SettingsTable, NamesEveryFieldOnceAndReachesItsOwnMember)
{
    std::set<std::string> names;
    for (const setting_field& field : settings_table()) EXPECT_TRUE(names.insert(field.name).second) << field.name;
    // A field added to the table has to raise this count.
    EXPECT_EQ(names.size(), 76u);

    // Two entries on one member would leave the first one's mark overwritten.
    settings marked;
    mark_every_field(marked);
    const settings defaults;
    int serial = 1000;
    for (const setting_field& field : settings_table()) {
        ++serial;
        switch (field.kind) {
        case setting_kind::int32: EXPECT_EQ(marked.*field.int32_member, serial) << field.name; break;
        case setting_kind::boolean:
            // Two entries on one boolean member would have flipped it twice, back to its default,
            // and fail here.
            EXPECT_NE(marked.*field.bool_member, defaults.*field.bool_member) << field.name;
            break;
        case setting_kind::text: EXPECT_EQ(marked.*field.text_member, field.name) << field.name; break;
        }
        // Compares addresses: the lookup must return the table's own entry, not an equal one.
        EXPECT_EQ(find_setting(field.name), &field);
    }
    EXPECT_EQ(find_setting("NoSuchSetting"), nullptr);
}

TEST(SettingsTable, EqualityAndCopiesCoverEveryField)
{
    const settings defaults;
    for (const setting_field& field : settings_table()) {
        // One field changes at a time, so a member that the comparison leaves out is caught by
        // name.
        settings changed = defaults;
        switch (field.kind) {
        case setting_kind::int32: ++(changed.*field.int32_member); break;
        case setting_kind::boolean: changed.*field.bool_member = !(changed.*field.bool_member); break;
        case setting_kind::text: changed.*field.text_member += "x"; break;
        }
        EXPECT_FALSE(changed == defaults) << field.name;
        // The copy starts from the defaults and is then assigned. A member the assignment missed
        // would keep its default and, with equality just shown to notice it, compare unequal.
        settings copy;
        copy = changed;
        EXPECT_TRUE(copy == changed) << field.name;
    }
}

TEST(SettingsRecord, StartsWithTheDefaultsThatNeedNoResources)
{
    const settings options;
    EXPECT_EQ(options.FormatBufferSize, 1000);
    EXPECT_EQ(options.FormatColours, 2);
    EXPECT_TRUE(options.Logging);
    EXPECT_FALSE(options.ShowCtcpMessage);
    EXPECT_EQ(options.FloodPreventionDelay, 500);
    EXPECT_EQ(options.MonitorTreeWidth, 196);
    EXPECT_EQ(options.DccBasePort, 4200);
    EXPECT_EQ(options.ReconnectServer, 1);
    EXPECT_EQ(options.TimestampFormat, "[%H%:%M%] ");
    EXPECT_EQ(options.MonitorColumnWidths, "100,100,100,800");
    // String-table defaults and the log folder come only with a resource module
    // and a profile.
    EXPECT_EQ(options.JoinMessage, "");
    EXPECT_EQ(options.LogfileDirectory, "");
    // With no folder stored, the accessor gives the empty text back unchanged.
    EXPECT_EQ(options.logfile_directory(), options.LogfileDirectory);
}

TEST(EngineSettings, DisplayTextsGetRealLineBreaksButTheQuitReasonStaysAsStored)
{
    for (const message_display_text& text : message_display_texts())
        EXPECT_NE(find_setting(std::string(text.setting_name)), nullptr) << text.setting_name;

    // Applying the settings writes globals, so they are saved here and put back at the end. The
    // checks in between must stay EXPECTs: a failing ASSERT would leave the test before the
    // restore.
    const message_display_settings saved = message_display;
    const std::string saved_quit = own_quit_message;

    settings options;
    // The stored text holds a backslash and a letter, two characters; applying it turns each such
    // pair into one control character.
    options.NormalMessage = "<%N%>\\r\\n%M%";
    options.NoticeOrigin = "\\n-%N%- ";
    options.TimestampFormat = "[%H%]\\n";
    options.JoinMessage = "";
    options.OwnQuitMessage = "bye\\nfor now";
    options.DisplayTimestamps = true;
    apply_display_settings(options);

    EXPECT_EQ(message_display.normal_message, "<%N%>\r\n%M%");
    EXPECT_EQ(message_display.notice_origin, "\n-%N%- ");
    EXPECT_EQ(message_display.timestamp_format, "[%H%]\n");
    EXPECT_EQ(message_display.join_message, "");
    EXPECT_TRUE(message_display.display_timestamps);
    EXPECT_EQ(own_quit_message, "bye\\nfor now");

    message_display = saved;
    own_quit_message = saved_quit;
}

TEST(MonitorColumnWidths, EveryStoredTextGivesFourUsableWidthsThatFormatBackUnchanged)
{
    struct widths_case {
        const char* stored;
        monitor_column_widths widths;
    };
    // Empty fields are skipped, and missing ones take the default of their position: 100, 100, 100
    // and 800. So does a field that isn't digits alone, even for a sign or a space. Numbers are
    // held to 16 to 8192, and a fifth is ignored. 18446744073709551617 is 2^64 + 1: wrapped to 64
    // bits it would read as 1 and give 16, so the expected 8192 shows that overflow goes to the
    // upper bound.
    const widths_case cases[] = {
        {"100,100,100,800", {100, 100, 100, 800}},
        {"50,60", {50, 60, 100, 800}},
        {",,50,,60,", {50, 60, 100, 800}},
        {"50,6O,70,80", {50, 100, 70, 80}},  // a letter O: that field alone takes its default
        {"-5,+5, 5,5 ", {100, 100, 100, 800}},
        {"0,15,16,17", {16, 16, 16, 17}},
        {"8192,8193,18446744073709551617,99999999999999999999999", {8192, 8192, 8192, 8192}},
        {"1,2,3,4,5", {16, 16, 16, 16}},
        {"", {100, 100, 100, 800}},
    };
    for (const widths_case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(parse_monitor_column_widths(c.stored), c.widths);
        const std::string written = format_monitor_column_widths(c.widths);
        EXPECT_EQ(parse_monitor_column_widths(written), c.widths);
        // Normalising equals parsing and writing again: "50,60" becomes "50,60,100,800".
        EXPECT_EQ(normalise_monitor_column_widths(c.stored), written);
    }
    // Writing applies the same bounds, so widths that didn't come from the parser are brought into
    // range too.
    EXPECT_EQ(format_monitor_column_widths({0, -1, 9000, 300}), "16,16,8192,300");
    EXPECT_EQ(format_monitor_column_widths(default_monitor_column_widths), default_monitor_column_widths_text);
}

}  // namespace
