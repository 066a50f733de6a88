/*
 * Checks loading and saving XML documents as files on disk, given by wide or UTF-8 path. Files are
 * prepared in a temporary folder, loaded or saved, and compared byte for byte. A save that fails
 * must return false and leave the folder as it was, and a missing file must load as an empty,
 * undamaged document.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "foundation/xml/xml_file.h"
#include "support/temp_folder.h"

namespace {

std::string golden_bytes()
{
    std::ifstream in("golden_list.xml", std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "golden_list.xml is copied beside the test";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string file_bytes(const std::wstring& path)
{
    std::string content;
    EXPECT_TRUE(read_stored_file(path, content));
    return content;
}

TEST(XmlFile, LoadAndSaveKeepTheFileByteForByte)
{
    const temp_folder folder;
    const std::wstring path = folder.path() + L"macros.xml";
    const std::string golden = golden_bytes();
    ASSERT_TRUE(rewrite_stored_file(path, golden));

    xml_document document;
    // The path goes in as UTF-8 here; the other tests pass it wide, so both overloads get used.
    ASSERT_TRUE(load_xml_file(utf16_to_utf8(path), document));
    EXPECT_FALSE(document.error);
    ASSERT_TRUE(save_xml_file(utf16_to_utf8(path), document));
    EXPECT_EQ(file_bytes(path), golden);
}

TEST(XmlFile, FailedSaveLeavesTheOldFileAndSaysSo)
{
    const temp_folder folder;
    const std::string golden = golden_bytes();
    xml_document empty_list;
    empty_list.root.name = "macro_list";

    const std::wstring read_only = folder.path() + L"read_only.xml";
    ASSERT_TRUE(rewrite_stored_file(read_only, golden));
    SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(save_xml_file(read_only, empty_list));
    EXPECT_EQ(file_bytes(read_only), golden);
    // Windows won't delete a read-only file, so the attribute is taken off again before the folder
    // is cleaned up.
    SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::wstring a_folder = folder.path() + L"folder.xml";
    // A folder of that name stands where the file should go, a second way for the save to fail.
    ASSERT_TRUE(CreateDirectoryW(a_folder.c_str(), nullptr));
    EXPECT_FALSE(save_xml_file(a_folder, empty_list));

    // Just the two prepared entries remain, so neither failed save left a temporary file behind.
    EXPECT_EQ(folder_listing(folder.path()), L"folder.xml;read_only.xml;");
}

TEST(XmlFile, MissingFileIsAnEmptyDocumentWithoutDamage)
{
    const temp_folder folder;
    xml_document document;
    EXPECT_FALSE(load_xml_file(folder.path() + L"none.xml", document));
    // A missing file differs from a damaged one by this flag alone, as the caller may start a new
    // list in the first case but not overwrite the second.
    EXPECT_FALSE(document.error);
    EXPECT_TRUE(document.root.name.empty());
    EXPECT_TRUE(document.root.children.empty());
}

TEST(XmlFile, CrLfAnd0x1AInsideAFileAreData)
{
    const temp_folder folder;
    const std::wstring path = folder.path() + L"list.xml";
    // A stream in text mode would take 0x1A for the end of the file and lose the rest. The literal
    // is split because "b" is a hex digit and would join the escape.
    ASSERT_TRUE(rewrite_stored_file(path, "<list>\r\n\t<entry value=\"a\x1a" "b\" />\r\n\t<line>x</line>\r\n</list>"));
    xml_document document;
    ASSERT_TRUE(load_xml_file(path, document));
    EXPECT_FALSE(document.error);
    ASSERT_EQ(document.root.children.size(), 2u);
    EXPECT_EQ(document.root.children[0]->attribute("value"), "a\x1a" "b");
    EXPECT_EQ(document.root.children[1]->text, "x");
}

}  // namespace
