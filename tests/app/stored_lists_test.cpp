// Start-up on a prepared profile: every list is read from its own file, nothing
// is written while loading, a damaged file asks its own question in turn; and
// the end of the program writes appearances.xml only when it may.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_test_support.h"
#include "appearance/appearances_file.h"
#include "appearance/themes_file.h"
#include "dialogs/themes_page.h"
#include "dialogs/windows_page.h"
#include "foundation/desktop.h"
#include "foundation/text_conversion.h"
#include "framework/property_sheet.h"
#include "framework/ui_hooks.h"
#include "framework/wnd.h"
#include "irc/server_list_file.h"
#include "model/auto_join_list.h"
#include "model/auto_mode_list.h"
#include "model/connection_script_list.h"
#include "model/identity_list.h"
#include "model/ignore_list.h"
#include "model/list_matching.h"
#include "model/notify_list.h"
#include "res/app_ids.h"
#include "res/appearance_ids.h"
#include "res/dialogs_ids.h"
#include "services/favourite_tree.h"
#include "services/keyword_list.h"
#include "services/macro_list.h"
#include "support/scripted_peer.h"

namespace {

using namespace app_test;

// Builds the smallest file with one entry: root "keywords" gives a keywords element around a
// single entry element holding the given fields.
std::string one_entry(const std::string& root, const std::string& fields)
{
    return "<" + root + ">\r\n\t<entry>" + fields + "</entry>\r\n</" + root + ">\r\n";
}

struct list_file {
    const wchar_t* name;
    std::string content;
    // The string resource with the question start-up asks when this file is damaged.
    unsigned question;
    // What start-up made of the file, compared with `loaded`.
    std::function<std::string(test_app&)> read_back;
    std::string loaded;
};

// Takes a bool as well: false becomes 0 and reads "0", which is how show_joins is compared with
// its row.
std::string count(std::size_t n)
{
    return std::to_string(n);
}

// In the order start-up reads them.
std::vector<list_file> list_files()
{
    // The order is part of the data: the test of damaged files expects the questions in this
    // order, and other tests take identities.xml by index 0 and appearances.xml by index 2. A row
    // put in before those moves them.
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
             // Looked up as "#CHAT" though the file says "#chat", for window names match without
             // regard to case. The macro and keyword rows do the same with "/HI" and "Quill". An
             // empty option means that the file set nothing.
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

// Gives every test a data folder prepared before the start, and an application that is built but
// not yet started, so a test can add files and settings first.
class StoredLists : public testing::Test {
protected:
    StoredLists()
    {
        create_directories_w(data);
        // Logs elsewhere, so the data folder holds only what the test put there.
        write_setting(L"LogfileDirectory", (profile.root() + L"logs").c_str());
        // A list of the test's own keeps start-up from copying the shipped one, which would show
        // as a change of the folder.
        write_file(data + L"servers.dat", "{Net}{One}{irc.one.example:6667}\r\n");
    }

    // Writes the files, starts and checks that none of them changed.
    void start_on(const std::vector<list_file>& files)
    {
        for (const list_file& file : files) write_file(data + file.name, file.content);
        // Taken after the files are written, so only what start-up does can alter it. The listing
        // tells of files that came or went, and the comparison of contents below finds one
        // rewritten in place.
        const std::wstring before = folder_listing(data);
        ASSERT_TRUE(app.start());
        EXPECT_EQ(folder_listing(data), before);
        for (const list_file& file : files) EXPECT_EQ(read_file(data + file.name), file.content) << file.name;
    }

    // The order of these members matters: data is computed from profile, so it has to come after
    // it, and app is destroyed first, while the profile still stands.
    scoped_profile profile;
    const std::wstring data = profile.data_folder();
    test_app app;
};

TEST_F(StoredLists, EveryListIsReadFromItsFileAndNothingIsWritten)
{
    const std::vector<list_file> files = list_files();
    start_on(files);
    EXPECT_TRUE(app.boxes.empty());
    // Each row looks through the running program, not at the file, so a list that was skipped in
    // loading cannot pass.
    for (const list_file& file : files) EXPECT_EQ(file.read_back(app), file.loaded) << file.name;
}

TEST_F(StoredLists, EachDamagedFileAsksItsOwnQuestionInTurnAndNoKeepsIt)
{
    std::vector<list_file> files = list_files();
    std::vector<std::wstring> questions;
    for (list_file& file : files) {
        // Two tags opened and none closed, so the file cannot be read to its end whichever list it
        // belongs to.
        file.content = "<" + utf16_to_utf8(file.name) + "><entry>";
        // Gathered in the order of the table, to be compared with the boxes as one sequence: a
        // question missing, repeated or out of turn fails.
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

// The options sheet's page of that kind.
template <class Page>
Page& page_of(CPropertySheet& sheet)
{
    for (int index = 0; index < sheet.GetPageCount(); ++index) {
        if (auto* page = dynamic_cast<Page*>(sheet.GetPage(index))) {
            // A property sheet creates the window of a page when the page is first shown, so it
            // has to be made the active one before its controls can be used.
            sheet.SetActivePage(index);
            return *page;
        }
    }
    // A page that is gone or renamed stops the test here, not at a null reference later.
    throw std::logic_error("no such page");
}

// The Themes page's New, and OK on the options.
void add_theme(test_app& app)
{
    // The two steps are nested. New opens the theme editor, the second step fills it in and closes
    // it, and then the first step goes on to press OK on the sheet. The sheet is matched by 0, the
    // editor by its template.
    with_dialogs(app, ID_OPTIONS,
                 {{0,
                   [](CWnd& window) {
                       auto& sheet = dynamic_cast<CPropertySheet&>(window);
                       press(page_of<CThemesPage>(sheet), IDC_NEW_THEME);
                       sheet.PressButton(PSBTN_OK);
                   }},
                  {IDD_EDIT_THEME, [](CWnd& editor) {
                       set_text(editor, IDC_THEME_NAME, L"Zed");
                       press(editor, IDOK);
                   }}});
}

struct change_case {
    // The file's name, which may be followed by a space and a remark. The tests cut it at the
    // first space, so "themes.xml (damaged and kept)" means themes.xml while staying a case of its
    // own.
    const wchar_t* name;
    // What start-up finds: the file held by another program (opened without
    // sharing), or damaged and kept (the question answered No).
    bool damaged;
    // The program's own way to change what the file holds, as the user does it.
    std::function<void(test_app&)> change;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the case in its messages;
// without it the bytes of the struct would be printed.
void PrintTo(const change_case& c, std::ostream* out)
{
    *out << utf16_to_utf8(c.name);
}

// Every file the program writes into its data folder.
std::vector<change_case> change_cases()
{
    const server_id net{"Net", "*"};
    return {
        {L"identities.xml", false,
         [](test_app& app) {
             // Goes the user's way through the manager and its editor, so the rule is tested where
             // the dialogs save and not just in the model.
             new_through(app, ID_MANAGE_IDENTITIES, IDD_MANAGE_IDENTITIES, IDD_EDIT_IDENTITY, [](CWnd& editor) {
                 set_text(editor, IDC_NICK, L"Zed");
                 set_text(editor, IDC_FULL_NAME, L"Zed Doe");
                 set_text(editor, IDC_EMAIL, L"zed@example.org");
             });
         }},
        {L"servers.dat", false,
         [](test_app& app) {
             new_through(app, ID_MANAGE_SERVERS, IDD_MANAGE_SERVERS, IDD_EDIT_SERVER, [](CWnd& editor) {
                 set_text(editor, IDC_SERVER_ENTRY_NAME, L"Two");
                 set_text(editor, IDC_SERVER_ENTRY_GROUP, L"Net");
                 set_text(editor, IDC_SERVER_ADDRESS, L"irc.two.example");
                 set_text(editor, IDC_SERVER_PORTS, L"6667");
             });
         }},
        {L"favorites.xml", false,
         [](test_app& app) {
             new_through(app, ID_MANAGE_FAVOURITES, IDD_MANAGE_FAVOURITES, IDD_EDIT_FAVOURITE,
                         [](CWnd& editor) { set_text(editor, IDC_CHANNEL, L"#new"); });
         }},
        {L"themes.xml", false, add_theme},
        {L"themes.xml (damaged and kept)", true, add_theme},
        {L"appearances.xml", false,
         [](test_app& app) {
             // A window's own settings, as its window menu leaves them; then Forget.
             app.window_settings_table.lookup(window_key("Net", "#new")).show_quits = option<bool>(true);
             with_dialogs(app, ID_OPTIONS, {{0, [](CWnd& window) {
                 auto& sheet = dynamic_cast<CPropertySheet&>(window);
                 const HWND page = page_of<CWindowsPage>(sheet).GetSafeHwnd();
                 SendDlgItemMessageW(page, IDC_WINDOWS_FORGET, BM_CLICK, 0, 0);
                 // Cancel, so that Forget is the one thing that can have caused a write. With OK
                 // the sheet's own saving could hide whether it did.
                 sheet.PressButton(PSBTN_CANCEL);
             }}});
         }},
        {L"keywords.xml", false,
         [](test_app& app) {
             new_through(app, ID_KEYWORDS, IDD_MANAGE_KEYWORDS, IDD_EDIT_KEYWORD,
                         [](CWnd& editor) { set_text(editor, IDC_KEYWORD, L"carol dave"); });
         }},
        // The lists the model writes after each change; two changes in one go.
        {L"auto_join_list.xml", false,
         [net](test_app& app) {
             // Two changes, while the test expects a single warning: saving has to be gathered, or
             // the warning given once for both.
             app.core().auto_join_list().add(net, "Ann", "#a");
             app.core().auto_join_list().add(net, "Ann", "#b");
         }},
        {L"connection_scripts.xml", false,
         [net](test_app& app) {
             app.core().connection_scripts().add(net, "Ann", "join #a", true);
             app.core().connection_scripts().add({"Other", "*"}, "Ann", "join #b", true);
         }},
        {L"ignore_list.xml", false,
         [net](test_app& app) {
             app.core().ignore_list().add(net, read_stored_mask("troll"));
             app.core().ignore_list().add(net, read_stored_mask("spammer"));
         }},
        {L"notify_list.xml", false,
         [net](test_app& app) {
             // Built field by field because this list takes a whole entry; the two nicks again
             // make two changes for one warning.
             for (const char* nick : {"amy", "bea"}) {
                 notify_entry watched;
                 watched.server = net;
                 watched.user = read_stored_mask(nick);
                 app.core().notify_list().add_entry(watched);
             }
         }},
        {L"auto_mode_list.xml", false,
         [net](test_app& app) {
             app.core().auto_mode_list().add(net, read_stored_mask("amy"), "#a", auto_mode_type::op, "");
             app.core().auto_mode_list().add(net, read_stored_mask("bea"), "#a", auto_mode_type::voice, "");
         }},
        {L"macros.xml", false,
         [](test_app& app) {
             app.core().macros().add("hey", "", "say hey", true);
             app.core().macros().add("bye", "", "say bye", true);
         }},
    };
}

TEST(StoredFileTable, NamesEveryFileTheProgramWrites)
{
    const std::set<std::string_view> table(stored_files::names.begin(), stored_files::names.end());
    // Written out from the constants the list modules use, so a file name added to or dropped from
    // just one of the two places shows as a difference.
    const std::set<std::string_view> written{identities_file_name,     servers_file_name,
                                             auto_join_list_file_name, auto_mode_list_file_name,
                                             ignore_list_file_name,    notify_list_file_name,
                                             connection_scripts_file_name, macros_file_name,
                                             keywords_file_name,       favourites_file_name,
                                             appearances_file_name,    themes_file_name};
    EXPECT_EQ(table, written);
    std::set<std::string> changed;
    for (const change_case& c : change_cases()) {
        const std::string name = utf16_to_utf8(c.name);
        // The remark after the space is cut off, so both rows for themes.xml fall together into
        // one name.
        changed.insert(name.substr(0, name.find(' ')));
    }
    // The views point into the strings of `changed`, which stays alive for the comparison. A new
    // file without a change case fails here, so it cannot slip past the tests of held files.
    EXPECT_EQ(std::set<std::string_view>(changed.begin(), changed.end()), table)
        << "the table below changes every file";
}

class HeldFiles : public StoredLists, public testing::WithParamInterface<change_case> {};

TEST_P(HeldFiles, AFileNotReadWholeAtStartIsNeverWrittenAndEachChangeWarnsOnce)
{
    const change_case& c = GetParam();
    const std::wstring_view label = c.name;
    const std::wstring name(label.substr(0, label.find(L' ')));
    // servers.dat is not in list_files(), so its content is what the fixture wrote. For the other
    // files the loop below replaces it.
    std::string content = read_file(data + L"servers.dat");
    for (list_file& file : list_files()) {
        // Half of the file is enough to lose its closing tags, so it can be read in part but not
        // whole. The other files are written complete, and so ask nothing of their own.
        if (file.name == name) content = c.damaged ? file.content.substr(0, file.content.size() / 2) : file.content;
        write_file(data + file.name, file.name == name ? content : file.content);
    }
    const std::wstring path = data + name;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (!c.damaged) {
        // A share mode of 0 keeps everybody else from opening the file until the handle is closed,
        // so start-up finds a file that is there but cannot be read.
        held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    ASSERT_TRUE(app.start());  // a damaged file's question is answered No
    // Free to be written from now on: only the rule keeps it.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Drops the question about the damaged file, so the count further down is of warnings about
    // the change alone.
    app.boxes.clear();

    c.change(app);
    // Some changes are saved later, out of the message loop, so the warning is waited for. The
    // idle pass after it brings out a second one, if there should be any.
    pump_until(app, [&] { return !app.boxes.empty(); });
    app.OnIdle(0);
    EXPECT_EQ(read_file(path), content);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_NE(app.boxes[0].text.find(path), std::wstring::npos) << utf16_to_utf8(app.boxes[0].text);
    EXPECT_NE(app.boxes[0].text.find(L"could not be read when Quillmere started"), std::wstring::npos);
    // Compared whole: a plain warning with an OK button, and no question that could lead to the
    // file being overwritten.
    EXPECT_EQ(app.boxes[0].type, UINT{MB_ICONWARNING});
    app.end();
    EXPECT_EQ(read_file(path), content) << "nor at the end";
}

INSTANTIATE_TEST_SUITE_P(EveryFile, HeldFiles, testing::ValuesIn(change_cases()), [](const auto& info) {
    std::string name;
    // Test names may hold letters and digits but no dots, spaces or brackets: "themes.xml (damaged
    // and kept)" becomes "themesxmldamagedandkept", still different from "themesxml".
    for (const wchar_t c : std::wstring(info.param.name))
        if (std::iswalnum(c)) name += static_cast<char>(c);
    return name;
});

// Reads appearances.xml back with the program's own loader into a fresh table and gives its keys
// as "group/window", in the order of the table and not of the file.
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
    // The keys expected in the file after the end. An empty list would mean a file without
    // entries, which is not the same as no list at all, where the bytes must be unchanged.
    std::optional<std::vector<std::string>> saved;  // nothing: the file is left as it was
};

class AppearancesAtExit : public StoredLists, public testing::WithParamInterface<exit_case> {};

TEST_P(AppearancesAtExit, AreSavedUnlessTheFileCouldNotBeReadWhole)
{
    const exit_case& c = GetParam();
    const std::wstring file = data + L"appearances.xml";
    const std::string whole = list_files()[2].content;
    // Cut in the middle, the file loses its closing tags, which start-up takes for damage.
    const std::string before = c.damaged ? whole.substr(0, whole.size() / 2) : whole;
    if (c.file_before) write_file(file, before);
    const HANDLE held = c.held_at_start ? CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                      FILE_ATTRIBUTE_NORMAL, nullptr)
                                        : INVALID_HANDLE_VALUE;
    ASSERT_TRUE(app.start());
    // Let go before the end, so writing would be possible then. That the file stays unchanged is
    // owed to what start-up remembered about it.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Damage asks a question at the start. A file that is merely held says nothing yet; there is
    // nothing to warn about until something would be lost.
    EXPECT_EQ(app.boxes.size(), c.damaged ? 1u : 0u);

    // A setting that has to reach the file where saving is allowed. In the other cases it must
    // not, since writing would replace entries that were never read.
    app.window_settings_table.lookup(window_key("Net", "#new")).show_quits = option<bool>(true);
    app.end();
    if (c.saved)
        EXPECT_EQ(saved_keys(data), *c.saved);
    else
        EXPECT_EQ(read_file(file), before);
}

// With no file before, the new window alone is saved. With one read whole, its "#chat" is kept
// beside "#new". Held or damaged, the file stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Files, AppearancesAtExit,
    testing::Values(exit_case{"NoFile", false, false, false, std::vector<std::string>{"Net/#new"}},
                    exit_case{"Read", true, false, false, std::vector<std::string>{"Net/#chat", "Net/#new"}},
                    exit_case{"HeldElsewhereAtStart", true, true, false, std::nullopt},
                    exit_case{"DamagedAndKept", true, false, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A crowd writes to the user from new nicks, past the windows the network may
// open, with logging on (it asks each conversation's encoding). What the file
// had of an earlier crowd goes; a window the user set up stays.
TEST_F(StoredLists, AppearancesKeepWindowsNotACrowdsConversations)
{
    const std::wstring file = data + L"appearances.xml";
    write_file(file, "<appearances>\r\n"
                     "\t<entry server_group=\"Test\" window_name=\"earlier0\" />\r\n"
                     "\t<entry server_group=\"Test\" window_name=\"earlier1\" />\r\n"
                     "\t<entry server_group=\"Test\" window_name=\"#kept\">"
                     "<placement x=\"5\" y=\"6\" cx=\"300\" cy=\"200\" iconic=\"0\" zoomed=\"0\" />"
                     "<alignment value=\"2\" /></entry>\r\n"
                     "</appearances>\r\n");
    // Far more senders than the two windows allowed below, so most of the conversations get no
    // window.
    constexpr int senders = 40;
    test_support::scripted_peer peer;
    peer.expect("USER").send_line(":irc.test 001 Ann :Welcome");
    for (int i = 0; i < senders; ++i)
        peer.send_line(":crowd" + std::to_string(i) + "!u@crowd.example PRIVMSG Ann :hello " + std::to_string(i));
    // The peer sends this after the whole crowd and waits for the reply. As lines are handled in
    // order, the PONG shows that all 40 messages have been taken in.
    peer.send_line("PING :after").expect("PONG :after");
    peer.start();
    ASSERT_TRUE(app.start());
    // Without logging nobody would ask for a conversation's encoding, and the test would pass
    // without touching what it is about.
    ASSERT_TRUE(app.settings.Logging);
    // The server window and one private chat.
    app.most_network_windows = 2;
    ASSERT_NE(connect_to(app, peer.port()), nullptr);
    ASSERT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
    // A condition that is never met makes this a fixed wait of 200 ms, in which work still queued
    // behind the PONG can finish.
    pump_until(app, [] { return false; }, std::chrono::milliseconds(200));
    // Nor does a conversation without a window keep a record while the program runs.
    EXPECT_EQ(app.window_settings_table.find(window_key("Test", "crowd" + std::to_string(senders - 1))), nullptr);

    app.end();
    // The windows the run had keep their places; the file's window its own.
    EXPECT_EQ(saved_keys(data), (std::vector<std::string>{"Test/#kept", "Test/crowd0", "Test/Peer"}));
    window_settings_table table;
    load_appearances_xml(utf16_to_utf8(data), table, {}, 0);
    // Asked for in capitals, as the lookup ignores case. The values are those of the file: cx 300
    // and cy 200 make the size, and the alignment is 2.
    const window_settings& kept = table.lookup(window_key("Test", "#KEPT"));
    ASSERT_FALSE(kept.placement.empty());
    EXPECT_EQ(kept.placement.front().size.front(), (window_size{300, 200}));
    ASSERT_FALSE(kept.alignment.empty());
    EXPECT_EQ(kept.alignment.front(), 2);
}

TEST_F(StoredLists, WhatTheProgramRecordsInADamagedIdentitiesFileTheUserKeptIsNoWarning)
{
    test_support::scripted_peer peer;
    peer.expect("USER");
    // Started before the server list is written, which has to name the port the peer listens on.
    peer.start();
    write_file(data + L"servers.dat", "{Test}{Peer}{127.0.0.1:" + std::to_string(peer.port()) + "}\r\n");
    // Cut before its default line: start-up makes the first identity the default.
    const std::string damaged = "<identities>\r\n\t<identity>\r\n\t\t<nick value=\"Ann\" />\r\n\t</identity>\r\n\t<def";
    write_file(data + L"identities.xml", damaged);
    ASSERT_TRUE(app.start());  // the question answered No
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].type, UINT{MB_YESNO | MB_ICONQUESTION});
    // Ann comes from the part before the cut. The default line is lost, so she is the default as
    // the first identity, and that choice exists in memory alone.
    EXPECT_EQ(app.core().default_identity().nick, "Ann");

    // Connect remembers the server in the identity.
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();
    // Gives a warning held back until idle its chance, so that the count of one below really means
    // the question from the start and no more.
    app.OnIdle(0);
    EXPECT_EQ(app.boxes.size(), 1u) << "neither the fix-up at start nor Connect is the user's change";
    EXPECT_EQ(app.core().identity_entries().front().last_server_used.server_name, "")
        << "memory goes back to what the file holds";
    EXPECT_EQ(app.core().default_identity().nick, "Ann");
    // Neither the new default nor the server remembered by Connect may reach the file, because the
    // user chose to keep it as it is.
    EXPECT_EQ(read_file(data + L"identities.xml"), damaged);
}

struct end_case {
    const char* name;
    bool changed;    // a window's own setting changed while the program ran
    bool connected;  // the user connected: the server window opened and took its place
};

// Gives GoogleTest the case's name for its messages, in place of the raw bytes of the struct.
void PrintTo(const end_case& c, std::ostream* out)
{
    *out << c.name;
}

// Uses the same prepared profile, but closes the main window and runs the message loop to its end,
// where the other tests call end() directly.
class AppearancesAtTheEnd : public StoredLists, public testing::WithParamInterface<end_case> {};

TEST_P(AppearancesAtTheEnd, AChangeThatCannotBeSavedIsToldBeforeTheMainWindowGoes)
{
    const std::wstring file = data + L"appearances.xml";
    const std::string content = list_files()[2].content;
    write_file(file, content);
    test_support::scripted_peer peer;
    // The PING marks the moment when the welcome has been dealt with. The QUIT answers the closing
    // of the program; in the cases that do not connect, none of this script is played.
    peer.expect("USER").send_line(":peer.test 001 Ann :Welcome").send_line("PING :in").expect("PONG :in");
    peer.expect("QUIT").close();
    peer.start();
    write_file(data + L"servers.dat", "{Test}{Peer}{127.0.0.1:" + std::to_string(peer.port()) + "}\r\n");
    write_file(data + L"identities.xml", list_files()[0].content);
    // Held while start-up reads, so the program knows that it has not seen the content, and
    // released directly after.
    const HANDLE held =
        CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(app.start());
    CloseHandle(held);
    // Not being able to read the file is no reason for a box yet. The message is due when a change
    // of the user's would be lost.
    ASSERT_TRUE(app.boxes.empty());

    if (GetParam().connected) {
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_NEW);
        ASSERT_TRUE(pump_until(app, [&] {
            // Looks at the lines received so far. Waiting for done() would not work here, since
            // the script still expects the QUIT that comes with the closing.
            const std::vector<std::string> lines = peer.received_lines();
            return std::find(lines.begin(), lines.end(), "PONG :in") != lines.end();
        })) << peer.failure();
        // Time for the server window to open and take its place, which makes a record that must
        // not count as the user's change.
        pump_until(app, [] { return false; }, std::chrono::milliseconds(200));
    }
    // Opening a window makes a record of its own; that is no change of the user's.
    app.window_settings_table.lookup(window_key("Net", "#opened"));
    if (GetParam().changed) app.window_settings_table.lookup(window_key("Net", "#new")).show_quits = option<bool>(true);
    // Kept as a plain handle, because the window object may be gone by the time the box appears,
    // while IsWindow can still be asked about the handle.
    const HWND main = app.m_pMainWnd->GetSafeHwnd();
    std::vector<bool> main_window_there;
    // Called for each box as it is shown, so it notes whether the main window was there at that
    // moment and not after the run.
    app.answer_box = [&](const shown_box&) {
        main_window_there.push_back(IsWindow(main) != FALSE);
        return IDOK;
    };
    app.m_pMainWnd->SendMessage(WM_CLOSE);
    // Processes the messages that follow the close until the program ends, so the checks below see
    // the finished state.
    app.Run();

    EXPECT_EQ(read_file(file), content);
    if (!GetParam().changed) {
        EXPECT_TRUE(app.boxes.empty());
        return;
    }
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_NE(app.boxes[0].text.find(file + L" could not be read when Quillmere started"), std::wstring::npos)
        << utf16_to_utf8(app.boxes[0].text);
    // One entry, and it is true: a single box came up, and the main window was still there to show
    // it over.
    EXPECT_EQ(main_window_there, std::vector<bool>{true});
}

// "ConnectedOnly" is the case to watch: the connection changes the table by itself, yet the
// program must close as silently as in "Unchanged".
INSTANTIATE_TEST_SUITE_P(Settings, AppearancesAtTheEnd,
                         testing::Values(end_case{"Changed", true, false}, end_case{"Unchanged", false, false},
                                         end_case{"ConnectedOnly", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
