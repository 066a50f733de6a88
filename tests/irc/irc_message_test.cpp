/*
 * Checks how a protocol line becomes an irc_message and how a message becomes a line again, plus
 * the small string helpers that go with them. Lines pass through parsed(), which runs both parsing
 * stages, and fields_of() turns the result into one comparable value. In the other direction
 * build() fills a message by hand and serialize() writes it out. The tables give kinds as plain
 * numbers, so renumbering the kinds breaks rows here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/irc_message.h"
#include "message_fields.h"

namespace {

using engine_test::fields_of;
using engine_test::message_fields;

using strings = std::vector<std::string>;

// Both stages get the same whole line, parse() first. The two flags reach only the second stage,
// and the parse table leaves them off.
irc_message parsed(const std::string& line, bool raw_text = false, bool target_as_parameter = false)
{
    irc_message message(0, message_origin::received);
    message.parse(line);
    message.parse_parameters(line, raw_text, target_as_parameter);
    return message;
}

struct parse_case {
    const char* line;
    message_fields expected;
};

class ParseTable : public testing::TestWithParam<parse_case> {};

TEST_P(ParseTable, FillsEveryField)
{
    const parse_case& c = GetParam();
    EXPECT_EQ(fields_of(parsed(c.line)), c.expected);
}

const std::string twenty_words = "a b c d e f g h i j k l m n o p q r s t";

// A numeric takes its kind from the number at its start, so 123abc is an unknown numeric (16) and
// +1 counts as 001 (17). Its first parameter moves to the reply target: 005 me A=1 B leaves A=1
// and B. 000 reads as zero and ends up like an unknown word, kind 0, so me stays a parameter. Only
// the first colon of a trailing part is dropped: ::colon gives :colon. Any run of CR and LF at the
// end is cut.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTable,
    testing::Values(
        parse_case{":nick!u@h PRIVMSG #chan :hello  world", {"nick!u@h", 1, "PRIVMSG", "", {"#chan"}, "hello  world"}},
        parse_case{"privmsg #chan hi", {"", 1, "privmsg", "", {"#chan", "hi"}, ""}},
        parse_case{":srv 001 me :Welcome", {"srv", 17, "001", "me", {}, "Welcome"}},
        parse_case{":srv 005 me A=1 B :are supported", {"srv", 21, "005", "me", {"A=1", "B"}, "are supported"}},
        parse_case{":srv 000 me x", {"srv", 0, "000", "", {"me", "x"}, ""}},
        parse_case{":srv 999 me x", {"srv", 16, "999", "me", {"x"}, ""}},
        parse_case{":srv 123abc me", {"srv", 16, "123abc", "me", {}, ""}},
        parse_case{"+1 me", {"", 17, "+1", "me", {}, ""}},
        parse_case{":srv 244 me", {"srv", 178, "244", "me", {}, ""}},
        parse_case{":srv 333 me #c bob 1000", {"srv", 183, "333", "me", {"#c", "bob", "1000"}, ""}},
        parse_case{"QUIT", {"", 6, "QUIT", "", {}, ""}},
        parse_case{"FOO bar", {"", 0, "FOO", "", {"bar"}, ""}},
        parse_case{"PING :token\r\n", {"", 10, "PING", "", {}, "token"}},
        parse_case{"PRIVMSG #c :text\r\r\n\n", {"", 1, "PRIVMSG", "", {"#c"}, "text"}},
        parse_case{"PRIVMSG #c :\r", {"", 1, "PRIVMSG", "", {"#c"}, ""}},
        parse_case{"NOTICE #c ::colon", {"", 2, "NOTICE", "", {"#c"}, ":colon"}},
        parse_case{":p  JOIN   #c", {"p", 7, "JOIN", "", {"#c"}, ""}},
        // 17 words at most: without a prefix the command and 16 parameters, and
        // a trailing part after them is lost.
        parse_case{"CMD a b c d e f g h i j k l m n o p q r s t :lost",
                   {"", 0, "CMD", "",
                    {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"},
                    ""}},
        parse_case{":x CMD a b c d e f g h i j k l m n o p",
                   {"x", 0, "CMD", "",
                    {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"},
                    ""}}));

// A prefix counts only when a command follows it: for :srv alone even the prefix field stays
// empty.
TEST(Parse, EmptyLineOrPrefixAloneLeavesTheRecordAsConstructed)
{
    for (const char* line : {"", ":srv", "   \r\n", ":srv \r\n"}) {
        EXPECT_EQ(fields_of(parsed(line)), message_fields{}) << line;
    }
}

TEST(Parse, CommandWordsIgnoreLetterCase)
{
    // The position fixes the kind: index i stands for kind i + 1, so PRIVMSG is 1, QUIT 6 and LIST
    // 15.
    const strings words = {"PRIVMSG",
                           "NOTICE",
                           "NICK",
                           "USER",
                           "PASS",
                           "QUIT",
                           "JOIN",
                           "PART",
                           "TOPIC",
                           "PING",
                           "PONG",
                           "MODE",
                           "WHOIS",
                           "KICK",
                           "LIST"};
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string mixed = words[i];
        // Lowers every second letter, so PRIVMSG becomes pRiVmSg. The arithmetic holds only for
        // capitals A to Z.
        for (std::size_t j = 0; j < mixed.size(); j += 2) mixed[j] = static_cast<char>(mixed[j] - 'A' + 'a');
        EXPECT_EQ(parsed(mixed).kind, static_cast<int>(i) + 1) << mixed;
        EXPECT_EQ(message_kind_word(static_cast<int>(i) + 1), words[i]);
    }
}

// Kinds 17 to 184 are numerics, and not in order of value: 184 is 320. Kinds 0 and 16 have no
// word, which is why serialize() falls back on the command for them.
TEST(MessageKindWord, NumericsAreThreeDigitsAndUnknownKindsHaveNone)
{
    EXPECT_EQ(message_kind_word(17), "001");
    EXPECT_EQ(message_kind_word(43), "324");
    EXPECT_EQ(message_kind_word(177), "244");
    EXPECT_EQ(message_kind_word(178), "244");
    EXPECT_EQ(message_kind_word(184), "320");
    EXPECT_EQ(message_kind_word(0), "");
    EXPECT_EQ(message_kind_word(16), "");
    EXPECT_EQ(message_kind_word(185), "");
    EXPECT_EQ(message_kind_word(-1), "");
    // Every known numeric reads back as its own kind, except the 244 named twice.
    for (message_kind kind = 17; kind <= 184; ++kind) {
        if (kind == 177) continue;
        EXPECT_EQ(parsed(":s " + message_kind_word(kind) + " me").kind, kind) << kind;
    }
}

// With raw text on, loose words become text: spaces between them shrink to one, but from the colon
// on the line stays as it stands, colon included. The target flag puts the first word in both the
// reply target and the parameters; without it the text of QUIT starts with its first word, going.
TEST(ParseParameters, RawTextJoinsTheWordsAndKeepsTheTrailingPartAsTyped)
{
    const irc_message notice = parsed("NOTICE nick   two  words :and  more", true, true);
    EXPECT_EQ(notice.reply_target, "nick");
    EXPECT_EQ(notice.params, strings{"nick"});
    EXPECT_EQ(notice.text, "two words :and  more");

    const irc_message quit = parsed("QUIT going  now :really", true, false);
    EXPECT_TRUE(quit.params.empty());
    EXPECT_EQ(quit.text, "going now :really");

    EXPECT_EQ(parsed("QUIT :bye", true, false).text, ":bye");
}

// name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct serialize_case {
    const char* name;
    irc_message message;
    std::string own_quit;
    std::string line;
};

// Sets the fields without parsing, so a row can hold a line break inside a parameter. Origin 1 is
// a local message and 0 a received one, as the quit rows show.
irc_message build(int origin, message_kind kind, std::string command, strings params, std::string text,
                  std::string prefix = {})
{
    irc_message message(0, origin);
    message.kind = kind;
    message.command = std::move(command);
    message.params = std::move(params);
    message.text = std::move(text);
    message.prefix = std::move(prefix);
    return message;
}

class SerializeTable : public testing::TestWithParam<serialize_case> {};

TEST_P(SerializeTable, WritesTheWireLine)
{
    const serialize_case& c = GetParam();
    // serialize() reads this global, so it is set first. EXPECT_EQ does not leave the test on a
    // mismatch, so the reset below still runs.
    own_quit_message = c.own_quit;
    EXPECT_EQ(c.message.serialize(), c.line);
    own_quit_message.clear();
}

// A known kind writes its own word; kinds 0 and 16 write the command. Text gets a colon even as a
// single word. own_quit_message steps in only for a local quit without text. Each field is cut on
// its own, so a parameter cut down to #c still leaves key to be written. The cut comes before the
// test for emptiness: a text of only CR writes no colon.
INSTANTIATE_TEST_SUITE_P(
    Lines, SerializeTable,
    testing::Values(
        serialize_case{"Privmsg", build(1, 1, "", {"#chan"}, "hi"), "", "PRIVMSG #chan :hi\r\n"},
        serialize_case{"EmptyText", build(1, 1, "", {"#chan"}, ""), "", "PRIVMSG #chan\r\n"},
        serialize_case{"EmptyTextSentClearsATopic",
                       [] {
                           // Without the flag the line would be TOPIC #c, which asks for the
                           // topic; the bare colon clears it.
                           irc_message m = build(1, 9, "", {"#c"}, "");
                           m.empty_text_sent = true;
                           return m;
                       }(),
                       "",
                       "TOPIC #c :\r\n"},
        serialize_case{"EmptyTextSentAfterALineBreakCut",
                       [] {
                           irc_message m = build(1, 9, "", {"#c"}, "\nQUIT");
                           m.empty_text_sent = true;
                           return m;
                       }(),
                       "",
                       "TOPIC #c :\r\n"},
        serialize_case{"Prefix", build(1, 1, "", {"#chan"}, "hi", "me"), "", ":me PRIVMSG #chan :hi\r\n"},
        serialize_case{"SingleWordTextGetsColon", build(1, 11, "pong", {}, "srv"), "", "PONG :srv\r\n"},
        serialize_case{"LocalQuitTakesOwnMessage", build(1, 6, "", {}, ""), "bye", "QUIT :bye\r\n"},
        serialize_case{"LocalQuitOwnMessageEmpty", build(1, 6, "", {}, ""), "", "QUIT\r\n"},
        serialize_case{"LocalQuitWithText", build(1, 6, "", {}, "later"), "bye", "QUIT :later\r\n"},
        serialize_case{"ReceivedQuitWithoutText", build(0, 6, "", {}, ""), "bye", "QUIT\r\n"},
        serialize_case{"UnknownWordKeepsCommand", build(1, 0, "Foo", {"x"}, ""), "", "Foo x\r\n"},
        serialize_case{"UnknownNumericKeepsCommand", build(0, 16, "999", {"x"}, ""), "", "999 x\r\n"},
        serialize_case{"KindWordWinsOverCommand", build(1, 1, "privmsg", {"#c"}, "x"), "", "PRIVMSG #c :x\r\n"},
        serialize_case{"ReplyTargetNeverWritten",
                       [] {
                           irc_message m = build(0, 17, "001", {}, "Welcome");
                           m.reply_target = "me";
                           return m;
                       }(),
                       "",
                       "001 :Welcome\r\n"},
        // Nothing after a CR, LF or NUL of any field reaches the wire.
        serialize_case{"TextWithLineBreak", build(1, 1, "", {"#c"}, "hi\r\nQUIT :pwned"), "", "PRIVMSG #c :hi\r\n"},
        serialize_case{"TextEndingInLineFeed", build(1, 1, "", {"#c"}, "hi\n"), "", "PRIVMSG #c :hi\r\n"},
        serialize_case{"ParameterWithLineFeed", build(1, 7, "", {"#c\nPART #d", "key"}, ""), "", "JOIN #c key\r\n"},
        serialize_case{"ParameterWithNul", build(1, 7, "", {std::string("#c\0x", 4)}, ""), "", "JOIN #c\r\n"},
        serialize_case{"TextOnlyALineBreak", build(1, 1, "", {"#c"}, "\r"), "", "PRIVMSG #c\r\n"},
        serialize_case{"OwnQuitMessageWithLineBreak", build(1, 6, "", {}, ""), "bye\r\nJOIN #x", "QUIT :bye\r\n"},
        serialize_case{"CommandWithLineBreak", build(1, 0, "FOO\r\nBAR", {}, ""), "", "FOO\r\n"},
        serialize_case{"PrefixWithLineBreak", build(1, 1, "", {"#c"}, "x", "me\nQUIT"), "", ":me PRIVMSG #c :x\r\n"}),
    [](const testing::TestParamInfo<serialize_case>& info) { return std::string(info.param.name); });

// Holds for lines already in the form serialize() writes. A command typed as privmsg would come
// back as PRIVMSG.
TEST(Serialize, ParsedLinesComeBackAsSent)
{
    for (const char* line : {":n!u@h PRIVMSG #c :hello  world\r\n", "MODE #c +o bob\r\n", "JOIN #a,#b keys\r\n"}) {
        irc_message message = parsed(line);
        EXPECT_EQ(message.serialize(), line);
    }
}

// A request has byte 01 at both ends and a word directly after the first one. ACTION is excluded
// in either letter case.
TEST(IsCtcp, RequestsButNotActions)
{
    EXPECT_TRUE(build(0, 1, "", {}, "\x01VERSION\x01").is_ctcp());
    EXPECT_TRUE(build(0, 1, "", {}, "\x01PING 123\x01").is_ctcp());
    // The literal is split because a hex escape takes in all hex digits that follow: the a and c
    // of action would join the 01.
    EXPECT_FALSE(build(0,
                       1,
                       "",
                       {},
                       "\x01"
                       "action waves\x01")
                     .is_ctcp());
    EXPECT_FALSE(build(0,
                       1,
                       "",
                       {},
                       "\x01"
                       "ACTION waves\x01")
                     .is_ctcp());
    EXPECT_FALSE(build(0, 1, "", {}, "\x01 x\x01").is_ctcp());
    EXPECT_FALSE(build(0, 1, "", {}, "\x01\x01").is_ctcp());
    EXPECT_FALSE(build(0, 1, "", {}, "\x01VERSION").is_ctcp());
    EXPECT_FALSE(build(0, 1, "", {}, "hello").is_ctcp());
}

// The second argument lists the characters that open a channel name. Nothing after the first
// character is looked at, so # alone passes.
TEST(IsChannelName, FirstCharacterDecides)
{
    for (const char* name : {"#c", "&c", "+c", "!c", "#"}) EXPECT_TRUE(is_channel_name(name, default_channel_types)) << name;
    for (const char* name : {"", "nick", "@c", " #c"}) EXPECT_FALSE(is_channel_name(name, default_channel_types)) << name;
    EXPECT_TRUE(is_channel_name("#c", "#"));
    for (const char* name : {"&c", "+c", "!c", ""}) EXPECT_FALSE(is_channel_name(name, "#")) << name;
}

// Reading stops at the first character that is no digit in the given base. Without any digit the
// result is 0, the same as for a real 0.
TEST(StringToLong, ReadsLikeStrtol)
{
    EXPECT_EQ(string_to_long("", 10), 0);
    EXPECT_EQ(string_to_long("  -42x", 10), -42);
    EXPECT_EQ(string_to_long("+7", 10), 7);
    EXPECT_EQ(string_to_long("ff", 16), 255);
    EXPECT_EQ(string_to_long("abc", 10), 0);
}

// The search goes on behind the inserted value; otherwise a%N% would bring in a new %N% at each
// step and the loop would not end.
TEST(ReplaceAll, ReplacesEveryOccurrenceWithoutExpandingTheValue)
{
    std::string text = "%N%-%N%";
    EXPECT_TRUE(replace_all(text, "%N%", "a%N%"));
    EXPECT_EQ(text, "a%N%-a%N%");

    text = "no placeholder";
    EXPECT_FALSE(replace_all(text, "%N%", "x"));
    EXPECT_EQ(text, "no placeholder");

    text = "%C%%C%";
    EXPECT_TRUE(replace_all(text, "%C%", ""));
    EXPECT_EQ(text, "");
}

}  // namespace
