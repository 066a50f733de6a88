// The keyword list's rules and where keyword text is cut into words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_events.h"
#include "services/keyword_list.h"
#include "services/keyword_words.h"

namespace {

using lines = std::vector<std::string>;

using event_log = list_events<keyword_list>;

keyword_entry keyword(const std::string& text, std::uint32_t foreground = 0xFFFFFF)
{
    keyword_entry k;
    k.keyword = text;
    k.foreground = foreground;
    return k;
}

TEST(KeywordList, AddingATakenKeywordUpdatesIt)
{
    keyword_list list;
    event_log log;
    list.add_observer(&log);
    EXPECT_TRUE(list.add(keyword("foo", 1)));
    EXPECT_TRUE(list.add(keyword("bar", 2)));
    // The same spelling changes the entry where it stands. Another case, as with "Foo" below,
    // removes the old entry and appends a new one.
    EXPECT_TRUE(list.add(keyword("foo", 3)));
    EXPECT_EQ(names_of(list), (lines{"foo", "bar"})) << "updated in place";
    // Lookup ignores case.
    EXPECT_EQ(list.find("FOO")->foreground, 3u);

    EXPECT_TRUE(list.add(keyword("Foo", 4)));
    EXPECT_EQ(names_of(list), (lines{"bar", "Foo"}));
    EXPECT_EQ(list.find("foo")->foreground, 4u);
    EXPECT_EQ(log.events, (lines{"added foo", "added bar", "modified foo", "removed foo", "added Foo"}));
    // The log is destroyed before the list, so it must be taken off first.
    list.remove_observer(&log);
}

TEST(KeywordList, ModifyRenamesOntoAnotherKeywordByUpdatingIt)
{
    keyword_list list;
    list.add(keyword("alice", 1));
    list.add(keyword("bob", 2));
    list.add(keyword("carol", 3));
    event_log log;
    list.add_observer(&log);

    // Both the renamed entry and the one it collides with go, and a single new entry is appended.
    list.modify(*list.find("alice"), keyword("BOB", 9));
    EXPECT_EQ(log.events, (lines{"removed alice", "removed bob", "added BOB"}));
    EXPECT_EQ(names_of(list), (lines{"carol", "BOB"}));
    EXPECT_EQ(list.find("bob")->foreground, 9u);

    log.events.clear();
    // Has the text of a listed keyword but is not the list's own object, so modify must ignore it.
    const keyword_entry stranger = keyword("carol");
    list.modify(stranger, keyword("dave"));
    list.remove("nobody");
    EXPECT_TRUE(log.events.empty());
    list.remove("CAROL");
    EXPECT_EQ(names_of(list), lines{"BOB"});
    list.remove_observer(&log);
}

TEST(KeywordWords, TwentyDelimitersCutTheText)
{
    EXPECT_EQ(split_keyword_text("alice, bob"), (lines{"alice", "bob"}));
    EXPECT_EQ(split_keyword_text("(alice)"), lines{"alice"});
    // All twenty delimiters in a row yield no words, not empty ones.
    EXPECT_EQ(split_keyword_text(" \t\r\n,.;:\"'?!`&(){}[]"), lines{});
    EXPECT_EQ(split_keyword_text("na\xC3\xAFve-ish_x|y"), lines{"na\xC3\xAFve-ish_x|y"}) << "UTF-8 is never cut";

    int delimiters = 0;
    // Runs through every 8-bit value, negative ones included, so bytes of UTF-8 sequences are
    // shown not to count.
    for (int c = -128; c < 128; ++c) delimiters += is_keyword_delimiter(static_cast<char>(c)) ? 1 : 0;
    EXPECT_EQ(delimiters, 20);
    EXPECT_TRUE(is_keyword_delimiter(L'['));
    EXPECT_FALSE(is_keyword_delimiter(L'\x015B'));  // a wide character whose low byte is "["
    // Its low byte is 0x20, a space, so narrowing to char would wrongly make it a delimiter.
    EXPECT_FALSE(is_keyword_delimiter(static_cast<wchar_t>(0xFF20)));
}

}  // namespace
