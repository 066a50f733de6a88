#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "support/temp_folder.h"

namespace {

const std::string old_bytes = "old\r\ncontent\r\n";
const std::string new_bytes = std::string("new\r\n\x1a middle\r\n", 15) + std::string(1, '\0') + "end";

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
    EXPECT_EQ(folder_listing(folder.path()), L"list.xml;");
}

TEST(StoredFile, ReplacesTheOldFileWhole)
{
    const temp_folder folder;
    const std::wstring path = folder.path() + L"list.xml";
    ASSERT_TRUE(rewrite_stored_file(path, old_bytes));
    ASSERT_TRUE(rewrite_stored_file(path, new_bytes));
    EXPECT_EQ(read_back(path), new_bytes);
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
    SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::wstring a_folder = folder.path() + L"folder.xml";
    ASSERT_TRUE(CreateDirectoryW(a_folder.c_str(), nullptr));
    EXPECT_FALSE(rewrite_stored_file(a_folder, new_bytes));
    EXPECT_NE(GetFileAttributesW(a_folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    EXPECT_EQ(folder_listing(folder.path()), L"folder.xml;read_only.xml;");

    EXPECT_FALSE(rewrite_stored_file(folder.path() + L"missing\\list.xml", new_bytes));
}

TEST(StoredFile, NarrowPathsAreTheProgramsEncoding)
{
    const temp_folder folder;
    const std::string narrow_folder = utf16_to_utf8(folder.path());
    // U+00E9 is one byte in the narrow encoding; U+65E5 three.
    ASSERT_TRUE(rewrite_stored_file(narrow_folder + "caf\xE9-\xE6\x97\xA5.dat", old_bytes));
    EXPECT_EQ(read_back(folder.path() + L"caf\u00E9-\u65E5.dat"), old_bytes);

    std::string content;
    EXPECT_TRUE(read_stored_file(narrow_folder + "caf\xE9-\xE6\x97\xA5.dat", content));
    EXPECT_EQ(content, old_bytes);
}

TEST(StoredFile, MissingFileReadsAsFailure)
{
    const temp_folder folder;
    std::string content = "stale";
    EXPECT_FALSE(read_stored_file(folder.path() + L"none.xml", content));
    EXPECT_EQ(content, "");
}

}  // namespace
