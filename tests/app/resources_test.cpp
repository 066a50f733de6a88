// Every resource the shell names loads, from the program itself and from the
// English (U.S.) language library, and has the shape the code relies on.

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "framework/standard_ids.h"
#include "res/app_ids.h"

namespace {

// Loads a module as plain data and checks its menus, accelerators, icons, bitmaps, toolbar, dialog
// templates and strings against fixed expectations. The fixture takes the module as its parameter,
// so each test runs once against the program and once against the language library, and a
// translation that lost a resource fails under its own name. The module is loaded before a test
// body and freed after it; raw resource pointers lead into that mapping and must not outlive the
// test. The expected ids and counts are written out here, so a deliberate change to the resources
// needs the same change here.
struct module_case {
    const char* name;
    std::wstring path;  // relative to the test program's folder
};

class Resources : public testing::TestWithParam<module_case> {
protected:
    void SetUp() override
    {
        const std::wstring path = app_test::program_folder() + GetParam().path;
        // Loading as a data file maps the module without running its entry point or loading its
        // imports, so an executable opens here just like a library.
        module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // A fatal failure here keeps the test body from running, but TearDown still runs, which is
        // why it checks the handle for null.
        ASSERT_NE(module_, nullptr) << "cannot load " << GetParam().name;
    }
    void TearDown() override
    {
        if (module_) FreeLibrary(module_);
    }

    // Gives a pointer straight into the loaded module, or null when the resource is absent, in
    // which case size is left untouched. The module owns the memory, so callers free nothing.
    const void* resource(const wchar_t* type, UINT id, DWORD* size = nullptr) const
    {
        const HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
        if (!found) return nullptr;
        if (size) *size = SizeofResource(module_, found);
        return LockResource(LoadResource(module_, found));
    }

    std::wstring string(UINT id) const
    {
        const wchar_t* text = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself
        // through its buffer argument and returns the length. That text need not end in a null, so
        // the copy goes by length. A missing string has length 0 and comes back empty.
        const int length = LoadStringW(module_, id, reinterpret_cast<LPWSTR>(&text), 0);
        return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
    }

    HMODULE module_ = nullptr;
};

TEST_P(Resources, MenusHaveTheirPopupsAndTheWindowMenuItsMessagesPopup)
{
    const std::pair<UINT, int> menus[] = {
        {IDR_MAINFRAME, 5}, {IDR_CHILD_FRAME, 8}, {IDR_DESKTOP_FRAME, 7}, {IDR_WINDOW_MENU, 6}, {IDR_CONTEXT_MENUS, 5}};
    for (const auto& [id, popups] : menus) {
        const HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(id));
        ASSERT_NE(menu, nullptr) << id;
        EXPECT_EQ(GetMenuItemCount(menu), popups) << id;
        // GetSubMenu gives null for a plain command, so this requires each top-level item to open
        // a popup.
        for (int i = 0; i < popups; ++i) EXPECT_NE(GetSubMenu(menu, i), nullptr) << id << " popup " << i;
        if (id == IDR_WINDOW_MENU) {
            wchar_t text[200] = {};
            GetMenuStringW(menu, 4, text, 200, MF_BYPOSITION);
            EXPECT_STREQ(text, L"Messages");
        }
        if (id == IDR_MAINFRAME || id == IDR_DESKTOP_FRAME || id == IDR_CHILD_FRAME) {
            wchar_t text[200] = {};
            // The main frame has this popup third (position 2), the child and desktop frames have
            // it fifth (position 4). The text comes back with the ampersand that marks the access
            // key, so the comparison includes it.
            GetMenuStringW(menu, id == IDR_MAINFRAME ? 2 : 4, text, 200, MF_BYPOSITION);
            EXPECT_STREQ(text, L"F&avourites") << id;
        }
        DestroyMenu(menu);
    }
}

TEST_P(Resources, AcceleratorsCarryConnectAndJoin)
{
    for (const UINT id : {IDR_MAINFRAME, IDR_CHILD_FRAME, IDR_DESKTOP_FRAME}) {
        const HACCEL table = LoadAcceleratorsW(module_, MAKEINTRESOURCEW(id));
        ASSERT_NE(table, nullptr) << id;
        // The first call, without a buffer, returns the number of entries; the second fills a
        // vector of that size.
        std::vector<ACCEL> keys(static_cast<std::size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
        CopyAcceleratorTableW(table, keys.data(), static_cast<int>(keys.size()));
        std::set<std::pair<WORD, WORD>> commands;
        // Equality instead of a bit test keeps plain Ctrl keys: FVIRTKEY is 1 and FCONTROL 8, so 9
        // passes, while Ctrl+Shift+N adds FSHIFT's 4, gives 13 and is skipped.
        for (const ACCEL& key : keys)
            if (key.fVirt == (FVIRTKEY | FCONTROL)) commands.insert({key.key, key.cmd});
        EXPECT_TRUE(commands.count({'N', static_cast<WORD>(ID_FILE_NEW)})) << id;
        EXPECT_TRUE(commands.count({'J', static_cast<WORD>(ID_JOIN_CHANNEL)})) << id;
        // The main frame must not bind Ctrl+C to copying, while the other two must. The commands
        // are in a set, so the count is 0 or 1 even if a key is listed twice.
        EXPECT_EQ(commands.count({'C', static_cast<WORD>(ID_EDIT_COPY)}), id == IDR_MAINFRAME ? 0u : 1u) << id;
        DestroyAcceleratorTable(table);
    }
}

TEST_P(Resources, IconsComeIn16And32PixelsAndTheImagesExist)
{
    for (const UINT id : {IDR_MAINFRAME, IDR_CHILD_FRAME, IDR_DESKTOP_FRAME, IDI_ACTIVITY}) {
        // The group: a header of three words, then 14-byte entries starting with width and height.
        DWORD size = 0;
        const auto* group = static_cast<const BYTE*>(resource(RT_GROUP_ICON, id, &size));
        ASSERT_NE(group, nullptr) << id;
        // The image count is the third header word, at byte 4, after the reserved word and the
        // type.
        const WORD count = *reinterpret_cast<const WORD*>(group + 4);
        std::set<int> widths;
        // The first entry's width is at byte 6 and the second's at 6 + 14 = 20. Collecting into a
        // set lets a size appear in several colour depths, while a third size or a missing one
        // fails.
        for (WORD i = 0; i < count; ++i) widths.insert(group[6 + 14 * i]);
        EXPECT_EQ(widths, (std::set<int>{16, 32})) << id;
    }
    EXPECT_NE(resource(RT_GROUP_CURSOR, IDC_LINK), nullptr);
    EXPECT_NE(resource(RT_BITMAP, IDB_ABOUT), nullptr);

    // A bitmap resource starts directly with its info header, without the file header a .bmp file
    // has, so the cast needs no offset.
    const auto* strip = static_cast<const BITMAPINFOHEADER*>(resource(RT_BITMAP, IDR_MAINFRAME));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->biWidth, 5 * 16) << "five 16 by 17 images";
    EXPECT_EQ(strip->biHeight, 17);

    DWORD size = 0;
    const auto* toolbar = static_cast<const WORD*>(resource(RT_TOOLBAR, IDR_MAINFRAME, &size));
    ASSERT_NE(toolbar, nullptr);
    // The expected data is ten words, 20 bytes: version 1, a button size of 16 by 17, the item
    // count 6, then six command ids, where 0 is a separator. The separator has no picture, hence
    // five images in the strip for six items.
    const std::vector<WORD> words(toolbar, toolbar + size / sizeof(WORD));
    EXPECT_EQ(words, (std::vector<WORD>{1, 16, 17, 6, ID_FILE_NEW, ID_JOIN_CHANNEL, 0, ID_EDIT_CUT, ID_EDIT_COPY,
                                        ID_EDIT_PASTE}));
}

TEST_P(Resources, TemplatesMakeTheirControls)
{
    // This has to come before the templates are made, because a dialog with a control of an
    // unregistered window class is normally not created at all.
    ASSERT_NE(LoadLibraryW(L"Vellix.dll"), nullptr) << "the chat views' output control";
    const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    const std::pair<UINT, std::vector<int>> templates[] = {
        {IDD_ABOUT, {IDC_ABOUT_VERSION, IDC_ABOUT_HOME_PAGE, IDC_ABOUT_FEEDBACK, IDOK}},
        {IDD_SERVER_VIEW, {IDC_OUTPUT, IDC_INPUT, IDOK}},
        {IDD_CHANNEL_VIEW, {IDC_OUTPUT, IDC_MEMBER_LIST, IDC_INPUT, IDOK}},
        {IDD_USER_VIEW, {IDC_OUTPUT, IDC_INPUT, IDOK}},
        {IDD_NOTIFY_POPUP, {IDC_NOTIFY_TEXT}},
        {IDD_FINISHING, {IDC_FINISHING_TEXT, IDC_FINISHING_PROGRESS}},
    };
    for (const auto& [id, controls] : templates) {
        // The procedure handles nothing, so what is checked below comes from the template and the
        // dialog manager alone.
        const HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(id), parent,
                                               [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        ASSERT_NE(dialog, nullptr) << id;
        for (const int control : controls) EXPECT_NE(GetDlgItem(dialog, control), nullptr) << id << " " << control;
        // This leaves the server, channel and user views, the three templates listed above with an
        // output control.
        if (id != IDD_ABOUT && id != IDD_NOTIFY_POPUP && id != IDD_FINISHING) {
            wchar_t class_name[32] = {};
            GetClassNameW(GetDlgItem(dialog, IDC_OUTPUT), class_name, 32);
            EXPECT_STREQ(class_name, L"VellixW");
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDOK))) << "the default button stays hidden";
        }
        DestroyWindow(dialog);
    }
    DestroyWindow(parent);
}

TEST_P(Resources, EveryStringTheShellNamesIsThere)
{
    const UINT ids[] = {
        IDR_MAINFRAME, IDR_CHILD_FRAME, IDR_DESKTOP_FRAME, AFX_IDS_APP_TITLE, AFX_IDS_IDLEMESSAGE, ID_INDICATOR_CAPS,
        ID_INDICATOR_NUM, ID_INDICATOR_SCRL, IDS_IDENTITIES_DAMAGED, IDS_SERVER_LIST_EMPTY, IDS_AUTO_JOIN_DAMAGED,
        IDS_NETWORK_ERROR, IDS_CONNECTING, IDS_CONTINUE_CONNECTING, IDS_REPLY_MESSAGE, IDS_TOPIC_MESSAGE,
        IDS_DISCONNECTED, IDS_JOIN_MESSAGE, IDS_PART_MESSAGE, IDS_QUIT_MESSAGE, IDS_SELF_JOIN_MESSAGE,
        IDS_RECENT_SERVER, IDS_IDENTITY_NOT_FOUND, IDS_SERVER_NOT_FOUND, IDS_RECENT_SERVER_ON, IDS_NICKNAME_MESSAGE,
        IDS_SELF_NICKNAME_MESSAGE, IDS_NORMAL_MESSAGE, IDS_NOTICE_MESSAGE, IDS_NOTICE_ORIGIN,
        IDS_TOPIC_AUTHOR_MESSAGE, IDS_TOPIC_CHANGE_MESSAGE, IDS_MODE_MESSAGE, IDS_CONNECTED, IDS_KICK_MESSAGE,
        IDS_SELF_KICK_MESSAGE, IDS_IGNORE_ADDED, IDS_IGNORE_REMOVED, IDS_IGNORE_LIST_DAMAGED, IDS_NOTIFY_LIST_DAMAGED,
        IDS_NOTIFY_ARRIVED, IDS_NOTIFY_LEFT, IDS_NOTIFY_SPOKE, IDS_AUTO_MODE_DAMAGED, IDS_ACTION_MESSAGE,
        IDS_DETACH_WINDOW, IDS_LONG_TEXT, IDS_FAVOURITES_DAMAGED, IDS_ALL_FILES_FILTER, IDS_FILE_TRANSFER,
        IDS_SCRIPTS_DAMAGED, IDS_MACROS_DAMAGED, IDS_MACRO_TOO_DEEP, IDS_MACRO_SYNTAX_ERROR,
        IDS_MACRO_TOO_FEW_ARGUMENTS, IDS_MACRO_PARAMETER_NOT_FOUND, IDS_RECONNECTED, IDS_CONNECTIONS,
        IDS_MONITOR_COLUMNS, IDS_CTCP_MESSAGE, IDS_KEYWORDS_DAMAGED, IDS_SAVE_FAILED, IDS_INVALID_PORT,
        IDS_OUTPUT_OVERFLOW, IDS_RECONNECT_WAIT, IDS_RECONNECT_ATTEMPT, IDS_RECONNECT_GIVEN_UP, IDS_UNUSABLE_OWN_NICK,
        IDS_UNSENT_NO_CONNECTION, IDS_UNSENT_WAITING, IDS_UNSENT_CONNECTING, IDS_UNSENT_NOT_REJOINED,
        IDS_UNSENT_CONNECTION_ENDED, IDS_UNSENT_DRAFT, IDS_UNSENT_LEFT_DRAFT, IDS_LANGUAGES, IDS_STILL_FINISHING};
    // A missing string and an empty one look the same to string(), and both fail here.
    for (const UINT id : ids) EXPECT_FALSE(string(id).empty()) << id;

    EXPECT_EQ(string(IDR_MAINFRAME), L"Quillmere");
    EXPECT_EQ(string(AFX_IDS_APP_TITLE), L"Quillmere");
    // Names and library files alternate line by line, as in Hungarian followed by lang_hu.dll, so
    // one lost or added line break would shift the pairs after it.
    EXPECT_EQ(string(IDS_LANGUAGES), L"English (U.K.)\n\nEnglish (U.S.)\nlang_en_us.dll\nHungarian\nlang_hu.dll");
    EXPECT_EQ(string(IDS_RECENT_SERVER_ON), L" on ");
    // The first column's title is four characters long, so the first comma is at index 4.
    EXPECT_EQ(string(IDS_MONITOR_COLUMNS).find(L','), 4u);
    // Only the presence of a placeholder is checked, not its place, which leaves a translation
    // free to order its words differently.
    for (const UINT id : {IDS_CONNECTING, IDS_CONNECTED, IDS_RECONNECTED, IDS_DISCONNECTED, IDS_CONTINUE_CONNECTING})
        EXPECT_NE(string(id).find(L"%S%"), std::wstring::npos) << id;
    for (const UINT id : {IDS_NETWORK_ERROR}) {
        EXPECT_NE(string(id).find(L"%E%"), std::wstring::npos);
        EXPECT_NE(string(id).find(L"%C%"), std::wstring::npos);
    }
    EXPECT_NE(string(IDS_SAVE_FAILED).find(L"%F%"), std::wstring::npos);
    EXPECT_NE(string(IDS_FINISHING).find(L"%N%"), std::wstring::npos);
    EXPECT_NE(string(IDS_INVALID_PORT).find(L"%P%"), std::wstring::npos);
    EXPECT_NE(string(IDS_RECONNECT_WAIT).find(L"%D%"), std::wstring::npos);
    for (const wchar_t* placeholder : {L"%S%", L"%A%", L"%T%"})
        EXPECT_NE(string(IDS_RECONNECT_ATTEMPT).find(placeholder), std::wstring::npos) << placeholder;
    EXPECT_NE(string(IDS_RECONNECT_GIVEN_UP).find(L"%S%"), std::wstring::npos);
    for (const UINT id : {IDS_UNSENT_NO_CONNECTION, IDS_UNSENT_WAITING, IDS_UNSENT_CONNECTING, IDS_UNSENT_NOT_REJOINED,
                          IDS_UNSENT_CONNECTION_ENDED, IDS_UNSENT_DRAFT, IDS_UNSENT_LEFT_DRAFT})
        EXPECT_NE(string(id).find(L"%M%"), std::wstring::npos) << id;
    // These three are in the list above as well, so they need both %M% and %C%.
    for (const UINT id : {IDS_UNSENT_NOT_REJOINED, IDS_UNSENT_DRAFT, IDS_UNSENT_LEFT_DRAFT})
        EXPECT_NE(string(id).find(L"%C%"), std::wstring::npos) << id;
    for (const UINT id : {IDS_MACRO_SYNTAX_ERROR, IDS_MACRO_TOO_FEW_ARGUMENTS, IDS_MACRO_PARAMETER_NOT_FOUND}) {
        EXPECT_NE(string(id).find(L"%M%"), std::wstring::npos) << id;
        EXPECT_NE(string(id).find(L"%L%"), std::wstring::npos) << id;
    }
}

// The names at the end become the test suffix, as in
// Modules/Resources.AcceleratorsCarryConnectAndJoin/Program, and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Modules, Resources,
                         testing::Values(module_case{"Program", L"..\\..\\app\\Quillmere.exe"},
                                         module_case{"LanguageLibrary", L"lang_en_us.dll"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
