/*
 * Saves and loads server lists as servers.dat in a temporary folder, checking the exact bytes, the
 * result a load reports and what a failed save leaves behind. The failures are provoked through
 * Windows itself, with a handle that shares nothing and with the read-only attribute. Both are
 * undone before the test ends, since they would also stop the folder's files from being deleted.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "irc/server_list_file.h"
#include "support/temp_folder.h"

namespace {

TEST(ServerListFile, SavesAndLoadsServersDat)
{
    const temp_folder folder;
    const std::string data_folder = utf16_to_utf8(folder.path());

    server entry;
    entry.server_group = "Net";
    entry.server_name = "Hub";
    entry.host = "irc.example.net";
    entry.port_ranges = {{6667, 6669}, {7000, 7000}};
    entry.password_required = true;
    server_list list = {entry, entry};
    // The second entry differs only in name and password flag, so the ":*" must show up on the
    // first line alone.
    list[1].server_name = "Other";
    list[1].password_required = false;

    ASSERT_TRUE(save_server_list(list, data_folder));
    std::string bytes;
    ASSERT_TRUE(read_stored_file(folder.path() + L"servers.dat", bytes));
    EXPECT_EQ(bytes,
              "{Net}{Hub}{irc.example.net:6667-6669,7000:*}\r\n"
              "{Net}{Other}{irc.example.net:6667-6669,7000}\r\n");

    // Starts with an entry in it: a load that appended would end with three servers instead of
    // two.
    server_list loaded = {entry};
    ASSERT_EQ(load_server_list(loaded, data_folder), list_load_result::loaded);
    EXPECT_EQ(loaded, list);
}

TEST(ServerListFile, AMissingOrUnreadableFileGivesAnEmptyListAndSaysWhich)
{
    const temp_folder folder;
    const std::string data_folder = utf16_to_utf8(folder.path());
    server_list list(3);
    EXPECT_EQ(load_server_list(list, data_folder), list_load_result::missing);
    EXPECT_TRUE(list.empty());

    const std::wstring path = folder.path() + L"servers.dat";
    ASSERT_TRUE(rewrite_stored_file(path, "{a}{b}{h:1}\r\n"));
    // A share mode of 0 makes every other attempt to open the file fail while this handle is held,
    // so the file exists but cannot be read.
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The load above emptied the list, so it is filled again to show that this failure clears it
    // too.
    list.resize(3);
    EXPECT_EQ(load_server_list(list, data_folder), list_load_result::unreadable);
    EXPECT_TRUE(list.empty());
    CloseHandle(held);
}

TEST(ServerListFile, FailedSaveKeepsTheOldFile)
{
    const temp_folder folder;
    const std::string data_folder = utf16_to_utf8(folder.path());
    const std::wstring path = folder.path() + L"servers.dat";
    ASSERT_TRUE(rewrite_stored_file(path, "{a}{b}{h:1}\r\n"));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);

    // The list to save is empty, so the single server loaded below can only come from the old
    // file.
    EXPECT_FALSE(save_server_list({}, data_folder));
    server_list list;
    ASSERT_EQ(load_server_list(list, data_folder), list_load_result::loaded);
    EXPECT_EQ(list.size(), 1u);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
