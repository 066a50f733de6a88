/*
 * Loads and saves the per-window settings and the themes as XML in a test data folder, and checks
 * what is left in memory and on disk. A test puts a file in place or leaves it out, runs the
 * loader with a prepared answer to its question, then compares the result code, the table or theme
 * list, the question numbers collected in asked, and the file's bytes. Damaged files are the main
 * case: yes resets the file, while no keeps both the file and whatever was read before the damage.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "appearance/appearances_file.h"
#include "appearance/themes_file.h"
#include "support/data_folder_test.h"
#include "support/xml_text.h"

namespace {

// The two numbers differ, so a loader that asked the other file's question would show up in asked.
constexpr unsigned themes_question = 149;
constexpr unsigned appearances_question = 151;

// Cut inside the third entry, after its first option.
const char* const damaged_appearances =
    "<appearances>\r\n"
    "\t<entry server_group=\"Net\" window_name=\"#one\">\r\n\t\t<encoding value=\"1\" />\r\n\t</entry>\r\n"
    "\t<entry server_group=\"Net\" window_name=\"#two\" />\r\n"
    "\t<entry server_group=\"Net\" window_name=\"#three\">\r\n\t\t<show_joins value=\"0\" />\r\n"
    "\t\t<encoding val";

// Cut inside the second theme, after its name. The default names the first theme, which is
// complete.
const char* const damaged_themes =
    "<themes>\r\n\t<default value=\"Night\" />\r\n\t<theme>\r\n\t\t<name value=\"Night\" />\r\n"
    "\t\t<BackgroundColour value=\"000000\" />\r\n\t</theme>\r\n\t<theme>\r\n\t\t<name value=\"Cut\" />\r\n"
    "\t\t<FontHei";

class appearance_file_test : public data_folder_test {
protected:
    // A damaged file in place, no older copy of it, nothing asked yet.
    void write_damaged(const wchar_t* name, const std::string& content)
    {
        // The damaged cases run in a loop within one test and share the folder. Without this
        // cleanup, a question or a .damaged copy from the case before would count for the next.
        asked.clear();
        DeleteFileW((path(name) + L".damaged").c_str());
        write(name, content);
    }
};

// The list follows the table's own order, not the file's: the damaged file has #one, #two, #three,
// but the tests expect #one, #three, #two.
std::vector<std::string> keys(const window_settings_table& table)
{
    std::vector<std::string> out;
    for (const auto& [key, settings] : table)
        out.push_back(key.server_group + "/" + std::string(key.window_name.data(), key.window_name.size()));
    return out;
}

std::vector<std::string> names(const theme_manager& manager)
{
    std::vector<std::string> out;
    for (const theme& t : manager.theme_list()) out.push_back(t.name);
    return out;
}

TEST_F(appearance_file_test, AppearancesSurviveALoadAndASaveByteForByte)
{
    write(L"appearances.xml", golden("appearances_quirks.xml"));
    window_settings_table table;
    // This key is not in the file. Looking it up before the load checks that nothing from before
    // is carried over: the count below must be that of the file's entries.
    table.lookup({"stale", "record"});
    EXPECT_EQ(load_appearances_xml(data_folder(), table, question(true), appearances_question),
              list_load_result::loaded);
    EXPECT_EQ(table.size(), 6u);
    EXPECT_TRUE(save_appearances_xml(data_folder(), table));
    // The expected bytes are a separate file from the one loaded, so what the save writes is
    // compared with its own form and not with the input.
    EXPECT_EQ(read(L"appearances.xml"), golden("appearances_quirks_saved.xml"));
    EXPECT_TRUE(asked.empty());
}

TEST_F(appearance_file_test, MissingAppearancesAskNothingAndWriteNothing)
{
    window_settings_table table;
    table.lookup({"stale", "record"});
    EXPECT_EQ(load_appearances_xml(data_folder(), table, question(true), appearances_question),
              list_load_result::missing);
    EXPECT_TRUE(table.empty());
    // Loading must not create the file; only the save that follows does, and an empty table gives
    // a bare root element.
    EXPECT_EQ(listing(), L"");
    EXPECT_TRUE(save_appearances_xml(data_folder(), table));
    EXPECT_EQ(read(L"appearances.xml"), "<appearances/>");
}

TEST_F(appearance_file_test, DamagedAppearancesAsk)
{
    const struct {
        const char* what;
        // The answer given to the loader's question; nothing means there is nobody to ask, which
        // must end the same way as no.
        std::optional<bool> answer;
        list_load_result result;
        std::vector<std::string> keys;
        std::string file_after;
    } cases[] = {
        {"yes", true, list_load_result::damaged_reset, {}, "<appearances/>"},
        {"no", false, list_load_result::damaged_kept, {"Net/#one", "Net/#three", "Net/#two"}, damaged_appearances},
        {"nobody to ask", std::nullopt, list_load_result::damaged_kept, {"Net/#one", "Net/#three", "Net/#two"},
         damaged_appearances},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_damaged(L"appearances.xml", damaged_appearances);

        window_settings_table table;
        EXPECT_EQ(load_appearances_xml(data_folder(), table, question(c.answer), appearances_question), c.result);
        EXPECT_EQ(keys(table), c.keys);
        // With nobody to ask, no question is recorded either.
        EXPECT_EQ(asked, c.answer ? std::vector<unsigned>{appearances_question} : std::vector<unsigned>{});
        EXPECT_EQ(read(L"appearances.xml"), c.file_after);
        // The copy is made only when the file is reset; a file that is kept stays in place
        // unchanged.
        EXPECT_EQ(exists(L"appearances.xml.damaged"), c.result == list_load_result::damaged_reset);
        if (c.result == list_load_result::damaged_kept) {
            // The third entry was cut in its second option, so only show_joins, with the value 0,
            // is known to have been read whole.
            const window_settings& three = table.lookup({"Net", "#three"});
            EXPECT_FALSE(three.show_joins.front()) << "what was read before the damage";
            EXPECT_EQ(table.lookup({"Net", "#one"}).encoding.front(), 1);
        }
    }
}

// A file another program holds open is not "missing": the caller must not
// save over it with an empty table.
TEST_F(appearance_file_test, AppearancesHeldElsewhereAreUnreadable)
{
    write(L"appearances.xml", golden("appearances_quirks.xml"));
    // A share mode of 0 makes every other attempt to open the file fail while this handle is open,
    // although the file exists.
    const HANDLE held = CreateFileW(path(L"appearances.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    window_settings_table table;
    table.lookup({"stale", "record"});
    EXPECT_EQ(load_appearances_xml(data_folder(), table, question(true), appearances_question),
              list_load_result::unreadable);
    // The handle must be closed before the file is read back below, or that read would fail as
    // well.
    CloseHandle(held);
    // The table is emptied here just as for a missing file, so only the result code tells the
    // caller that settings still exist on disk.
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(read(L"appearances.xml"), golden("appearances_quirks.xml"));
}

TEST_F(appearance_file_test, MissingThemesLeaveTheBuiltInThemeCurrent)
{
    theme_manager manager;
    // The load must bring the list back to the one built-in theme, so the duplicate has to be gone
    // afterwards.
    manager.add_theme(theme(), false);  // a second theme of the built-in name
    EXPECT_EQ(load_themes_xml(data_folder(), manager, question(true), themes_question), list_load_result::missing);
    ASSERT_EQ(names(manager), std::vector<std::string>{"Default"});
    // Addresses are compared: the current theme must be the list's own element, not a copy or a
    // leftover of the removed one.
    EXPECT_EQ(&manager.current_theme(), &manager.theme_list().front());
    EXPECT_EQ(listing(), L"");
}

TEST_F(appearance_file_test, ThemesSurviveASaveAndALoad)
{
    theme_manager manager;
    theme night;
    night.name = "Night";
    night.background_colour = 0;
    night.category_styles[category_normal].text_colour = make_colour(192, 192, 192);
    manager.add_theme(night, true);
    // Replaces the built-in theme in first place, so the list is Day, then Night, with Night
    // current. Having the second theme current shows that the choice is really saved and not just
    // taken from the front.
    manager.change_theme(manager.theme_list().front(), [] {
        theme day;
        day.name = "Day";
        return day;
    }());
    EXPECT_TRUE(save_themes_xml(data_folder(), manager));
    EXPECT_EQ(read(L"themes.xml"), golden("themes_second_current_saved.xml"));

    theme_manager loaded;
    EXPECT_EQ(load_themes_xml(data_folder(), loaded, question(true), themes_question), list_load_result::loaded);
    EXPECT_EQ(loaded.theme_list(), manager.theme_list());
    EXPECT_EQ(loaded.current_theme().name, "Night");
    EXPECT_TRUE(asked.empty());
}

TEST_F(appearance_file_test, DamagedThemesAsk)
{
    const struct {
        const char* what;
        std::optional<bool> answer;
        list_load_result result;
        std::vector<std::string> names;
    } cases[] = {
        {"yes", true, list_load_result::damaged_reset, {"Default"}},
        {"no", false, list_load_result::damaged_kept, {"Night", "Cut"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_damaged(L"themes.xml", damaged_themes);

        theme_manager manager;
        EXPECT_EQ(load_themes_xml(data_folder(), manager, question(c.answer), themes_question), c.result);
        EXPECT_EQ(names(manager), c.names);
        // After a reset that is the built-in theme; otherwise it is Night, which the file names as
        // its default ahead of the damage.
        EXPECT_EQ(manager.current_theme().name, c.names.front());
        EXPECT_EQ(asked, std::vector<unsigned>{themes_question});
        if (c.result == list_load_result::damaged_reset) {
            // The reset writes the built-in theme to themes.xml at once and keeps the damaged
            // bytes in the copy beside it.
            EXPECT_EQ(read(L"themes.xml"), golden("themes_built_in_saved.xml"));
            EXPECT_EQ(read(L"themes.xml.damaged"), damaged_themes);
        } else {
            EXPECT_EQ(read(L"themes.xml"), damaged_themes);
            // Night's colour, 000000 in the file, was read before the cut.
            EXPECT_EQ(manager.current_theme().background_colour, 0u);
        }
    }
}

}  // namespace
