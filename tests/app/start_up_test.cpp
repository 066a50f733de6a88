// Start-up: the first run, a stored server list, the language, the default
// identity, and the failures that end the start-up without saving anything.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/main_frame.h"
#include "foundation/desktop.h"
#include "foundation/text_conversion.h"
#include "framework/module_state.h"
#include "framework/registry_key.h"
#include "framework/cstring.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "services/macro_list.h"

namespace {

using namespace app_test;

// Puts the process into a folder for as long as the object lives and takes it back on destruction,
// also when a failed ASSERT leaves the test early. The current directory belongs to the whole
// process, so a change left behind would follow into later tests. Windows refuses to remove a
// folder that is some process's current directory, so the object has to die before the owner of
// the folder does: as a local of the test body it goes before the fixture's members.
class current_directory {
public:
    explicit current_directory(const std::wstring& folder)
    {
        GetCurrentDirectoryW(MAX_PATH, saved_);
        SetCurrentDirectoryW(folder.c_str());
    }
    ~current_directory() { SetCurrentDirectoryW(saved_); }
    // A copy would restore the same folder a second time, at a moment of its own.
    current_directory(const current_directory&) = delete;
    current_directory& operator=(const current_directory&) = delete;

private:
    wchar_t saved_[MAX_PATH] = {};
};

// Counts line ends, not lines: "a\r\nb\r\n" gives 2, and so would "a\r\nb\r\nc". It equals the
// number of entries when each entry is a line of its own and the last one is ended too.
std::size_t line_count(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The profile is a member, so it stands before the test body begins and outlives each test_app,
// which the bodies hold as locals.
class StartUp : public testing::Test {
protected:
    // For tests that put files into the folder before starting. The first-run test leaves this
    // out, so that start-up has to make the folder itself.
    void make_data_folder() const { create_directories_w(profile.data_folder()); }

    scoped_profile profile;
};

TEST_F(StartUp, AFirstRunMakesItsFoldersCopiesFromTheProgramFolderAndOpensAnMdiFrame)
{
    // What a shortcut's working folder holds is nobody's to copy.
    write_file(profile.root() + L"servers.dat", "{Planted}{Server}{planted.example:6667}\r\n");
    // Both planted files bear names that start-up copies. With the working folder moved here, a
    // copy by relative path would pick these up, and the comparisons with the program folder's
    // files below would fail.
    write_file(profile.root() + L"macros.xml", "<macros />");
    const current_directory elsewhere(profile.root());

    test_app app;
    ASSERT_TRUE(app.start(SW_SHOWNORMAL));
    // Nothing is stored in this profile yet, so start-up has to ask for the language, and once is
    // enough.
    EXPECT_EQ(app.language_questions, 1);
    EXPECT_EQ(app.settings.Language, "English (U.K.)");
    EXPECT_FALSE(app.starting);
    EXPECT_TRUE(app.boxes.empty());

    const std::wstring data = profile.data_folder();
    // The same folder is kept in two forms: the application's wide path has no backslash at its
    // end, while the core's UTF-8 path ends in one. Code that joins a file name to either has to
    // know which it holds.
    EXPECT_EQ(app.data_folder + L"\\", data);
    EXPECT_EQ(app.core().data_folder, utf16_to_utf8(data.substr(0, data.size() - 1)) + "\\");
    for (const wchar_t* folder : {L"logs", L"logs\\channels", L"logs\\users"})
        EXPECT_TRUE(folder_exists(data + folder)) << utf16_to_utf8(folder);
    EXPECT_EQ(app.settings.LogfileDirectory, utf16_to_utf8(data + L"logs"));

    // The shipped files are read here to be compared with the copies. They must not be empty, or
    // two empty strings would agree and prove nothing.
    const std::string shipped = read_file(program_folder() + L"servers.dat");
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(read_file(data + L"servers.dat"), shipped);
    // The shipped list has one server to a line, so its line ends give the number of servers that
    // must have been loaded from the copy.
    EXPECT_EQ(app.core().servers().size(), line_count(shipped));
    const std::string macros = read_file(program_folder() + L"macros.xml");
    ASSERT_FALSE(macros.empty());
    EXPECT_EQ(read_file(data + L"macros.xml"), macros);
    EXPECT_TRUE(app.core().macros().contains("/op")) << "read from the copy";

    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    // MDIClient is the system's window class for the area that holds MDI child windows. Finding
    // one directly below the frame tells an MDI frame from a plain one.
    EXPECT_NE(FindWindowExW(frame->GetSafeHwnd(), nullptr, L"MDIClient", nullptr), nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title.str(), L"Quillmere");

    EXPECT_TRUE(settings_values().empty()) << "the options are saved only at the end";
    app.end();
    // The number of registry values end() writes in a first run. An option added or dropped
    // changes it here and in the test without a data folder.
    EXPECT_EQ(settings_values().size(), 76u);
}

TEST_F(StartUp, AStoredServerListIsSortedInMemoryButNotRewritten)
{
    make_data_folder();
    // Out of order on purpose. By group, ignoring case, the order is Alpha, then net and NET as
    // equals, then zeta. Within the equal pair b stands before a, so a sort that also looked at
    // the server's name, or that did not keep equals in place, would give NET/a before net/b and
    // fail.
    const std::string own = "{zeta}{Only}{irc.zeta.example:6667}\r\n"
                            "{net}{b}{b.net.example:6667}\r\n"
                            "{Alpha}{a}{a.alpha.example:6667}\r\n"
                            "{NET}{a}{a.net.example:6667}\r\n";
    write_file(profile.data_folder() + L"servers.dat", own);

    test_app app;
    ASSERT_TRUE(app.start());
    // Compared byte for byte: the sorting must not reach the file merely because the program was
    // started.
    EXPECT_EQ(read_file(profile.data_folder() + L"servers.dat"), own);
    std::vector<std::string> order;
    for (const server& entry : app.core().servers()) order.push_back(entry.server_group + "/" + entry.server_name);
    // Groups alike but for their case keep their order.
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha/a", "net/b", "NET/a", "zeta/Only"}));
}

TEST_F(StartUp, WithoutAnApplicationDataFolderNoListIsReadOrWrittenAnywhere)
{
    // A path on a drive that is not there. Unlike a folder that is known but cannot be made, this
    // leaves the program with no data folder at all, and its name stays empty.
    profile.point_app_data_at(L"Q:\\no such drive\\AppData");
    // With an empty folder name, folder plus file name is just "servers.dat", which Windows
    // resolves against the current directory. The planted file there would then be read as the
    // server list.
    write_file(profile.root() + L"servers.dat", "{Planted}{Server}{planted.example:6667}\r\n");
    const current_directory elsewhere(profile.root());
    // Taken after the planted file is written and before the start, so whatever differs later was
    // done by the program.
    const std::wstring before = folder_listing(profile.root());

    test_app app;
    ASSERT_TRUE(app.start());
    EXPECT_TRUE(app.data_folder.empty());
    EXPECT_TRUE(app.core().data_folder.empty());
    EXPECT_TRUE(app.settings.LogfileDirectory.empty());
    EXPECT_TRUE(app.core().servers().empty());
    // The end of the program is the other moment for writing, so the folder is compared again
    // after it. The options go to the registry and do not depend on the data folder.
    app.end();
    EXPECT_EQ(folder_listing(profile.root()), before) << "nor at the end";
    EXPECT_EQ(settings_values().size(), 76u) << "the options still live in the registry";
}

TEST_F(StartUp, ADataFolderThatCannotBeMadeIsToldOnceAndEachUnsavedChangeAfter)
{
    // A file where a folder of the path should be.
    create_directories_w(profile.app_data());
    // A file by this name blocks the path: no folder can be made beneath a file. Its parent has to
    // exist first, or the file itself could not be written.
    const std::wstring in_the_way = profile.app_data() + L"\\Ombrix Software";
    write_file(in_the_way, "not a folder");

    test_app app;
    ASSERT_TRUE(app.start());
    // An idle pass before counting gives a message that was held back, or a second one, its chance
    // to show.
    app.OnIdle(0);
    ASSERT_EQ(app.boxes.size(), 1u);
    // The profile's path ends in a backslash and the message names the folder without it, so the
    // last character is cut before the search.
    const std::wstring data = profile.data_folder();
    EXPECT_NE(app.boxes[0].text.find(data.substr(0, data.size() - 1) + L" could not be made"), std::wstring::npos)
        << utf16_to_utf8(app.boxes[0].text);

    // The change itself succeeds in memory and only its saving fails, as the count of one entry
    // shows. The box now names the file, not the folder.
    app.core().identities().add(identity{"Ann", "Ann", "ann@example.org", false, {}, {}});
    app.OnIdle(0);
    ASSERT_EQ(app.boxes.size(), 2u);
    EXPECT_NE(app.boxes[1].text.find(data + L"identities.xml could not be written"), std::wstring::npos);
    EXPECT_EQ(app.core().identity_entries().size(), 1u);
    EXPECT_EQ(read_file(in_the_way), "not a folder");
}

TEST_F(StartUp, LeftoverTemporaryCopiesGoUnlessAnotherCopySharesTheFolder)
{
    make_data_folder();
    const std::wstring data = profile.data_folder();
    // What may be swept: the name of one of the program's files, possibly with "damaged" after it,
    // then two numbers and .tmp.
    const std::wstring leftovers[] = {L"identities.xml.4242.7.tmp", L"themes.xml.damaged.1.1.tmp",
                                      L"servers.dat.99.3.tmp"};
    // Each misses one mark of a leftover: the first has no .tmp, the second does not begin with a
    // file name of the program's, the third has no numbers. Sweeping by ending alone would take
    // the user's files with it.
    const std::wstring others[] = {L"readme.txt", L"notes.txt.1.2.tmp", L"identities.xml.tmp"};
    for (const auto* names : {&leftovers, &others})
        for (const std::wstring& name : *names) write_file(data + name, "x");
    {
        // Another copy of the program, started first, may be writing them.
        const data_folder_claim other(data);
        // Declared after the claim, so the claim is held through this whole run, its end included.
        test_app app;
        ASSERT_TRUE(app.start());
        for (const std::wstring& name : leftovers) EXPECT_TRUE(file_exists(data + name)) << utf16_to_utf8(name);
        app.end();
    }
    // The claim went with the block above, so this start finds itself alone in the folder and may
    // sweep.
    test_app app;
    ASSERT_TRUE(app.start());
    for (const std::wstring& name : leftovers) EXPECT_FALSE(file_exists(data + name)) << utf16_to_utf8(name);
    for (const std::wstring& name : others) EXPECT_TRUE(file_exists(data + name)) << utf16_to_utf8(name);
    // Asked while the application still runs: it keeps its own claim after start-up, so a second
    // one finds the folder shared.
    EXPECT_TRUE(data_folder_claim(data).shared()) << "a later copy leaves this one's copies alone";
    app.end();
}

// A copy on its way out has hidden its frame and may still be writing to the
// data folder: a new start says so and ends, touching nothing of the user's
// and leaving that frame hidden.
TEST_F(StartUp, WhileACopyIsEndingANewStartSaysSoAndEndsWithoutShowingItsFrame)
{
    write_setting(L"Language", L"English (U.K.)");
    // Taken after the language is written, so the comparison at the end covers that value too.
    const std::vector<std::wstring> stored = settings_values();
    const HWND frame = CreateWindowW(L"STATIC", L"Quillmere", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                     nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    // The MDICLIENT class reads this structure through the creation parameter, so one has to be
    // passed even if it holds nothing but zeros.
    CLIENTCREATESTRUCT client{};
    CreateWindowW(L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr, nullptr, &client);
    mark_instance_ending(frame);

    test_app app;
    EXPECT_FALSE(app.start());
    CString told;
    // Loaded from the resources, so a change of wording does not break the test.
    told.LoadString(IDS_STILL_FINISHING);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, told.GetString());
    EXPECT_FALSE(IsWindowVisible(frame));
    // end() runs even though the start failed. It must not save options that were never properly
    // set up.
    app.end();
    DestroyWindow(frame);
    EXPECT_EQ(settings_values(), stored);
    EXPECT_FALSE(folder_exists(profile.data_folder()));
}

TEST_F(StartUp, AFirstRunAsksForTheLanguageInTheLanguageDialog)
{
    test_app app;
    UINT asked = 0;
    // Takes the place of the user: it gets the open dialog, makes a choice and presses OK. The
    // IDCANCEL it returns does not undo that, for the start is expected to go on with the language
    // chosen.
    app.language_dialog = [&](CWnd& dialog, UINT template_id) -> INT_PTR {
        asked = template_id;
        // The question comes before there is a main window, so the dialog has no owner.
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
        const HWND box = dialog.GetDlgItem(IDC_LANGUAGE);
        // The start index -1 searches the list from its top. The choice differs from the "English
        // (U.K.)" of the first-run test, so it can only have come through the dialog.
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
            // Reads the choices out of the list box itself, in the order the user sees them.
            for (LRESULT i = 0; i < SendMessageW(box, CB_GETCOUNT, 0, 0); ++i) {
                wchar_t item[64] = {};
                SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                offered.emplace_back(item);
            }
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
            return IDCANCEL;
        };
        // Cancelling the question ends the start-up, so this first application serves just to
        // collect the list.
        EXPECT_FALSE(app.start());
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"English (U.K.)", L"English (U.S.)"}));
        app.end();
    }

    // A listed language whose library is missing. Start-up warns, goes on with the program's own
    // resources and does not ask in the middle of it.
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
    // The value must still be there but empty: has_value() tells an empty string from a value that
    // was removed.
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
    // GetModuleHandleW does not load anything; it finds a module already in the process. A
    // non-null handle for the library therefore shows that start-up loaded it, and a null name
    // gives the program's own module.
    const HMODULE expected = c.resource_module ? GetModuleHandleW(c.resource_module) : GetModuleHandleW(nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), expected);
    // Also for "Klingon", which is on no list: it falls back to the program's resources without a
    // box, and the stored name is kept as it was.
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
    // For HCBT_CREATEWND a non-zero result makes the creation fail, so the caller gets a null
    // window. Child windows pass, since the frame is what must fail.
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
    // Without an answer set, the language question counts as cancelled.
    if (c.cancel_language) app.language.reset();
    app.vellix_library = c.vellix;
    // Bound to this thread, so windows of other threads and programs are not touched.
    HHOOK hook = c.refuse_frame ? SetWindowsHookExW(WH_CBT, refuse_top_level_windows, nullptr, GetCurrentThreadId())
                                : nullptr;
    const BOOL started = app.start();
    // Removed before the first check, as a failed ASSERT returns at once and would leave the hook
    // in place for the tests that follow.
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
    // A start that failed must leave nothing for end() to save: neither options in the registry
    // nor appearances.xml in the data folder.
    app.end();
    EXPECT_EQ(settings_values(), stored);
    EXPECT_FALSE(file_exists(profile.data_folder() + L"appearances.xml"));
}

// The first row stores no language, so the question comes up and is cancelled. The others store
// one to get past it, and fail at the library or at the frame; a refused frame brings no box.
INSTANTIATE_TEST_SUITE_P(
    Steps, StartUpFailure,
    testing::Values(failure_case{"LanguageCancelled", nullptr, true, L"Vellix.dll", false, nullptr},
                    failure_case{"VellixMissing", L"English (U.K.)", false, L"NoSuchVellix.dll", false,
                                 L"Cannot find/load NoSuchVellix.dll"},
                    failure_case{"FrameFails", L"English (U.K.)", false, L"Vellix.dll", true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes Ann before Bob, so Ann is the one meant by "the first identity". Without identities just
// the default line is left, naming somebody who is not in the file.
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
    // The search is for the default line alone, because a rewritten file may be laid out
    // differently. An untouched one must match to the byte.
    if (c.rewritten) {
        EXPECT_NE(now.find(std::string("<default value=\"") + c.chosen + "\""), std::string::npos) << now;
    } else {
        EXPECT_EQ(now, stored);
    }
    EXPECT_TRUE(app.boxes.empty());
}

// "Bob" is in the file and stays. "Zed" is not, so Ann takes over and the file is corrected. With
// no identities there is nobody to take over: the nick is empty and the file keeps its "Zed".
INSTANTIATE_TEST_SUITE_P(Files, StartUpIdentity,
                         testing::Values(identity_case{"StoredDefault", "Bob", true, "Bob", false},
                                         identity_case{"UnknownDefault", "Zed", true, "Ann", true},
                                         identity_case{"NoIdentities", "Zed", false, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
