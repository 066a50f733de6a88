/*
 * Checks that a buffer holds its own bytes, zeroes those it is not given and keeps embedded zero
 * bytes, and that socket error codes map to fixed texts. The table and the lookup function are
 * tested separately, the lookup also with codes that must give an empty text.
 */
#include "foundation/net/buffer.h"
#include "foundation/net/socket_errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Buffer, CopiesGivenBytesOrZeroes)
{
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_EQ(buffer(3, bytes).view(), std::string_view(bytes, 3));
    EXPECT_EQ(buffer(4).view(), std::string_view("\0\0\0\0", 4));
}

TEST(Buffer, AssignResizesAndCopies)
{
    buffer b("abcdef");
    b.assign(3, "xyz");
    EXPECT_EQ(b.view(), "xyz");
    b.assign(5, nullptr);  // keeps its bytes, the new ones are zero
    EXPECT_EQ(b.view(), std::string_view("xyz\0\0", 5));
}

TEST(Buffer, CopyIsIndependent)
{
    buffer original("abc");
    buffer copy(original);
    // If the two shared storage, this write would show in the copy.
    original.data()[0] = 'z';
    EXPECT_EQ(copy.view(), "abc");
}

TEST(SocketErrors, TableHasFiftyOneDistinctCodes)
{
    // The set drops duplicates, so 51 codes in it beside 51 table rows means that no code appears
    // twice.
    std::set<int> codes;
    for (const socket_error_entry& entry : socket_error_table()) {
        EXPECT_FALSE(entry.text.empty()) << entry.code;
        codes.insert(entry.code);
    }
    EXPECT_EQ(socket_error_table().size(), 51u);
    EXPECT_EQ(codes.size(), 51u);
}

TEST(SocketErrors, KnownCodesGiveTheirTextOthersNone)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {10061, "Connection refused."},
        {10048, "Address already in use."},
        {10035, "Resource temporarily unavailable."},
        {11001, "Host not found."},
        {6, "Specified event object handle is invalid."},
        {8, "Insufficient memory available."},
        {10092, "WINSOCK.DLL version out of range."},
        {0, ""},
        {10000, ""},
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(socket_error_text(c.code), c.text) << c.code;
}
