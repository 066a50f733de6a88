// Start-up: the first run, a stored server list, the language, the default
// identity, and the failures that end the start-up without saving anything.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/main_frame.h"
#include "foundation/ansi_path.h"
#include "foundation/desktop.h"
#include "foundation/text_conversion.h"
#include "framework/module_state.h"
#include "framework/registry_key.h"
#include "res/dialogs_ids.h"
#include "services/macro_list.h"

namespace {

using namespace app_test;

class current_directory {
public:
    explicit current_directory(const std::wstring& folder)
    {
        GetCurrentDirectoryW(MAX_PATH, saved_);
        SetCurrentDirectoryW(folder.c_str());
    }
    ~current_directory() { SetCurrentDirectoryW(saved_); }
    current_directory(const current_directory&) = delete;
    current_directory& operator=(const current_directory&) = delete;

private:
    wchar_t saved_[MAX_PATH] = {};
};

std::size_t line_count(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class StartUp : public testing::Test {
protected:
    void make_data_folder() const { create_directories_w(profile.data_folder()); }

    scoped_profile profile;
};

TEST_F(StartUp, AFirstRunMakesItsFoldersCopiesFromTheProgramFolderAndOpensAnMdiFrame)
{
    // What a shortcut's working folder holds is nobody's to copy.
    write_file(profile.root() + L"servers.dat", "{Planted}{Server}{planted.example:6667}\r\n");
    write_file(profile.root() + L"macros.xml", "<macros />");
    const current_directory elsewhere(profile.root());

    test_app app;
    ASSERT_TRUE(app.start(SW_SHOWNORMAL));
    EXPECT_EQ(app.language_questions, 1);
    EXPECT_EQ(app.settings.Language, "English (U.K.)");
    EXPECT_FALSE(app.starting);
    EXPECT_TRUE(app.boxes.empty());

    const std::wstring data = profile.data_folder();
    EXPECT_EQ(app.data_folder + L"\\", data);
    EXPECT_EQ(app.core().data_folder, to_ansi_path(data.substr(0, data.size() - 1)) + "\\");
    for (const wchar_t* folder : {L"logs", L"logs\\channels", L"logs\\users"})
        EXPECT_TRUE(folder_exists(data + folder)) << utf16_to_utf8(folder);
    EXPECT_EQ(app.settings.LogfileDirectory, utf16_to_utf8(data + L"logs"));

    const std::string shipped = read_file(program_folder() + L"servers.dat");
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(read_file(data + L"servers.dat"), shipped);
    EXPECT_EQ(app.core().servers().size(), line_count(shipped));
    const std::string macros = read_file(program_folder() + L"macros.xml");
    ASSERT_FALSE(macros.empty());
    EXPECT_EQ(read_file(data + L"macros.xml"), macros);
    EXPECT_TRUE(app.core().macros().contains("/op")) << "read from the copy";

    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_NE(FindWindowExW(frame->GetSafeHwnd(), nullptr, L"MDIClient", nullptr), nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title.str(), L"Quillmere");

    EXPECT_TRUE(settings_values().empty()) << "the options are saved only at the end";
    app.end();
    EXPECT_EQ(settings_values().size(), 76u);
}

TEST_F(StartUp, AStoredServerListIsSortedInMemoryButNotRewritten)
{
    make_data_folder();
    const std::string own = "{zeta}{Only}{irc.zeta.example:6667}\r\n"
                            "{net}{b}{b.net.example:6667}\r\n"
                            "{Alpha}{a}{a.alpha.example:6667}\r\n"
                            "{NET}{a}{a.net.example:6667}\r\n";
    write_file(profile.data_folder() + L"servers.dat", own);

    test_app app;
    ASSERT_TRUE(app.start());
    EXPECT_EQ(read_file(profile.data_folder() + L"servers.dat"), own);
    std::vector<std::string> order;
    for (const server& entry : app.core().servers()) order.push_back(entry.server_group + "/" + entry.server_name);
    // Groups alike but for their case keep their order.
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha/a", "net/b", "NET/a", "zeta/Only"}));
}

TEST_F(StartUp, WithoutAnApplicationDataFolderNoListIsReadOrWrittenAnywhere)
{
    profile.point_app_data_at(L"Q:\\no such drive\\AppData");
    write_file(profile.root() + L"servers.dat", "{Planted}{Server}{planted.example:6667}\r\n");
    const current_directory elsewhere(profile.root());
    const std::wstring before = folder_listing(profile.root());

    test_app app;
    ASSERT_TRUE(app.start());
    EXPECT_TRUE(app.data_folder.empty());
    EXPECT_TRUE(app.core().data_folder.empty());
    EXPECT_TRUE(app.settings.LogfileDirectory.empty());
    EXPECT_TRUE(app.core().servers().empty());
    app.end();
    EXPECT_EQ(folder_listing(profile.root()), before) << "nor at the end";
    EXPECT_EQ(settings_values().size(), 76u) << "the options still live in the registry";
}

TEST_F(StartUp, AFirstRunAsksForTheLanguageInTheLanguageDialog)
{
    test_app app;
    UINT asked = 0;
    app.language_dialog = [&](CWnd& dialog, UINT template_id) -> INT_PTR {
        asked = template_id;
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
        const HWND box = dialog.GetDlgItem(IDC_LANGUAGE);
        SendMessageW(box, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"English (U.S.)"));
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
    };
    ASSERT_TRUE(app.start());
    EXPECT_EQ(asked, UINT{IDD_SELECT_LANGUAGE});
    EXPECT_EQ(app.settings.Language, "English (U.S.)");
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(L"lang_en_us.dll"));
}

TEST_F(StartUp, ALanguageWhoseLibraryIsNotShippedIsNotOfferedAndAStoredOneFallsBackOnce)
{
    // lang_en_us.dll lies beside the tests, lang_hu.dll nowhere.
    {
        test_app app;
        std::vector<std::wstring> offered;
        app.language_dialog = [&](CWnd& dialog, UINT) -> INT_PTR {
            const HWND box = dialog.GetDlgItem(IDC_LANGUAGE);
            for (LRESULT i = 0; i < SendMessageW(box, CB_GETCOUNT, 0, 0); ++i) {
                wchar_t item[64] = {};
                SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                offered.emplace_back(item);
            }
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
            return IDCANCEL;
        };
        EXPECT_FALSE(app.start());
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"English (U.K.)", L"English (U.S.)"}));
        app.end();
    }

    write_setting(L"Language", L"Hungarian");
    test_app app;
    ASSERT_TRUE(app.start());
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, L"Cannot find/load lang_hu.dll");
    EXPECT_EQ(app.boxes[0].type & MB_ICONMASK, UINT{MB_ICONWARNING});
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr)) << "the program's own texts";
    EXPECT_EQ(app.settings.JoinMessage, "%N% has joined %C%");
    EXPECT_EQ(app.language_questions, 0);
    app.end();
    const auto stored = fw::registry_key::open(HKEY_CURRENT_USER, settings_key);
    const auto kept = stored.read_string(L"Language");
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->IsEmpty()) << "asked again next time";
}

struct language_case {
    const char* name;
    const wchar_t* stored;
    const wchar_t* resource_module;  // null: the program itself
};

class StartUpLanguage : public StartUp, public testing::WithParamInterface<language_case> {};

TEST_P(StartUpLanguage, TheStoredLanguageChoosesTheResourceModuleWithoutAsking)
{
    const language_case& c = GetParam();
    write_setting(L"Language", c.stored);

    test_app app;
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.language_questions, 0);
    EXPECT_TRUE(app.boxes.empty());
    const HMODULE expected = c.resource_module ? GetModuleHandleW(c.resource_module) : GetModuleHandleW(nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), expected);
    EXPECT_EQ(app.settings.Language, utf16_to_utf8(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Languages, StartUpLanguage,
                         testing::Values(language_case{"Own", L"English (U.K.)", nullptr},
                                         language_case{"Library", L"English (U.S.)", L"lang_en_us.dll"},
                                         language_case{"Unlisted", L"Klingon", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Refuses every top-level window this thread tries to create.
LRESULT CALLBACK refuse_top_level_windows(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_CREATEWND && !(reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs->style & WS_CHILD)) return 1;
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

struct failure_case {
    const char* name;
    const wchar_t* stored_language;  // null: a first run
    bool cancel_language;
    const wchar_t* vellix;
    bool refuse_frame;
    const wchar_t* box;  // null: none
};

class StartUpFailure : public StartUp, public testing::WithParamInterface<failure_case> {};

TEST_P(StartUpFailure, EndsTheStartUpAndSavesNothing)
{
    const failure_case& c = GetParam();
    if (c.stored_language) write_setting(L"Language", c.stored_language);
    const std::vector<std::wstring> stored = settings_values();

    test_app app;
    if (c.cancel_language) app.language.reset();
    app.vellix_library = c.vellix;
    HHOOK hook = c.refuse_frame ? SetWindowsHookExW(WH_CBT, refuse_top_level_windows, nullptr, GetCurrentThreadId())
                                : nullptr;
    const BOOL started = app.start();
    if (hook) UnhookWindowsHookEx(hook);

    EXPECT_FALSE(started);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    if (c.box) {
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_EQ(app.boxes[0].text, c.box);
        EXPECT_EQ(app.boxes[0].type & MB_ICONMASK, UINT{MB_ICONWARNING});
    } else {
        EXPECT_TRUE(app.boxes.empty());
    }
    app.end();
    EXPECT_EQ(settings_values(), stored);
    EXPECT_FALSE(file_exists(profile.data_folder() + L"appearances.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StartUpFailure,
    testing::Values(failure_case{"LanguageCancelled", nullptr, true, L"Vellix.dll", false, nullptr},
                    failure_case{"VellixMissing", L"English (U.K.)", false, L"NoSuchVellix.dll", false,
                                 L"Cannot find/load NoSuchVellix.dll"},
                    failure_case{"FrameFails", L"English (U.K.)", false, L"Vellix.dll", true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

std::string identities_file(const std::string& default_nick, bool two_identities)
{
    std::string text = "<identities>\r\n";
    if (two_identities) {
        for (const char* nick : {"Ann", "Bob"})
            text += std::string("\t<identity>\r\n\t\t<nick value=\"") + nick + "\" />\r\n\t</identity>\r\n";
    }
    return text + "\t<default value=\"" + default_nick + "\" />\r\n</identities>\r\n";
}

struct identity_case {
    const char* name;
    const char* stored_default;
    bool identities;
    const char* chosen;      // the default identity's nick after start-up
    bool rewritten;          // identities.xml names the chosen one now
};

class StartUpIdentity : public StartUp, public testing::WithParamInterface<identity_case> {};

TEST_P(StartUpIdentity, TheStoredDefaultOrElseTheFirstIdentityBecomesTheDefault)
{
    const identity_case& c = GetParam();
    make_data_folder();
    const std::wstring file = profile.data_folder() + L"identities.xml";
    const std::string stored = identities_file(c.stored_default, c.identities);
    write_file(file, stored);

    test_app app;
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.core().default_identity().nick, c.chosen);
    const std::string now = read_file(file);
    if (c.rewritten) {
        EXPECT_NE(now.find(std::string("<default value=\"") + c.chosen + "\""), std::string::npos) << now;
    } else {
        EXPECT_EQ(now, stored);
    }
    EXPECT_TRUE(app.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, StartUpIdentity,
                         testing::Values(identity_case{"StoredDefault", "Bob", true, "Bob", false},
                                         identity_case{"UnknownDefault", "Zed", true, "Ann", true},
                                         identity_case{"NoIdentities", "Zed", false, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
