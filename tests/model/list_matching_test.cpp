/*
 * Checks with tables of cases how stored list entries are compared with live servers and users,
 * and how their masks and numbers are read from text. A row holds the inputs next to the expected
 * result, and the loops add the inputs to most failure messages so that a failing row can be
 * found. The matching tests build their masks part by part through mask(), so they do not depend
 * on the text reader, which has a test of its own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "foundation/irc_string.h"
#include "irc/hostmask.h"
#include "model/list_format.h"
#include "model/list_matching.h"

namespace {

// Sets the three parts directly, so a case can tell an empty part from a *. The mapping given here
// is the same for both sides of a comparison; the one under test is passed to mask_matches as an
// argument.
hostmask mask(const std::string& nick, const std::string& user, const std::string& host)
{
    hostmask m(casemapping_rfc1459);
    m.nick = nick;
    m.user = user;
    m.host = host;
    return m;
}

TEST(ServerMatch, StarIsAWildcardOnlyAsTheEntrysWholeServerName)
{
    struct server_case {
        // The order matters: the entry's * covers a server called irc.one, but an entry for
        // irc.one does not cover a server called *.
        server_id entry, server;
        bool matches;
    };
    const server_case cases[] = {
        {{"Net", "*"}, {"Net", "irc.one"}, true},
        {{"Net", "*"}, {"net", "irc.one"}, false},  // groups compare byte for byte
        {{"Net", "irc.one"}, {"Net", "irc.one"}, true},
        {{"Net", "irc.one"}, {"Net", "IRC.one"}, false},
        {{"Net", "irc.*"}, {"Net", "irc.one"}, false},  // a star inside a name is ordinary
        {{"Net", "irc.*"}, {"Net", "irc.*"}, true},
        {{"*", "irc.one"}, {"Net", "irc.one"}, false},  // and so is a star as group
        {{"Net", "irc.one"}, {"Net", "*"}, false},      // and on the session's side
        {{"", ""}, {"", ""}, true},
    };
    for (const server_case& c : cases) {
        EXPECT_EQ(server_matches(c.entry, c.server), c.matches)
            << c.entry.server_group << "/" << c.entry.server_name << " vs " << c.server.server_group << "/"
            << c.server.server_name;
    }
}

struct mask_case {
    hostmask stored;
    hostmask user;
    // Expected results under the three mappings, in the order in which the loop below checks them.
    bool ascii, rfc1459, strict;
};

TEST(MaskMatch, AcrossTheThreeCaseMappings)
{
    // A part stored as * or left empty counts as not specified. When nick and address are both
    // specified, either is enough. When the nick stands alone it has to match: the unspecified
    // user and host must not count as a matching pair, or a stored bob would also match bobby. The
    // pairs [ with { and ^ with ~ tell the mappings apart: ascii folds neither, strict folds the
    // first and rfc1459 folds both.
    const mask_case cases[] = {
        // Nick only: letters fold under every mapping, brackets only under the rfc ones.
        {mask("Bob", "*", "*"), mask("bob", "x", "y"), true, true, true},
        {mask("a[b", "*", "*"), mask("A{B", "u", "h"), false, true, true},
        {mask("a^", "", ""), mask("A~", "u", "h"), false, true, false},
        {mask("bob", "", ""), mask("bobby", "u", "h"), false, false, false},
        // A star inside a part is an ordinary character.
        {mask("b*", "*", "*"), mask("bob", "u", "h"), false, false, false},
        {mask("b*", "*", "*"), mask("B*", "u", "h"), true, true, true},
        // Host only.
        {mask("*", "*", "hosta"), mask("anyone", "u", "HostA"), true, true, true},
        {mask("*", "*", "hosta"), mask("anyone", "u", "hostb"), false, false, false},
        {mask("", "u", ""), mask("x", "U", "h"), true, true, true},
        {mask("", "u", ""), mask("x", "v", "h"), false, false, false},
        // Nick, or else user and host together.
        {mask("bob", "*", "homehost"), mask("alice", "a", "homehost"), true, true, true},
        {mask("bob", "*", "homehost"), mask("bob", "b", "elsewhere"), true, true, true},
        {mask("bob", "*", "homehost"), mask("alice", "a", "elsewhere"), false, false, false},
        {mask("bob", "u", "h"), mask("carol", "u", "h"), true, true, true},
        {mask("bob", "u", "h"), mask("carol", "u", "x"), false, false, false},
        // Nothing specified: every user.
        {mask("*", "*", "*"), mask("anyone", "u", "h"), true, true, true},
        {mask("", "", ""), mask("", "", ""), true, true, true},
    };
    for (const mask_case& c : cases) {
        const std::string what = c.stored.to_string() + " vs " + c.user.to_string();
        EXPECT_EQ(mask_matches(casemapping_ascii, c.stored, c.user), c.ascii) << what << " (ascii)";
        EXPECT_EQ(mask_matches(casemapping_rfc1459, c.stored, c.user), c.rfc1459) << what << " (rfc1459)";
        EXPECT_EQ(mask_matches(casemapping_strict_rfc1459, c.stored, c.user), c.strict) << what << " (strict)";
    }
}

TEST(StoredMask, ReadsWhatWasWrittenAndSkipsNothing)
{
    struct read_case {
        std::string text, nick, user, host;
    };
    // The nick ends at the first ! and the host starts at the first @ after it, so "a!b!c@d@e"
    // gives a, b!c and d@e, and the @ in front of "@+bob" stays in the nick. Parts missing from
    // the text stay empty and are not filled with *.
    const read_case cases[] = {
        {"*!*@host.example", "*", "*", "host.example"},
        {"bob!*@*", "bob", "*", "*"},
        {"bob", "bob", "", ""},
        {"@+bob!u@h", "@+bob", "u", "h"},
        {"!u@h", "", "u", "h"},
        {"n!u", "n", "u", ""},
        {"a!b!c@d@e", "a", "b!c", "d@e"},
        {"", "", "", ""},
    };
    for (const read_case& c : cases) {
        const hostmask m = read_stored_mask(c.text);
        EXPECT_EQ(m.nick, c.nick) << c.text;
        EXPECT_EQ(m.user, c.user) << c.text;
        EXPECT_EQ(m.host, c.host) << c.text;
        EXPECT_EQ(m.casemapping, casemapping_rfc1459);
    }

    // Masks with all parts filled have to survive to_string and a read unchanged, including a star
    // inside a nick.
    for (const hostmask& written : {mask("*", "*", "hosta"), mask("b*", "x", "*"), mask("bob", "u", "h")}) {
        const hostmask read = read_stored_mask(written.to_string());
        EXPECT_EQ(read.nick, written.nick);
        EXPECT_EQ(read.user, written.user);
        EXPECT_EQ(read.host, written.host);
    }
}

TEST(StoredNumber, ReadsLikeTheCLibraryButClamps)
{
    // Reading skips leading blanks, takes one sign and stops at the first character that is no
    // digit, so "1x" gives 1, while "- 1" gives 0 because a blank follows the sign. 2147483648 is
    // one past INT_MAX and is held at INT_MAX rather than wrapping to a negative number.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"1x", 1},
        {"-1", -1},
        {" \t+42", 42},
        {"abc", 0},
        {"", 0},
        {"- 1", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(read_decimal_int32(text), value) << text;
}

}  // namespace
