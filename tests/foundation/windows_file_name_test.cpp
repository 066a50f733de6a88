// Names and paths as Windows takes them: what stays one file of its folder.

#include "foundation/windows_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/text_conversion.h"

namespace {

TEST(WindowsFileName, APlainNameIsOneFileOfItsFolder)
{
    const struct {
        std::wstring name;
        bool plain;
    } rows[] = {
        {L"file.txt", true},
        {L"#chan (Net).txt", true},
        {L" lead", true},
        {L"caf\u00E9", true},
        {L"COM10", true},
        {L"_CON", true},
        {L"CONSOLE.txt", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"...", false},
        {L"name.", false},
        {L"name ", false},
        {L"a/b", false},
        {L"a\\b", false},
        {L"C:", false},
        {L"a:stream", false},
        {L"a?b", false},
        {L"a*b", false},
        {L"a|b", false},
        {L"\"q\"", false},
        {L"<a>", false},
        {L"tab\there", false},
        {std::wstring(L"nul\0x", 5), false},
        {L"del\x7F", false},
        {L"con", false},
        {L"CON.txt", false},
        {L"com1", false},
        {L"lpt\u00B9.x", false},
        {L"CONIN$", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(is_plain_file_name(row.name), row.plain) << utf16_to_utf8(row.name);
        // The narrow overload has to give the same answer for the same name.
        EXPECT_EQ(is_plain_file_name(utf16_to_utf8(row.name)), row.plain) << utf16_to_utf8(row.name);
    }
}

// A narrow name is judged by what it reads as: a form that would read as "/" or
// "." were it decoded leniently is two characters of ISO 8859-1.
TEST(WindowsFileName, ANarrowNameIsJudgedInItsUtf16Form)
{
    // C0 AF, C1 9C, C0 BA and C0 80 are overlong spellings of "/", "\", ":" and NUL. UTF-8 forbids
    // them, so each byte stands for itself and the name holds nothing special.
    const struct {
        std::string name;
        bool plain;
    } rows[] = {
        {"x\xC0\xAFy", true},
        {"\xC0\xAE\xC0\xAE", true},
        {"\xE0\x80\xAE\xE0\x80\xAE", true},
        {"x\xC1\x9Cy", true},
        {"x\xC0\xBAy", true},
        {"x\xC0\x80y", true},
        {"a\xC3\xA9", true},
        {"..", false},
        {"x\xC2\x80", true},  // U+0080: Windows takes it
    };
    for (const auto& row : rows) EXPECT_EQ(is_plain_file_name(row.name), row.plain) << row.name;
}

TEST(WindowsFileName, PlainFileNameMendsWhatIsNotPlain)
{
    const struct {
        std::wstring name;
        wchar_t replacement;
        std::wstring plain;
    } rows[] = {
        {L"file.txt", L'_', L"file.txt"},
        {L"a/b:c", L'_', L"a_b_c"},
        {L"..\\..\\up", L' ', L".. .. up"},
        {L"name. . ", L'_', L"name"},
        {L"", L'_', L"download"},
        {L"..", L'_', L"download"},
        {L"con.txt", L'_', L"_con.txt"},
        {L"CON .", L'_', L"_CON"},
        {L"a\x01" L"b", L' ', L"a b"},
    };
    for (const auto& row : rows) {
        const std::wstring mended = plain_file_name(row.name, row.replacement, L"download");
        EXPECT_EQ(mended, row.plain) << utf16_to_utf8(row.name);
        // Whatever goes in, the mended name has to pass the check itself.
        EXPECT_TRUE(is_plain_file_name(mended)) << utf16_to_utf8(mended);
    }
}

TEST(WindowsFileName, APlainPathNamesAFileInTheFolderItSpellsOut)
{
    // A plain path starts at a drive root or at a server and share, and at least one name follows.
    // Every part below that has to be a plain name, which rules out "..", a trailing dot, a stream
    // and a device. Relative forms depend on a current folder or drive and are refused, as are the
    // "\\?\" and "\\.\" prefixes.
    const struct {
        std::string path;
        bool plain;
    } rows[] = {
        {"C:\\dl\\x.bin", true},
        {"C:/dl/x.bin", true},
        {"c:\\x", true},
        {"\\\\server\\share\\x", true},
        {"//server/share/dir/x", true},
        {"C:\\dl\\\xC0\xAE\xC0\xAE\\x", true},  // a folder named by two ISO 8859-1 pairs
        {"x.bin", false},                       // the current folder's
        {"dl\\x.bin", false},
        {"\\dl\\x.bin", false},  // the current drive's
        {"C:x", false},          // the drive's current folder's
        {"..\\x", false},
        {"../x", false},
        {"sub/../../x", false},
        {"C:\\dl\\..\\x", false},
        {"C:/dl/../../Windows/x", false},
        {"C:\\dl\\.\\x", false},
        {"C:\\dl\\sub.\\x", false},
        {"C:\\dl\\C:\\x", false},
        {"C:\\dl\\x.bin:stream", false},
        {"C:\\dl\\con", false},
        {"C:\\dl\\nul.txt", false},
        {"C:\\dl\\x.", false},
        {"C:\\dl\\a\x01" "b", false},
        {"C:\\", false},
        {"C:\\dl\\", false},
        {"C:\\dl\\\\x", false},
        {"\\\\server\\share", false},
        {"\\\\server", false},
        {"\\\\?\\C:\\x", false},
        {"\\\\.\\C:\\x", false},
        {"\\\\.\\PhysicalDrive0", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(is_plain_file_path(row.path), row.plain) << row.path;
        // The wide form of the same path must be judged alike, including the row whose folder name
        // is not valid UTF-8.
        EXPECT_EQ(is_plain_file_path(utf8_to_utf16(row.path)), row.plain) << row.path;
    }
}

}  // namespace
