/*
 * Checks the string class, the loading of string resources and the hooks that replace message
 * boxes and popup menus. The text tests pin down results at the limits: indexes out of range,
 * empty search text and buffers written by hand. The resource tests load a second library and
 * switch the resource handle, to show that it is searched first and the executable after it. The
 * hook tests capture what would be shown and return a choice in place of the user.
 */
#include "framework/cstring.h"
#include "framework/module_state.h"
#include "framework/ui_hooks.h"
#include "framework/wnd.h"

#include "framework/test_resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CStringText, FormatFollowsTheWindowsRuntime)
{
    CString text;
    // In a wide format of the Windows runtime, %s takes a wide string and %S a narrow one, the
    // reverse of what a reader of standard C might expect.
    text.Format(L"%s has %d items, %S", L"list", 3, "narrow");
    EXPECT_EQ(text, L"list has 3 items, narrow");
    text.AppendFormat(L" (%02x)", 10);
    EXPECT_EQ(text, L"list has 3 items, narrow (0a)");

    CString long_text;
    // Long enough to overflow a small fixed buffer, so the result must be sized from the text.
    long_text.Format(L"%s", std::wstring(5000, L'x').c_str());
    EXPECT_EQ(long_text.GetLength(), 5000);
}

TEST(CStringText, ReplaceFindsEveryOccurrenceWithoutRescanning)
{
    struct replace_case {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        int count;
        const wchar_t* result;
    };
    // The search goes on after the inserted text. With "a" replaced by "aa", rescanning the result
    // would never end; instead "aaa" gives three replacements and six letters. Empty search text
    // counts as not found, as it would otherwise match everywhere.
    for (const replace_case& c : {
             replace_case{L"%N% has joined %C%", L"%N%", L"bob", 1, L"bob has joined %C%"},
             replace_case{L"aaa", L"a", L"aa", 3, L"aaaaaa"},
             replace_case{L"abcabc", L"bc", L"", 2, L"aa"},
             replace_case{L"abc", L"", L"x", 0, L"abc"},
             replace_case{L"abc", L"z", L"x", 0, L"abc"},
         }) {
        CString text(c.text);
        EXPECT_EQ(text.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
    CString path(L"a/b/c");
    EXPECT_EQ(path.Replace(L'/', L'\\'), 2);
    EXPECT_EQ(path, L"a\\b\\c");
}

TEST(CStringText, FindAndExtractClampToTheString)
{
    // Positions: nick is 0 to 3, the exclamation mark 4, user 5 to 8, the at sign 9 and host 10 to
    // 13. The letter s is at 6 and 12, so a search from the end gives 12.
    const CString text(L"nick!user@host");
    EXPECT_EQ(text.Find(L'!'), 4);
    EXPECT_EQ(text.Find(L"@"), 9);
    EXPECT_EQ(text.Find(L'!', 5), -1);
    EXPECT_EQ(text.Find(L"host", 20), -1);
    EXPECT_EQ(text.ReverseFind(L's'), 12);
    // The earliest position in the text wins, not the first character of the set: the at sign is
    // listed first but stands at 9.
    EXPECT_EQ(text.FindOneOf(L"@!"), 4);

    EXPECT_EQ(text.Left(4), L"nick");
    EXPECT_EQ(text.Left(100), text);
    EXPECT_EQ(text.Left(-1), L"");
    EXPECT_EQ(text.Mid(5, 4), L"user");
    EXPECT_EQ(text.Mid(10), L"host");
    EXPECT_EQ(text.Mid(10, 100), L"host");
    EXPECT_EQ(text.Mid(100), L"");
    EXPECT_EQ(text.Right(4), L"host");

    CString trimmed(L"  padded\t ");
    EXPECT_EQ(trimmed.Trim(), L"padded");
}

TEST(CStringText, BufferWritingStopsAtTheFirstZero)
{
    CString text(L"abc");
    wchar_t* buffer = text.GetBuffer(10);
    EXPECT_STREQ(buffer, L"abc");
    buffer[3] = L'd';
    buffer[4] = L'\0';
    buffer[5] = L'e';
    // Without a length, the text ends at the first zero, so the d at index 3 is kept and the e
    // behind the zero is dropped.
    text.ReleaseBuffer();
    EXPECT_EQ(text, L"abcd");

    buffer = text.GetBufferSetLength(2);
    // An explicit length is taken as it is: the buffer holds "ab" and 1 keeps only the a.
    text.ReleaseBuffer(1);
    EXPECT_EQ(text, L"a");
}

class ResourceModule : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder(path);
        // Keeps the last backslash, so the library name can be appended directly; the library is
        // loaded from the folder of the executable, whatever the current directory.
        folder.resize(folder.find_last_of(L'\\') + 1);
        language = LoadLibraryW((folder + L"framework_test_language.dll").c_str());
        ASSERT_NE(language, nullptr);
    }
    void TearDown() override
    {
        // The handle is reset before the library is freed, or later lookups would go to an
        // unloaded module. It also returns the following tests to the executable's own strings.
        AfxSetResourceHandle(nullptr);
        FreeLibrary(language);
    }

    HMODULE language = nullptr;
};

TEST_F(ResourceModule, StringsComeFromTheLanguageLibraryElseTheExecutable)
{
    CString text;
    ASSERT_TRUE(text.LoadString(IDS_GREETING));
    EXPECT_EQ(text, L"Hello from the executable");

    AfxSetResourceHandle(language);
    ASSERT_TRUE(text.LoadString(IDS_GREETING));
    EXPECT_EQ(text, L"Hello from the language library");
    ASSERT_TRUE(text.LoadString(IDS_EXE_ONLY_OTHER_BLOCK));
    EXPECT_EQ(text, L"Only in the executable (other block)");
    // Strings are stored in blocks of sixteen, so a library can contain the block and still have
    // no text for this id. Finding the block is not enough; the fallback must look at the string
    // itself.
    ASSERT_TRUE(text.LoadString(IDS_EXE_ONLY_SAME_BLOCK));
    EXPECT_EQ(text, L"Only in the executable (same block)");
    // A failed load empties the string, so the text from the previous load does not linger.
    EXPECT_FALSE(text.LoadString(9999));
    EXPECT_TRUE(text.IsEmpty());

    // String resources are looked up by block, numbered id / 16 + 1; id 100, for example, would be
    // in block 7. The dialog is expected from the executable even while the language library is
    // set.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(IDS_GREETING / 16 + 1), MAKEINTRESOURCEW(6)), language);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_CONTROLS), MAKEINTRESOURCEW(5)), AfxGetInstanceHandle());
}

TEST(UiHooks, MessageBoxesGoToTheInstalledHandlerWithTheApplicationTitle)
{
    std::wstring caption, text;
    UINT type = 0;
    fw::ui_hooks hooks;
    hooks.message_box = [&](HWND, const wchar_t* t, const wchar_t* c, UINT y) {
        text = t;
        caption = c;
        type = y;
        return IDYES;
    };
    fw::scoped_ui_hooks installed(std::move(hooks));

    // No caption is passed, so the title the hook receives must come from the application.
    EXPECT_EQ(AfxMessageBox(IDS_GREETING, MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(text, L"Hello from the executable");
    EXPECT_EQ(caption, L"Framework Tests");
    EXPECT_EQ(type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

TEST(UiHooks, PopupMenuChoiceReturnsOrPostsTheCommand)
{
    fw::ui_hooks hooks;
    // Answers with the id of the second item, as if the user had clicked it.
    hooks.popup_menu = [](HMENU menu, UINT, POINT, HWND) { return GetMenuItemID(menu, 1); };
    fw::scoped_ui_hooks installed(std::move(hooks));

    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDM_POPUP));
    ASSERT_NE(bar, nullptr);
    const HMENU popup = GetSubMenu(bar, 0);
    // With TPM_RETURNCMD the choice is the return value and no owner is needed. Without it the
    // call reports success and posts WM_COMMAND to the owner, where the test picks it up from the
    // queue.
    EXPECT_EQ(fw::track_popup_menu(popup, TPM_RETURNCMD, 0, 0, nullptr), 502u);

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_TRUE(fw::track_popup_menu(popup, 0, 0, 0, owner));
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(message.wParam), 502);
    // The popup belongs to the bar and is destroyed with it, so it is not destroyed separately.
    DestroyMenu(bar);
}

} // namespace
