/*
 * Checks the conversions between the program's narrow strings and what Windows takes: wide CString
 * text, file paths in a code page, and the tick count. The path tests work on real files in a
 * temporary folder, because a path that the code page can't hold is replaced by the short name of
 * an existing file. A path with no exact form gives an empty string.
 */
#include "foundation/ansi_path.h"
#include "foundation/irc_string.h"
#include "foundation/tick_count_timer_list.h"
#include "framework/cstring_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(CStringText, ConvertsThroughTheNarrowEncoding)
{
    // The pair C3 A9 reads as UTF-8 and the lone E9 as one ISO 8859-1 character, so both become
    // U+00E9.
    EXPECT_EQ(to_cstring("caf\xC3\xA9 \xE9"), CString(L"caf\x00E9 \x00E9"));
    EXPECT_EQ(to_cstring(std::string("ab\0cd\0", 6)), CString(L"ab<U+0000>cd<U+0000>"));
    EXPECT_EQ(irc_string_to_cstring(irc_string("Nick\xE4\xB8\xAD", casemapping_rfc1459)), CString(L"Nick\x4E2D"));
    // Written as single bytes, U+00C3 and U+00A9 would read back as one é. The first is therefore
    // spelled C3 83, and A9 can follow as one byte.
    EXPECT_EQ(to_utf8(CString(L"\x00C3\x00A9\xD83D\xDE00")), "\xC3\x83\xA9\xF0\x9F\x98\x80");
}

TEST(CStringText, AnUnchangedFieldGivesBackItsOriginalBytes)
{
    struct field_case {
        std::string original;
        const wchar_t* field;
        std::string value;
    };
    // Where the field still shows what the original converts to, the original bytes come back. Any
    // edit converts the field anew: with "!" added, the é that was C3 A9 becomes the single byte
    // E9.
    const field_case cases[] = {
        {std::string("new\0topic", 9), L"new<U+0000>topic", std::string("new\0topic", 9)},
        {"caf\xC3\xA9", L"caf\x00E9", "caf\xC3\xA9"},  // UTF-8 the narrow form writes as one byte
        {std::string("new\0topic", 9), L"new topic", "new topic"},
        {"caf\xC3\xA9", L"caf\x00E9!", "caf\xE9!"},
        {"", L"", ""},
    };
    for (const field_case& c : cases) EXPECT_EQ(edited_utf8(CString(c.field), c.original), c.value) << c.value;
}

// A folder of the test's own under the temporary folder, removed afterwards.
class AnsiPath : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH + 1] = {};
        ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
        // The process id keeps two runs at the same time out of each other's folder;
        // GetTempPathW's result already ends in a backslash.
        folder_ = std::wstring(temp) + L"qm_ansi_path_" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    }
    void TearDown() override
    {
        // RemoveDirectoryW refuses a folder that is not empty, so the files go first.
        for (const auto& f : files_) DeleteFileW(f.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    std::wstring create(const std::wstring& name, const char* content)
    {
        const std::wstring path = folder_ + L"\\" + name;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, content, static_cast<DWORD>(std::char_traits<char>::length(content)), &written, nullptr);
        CloseHandle(h);
        // Remembered for TearDown, which deletes just the files listed here.
        files_.push_back(path);
        return path;
    }
    // Opens the file through the narrow C library call, so a match proves that the converted path
    // really names the file. At most 64 bytes are read, and a file that can't be opened gives "".
    static std::string read(const std::string& narrow_path)
    {
        std::string content;
        if (FILE* f = std::fopen(narrow_path.c_str(), "rb")) {
            char buffer[64];
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
            content.assign(buffer, n);
            std::fclose(f);
        }
        return content;
    }

    std::wstring folder_;
    std::vector<std::wstring> files_;
};

TEST_F(AnsiPath, ConvertsPathsTheCodePageHolds)
{
    EXPECT_EQ(to_code_page_path(L"C:\\Logs\\caf\x00E9.log", 1252), "C:\\Logs\\caf\xE9.log");
    EXPECT_EQ(to_code_page_path(L"", 1252), "");

    const std::wstring plain = create(L"plain.txt", "plain");
    EXPECT_EQ(read(to_ansi_path(plain)), "plain");
}

TEST_F(AnsiPath, FallsBackToTheShortFormOrNothing)
{
    const std::wstring foreign = create(L"\x4E2D\x6587 name.txt", "short");
    const std::string narrow = to_code_page_path(foreign, 1252);
    // Code page 1252 has neither Chinese character, so the test asks for a narrow path that leads
    // to the same content, whatever its spelling.
    EXPECT_EQ(read(narrow), "short") << narrow;

    // A file that doesn't exist has no short name to fall back to.
    EXPECT_EQ(to_code_page_path(folder_ + L"\\\x4E2D missing.txt", 1252), "");
    EXPECT_EQ(to_code_page_path(std::wstring(L"C:\\\xD800.txt"), 65001), "");  // a lone surrogate has no exact form
}

TEST_F(AnsiPath, HandlesPathsLongerThanMaxPath)
{
    std::wstring long_path = L"C:\\";
    for (int i = 0; i < 40; ++i) long_path += L"directory\\";
    long_path += L"file.txt";
    // The path is 3 + 40 * 10 + 8 = 411 characters, well over MAX_PATH (260).
    ASSERT_GT(long_path.size(), 300u);
    const std::string narrow = to_code_page_path(long_path, 1252);
    EXPECT_EQ(narrow, std::string(long_path.begin(), long_path.end()));

    EXPECT_EQ(to_code_page_path(long_path + L"\x4E2D", 1252), "");
    // U+4E2D takes three bytes in UTF-8, so 411 characters become 414 bytes.
    EXPECT_EQ(to_code_page_path(long_path + L"\x4E2D", 65001).size(), long_path.size() + 3);
}

TEST(AnsiPathUtf8, Utf8CodePageKeepsEveryCharacter)
{
    EXPECT_EQ(to_code_page_path(L"C:\\\x4E2D\\caf\x00E9\xD83D\xDE00.txt", 65001),
              "C:\\\xE4\xB8\xAD\\caf\xC3\xA9\xF0\x9F\x98\x80.txt");
}

TEST(TickCountTimerList, FollowsTheTickCount)
{
    tick_count_timer_list list;
    const DWORD before = GetTickCount();
    const std::uint32_t now = list.now();
    // The unsigned difference stays right even if the tick count wraps to 0 between the two calls.
    EXPECT_LE(now - before, 1000u);
}

} // namespace
