/*
 * Checks that split_title_list turns comma-separated text, narrow or wide, into exactly the
 * requested number of titles, cutting off a surplus and filling up with empty ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/title_list.h"

namespace {

TEST(TitleList, AlwaysGivesExactlyTheTitlesAskedFor)
{
    struct split_case {
        const char* text;
        std::size_t count;
        std::vector<std::string> titles;
    };
    // Empty fields are skipped, not kept in place: "User,,Mask" for 3 gives User, Mask and one
    // empty title. Blanks stay.
    const split_case cases[] = {
        {"User,Mask,Group,Server", 4, {"User", "Mask", "Group", "Server"}},
        {"User,,Mask", 3, {"User", "Mask", ""}},
        {",User,", 2, {"User", ""}},
        {"a,b,c,d,e", 2, {"a", "b"}},
        {"", 2, {"", ""}},
        {",,,", 1, {""}},
        {"a,b", 0, {}},
        {" a , b", 2, {" a ", " b"}},
        {"Gr\xC3\xBC\xC3\x9F" "e,x", 2, {"Gr\xC3\xBC\xC3\x9F" "e", "x"}},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_title_list(std::string(c.text), c.count), c.titles);
    }
    EXPECT_EQ(split_title_list(std::wstring(L"None,,0.5 line"), 3),
              (std::vector<std::wstring>{L"None", L"0.5 line", L""}));
}

}  // namespace
