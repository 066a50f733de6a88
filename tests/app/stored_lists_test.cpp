// Start-up on a prepared profile: every list is read from its own file, nothing
// is written while loading, a damaged file asks its own question in turn; and
// the end of the program writes appearances.xml only when it may.

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_test_support.h"
#include "appearance/appearances_file.h"
#include "foundation/desktop.h"
#include "foundation/text_conversion.h"
#include "framework/ui_hooks.h"
#include "framework/wnd.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "model/ignore_list.h"
#include "model/list_matching.h"
#include "services/macro_list.h"

namespace {

using namespace app_test;

std::string one_entry(const std::string& root, const std::string& fields)
{
    return "<" + root + ">\r\n\t<entry>" + fields + "</entry>\r\n</" + root + ">\r\n";
}

struct list_file {
    const wchar_t* name;
    std::string content;
    unsigned question;
    // What start-up made of the file, compared with `loaded`.
    std::function<std::string(test_app&)> read_back;
    std::string loaded;
};

std::string count(std::size_t n)
{
    return std::to_string(n);
}

// In the order start-up reads them.
std::vector<list_file> list_files()
{
    return {
        {L"identities.xml",
         "<identities>\r\n\t<identity>\r\n\t\t<nick value=\"Ann\" />\r\n\t</identity>\r\n"
         "\t<default value=\"Ann\" />\r\n</identities>\r\n",
         IDS_IDENTITIES_DAMAGED, [](test_app& app) { return app.core().default_identity().nick; }, "Ann"},
        {L"themes.xml",
         "<themes>\r\n\t<default value=\"Night\" />\r\n\t<theme>\r\n\t\t<name value=\"Night\" />\r\n"
         "\t</theme>\r\n</themes>\r\n",
         149, [](test_app& app) { return app.GetCurrentTheme().name; }, "Night"},
        {L"appearances.xml",
         "<appearances>\r\n\t<entry server_group=\"Net\" window_name=\"#chat\">"
         "<show_joins value=\"0\" /></entry>\r\n</appearances>\r\n",
         151,
         [](test_app& app) {
             const option<bool>& joins = app.window_settings_table.lookup(window_key("Net", "#CHAT")).show_joins;
             return joins.empty() ? std::string("unset") : count(joins.front());
         },
         "0"},
        {L"favorites.xml",
         "<favorites>\r\n\t<folder name=\"Work\">\r\n\t\t<favorite server_group=\"Net\" server_name=\"*\" "
         "nick_name=\"Ann\" name=\"#work\" type=\"0\" />\r\n\t</folder>\r\n</favorites>\r\n",
         IDS_FAVOURITES_DAMAGED, [](test_app& app) { return count(app.favourites_menu().items().size()); }, "2"},
        {L"auto_join_list.xml", one_entry("auto_join_list", "<channel value=\"#chat\" />"), IDS_AUTO_JOIN_DAMAGED,
         [](test_app& app) { return count(app.core().auto_join_list().size()); }, "1"},
        {L"connection_scripts.xml", one_entry("connection_scripts", "<script><line>join #a</line></script>"),
         IDS_SCRIPTS_DAMAGED, [](test_app& app) { return count(app.core().connection_scripts().size()); }, "1"},
        {L"ignore_list.xml", one_entry("ignore_list", "<user value=\"*!*@spam.example\" />"),
         IDS_IGNORE_LIST_DAMAGED, [](test_app& app) { return count(app.core().ignore_list().size()); }, "1"},
        {L"notify_list.xml", one_entry("notify_list", "<user value=\"bob\" />"), IDS_NOTIFY_LIST_DAMAGED,
         [](test_app& app) { return count(app.core().notify_list().size()); }, "1"},
        {L"auto_mode_list.xml", one_entry("auto_mode_list", "<user value=\"bob!*@*\" />"), IDS_AUTO_MODE_DAMAGED,
         [](test_app& app) { return count(app.core().auto_mode_list().size()); }, "1"},
        {L"macros.xml", one_entry("macros", "<macro value=\"/hi\" /><script><line>say hi</line></script>"),
         IDS_MACROS_DAMAGED, [](test_app& app) { return count(app.core().macros().contains("/HI")); }, "1"},
        {L"keywords.xml", one_entry("keywords", "<keyword value=\"quill\" />"), IDS_KEYWORDS_DAMAGED,
         [](test_app& app) { return count(app.keyword_list.contains("Quill")); }, "1"},
    };
}

std::wstring load_text(unsigned id)
{
    CString text;
    text.LoadString(id);
    return text.str();
}

class StoredLists : public testing::Test {
protected:
    StoredLists()
    {
        create_directories_w(data);
        // Logs elsewhere, so the data folder holds only what the test put there.
        write_setting(L"LogfileDirectory", (profile.root() + L"logs").c_str());
        write_file(data + L"servers.dat", "{Net}{One}{irc.one.example:6667}\r\n");
    }

    // Writes the files, starts and checks that none of them changed.
    void start_on(const std::vector<list_file>& files)
    {
        for (const list_file& file : files) write_file(data + file.name, file.content);
        const std::wstring before = folder_listing(data);
        ASSERT_TRUE(app.start());
        EXPECT_EQ(folder_listing(data), before);
        for (const list_file& file : files) EXPECT_EQ(read_file(data + file.name), file.content) << file.name;
    }

    scoped_profile profile;
    const std::wstring data = profile.data_folder();
    test_app app;
};

TEST_F(StoredLists, EveryListIsReadFromItsFileAndNothingIsWritten)
{
    const std::vector<list_file> files = list_files();
    start_on(files);
    EXPECT_TRUE(app.boxes.empty());
    for (const list_file& file : files) EXPECT_EQ(file.read_back(app), file.loaded) << file.name;
}

TEST_F(StoredLists, EachDamagedFileAsksItsOwnQuestionInTurnAndNoKeepsIt)
{
    std::vector<list_file> files = list_files();
    std::vector<std::wstring> questions;
    for (list_file& file : files) {
        file.content = "<" + utf16_to_utf8(file.name) + "><entry>";
        questions.push_back(load_text(file.question));
    }
    start_on(files);

    std::vector<std::wstring> asked;
    for (const shown_box& box : app.boxes) {
        asked.push_back(box.text);
        EXPECT_EQ(box.type, UINT{MB_YESNO | MB_ICONQUESTION});
    }
    EXPECT_EQ(asked, questions);
}

TEST_F(StoredLists, AListFileHeldElsewhereAtStartIsNeverOverwrittenAndTheChangeIsReported)
{
    const list_file ignores = list_files()[6];
    const std::wstring file = data + ignores.name;
    write_file(file, ignores.content);
    const HANDLE held =
        CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(app.start());
    CloseHandle(held);
    EXPECT_EQ(app.core().ignore_list().size(), 0u);

    app.core().ignore_list().add({"Net", "*"}, read_stored_mask("troll"));
    EXPECT_EQ(app.core().ignore_list().size(), 1u);
    EXPECT_EQ(read_file(file), ignores.content);
    pump_until(app, [&] { return !app.boxes.empty(); });
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_NE(app.boxes[0].text.find(L"ignore_list.xml"), std::wstring::npos);
}

TEST_F(StoredLists, AKeywordsFileHeldElsewhereAtStartIsNotOverwrittenByTheKeywordManager)
{
    const list_file keywords = list_files().back();
    const std::wstring file = data + keywords.name;
    write_file(file, keywords.content);
    const HANDLE held =
        CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(app.start());
    CloseHandle(held);

    // The manager's New, with "carol" typed into the keyword editor.
    fw::ui_hooks hooks = fw::current_ui_hooks();
    hooks.modal_dialog = [](CWnd& dialog, UINT template_id) -> INT_PTR {
        if (template_id == IDD_MANAGE_KEYWORDS) dialog.SendMessage(WM_COMMAND, IDC_NEW);
        if (template_id == IDD_EDIT_KEYWORD) {
            SetDlgItemTextW(dialog.GetSafeHwnd(), IDC_KEYWORD, L"carol");
            dialog.SendMessage(WM_COMMAND, IDOK);
        }
        return IDCANCEL;
    };
    const fw::scoped_ui_hooks answering(std::move(hooks));
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_KEYWORDS);

    EXPECT_TRUE(app.keyword_list.contains("carol"));
    EXPECT_EQ(read_file(file), keywords.content);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_NE(app.boxes[0].text.find(L"keywords.xml"), std::wstring::npos);
}

std::vector<std::string> saved_keys(const std::wstring& data)
{
    window_settings_table table;
    EXPECT_EQ(load_appearances_xml(utf16_to_utf8(data), table, {}, 0), list_load_result::loaded);
    std::vector<std::string> keys;
    for (const auto& [key, settings] : table)
        keys.push_back(key.server_group + "/" + std::string(key.window_name.data(), key.window_name.size()));
    return keys;
}

struct exit_case {
    const char* name;
    bool file_before;
    bool held_at_start;
    bool damaged;  // cut short, and the user keeps it (the question answered No)
    std::optional<std::vector<std::string>> saved;  // nothing: the file is left as it was
};

class AppearancesAtExit : public StoredLists, public testing::WithParamInterface<exit_case> {};

TEST_P(AppearancesAtExit, AreSavedUnlessTheFileCouldNotBeReadWhole)
{
    const exit_case& c = GetParam();
    const std::wstring file = data + L"appearances.xml";
    const std::string whole = list_files()[2].content;
    const std::string before = c.damaged ? whole.substr(0, whole.size() / 2) : whole;
    if (c.file_before) write_file(file, before);
    const HANDLE held = c.held_at_start ? CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                      FILE_ATTRIBUTE_NORMAL, nullptr)
                                        : INVALID_HANDLE_VALUE;
    ASSERT_TRUE(app.start());
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(app.boxes.size(), c.damaged ? 1u : 0u);

    app.window_settings_table.lookup(window_key("Net", "#new")).show_quits = option<bool>(true);
    app.end();
    if (c.saved)
        EXPECT_EQ(saved_keys(data), *c.saved);
    else
        EXPECT_EQ(read_file(file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AppearancesAtExit,
    testing::Values(exit_case{"NoFile", false, false, false, std::vector<std::string>{"Net/#new"}},
                    exit_case{"Read", true, false, false, std::vector<std::string>{"Net/#chat", "Net/#new"}},
                    exit_case{"HeldElsewhereAtStart", true, true, false, std::nullopt},
                    exit_case{"DamagedAndKept", true, false, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
