/*
 * Feeds MODE and 324 lines through irc_message and parse_mode_changes and compares the result with
 * compact strings such as "+o:nick". Two tables share one helper: the first uses the parser's
 * default pairing of letters and arguments, the second passes a predicate that says which letters
 * take one, so the same line can split differently in each. The last test calls the parser twice
 * on parameters set by hand, with one output list for both calls.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "irc/irc_message.h"
#include "irc/mode_change.h"

namespace {

// The letters of a channel that take an argument: status, masks, key, and the limit when set.
bool takes_argument(const mode_change& change)
{
    // The limit counts only when set, so "-l+m" asks for no argument, while "+l" takes the next
    // one.
    return std::string_view("ovbeIk").find(static_cast<char>(change.letter)) != std::string_view::npos ||
           (change.letter == 'l' && change.sign == mode_change::set);
}

// Changes written as "+o:nick" or "-m" for compact tables; by_letter pairs the
// arguments with the letters that take them.
std::vector<std::string> changes_of(const std::string& line, bool by_letter = false)
{
    irc_message message(0, message_origin::received);
    message.parse(line);
    message.parse_parameters(line, false, false);
    std::list<mode_change> changes;
    if (by_letter)
        parse_mode_changes(message, changes, takes_argument);
    else
        parse_mode_changes(message, changes);

    std::vector<std::string> written;
    for (const mode_change& change : changes) {
        // The sign and letter come first, and an argument follows only when it is not empty. A
        // change that got no argument and one with an empty argument therefore look alike in the
        // tables.
        std::string text(1, change.sign == mode_change::set ? '+' : '-');
        text += static_cast<char>(change.letter);
        if (!change.argument.empty()) text += ":" + change.argument;
        written.push_back(text);
    }
    return written;
}

using changes = std::vector<std::string>;

// The vectors are compared element by element, so the expected changes must stand in the order of
// the letters on the line.
struct mode_case {
    const char* line;
    changes expected;
};

class ModeTable : public testing::TestWithParam<mode_case> {};

TEST_P(ModeTable, SplitsIntoSingleChanges)
{
    EXPECT_EQ(changes_of(GetParam().line), GetParam().expected) << GetParam().line;
}

// By default the arguments are matched from the end of a run of letters: "+ntl 10" gives 10 to l,
// "+ov a" leaves o bare, and "+o a b c" keeps only c. A later parameter with a sign opens a new
// run, as in "+o a -m". A letter without a sign counts as set, and signs without letters give
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Lines, ModeTable,
    testing::Values(mode_case{"MODE #c", {}},
                    mode_case{":srv 324 me #c", {}},
                    mode_case{"MODE #c +o nick", {"+o:nick"}},
                    mode_case{"MODE #c -v+o a b", {"-v:a", "+o:b"}},
                    mode_case{"MODE #c o nick", {"+o:nick"}},
                    mode_case{"MODE #c +o a -m", {"+o:a", "-m"}},
                    mode_case{"MODE #c +o a +nt b", {"+o:a", "+n", "+t:b"}},
                    mode_case{"MODE #c +ov a", {"+o", "+v:a"}},
                    mode_case{"MODE #c +o :nick", {"+o"}},
                    mode_case{"MODE #c +ov a b", {"+o:a", "+v:b"}},
                    mode_case{"MODE #c +lk 10 key", {"+l:10", "+k:key"}},
                    mode_case{"MODE #c +ln 10", {"+l", "+n:10"}},
                    mode_case{"MODE #c +o a b c", {"+o:c"}},
                    mode_case{":srv 324 me #c +ntl 10", {"+n", "+t", "+l:10"}},
                    mode_case{"MODE #c +-+", {}}));

class ModeByLetterTable : public testing::TestWithParam<mode_case> {};

TEST_P(ModeByLetterTable, GivesEachArgumentToTheLetterThatTakesIt)
{
    EXPECT_EQ(changes_of(GetParam().line, true), GetParam().expected) << GetParam().line;
}

// Here the arguments go from left to right to the letters the predicate accepts: in "+ntlks 50
// key" n and t are passed over, l takes 50, k takes key and s stays bare. When arguments run out
// the later letter gets none, as v in "+ov a", and a surplus such as "extra" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, ModeByLetterTable,
    testing::Values(mode_case{"MODE #c", {}},
                    mode_case{":srv 324 me #c +ls 50", {"+l:50", "+s"}},
                    mode_case{":srv 324 me #c +ntlks 50 key", {"+n", "+t", "+l:50", "+k:key", "+s"}},
                    mode_case{"MODE #c -v+o a b", {"-v:a", "+o:b"}},
                    mode_case{"MODE #c -l+m", {"-l", "+m"}},
                    mode_case{"MODE #c +o a -m", {"+o:a", "-m"}},
                    mode_case{"MODE #c +b-e+n x y extra", {"+b:x", "-e:y", "+n"}},
                    mode_case{"MODE #c +ov a", {"+o:a", "+v"}},
                    mode_case{"MODE #c o nick", {"+o:nick"}}));

TEST(ParseModeChanges, ReplacesAnEarlierResult)
{
    irc_message message(0, message_origin::received);
    message.params = {"#c", "+o", "a"};
    std::list<mode_change> changes;
    parse_mode_changes(message, changes);
    message.params = {"#c", "-v", "b"};
    parse_mode_changes(message, changes);
    // Had the second call appended to the list, "+o a" would still be in front and the size would
    // be 2.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.front().sign, mode_change::unset);
    EXPECT_EQ(changes.front().letter, 'v');
    EXPECT_EQ(changes.front().argument, "b");
}

}  // namespace
