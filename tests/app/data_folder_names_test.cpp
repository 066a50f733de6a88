// Start-up in the folders users really have: a name with characters of the upper
// half of the ANSI code page, one outside the code page, one with a blank, and
// a path near MAX_PATH. The first run makes the data folder and copies the
// shipped files into it; what the user makes through the dialogs on that run
// is there on the next. The code page of a run comes from Wine's locale: ctest
// runs these once under code page 1252 and once under 1251, and each case runs
// under its own.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

#include "app/app_test_support.h"
#include "foundation/text_conversion.h"
#include "irc/server_list.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "services/macro_list.h"

namespace {

using namespace app_test;

struct name_case {
    const char* name;
    const wchar_t* user;  // the user's folder, whose AppData holds the data folder
    UINT code_page;       // the ANSI code page the case is for; 0 for any
    bool near_max_path = false;
};

void PrintTo(const name_case& c, std::ostream* out)
{
    *out << c.name;
}

class DataFolderNames : public testing::TestWithParam<name_case> {
protected:
    scoped_profile profile;
};

// The application-data folder of the case; near MAX_PATH, the longest stored
// file's path just fits in it (their temporary copies' do not).
std::wstring app_data_folder(const std::wstring& root, const name_case& c)
{
    const std::wstring user_folder = root + L"Users\\" + c.user;
    const std::wstring below = L"\\AppData\\Roaming";
    if (!c.near_max_path) return user_folder + below;
    const std::size_t longest = (user_folder + below + L"\\Ombrix Software\\Quillmere\\connection_scripts.xml").size();
    return user_folder + std::wstring(MAX_PATH - 1 - longest, L'x') + below;
}

TEST_P(DataFolderNames, TheFirstRunMakesTheFolderAndWhatTheUserMadeIsThereOnTheNext)
{
    const name_case& c = GetParam();
    if (c.code_page != 0 && GetACP() != c.code_page)
        GTEST_SKIP() << "for code page " << c.code_page << "; this run has " << GetACP();
    const std::wstring app_data = app_data_folder(profile.root(), c);
    profile.point_app_data_at(app_data);
    const std::wstring data = app_data + L"\\Ombrix Software\\Quillmere\\";
    if (c.near_max_path) {
        EXPECT_EQ((data + L"connection_scripts.xml").size(), std::size_t{MAX_PATH - 1});
    }

    {
        test_app app;
        ASSERT_TRUE(app.start());
        EXPECT_EQ(app.language_questions, 1) << "a first run";
        EXPECT_EQ(utf8_to_utf16(app.core().data_folder), data);
        const std::string shipped = read_file(program_folder() + L"servers.dat");
        EXPECT_EQ(read_file(data + L"servers.dat"), shipped);
        EXPECT_EQ(read_file(data + L"macros.xml"), read_file(program_folder() + L"macros.xml"));
        EXPECT_FALSE(app.core().servers().empty());
        EXPECT_TRUE(app.core().macros().contains("/op"));
        EXPECT_TRUE(folder_exists(data + L"logs\\channels"));

        // Through the dialogs, as a new user would.
        new_through(app, ID_MANAGE_IDENTITIES, IDD_MANAGE_IDENTITIES, IDD_EDIT_IDENTITY, [](CWnd& editor) {
            set_text(editor, IDC_NICK, L"Tomas");
            set_text(editor, IDC_FULL_NAME, L"Tom\u00E1\u0161 \u0418\u0432\u0430\u043D \u5C71\u7530");
            set_text(editor, IDC_EMAIL, L"tomas@example.org");
        });
        new_through(app, ID_MANAGE_SERVERS, IDD_MANAGE_SERVERS, IDD_EDIT_SERVER, [](CWnd& editor) {
            set_text(editor, IDC_SERVER_ENTRY_NAME, L"Home");
            set_text(editor, IDC_SERVER_ENTRY_GROUP, L"Mine");
            set_text(editor, IDC_SERVER_ADDRESS, L"irc.home.example");
            set_text(editor, IDC_SERVER_PORTS, L"6667");
        });
        new_through(app, ID_MANAGE_FAVOURITES, IDD_MANAGE_FAVOURITES, IDD_EDIT_FAVOURITE,
                    [](CWnd& editor) { set_text(editor, IDC_CHANNEL, L"#tea"); });
        pump_until(app, [] { return false; }, std::chrono::milliseconds(200));
        EXPECT_TRUE(app.boxes.empty()) << utf16_to_utf8(app.boxes.empty() ? L"" : app.boxes[0].text);
        app.end();
    }

    test_app again;
    ASSERT_TRUE(again.start());
    EXPECT_EQ(again.language_questions, 0);
    ASSERT_EQ(again.core().identity_entries().size(), 1u);
    EXPECT_EQ(again.core().identity_entries().front().name, "Tom\xE1\xC5\xA1 \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xE5\xB1\xB1\xE7\x94\xB0");
    EXPECT_EQ(again.core().default_identity().nick, "Tomas");
    const server_list& servers = again.core().servers();
    EXPECT_EQ(std::count_if(servers.begin(), servers.end(),
                            [](const server& s) { return s.server_group == "Mine" && s.server_name == "Home"; }),
              1);
    ASSERT_EQ(again.favourites().root().children().size(), 1u);
    EXPECT_EQ(again.favourites().root().children().front()->name(), "#tea");
    EXPECT_TRUE(again.boxes.empty());
    again.end();
}

INSTANTIATE_TEST_SUITE_P(
    Users, DataFolderNames,
    testing::Values(name_case{"Tomas1252", L"Tom\u00E1\u0161", 1252}, name_case{"Ivan1251", L"\u0418\u0432\u0430\u043D", 1251},
                    name_case{"Yamada1252", L"\u5C71\u7530", 1252}, name_case{"Blank", L"Jane Doe", 0},
                    name_case{"NearMaxPath", L"Ann \u0160", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
