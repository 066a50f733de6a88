// The settings record in the registry: defaults, round trips and stored values
// of the wrong type or out of range.

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <string>

#include "app/app_test_support.h"
#include "app/settings_store.h"
#include "foundation/text_conversion.h"
#include "framework/registry_key.h"
#include "model/settings.h"

namespace {

using app_test::scoped_profile;
using app_test::test_app;

// A field's value as text: decimal for numbers, 0 or 1 for flags.
std::string value_text(const settings& options, const setting_field& field)
{
    // The kind says which of the field's member pointers applies, so it has to be tested before
    // one is used on the record.
    switch (field.kind) {
    case setting_kind::int32: return std::to_string(options.*field.int32_member);
    case setting_kind::boolean: return options.*field.bool_member ? "1" : "0";
    case setting_kind::text: return options.*field.text_member;
    }
    // Reached only for a kind outside the three above; an empty text then shows up as a mismatch
    // in most comparisons.
    return {};
}

class SettingsStore : public testing::Test {
protected:
    // Runs once both members exist and before the test body, so the registry key is set before a
    // test loads or saves.
    SettingsStore() { app.SetRegistryKey(L"Ombrix Software"); }

    // Declared before app, so it is built first and destroyed last, and the application lives
    // wholly within the profile.
    scoped_profile profile;
    test_app app;
};

TEST_F(SettingsStore, AFirstRunGetsEveryDefault)
{
    // The default log folder lies in this test's own profile, so its expected value has to be
    // worked out at run time.
    const std::string log_folder = utf16_to_utf8(profile.data_folder()) + "logs";
    // The rows follow the order of settings_table(), because they are compared by position below.
    // A new setting needs its row at the same place as in the table.
    const std::pair<const char*, std::string> expected[] = {
        {"FormatEncoding", "0"}, {"FormatAlignment", "0"}, {"FormatBufferSize", "1000"}, {"FormatColours", "2"},
        {"FormatParagraphSpacingBefore", "0"}, {"FormatParagraphSpacingAfter", "0"},
        {"FormatParagraphSameStyleNoSpace", "0"}, {"AutoJoinStartupConnect", "0"}, {"Logging", "1"},
        {"DisplayTimestamps", "0"}, {"TimestampFormat", "[%H%:%M%] "}, {"OwnQuitMessage", ""},
        {"JoinMessage", "%N% has joined %C%"}, {"KickMessage", "%N1% kicks %N2% from %C% (%R%)"},
        {"NicknameMessage", "%O% is now known as %N%"}, {"PartMessage", "%N% has left %C%"},
        {"QuitMessage", "%N% has quit IRC (%R%)"}, {"ReplyMessage", "* %M%"},
        {"SelfJoinMessage", "Now talking in %C%..."}, {"SelfKickMessage", "%N% kicks you from %C% (%R%)"},
        {"SelfNicknameMessage", "You are now known as %N%"}, {"TopicAuthorMessage", "Set by %N% on %D%"},
        {"TopicChangeMessage", "%N% changes topic to '%T%'"}, {"TopicMessage", "Topic is '%T%'"},
        {"ActionMessage", "%N% %M%"}, {"ModeMessage", "%N% sets mode %M%"},
        {"CtcpMessage", "%N% sent a CTCP %R% request"}, {"NormalMessage", "<%N%> %M%"},
        {"NoticeMessage", "%NO%%M%"}, {"NoticeOrigin", "<<%N%>> "}, {"ShowJoinMessage", "1"},
        {"ShowKickMessage", "1"}, {"ShowNicknameMessage", "1"}, {"ShowPartMessage", "1"}, {"ShowQuitMessage", "1"},
        {"ShowSelfJoinMessage", "1"}, {"ShowSelfKickMessage", "1"}, {"ShowSelfNicknameMessage", "1"},
        {"ShowTopicAuthorMessage", "1"}, {"ShowTopicChangeMessage", "1"}, {"ShowTopicMessage", "1"},
        {"ShowActionMessage", "1"}, {"ShowModeMessage", "1"}, {"ShowCtcpMessage", "0"}, {"ShowNormalMessage", "1"},
        {"ShowNoticeMessage", "1"}, {"FloodPrevention", "1"}, {"FloodPreventionDelay", "500"},
        {"OpenNewWindowIconized", "0"}, {"OpenNewWindowOnDesktop", "0"}, {"OpenNewServerWindowOnDesktop", "0"},
        {"RememberWindowIconized", "1"}, {"RememberWindowPos", "1"}, {"MainWindowPlacement", ""},
        {"NotifyPopupPosition", ""}, {"DisplayTabs", "1"}, {"DisableTabs", "0"}, {"DisplayToolBar", "1"},
        {"DisplayStatusBar", "1"}, {"DisplayMonitor", "0"}, {"DisplayExplorer", "0"}, {"MonitorSort", "0"},
        {"MonitorHeight", "128"}, {"MonitorTreeWidth", "196"}, {"MonitorColumnWidths", "100,100,100,800"},
        {"ExplorerSort", "0"}, {"ExplorerWidth", "196"}, {"FlashWindow", "1"}, {"Language", ""},
        {"DccBasePort", "4200"}, {"CloseTabOn", "0"}, {"ReconnectEnabled", "1"}, {"ReconnectServer", "1"},
        {"ReconnectRetries", "3"}, {"DisconnectTimeout", "120"}, {"LogfileDirectory", log_folder},
    };
    // Fatal, because the loop below indexes the expected rows by table position and would run past
    // their end if the table were longer.
    ASSERT_EQ(std::size(expected), settings_table().size());

    settings options;
    // Many text defaults are empty, as a fresh record's texts may be. Filling them first makes a
    // text that loading skipped show up as "not loaded" instead of passing.
    for (const setting_field& field : settings_table())
        if (field.kind == setting_kind::text) options.*field.text_member = "not loaded";
    load_settings(options);
    std::size_t index = 0;
    for (const setting_field& field : settings_table()) {
        EXPECT_STREQ(field.name, expected[index].first) << "record order";
        EXPECT_EQ(value_text(options, field), expected[index].second) << field.name;
        ++index;
    }
    EXPECT_TRUE(app_test::settings_values().empty()) << "loading writes nothing";
}

TEST_F(SettingsStore, EdgeValuesRoundTripAsDwordsAndStrings)
{
    settings options;
    int index = 0;
    // The index counts all fields, not those of one kind, so a field's value depends on its place
    // in the table. FormatBufferSize is third, index 2, and is given -1, which within_range must
    // raise to its lower limit of 100.
    const std::int32_t numbers[] = {INT_MIN, INT_MAX, -1, 0, 7};
    // Texts as the program holds them: what the user typed, in its narrow form.
    const std::string texts[] = {"", "a\\nb\\r\\nc", utf16_to_utf8(L"\u00DCni \u2713 \U0001F600"), "%N% 100%"};
    for (const setting_field& field : settings_table()) {
        switch (field.kind) {
        // Within what the pages accept: loading brings anything else into it.
        case setting_kind::int32: options.*field.int32_member = within_range(field, numbers[index % 5]); break;
        case setting_kind::boolean: options.*field.bool_member = index % 2 == 0; break;
        case setting_kind::text:
            // The log folder gets a fixed path because an empty one would load as the default
            // folder and not come back as saved. The other texts are normalised first, since
            // loading may rewrite a value such as the column widths.
            options.*field.text_member =
                field.text_source == text_default::log_folder ? "C:\\logs\\" : normalised(field, texts[index % 4]);
            break;
        }
        ++index;
    }
    save_settings(options);

    // Reading the registry directly checks the stored form itself; a round trip alone would also
    // pass if saving and loading shared the same wrong type.
    const auto key = fw::registry_key::open(HKEY_CURRENT_USER, app_test::settings_key);
    for (const setting_field& field : settings_table()) {
        DWORD type = 0;
        const std::wstring name = utf8_to_utf16(field.name);
        // Without a data buffer the call reports just the type, which is all that is needed here.
        ASSERT_EQ(RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, nullptr), ERROR_SUCCESS)
            << field.name;
        EXPECT_EQ(type, field.kind == setting_kind::text ? DWORD{REG_SZ} : DWORD{REG_DWORD}) << field.name;
        if (field.kind == setting_kind::boolean) {
            EXPECT_EQ(*key.read_dword(name.c_str()), options.*field.bool_member ? 1u : 0u) << field.name;
        }
    }
    // As the loop found a value for each field, a matching total shows that nothing else was
    // written. A new setting changes this number along with the first-run list.
    EXPECT_EQ(app_test::settings_values().size(), 76u);

    settings loaded;
    load_settings(loaded);
    // Comparing field by field names the setting that differs; the comparison of whole records
    // after it gives no such hint.
    for (const setting_field& field : settings_table())
        EXPECT_EQ(value_text(loaded, field), value_text(options, field)) << field.name;
    EXPECT_TRUE(loaded == options);
}

TEST_F(SettingsStore, StoredValuesLoadAsFoundWithinThePagesLimitsAndOnlyMissingOnesTakeDefaults)
{
    app_test::write_setting(L"FormatAlignment", DWORD{7});
    // Saving writes flags as 0 or 1, but 2 still has to load as true.
    app_test::write_setting(L"ShowCtcpMessage", DWORD{2});
    app_test::write_setting(L"ReconnectRetries", L"5");   // a string where a number belongs
    app_test::write_setting(L"Language", DWORD{1});        // a number where a text belongs
    app_test::write_setting(L"JoinMessage", L"");
    app_test::write_setting(L"LogfileDirectory", L"");

    settings options;
    load_settings(options);
    EXPECT_EQ(options.FormatAlignment, 7);
    EXPECT_TRUE(options.ShowCtcpMessage);
    // The stored text "5" is not converted: a value of the wrong type counts as missing, so the
    // default 3 applies. Language, stored as a number, falls back in the same way.
    EXPECT_EQ(options.ReconnectRetries, 3);
    EXPECT_EQ(options.Language, "");
    EXPECT_EQ(options.JoinMessage, "") << "an empty template stays empty";
    // Nothing was stored for this one, so it takes its default, unlike JoinMessage, which was
    // stored empty and stays so.
    EXPECT_EQ(options.KickMessage, "%N1% kicks %N2% from %C% (%R%)");
    EXPECT_EQ(options.LogfileDirectory, utf16_to_utf8(profile.data_folder()) + "logs")
        << "an empty log folder is the default one";
}

TEST_F(SettingsStore, ANumberOutsideWhatItsPageOrDragAcceptsLoadsAtTheNearestLimit)
{
    // The stored value is unsigned, as the registry has it, and the loaded one signed, as the
    // record has it. MonitorTreeWidth stored as 0x80000000 is therefore the lowest negative number
    // and loads as 64, where an unsigned reading would give 256.
    struct limit_case {
        const wchar_t* name;
        DWORD stored;
        std::int32_t loaded;
    };
    const limit_case cases[] = {
        {L"FormatBufferSize", 99, 100},         {L"FormatBufferSize", 100, 100},
        {L"FormatBufferSize", 10000, 10000},    {L"FormatBufferSize", 10001, 10000},
        {L"FormatBufferSize", 0xFFFFFFFF, 100},
        // Signed as the record holds it: 0xFFFFFFFF is -1, below the page's 0,
        // and a paced line goes out at once rather than never.
        {L"FloodPreventionDelay", 0xFFFFFFFF, 0}, {L"FloodPreventionDelay", 0x80000000, 0},
        {L"FloodPreventionDelay", 0, 0},          {L"FloodPreventionDelay", 0x7FFFFFFF, 0x7FFFFFFF},
        {L"ReconnectRetries", 0, 1},            {L"ReconnectRetries", 1000, 1000},
        {L"ReconnectRetries", 1001, 1000},      {L"ReconnectRetries", 0xFFFFFFFF, 1},
        {L"DisconnectTimeout", 29, 30},         {L"DisconnectTimeout", 3600, 3600},
        {L"DisconnectTimeout", 3601, 3600},     {L"DisconnectTimeout", 0xFFFFFFFF, 30},
        // A pane's size as the drag of its edge gives it: a huge explorer would hide the chat.
        {L"ExplorerWidth", 0x7FFFFFFF, 256},    {L"ExplorerWidth", 0, 64},
        {L"ExplorerWidth", 0xFFFFFFFF, 64},     {L"ExplorerWidth", 200, 200},
        {L"MonitorHeight", 5000, 256},          {L"MonitorHeight", 63, 64},
        {L"MonitorTreeWidth", 0x80000000, 64},  {L"MonitorTreeWidth", 257, 256},
        // No page limits these: kept as stored.
        {L"FormatAlignment", 7, 7},             {L"DccBasePort", 0xFFFFFFFF, -1},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.name) + " " + std::to_string(c.stored));
        // Each case overwrites the value of its name and leaves those of earlier cases in place,
        // which does no harm because just the named field is compared.
        app_test::write_setting(c.name, c.stored);
        // A new record for each case, so that a result left from the case before cannot pass for
        // this one.
        settings options;
        load_settings(options);
        // Finding the field by its name gives the member to read, so the cases need no member
        // pointer of their own.
        const setting_field* field = find_setting(utf16_to_utf8(c.name));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(options.*field->int32_member, c.loaded);
    }
}

TEST_F(SettingsStore, MonitorColumnWidthsLoadAsFourUsableWidths)
{
    struct widths_case {
        const wchar_t* stored;
        const char* loaded;
    };
    // A number out of range goes to the nearest limit, while a field that is no number takes its
    // column's default. In "99999999999,5,,", the first becomes 8192, the second 16, and the two
    // empty fields 100 and 800.
    const widths_case cases[] = {
        {L"100,100,100,800", "100,100,100,800"},
        {L"60,x,70,80", "60,100,70,80"},  // one bad field takes its column's default, not 0
        {L"0,0,0,0", "16,16,16,16"},
        {L"99999999999,5,,", "8192,16,100,800"},
        {L"", "100,100,100,800"},
    };
    for (const widths_case& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.stored));
        app_test::write_setting(L"MonitorColumnWidths", c.stored);
        settings options;
        load_settings(options);
        EXPECT_EQ(options.MonitorColumnWidths, c.loaded);
        // What is saved back loads unchanged.
        save_settings(options);
        // Loading into a second record shows that the corrected text is stable: once saved, it is
        // not changed again by the next load.
        settings again;
        load_settings(again);
        EXPECT_EQ(again.MonitorColumnWidths, c.loaded);
    }
}

}  // namespace
