// What the prompts decide without a window: which nicknames pass, and how the
// language list reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/language_list.h"
#include "dialogs/nickname_rules.h"
#include "res/dialogs_ids.h"

namespace {

TEST(NicknameRules, NameTheFirstFaultInOrder)
{
    struct nick_case {
        const char* nick;
        unsigned fault;
    };
    const nick_case cases[] = {
        {"Ann", 0},
        {"[away]", 0},
        {"a-1", 0},
        {"`_^{|}\\", 0},
        {"", IDS_NICK_EMPTY},
        {"1x", IDS_NICK_FIRST_CHARACTER},
        {"-x", IDS_NICK_FIRST_CHARACTER},
        {"a b", IDS_NICK_CHARACTERS},
        {"caf\xC3\xA9", IDS_NICK_CHARACTERS},
        // A character outside the set is named before a bad first character.
        {"1 x", IDS_NICK_CHARACTERS},
        {"a.b", IDS_NICK_CHARACTERS},
    };
    for (const nick_case& c : cases) {
        SCOPED_TRACE(c.nick);
        EXPECT_EQ(nickname_fault(c.nick), c.fault);
    }
    EXPECT_EQ(nickname_fault(std::string("a\0b", 3)), IDS_NICK_CHARACTERS);
}

TEST(LanguageList, KeepsEmptyLibraryNamesAndDropsAnUnpairedName)
{
    const std::vector<language_entry> languages =
        parse_language_list(L"English (U.K.)\n\nEnglish (U.S.)\nlang_en_us.dll\nHungarian\nlang_hu.dll\nLone");
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(languages[0].name, L"English (U.K.)");
    EXPECT_EQ(languages[0].library, L"");
    EXPECT_EQ(languages[1].name, L"English (U.S.)");
    EXPECT_EQ(languages[1].library, L"lang_en_us.dll");
    EXPECT_EQ(languages[2].name, L"Hungarian");

    // An empty name is a name too, and a final line feed ends the last line.
    const std::vector<language_entry> odd = parse_language_list(L"\nown.dll\nX\n\n");
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[0].name, L"");
    EXPECT_EQ(odd[0].library, L"own.dll");
    EXPECT_EQ(odd[1].name, L"X");
    EXPECT_EQ(odd[1].library, L"");
}

TEST(LanguageList, OffersTheOwnLanguageAndThoseWhoseLibraryShips)
{
    const std::vector<language_entry> offered =
        shipped_languages(parse_language_list(L"English (U.K.)\n\nEnglish (U.S.)\nlang_en_us.dll\nHungarian\nlang_hu.dll"),
                          [](const std::wstring& library) { return library == L"lang_en_us.dll"; });
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].name, L"English (U.K.)");
    EXPECT_EQ(offered[1].name, L"English (U.S.)");
}

}  // namespace
