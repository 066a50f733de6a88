/*
 * Checks how an address of the form nick!user@host is read into fields, written back as text, and
 * separated from status symbols in front of a nick. A table runs each text through from_text,
 * hostmask_nick and read, which must agree on what they find. The text forms are checked from
 * fields set by hand, and a round trip then joins both directions. The tests share no state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "irc/hostmask.h"

namespace {

struct read_case {
    const char* text;
    std::string nick, user, host;
};

class FromText : public testing::TestWithParam<read_case> {};

TEST_P(FromText, ReadsTheFields)
{
    const read_case& c = GetParam();
    // The 2 is handed in as the casemapping and must come out unchanged; the separate text field
    // starts empty.
    const hostmask mask = hostmask::from_text(c.text, 2);
    EXPECT_EQ(mask.nick, c.nick) << c.text;
    // The shortcut for the nick alone has to match the full read, odd beginnings such as @+Bob
    // included.
    EXPECT_EQ(hostmask_nick(c.text), c.nick) << c.text;
    EXPECT_EQ(mask.user, c.user) << c.text;
    EXPECT_EQ(mask.host, c.host) << c.text;
    EXPECT_EQ(mask.text, "");
    EXPECT_EQ(mask.casemapping, 2);

    // Read into a mask that held a longer address: nothing of it stays.
    hostmask reused = hostmask::from_text("previous-nick!previous-user@previous.host.example", 2);
    // text is no part of the address, so read must replace nick, user and host and leave this
    // alone. With the empty input all three have to end up empty rather than keep the previous
    // address.
    reused.text = "kept";
    reused.read(c.text);
    EXPECT_EQ(reused.nick, c.nick) << c.text;
    EXPECT_EQ(reused.user, c.user) << c.text;
    EXPECT_EQ(reused.host, c.host) << c.text;
    EXPECT_EQ(reused.text, "kept");
}

// The nick is taken whole: whatever it begins with, leaving a character out
// would name another user.
INSTANTIATE_TEST_SUITE_P(Texts, FromText,
                         testing::Values(read_case{"", "", "", ""},
                                         read_case{"nick!user@host", "nick", "user", "host"},
                                         read_case{"@+Bob!b@h", "@+Bob", "b", "h"},
                                         read_case{"+Bob", "+Bob", "", ""},
                                         read_case{"\xE2\x80\xAE" "evil!u@h", "\xE2\x80\xAE" "evil", "u", "h"},
                                         read_case{"5x!u@h", "5x", "u", "h"},
                                         read_case{"~bob!u@h", "~bob", "u", "h"},
                                         read_case{"irc.example.net", "irc.example.net", "", ""},
                                         read_case{"a!b!c", "a", "b", ""},
                                         read_case{"nick!u@h@x", "nick", "u", "h"},
                                         read_case{"nick!@host", "nick", "host", ""},
                                         read_case{"nick!user@", "nick", "user", ""},
                                         read_case{"nick!user", "nick", "user", ""},
                                         read_case{"!u@h", "", "u", "h"},
                                         // The wildcard nick of a mask.
                                         read_case{"*!*@host", "*", "*", "host"},
                                         read_case{"*!u@*", "*", "u", "*"},
                                         read_case{"*", "*", "", ""},
                                         read_case{"@*!u@h", "@*", "u", "h"}));

TEST(Hostmask, TextForms)
{
    struct form_case {
        std::string nick, user, host;
        std::string to_string, mask_text, ban_mask;
    };
    // to_string writes * for an empty field. mask_text drops the nick once a user or host is known
    // and leaves a blank part blank, so bob with u and no host gives *!u@. ban_mask goes by the
    // host if there is one and otherwise by the nick: bob, u, h gives *!*@h, but bob and u alone
    // give bob!*@*. A user or host of * counts as unknown, as the third row shows.
    const form_case cases[] = {
        {"", "", "", "*!*@*", "!*@*", "!*@*"},
        {"bob", "", "", "bob!*@*", "bob!*@*", "bob!*@*"},
        {"bob", "*", "*", "bob!*@*", "bob!*@*", "bob!*@*"},
        {"bob", "u", "", "bob!u@*", "*!u@", "bob!*@*"},
        {"bob", "", "h", "bob!*@h", "*!@h", "*!*@h"},
        {"bob", "u", "h", "bob!u@h", "*!u@h", "*!*@h"},
    };
    for (const form_case& c : cases) {
        hostmask mask(1);
        mask.nick = c.nick;
        mask.user = c.user;
        mask.host = c.host;
        EXPECT_EQ(mask.to_string(), c.to_string);
        EXPECT_EQ(mask.mask_text(), c.mask_text);
        EXPECT_EQ(mask.display_mask(), c.mask_text);
        EXPECT_EQ(mask.ban_mask(), c.ban_mask);
    }
}

// What the stored lists save with to_string they read back with from_text; an
// empty field comes back as "*", which means the same.
TEST(Hostmask, MasksRoundTripThroughTheirText)
{
    // Six nicks, three users and three hosts make 54 masks. The nicks beginning with @ or a digit
    // check that reading back takes nothing off.
    const char* fields[] = {"", "*", "x"};
    for (const char* nick : {"", "*", "bob", "*ob", "@bob", "5x"})
        for (const char* user : fields)
            for (const char* host : fields) {
                hostmask mask(1);
                mask.nick = nick;
                mask.user = user;
                mask.host = host;
                const std::string text = mask.to_string();
                const hostmask back = hostmask::from_text(text, 1);
                EXPECT_EQ(back.to_string(), text);
                EXPECT_EQ(back.nick, mask.nick.empty() ? "*" : mask.nick) << text;
                EXPECT_EQ(back.user, mask.user.empty() ? "*" : mask.user) << text;
                EXPECT_EQ(back.host, mask.host.empty() ? "*" : mask.host) << text;
            }
}

struct derived_member : hostmask {
    using hostmask::hostmask;
    std::string display_nick() const override { return "@" + nick; }
};

TEST(Hostmask, CopyKeepsFieldsAndThePlainDisplayNick)
{
    derived_member member("bob!b@h", 0);
    member.text = "extra";
    EXPECT_EQ(member.display_nick(), "@bob");
    // Copying into a plain hostmask slices the object: nick, user, host, text and casemapping come
    // along, but the virtual call now finds the base version, so @bob becomes bob.
    const hostmask copy = member;
    EXPECT_EQ(copy.to_string(), "bob!b@h");
    EXPECT_EQ(copy.text, "extra");
    EXPECT_EQ(copy.casemapping, 0);
    EXPECT_EQ(copy.display_nick(), "bob");
}

TEST(NickCharacters, FirstAndFollowingSets)
{
    for (const char c : std::string("azAZ[]\\`_^{|}")) {
        EXPECT_TRUE(is_nick_char(c, true)) << c;
        EXPECT_TRUE(is_nick_char(c, false)) << c;
    }
    // Digits and the hyphen may follow but not begin a nick, which is why the position is part of
    // the question.
    for (const char c : std::string("09-")) {
        EXPECT_FALSE(is_nick_char(c, true)) << c;
        EXPECT_TRUE(is_nick_char(c, false)) << c;
    }
    // The last two are bytes above 0x7F, negative where char is signed, so they must be refused in
    // that form too.
    for (const char c : std::string("*@+!~ .#\x80\xff")) {
        EXPECT_FALSE(is_nick_char(c, true)) << c;
        EXPECT_FALSE(is_nick_char(c, false)) << c;
    }
    // Tested apart from the loops because a std::string built from a literal ends at the first
    // NUL.
    EXPECT_FALSE(is_nick_char('\0', false));
}

// Only the symbols the server announced, each once, stand in front of a nick.
TEST(SplitNickPrefix, TakesOnlyTheAnnouncedStatusSymbols)
{
    struct split_case {
        const char* symbols;
        const char* text;
        const char* prefix;
        const char* rest;
    };
    // The rows take @, ~ and & off even when they are not announced: @~&Bob under @+ gives @~& and
    // Bob. A digit, a hyphen or a byte of UTF-8 stays with the rest. ^ can begin a nick itself, so
    // an announced ^ is taken once and ^^Bob leaves ^Bob.
    for (const split_case& c : {split_case{"@+", "@Bob", "@", "Bob"},
                                split_case{"@+", "@+Bob", "@+", "Bob"},
                                split_case{"@+", "+@Bob", "+@", "Bob"},
                                split_case{"@+", "@5x", "@", "5x"},
                                split_case{"@+", "@@Bob", "@@", "Bob"},
                                split_case{"@+", "~Bob", "~", "Bob"},
                                split_case{"@+", "5x", "", "5x"},
                                split_case{"@+", "+-x", "+", "-x"},
                                split_case{"@+", "@~&Bob", "@~&", "Bob"},
                                split_case{"~&@%+", "~&@%+Bob", "~&@%+", "Bob"},
                                split_case{"~&@%+", "&Bob", "&", "Bob"},
                                split_case{"@+", "\xE2\x80\xAE" "evil", "", "\xE2\x80\xAE" "evil"},
                                split_case{"@+", "Bob", "", "Bob"},
                                split_case{"@+", "@+", "@+", ""},
                                split_case{"", "@Bob", "@", "Bob"},
                                split_case{"^", "^^Bob", "^", "^Bob"},
                                split_case{"@+", "", "", ""}}) {
        // Filled beforehand so that a row with an empty prefix or rest proves the output was
        // overwritten, not just left alone.
        std::string prefix = "old";
        std::string rest = "old";
        split_nick_prefix(c.text, c.symbols, prefix, rest);
        EXPECT_EQ(prefix, c.prefix) << c.symbols << " " << c.text;
        EXPECT_EQ(rest, c.rest) << c.symbols << " " << c.text;
    }
}

}  // namespace
