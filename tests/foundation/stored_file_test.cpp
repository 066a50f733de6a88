/*
 * Checks, on real temporary folders, that rewriting a stored file replaces it whole or leaves it
 * as it was, and that reading gives back the same bytes. Several tests also compare the folder's
 * full listing, so a temporary copy left behind fails them. While a stored_file_transaction is
 * alive, the same rewrite calls only prepare copies; commit() puts them in place, and when one
 * file cannot be replaced it puts back those before it. Failures are brought about through Windows
 * itself: attributes, a folder in the file's place, a handle that shares nothing, or copy names
 * already taken.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/desktop.h"
#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "foundation/win32_path.h"
#include "support/taken_copy_names.h"
#include "support/temp_folder.h"

namespace {

const std::string old_bytes = "old\r\ncontent\r\n";
// Nineteen bytes that careless reading or writing would change: CR LF pairs and a 0x1A, which text
// mode on Windows treats specially, and a zero byte, which ends a C string. The explicit length 15
// covers the first literal; the zero is added separately.
const std::string new_bytes = std::string("new\r\n\x1a middle\r\n", 15) + std::string(1, '\0') + "end";

// Uses EXPECT, not ASSERT, because an ASSERT may only stand in a function that returns void. A
// failed read is recorded and the test goes on with whatever content holds.
std::string read_back(const std::wstring& path)
{
    std::string content;
    EXPECT_TRUE(read_stored_file(path, content));
    return content;
}

TEST(StoredFile, WritesAndReadsEveryByte)
{
    const temp_folder folder;
    const std::wstring path = folder.path() + L"list.xml";
    ASSERT_TRUE(rewrite_stored_file(path, new_bytes));
    EXPECT_EQ(read_back(path), new_bytes);
    // Each name in the listing ends with a semicolon, so the exact match also proves that no other
    // entry is in the folder.
    EXPECT_EQ(folder_listing(folder.path()), L"list.xml;");
}

TEST(StoredFile, ReplacesTheOldFileWhole)
{
    const temp_folder folder;
    const std::wstring path = folder.path() + L"list.xml";
    ASSERT_TRUE(rewrite_stored_file(path, old_bytes));
    ASSERT_TRUE(rewrite_stored_file(path, new_bytes));
    EXPECT_EQ(read_back(path), new_bytes);
    // From 19 bytes to none: a rewrite that wrote over the old bytes without cutting the file
    // would leave a tail here.
    ASSERT_TRUE(rewrite_stored_file(path, ""));
    EXPECT_EQ(read_back(path), "");
    EXPECT_EQ(folder_listing(folder.path()), L"list.xml;");
}

TEST(StoredFile, FailedSaveLeavesTheOldFileAndNoLeftovers)
{
    const temp_folder folder;

    const std::wstring read_only = folder.path() + L"read_only.xml";
    ASSERT_TRUE(rewrite_stored_file(read_only, old_bytes));
    ASSERT_TRUE(SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(rewrite_stored_file(read_only, new_bytes));
    EXPECT_EQ(read_back(read_only), old_bytes);
    // Windows does not delete a file marked read-only, so the mark goes once the check is done.
    SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::wstring a_folder = folder.path() + L"folder.xml";
    ASSERT_TRUE(CreateDirectoryW(a_folder.c_str(), nullptr));
    EXPECT_FALSE(rewrite_stored_file(a_folder, new_bytes));
    EXPECT_NE(GetFileAttributesW(a_folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    EXPECT_EQ(folder_listing(folder.path()), L"folder.xml;read_only.xml;");

    // The rewrite does not create a missing parent folder; it fails.
    EXPECT_FALSE(rewrite_stored_file(folder.path() + L"missing\\list.xml", new_bytes));
}

TEST(StoredFile, NarrowPathsAreTheProgramsEncoding)
{
    const temp_folder folder;
    const std::string narrow_folder = utf16_to_utf8(folder.path());
    // U+00E9 is one byte in the narrow encoding; U+65E5 three.
    ASSERT_TRUE(rewrite_stored_file(narrow_folder + "caf\xE9-\xE6\x97\xA5.dat", old_bytes));
    // Written by the narrow path and read by the wide one, so both must name the same file. The
    // lone \xE9 is followed by a hyphen, which cannot continue a UTF-8 sequence, so it stands for
    // U+00E9 itself.
    EXPECT_EQ(read_back(folder.path() + L"caf\u00E9-\u65E5.dat"), old_bytes);

    std::string content;
    EXPECT_TRUE(read_stored_file(narrow_folder + "caf\xE9-\xE6\x97\xA5.dat", content));
    EXPECT_EQ(content, old_bytes);
}

TEST(StoredFile, MissingFileReadsAsFailure)
{
    const temp_folder folder;
    // Starts with text in it to show that a failed read clears the caller's string instead of
    // leaving old content that could pass for the file's.
    std::string content = "stale";
    EXPECT_FALSE(read_stored_file(folder.path() + L"none.xml", content));
    EXPECT_EQ(content, "");
}

TEST(StoredFile, AFolderDeepInTheTreeTakesItsFilesAndTheirTemporaryCopies)
{
    const temp_folder folder;
    // Past the plain form's limit with the longest file name and a temporary copy's tail.
    std::string deep = utf16_to_utf8(folder.path()) + "Tom\xE1\xC5\xA1";
    while (utf8_to_utf16(deep).size() < MAX_PATH - 25) deep += "\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xE5\xB1\xB1\xE7\x94\xB0";
    // MAX_PATH is 260, so the loop stops at 235 UTF-16 units or more. Each turn adds 8 units (16
    // bytes), so a start below 235 ends between 235 and 242. The length is taken after conversion
    // because Windows counts UTF-16 units, not bytes.
    create_directories(deep);
    ASSERT_TRUE(is_folder(utf8_to_utf16(deep)));
    const std::string file = deep + "\\connection_scripts.xml";
    // The separator and the file name add 23 units: 235 + 23 = 258, which is MAX_PATH - 2. Even at
    // 258, where the path alone would still fit, the next check wants the long form. A shorter
    // file name would break this precondition.
    ASSERT_GE(utf8_to_utf16(file).size(), std::size_t{MAX_PATH - 2});
    EXPECT_TRUE(win32_path(file).starts_with(L"\\\\?\\"));
    EXPECT_EQ(win32_path(utf16_to_utf8(folder.path()) + "x.xml"), folder.path() + L"x.xml") << "a short path stays";

    ASSERT_TRUE(rewrite_stored_file(file, old_bytes));
    // The second rewrite has an existing file to replace, so the replacing step is tried with the
    // long path too, not just the creation.
    ASSERT_TRUE(rewrite_stored_file(file, new_bytes));
    std::string content;
    EXPECT_TRUE(read_stored_file(file, content));
    EXPECT_EQ(content, new_bytes);
    EXPECT_TRUE(stored_file_exists(file));
    EXPECT_EQ(folder_listing(win32_path(deep + "\\")), L"connection_scripts.xml;");
}

TEST(StoredFile, OnlyTheTemporaryCopiesAWriteLeftBehindAreRemoved)
{
    struct name_case {
        const char* file_name;
        bool leftover;
    };
    // A leftover is a stored name, optionally ".damaged", then exactly two numbers and ".tmp",
    // compared with case. One number, three numbers, an empty part, a word in a number's place or
    // anything after ".tmp" rules a name out. The names also become files in one folder, where
    // Windows ignores case, so no two rows may differ by case alone.
    const name_case names[] = {
        {"identities.xml.4242.17.tmp", true},      {"identities.xml.damaged.1.2.tmp", true},
        {"servers.dat.0.0.tmp", true},             {"identities.xml.tmp", false},
        {"identities.xml.4242.tmp", false},        {"identities.xml.x.2.tmp", false},
        {"identities.xml.1.2.tmp.bak", false},     {"identities.xml..1.2.tmp", false},
        {"identities.xml.1.2.3.tmp", false},       {"notes.txt.1.2.tmp", false},
        {"Identities.xml.1.2.tmp", false},         {"identities.xml.old.1.2.tmp", false},
        {"identities.xml", false},                 {"identities.xml.damaged", false},
    };
    const std::string_view stored[] = {"identities.xml", "servers.dat"};

    const temp_folder folder;
    std::wstring kept;
    for (const name_case& c : names) {
        const bool matches = is_temporary_copy_of(c.file_name, stored[0]) || is_temporary_copy_of(c.file_name, stored[1]);
        EXPECT_EQ(matches, c.leftover) << c.file_name;
        ASSERT_TRUE(rewrite_stored_file(utf16_to_utf8(folder.path()) + c.file_name, "x"));
    }
    // A folder of that form is nobody's copy.
    ASSERT_TRUE(CreateDirectoryW((folder.path() + L"servers.dat.1.1.tmp").c_str(), nullptr));

    remove_leftover_copies(utf16_to_utf8(folder.path()), stored);
    EXPECT_EQ(folder_listing(folder.path()),
              L"Identities.xml.1.2.tmp;identities.xml;identities.xml..1.2.tmp;identities.xml.1.2.3.tmp;"
              L"identities.xml.1.2.tmp.bak;identities.xml.4242.tmp;identities.xml.damaged;"
              L"identities.xml.old.1.2.tmp;identities.xml.tmp;identities.xml.x.2.tmp;notes.txt.1.2.tmp;"
              L"servers.dat.1.1.tmp;");
}

TEST(StoredFileTransaction, ReplacesNothingUntilItCommitsAndLeavesNoCopy)
{
    const temp_folder folder;
    const std::wstring first = folder.path() + L"first.xml";
    const std::wstring second = folder.path() + L"second.xml";
    ASSERT_TRUE(rewrite_stored_file(first, old_bytes));
    {
        stored_file_transaction transaction;
        ASSERT_TRUE(rewrite_stored_file(first, "draft"));
        ASSERT_TRUE(rewrite_stored_file(first, new_bytes)) << "a later copy of a file takes the earlier one's place";
        ASSERT_TRUE(rewrite_stored_file(utf16_to_utf8(second), new_bytes));
        EXPECT_FALSE(rewrite_stored_file(folder.path() + L"missing\third.xml", new_bytes));
        // first.xml counts once although it was written twice, second.xml counts once, and the
        // rewrite that failed adds nothing.
        EXPECT_EQ(transaction.size(), 2u);
        // Reading does not see the prepared copy: until the commit the file itself still holds the
        // old bytes.
        EXPECT_EQ(read_back(first), old_bytes);
        EXPECT_FALSE(stored_file_exists(second));
        // failed is the index of the file that could not be replaced. Equal to size(), here 2, it
        // means that every file was replaced.
        EXPECT_EQ(transaction.commit().failed, 2u);
    }
    EXPECT_EQ(read_back(first), new_bytes);
    EXPECT_EQ(read_back(second), new_bytes);
    EXPECT_EQ(folder_listing(folder.path()), L"first.xml;second.xml;");

    {
        // Goes out of scope without commit(), so its copy must vanish and first.xml must keep what
        // the first transaction wrote.
        stored_file_transaction abandoned;
        ASSERT_TRUE(rewrite_stored_file(first, old_bytes));
    }
    EXPECT_EQ(read_back(first), new_bytes);
    EXPECT_EQ(folder_listing(folder.path()), L"first.xml;second.xml;") << "an abandoned copy is deleted";
    ASSERT_TRUE(rewrite_stored_file(first, old_bytes)) << "after the transaction, a rewrite replaces at once";
    EXPECT_EQ(read_back(first), old_bytes);
}

TEST(StoredFileTransaction, AFileThatCannotBeReplacedPutsBackTheFilesBeforeIt)
{
    const temp_folder folder;
    const std::wstring kept = folder.path() + L"kept.xml";
    const std::wstring fresh = folder.path() + L"fresh.xml";
    const std::wstring taken = folder.path() + L"taken.xml";
    ASSERT_TRUE(rewrite_stored_file(kept, old_bytes));
    ASSERT_TRUE(rewrite_stored_file(taken, old_bytes));
    {
        stored_file_transaction transaction;
        ASSERT_TRUE(rewrite_stored_file(kept, new_bytes));
        ASSERT_TRUE(rewrite_stored_file(fresh, new_bytes));
        ASSERT_TRUE(rewrite_stored_file(taken, new_bytes));
        // Another program opens the last file, sharing nothing, after its copy was made.
        const HANDLE other = CreateFileW(taken.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                         nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        // By the time taken.xml fails, kept.xml has been replaced and fresh.xml created. Undoing
        // therefore takes two forms: old bytes written back for the one, deletion for the other.
        const stored_file_transaction::outcome done = transaction.commit();
        // Index 2 is taken.xml, the third file written. With three files in the transaction, 3
        // would have meant success.
        EXPECT_EQ(done.failed, 2u);
        EXPECT_TRUE(done.not_put_back.empty());
        // Must be closed before taken.xml is read back below, since a handle that shares nothing
        // keeps every other reader out.
        CloseHandle(other);
    }
    EXPECT_EQ(read_back(kept), old_bytes);
    EXPECT_EQ(read_back(taken), old_bytes);
    EXPECT_EQ(folder_listing(folder.path()), L"kept.xml;taken.xml;") << "the new file is gone again, and every copy";
}

TEST(StoredFileTransaction, AFileThatCannotBePutBackIsNamed)
{
    const temp_folder folder;
    const std::wstring stuck = folder.path() + L"stuck.xml";
    const std::wstring back = folder.path() + L"back.xml";
    const std::wstring taken = folder.path() + L"taken.xml";
    for (const std::wstring& path : {stuck, back, taken}) ASSERT_TRUE(rewrite_stored_file(path, old_bytes));
    {
        // Has to be read before the rewrites: the three copies use up this serial and the two
        // after it, so names are taken from serial + 3 on.
        const unsigned serial = next_copy_serial(folder.path());
        stored_file_transaction transaction;
        for (const std::wstring& path : {stuck, back, taken}) ASSERT_TRUE(rewrite_stored_file(path, new_bytes));
        // Putting a file back writes a new copy of its old bytes: stuck.xml's cannot be made.
        take_copy_names(stuck, serial + 3);
        const HANDLE other = CreateFileW(taken.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                         nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        const stored_file_transaction::outcome done = transaction.commit();
        CloseHandle(other);
        EXPECT_EQ(done.failed, 2u);
        // The index of stuck.xml, in the order of writing. back.xml is not listed because only
        // stuck.xml's copy names were taken.
        EXPECT_EQ(done.not_put_back, std::vector<std::size_t>{0});
    }
    // The one file left with its new bytes. Naming it in the outcome lets the caller know that the
    // files no longer match each other.
    EXPECT_EQ(read_back(stuck), new_bytes);
    EXPECT_EQ(read_back(back), old_bytes);
    EXPECT_EQ(read_back(taken), old_bytes);
}

}  // namespace
