// Display lines of every message kind with the default templates, the time
// stamp, and lines that hostile input or odd settings must not break.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "irc/message_format.h"
#include "session_fixture.h"

namespace engine_test {
namespace {

// Dates and stamps come out the same natively and under Wine.
void pin_clock_to_utc()
{
#ifdef _WIN32
    _putenv("TZ=UTC0");
    _tzset();
#else
    // The 1 replaces a TZ that is already set. tzset() then makes the C library read it, which
    // localtime_r() need not do by itself.
    setenv("TZ", "UTC0", 1);
    setenv("LC_ALL", "C", 1);
    tzset();
#endif
}

// Midnight at the start of the year 3000 in UTC, the first time format_local_time() turns down. It
// does not fit in 32 bits.
constexpr std::int64_t first_time_of_3000 = 32503680000;

// The ping rows count from the default time of 1004: an answer carrying 1000 gives 1004 - 1000 =
// 4s, and one carrying soon reads as 0 and gives 1004s.
irc_message received(const std::string& line, std::time_t time = 1004)
{
    irc_message message(0, message_origin::received);
    message.parse(line);
    message.parse_parameters(line, false, false);
    message.time = time;
    return message;
}

// Gives each test a channel with known members. message_display is global, so it is reset before
// and after each test; a template changed in one would otherwise show up in the next.
class display : public session_fixture {
protected:
    void SetUp() override
    {
        pin_clock_to_utc();
        message_display = message_display_settings{};
        session& s = open_registered();
        // The user's own JOIN creates #c, the 353 fills in its members with bob as operator, and
        // the 366 closes the list. The lookup below relies on the channel existing by then.
        receive(s, ":Ann!ann@home JOIN #c\r\n:irc.test 353 Ann = #c :@bob Carol Ann\r\n:irc.test 366 Ann #c :End\r\n");
        room = &static_cast<channel&>(*s.find_target("#c"));
    }
    void TearDown() override { message_display = message_display_settings{}; }

    // Formats the line for #c whatever target it names, so notices to Ann go through the channel
    // too.
    std::string shown(const std::string& line, const std::string& suffix = {}, bool self = false, bool stamp = false,
                      std::time_t time = 1004)
    {
        return received(line, time).format(*room, suffix, self, stamp);
    }

    channel* room = nullptr;
};

// self picks the wording for lines about the user, such as You are now known as Annie.
struct display_case {
    const char* line;
    std::string expected;
    std::string suffix = {};
    bool self = false;
};

// The fixture already descends from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test.
class display_table : public display, public testing::WithParamInterface<display_case> {};

TEST_P(display_table, ShowsTheLineOfItsKind)
{
    const display_case& c = GetParam();
    EXPECT_EQ(shown(c.line, c.suffix, c.self), c.expected);
}

// The suffix stands right before the line end. Message text goes in as it came, so %M% and %N%
// typed by bob stay, while %N% in a new topic becomes bob. An action needs no closing 01 byte. In
// 317 and 333 the seconds count from 1970: 1000000000 is Sep 9 2001, 01:46:40 UTC. A 333 without a
// setter gives an empty string, without even a line end, and a setter is cut at the !, so bob!b@h
// shows as bob.
INSTANTIATE_TEST_SUITE_P(
    DefaultTemplates, display_table,
    testing::Values(
        // Text, actions and CTCP requests: never wrapped.
        display_case{":bob!b@h PRIVMSG #c :hi", "<bob> hi\r\n"},
        display_case{":bob!b@h PRIVMSG #c :hi", "<bob> hi\x0F\r\n", "\x0F"},
        display_case{":bob!b@h PRIVMSG #c :%M% and %N%", "<bob> %M% and %N%\r\n"},
        display_case{":bob!b@h PRIVMSG #c :\x01" "ACTION waves\x01", "bob waves\r\n"},
        display_case{":bob!b@h PRIVMSG #c :\x01" "action waves\x01", "bob waves\r\n"},
        display_case{":bob!b@h PRIVMSG #c :\x01" "ACTION waves\x01", "bob waves\x0F\r\n", "\x0F"},
        display_case{":bob!b@h PRIVMSG #c :\x01" "ACTION waves", "bob waves\r\n"},
        display_case{":bob!b@h PRIVMSG Ann :\x01VERSION\x01", "bob sent a CTCP VERSION request\r\n"},
        display_case{":bob!b@h PRIVMSG Ann :\x01PING 12 34\x01", "bob sent a CTCP PING request\r\n"},
        // Answers to the client's CTCP requests, in fixed shapes, wrapped.
        display_case{":bob!b@h NOTICE Ann :\x01PING 1000\x01", "* bob ping: 4s\r\n"},
        display_case{":bob!b@h NOTICE Ann :\x01PONG 1000\x01", "* bob ping: 4s\r\n"},
        display_case{":bob!b@h NOTICE Ann :\x01PING ", "* bob ping: ???s\r\n"},
        display_case{":bob!b@h NOTICE Ann :\x01PING soon\x01", "* bob ping: 1004s\r\n"},
        display_case{":bob!b@h NOTICE Ann :\x01VERSION Quill 1.0:Wine\x01", "* bob version: Quill 1.0:Wine\r\n"},
        display_case{":bob!b@h NOTICE Ann :\x01VERSION \x01", "* bob version: ???\r\n"},
        display_case{":bob!b@h NOTICE Ann :\x01TIME Thu Jan 1\x01", "* bob time: Thu Jan 1\r\n"},
        display_case{":bob!b@h NOTICE Ann :\x01" "FINGER idle 5\x01", "* bob finger: idle 5\r\n"},
        display_case{":bob!b@h NOTICE Ann :\x01SOURCE ftp.example\x01", "* bob source: ftp.example\r\n"},
        display_case{":bob!b@h NOTICE Ann :\x01USERINFO Bob\x01", "* bob userinfo: Bob\r\n"},
        display_case{":a%V%!b@h NOTICE Ann :\x01VERSION %N%\x01", "* a%V% version: %N%\r\n"},
        // Other notices.
        display_case{":bob!b@h NOTICE Ann :psst", "<<bob>> psst\r\n"},
        display_case{"NOTICE Ann :Hi", "Hi\r\n"},
        // Channel events.
        display_case{":bob!b@h JOIN :#c", "* bob has joined #c\r\n"},
        display_case{":bob!b@h JOIN #c", "* bob has joined #c\r\n"},
        display_case{":Ann!ann@home JOIN #c", "* Now talking in #c...\r\n", "", true},
        display_case{":bob!b@h PART #c :bye", "* bob has left #c bye\r\n"},
        display_case{":bob!b@h PART :#c", "* bob has left #c\r\n"},
        display_case{":bob!b@h QUIT :gone", "* bob has quit IRC (gone)\r\n"},
        display_case{":bob!b@h NICK :robert", "* bob is now known as robert\r\n"},
        display_case{":Ann!ann@home NICK Annie", "* You are now known as Annie\r\n", "", true},
        display_case{":bob!b@h KICK #c Carol :spam", "* bob kicks Carol from #c (spam)\r\n"},
        display_case{":bob!b@h KICK #c Ann :spam", "* bob kicks you from #c (spam)\r\n", "", true},
        display_case{":bob!b@h KICK #c :spam", "* KICK #c spam\r\n"},
        display_case{":bob!b@h TOPIC #c :tea with %N%", "* bob changes topic to 'tea with bob'\r\n"},
        display_case{":bob!b@h MODE #c +ov Carol Carol", "* bob sets mode +ov Carol Carol\r\n"},
        display_case{":Ann MODE Ann :+i", "* Ann sets mode +i\r\n"},
        display_case{":Ann MODE Ann +i", "* Ann sets mode +i\r\n"},
        display_case{":bob!b@h MODE", "* MODE\r\n"},
        // Commands shown by their word, and unknown ones by their own.
        display_case{"PING :irc.test", "* PING irc.test\r\n"},
        display_case{":bob!b@h WALLOPS :hear ye", "* WALLOPS hear ye\r\n"},
        // Numeric replies: the reply target never shows.
        display_case{":srv 001 me :Welcome", "Welcome\r\n"},
        display_case{":srv 372 me :- the message of the day", "- the message of the day\r\n"},
        display_case{":srv 005 me A=1 :ok", "* A=1 ok\r\n"},
        display_case{":srv 999 me x y", "* x y\r\n"},
        display_case{":srv 311 Ann bob b h * :Bob Real", "* bob b h * Bob Real\r\n"},
        display_case{":srv 318 Ann bob :End of WHOIS list", "* bob End of WHOIS list\r\n"},
        display_case{":srv 332 me #c :the topic", "* Topic is 'the topic'\r\n"},
        display_case{":srv 317 me bob 12", "* bob seconds idle: 12\r\n"},
        display_case{":srv 317 me bob 12 1000000000 :seconds idle, signon time",
                     "* bob seconds idle: 12, signon time: Sun Sep 9 01:46:40 2001\r\n"},
        display_case{":srv 317 me bob :x", "* bob x\r\n"},
        display_case{":srv 333 me #c", ""},
        display_case{":srv 333 me #c bob!b@h", "* Set by bob on \r\n"},
        display_case{":srv 333 me #c bob!b@h 1000000000", "* Set by bob on Sun Sep 9 01:46:40 2001\r\n"}));

// The message is built by hand and has no command. Its text shows bare, where a parsed WALLOPS
// line gets a * in front.
TEST_F(display, LocalNoticesAreNotWrapped)
{
    irc_message notice(0, message_origin::received);
    notice.prefix = "Ann";
    notice.text = "hello to myself";
    EXPECT_EQ(notice.format(*room, {}, false, false), "hello to myself\r\n");
}

// %QN% adds the member's channel prefix, here @, only when the user and host stored for the member
// equal the sender's. The same nick from another host shows as plain bob.
TEST_F(display, TheSenderIsTheMemberOnlyWhileTheAddressMatches)
{
    message_display.normal_message = "%QN% (%N!%): %M%";
    EXPECT_EQ(shown(":bob!b@h PRIVMSG #c :hi"), "bob (bob!b@h): hi\r\n") << "no address known yet";

    // A reference into the channel's own record: the assignments below change what format()
    // compares with.
    hostmask& bob = room->member("bob");
    bob.user = "b";
    bob.host = "h";
    EXPECT_EQ(shown(":bob!b@h PRIVMSG #c :hi"), "@bob (bob!b@h): hi\r\n");
    EXPECT_EQ(shown(":bob!b@elsewhere PRIVMSG #c :hi"), "bob (bob!b@elsewhere): hi\r\n");

    message_display.nickname_message = "%QN% -> %N%";
    EXPECT_EQ(shown(":bob!b@h NICK robert"), "* bob -> robert\r\n") << "a nick change shows the plain old nick";
}

TEST_F(display, TemplatesFromTheOptions)
{
    // Each entry pairs a setting's name with a pointer to its member, so a name can pick the
    // template to change. The expected count of 19 has to grow with each new template.
    const auto texts = message_display_texts();
    ASSERT_EQ(texts.size(), 19u);
    for (const message_display_text& text : texts) {
        // ReplyMessage wraps the others: the quit template gives bob left: gone, which becomes %M%
        // here. The backslash and n are two characters until expand_line_breaks() makes them a
        // line feed.
        if (text.setting_name == "ReplyMessage") message_display.*text.field = expand_line_breaks("-- %M%\\n");
        if (text.setting_name == "QuitMessage") message_display.*text.field = "%N% left: %R%";
    }
    EXPECT_EQ(shown(":bob!b@h QUIT :gone"), "-- bob left: gone\n") << "a line that ends in a line feed gets no other";
    // An unknown pair such as \x and a single backslash at the very end stay as written.
    EXPECT_EQ(expand_line_breaks("a\\r\\nb\\x\\"), "a\r\nb\\x\\");
}

struct stamp_case {
    std::string format;
    std::string expected_stamp;
};

class stamp_table : public display, public testing::WithParamInterface<stamp_case> {};

TEST_P(stamp_table, StandsInFrontOfTheLine)
{
    message_display.display_timestamps = true;
    message_display.timestamp_format = GetParam().format;
    // 32707 seconds after the start of 1970, a Thursday, at 09:05:07 in UTC.
    const std::time_t nine_oh_five = 9 * 3600 + 5 * 60 + 7;
    EXPECT_EQ(shown(":bob!b@h PRIVMSG #c :hi", {}, false, true, nine_oh_five), GetParam().expected_stamp + "<bob> hi\r\n");
}

// A conversion may be closed by a second percent sign, which vanishes: %H%:%M% gives 09:05. The #
// form drops leading zeros, so the same time comes out as 9:5. An empty format gives no stamp
// although stamps are on.
INSTANTIATE_TEST_SUITE_P(
    Formats, stamp_table,
    testing::Values(stamp_case{"[%H%:%M%] ", "[09:05] "}, stamp_case{"%Y%-%m%-%d% %S% ", "1970-01-01 07 "},
                    stamp_case{"%a% %b% %#H:%#M ", "Thu Jan 9:5 "}, stamp_case{"%H%h %%", "09h %"},
                    // Conversions the C library does not know, and a lone "%", show as written.
                    stamp_case{"%Q 100%", "%Q 100%"}, stamp_case{"%#Q %# %", "%#Q %# %"},
                    stamp_case{"", ""}));

TEST_F(display, EveryConversionConverts)
{
    std::string text;
    // The %% is followed by %#d, and the day is 9, so the text holds %9. That percent sign must be
    // the only one left; a conversion passed through unchanged would add another.
    ASSERT_TRUE(format_local_time("%a%A%b%B%c%d%H%I%j%m%M%p%S%U%w%W%x%X%y%Y%z%Z%%%#d%#H%#I%#j%#m%#M%#S%#U%#w%#W%#y%#Y",
                                  1000000000, text));
    EXPECT_EQ(std::count(text.begin(), text.end(), '%'), 1) << text;
    EXPECT_NE(text.find("SunSundaySepSeptember"), std::string::npos) << text;
    EXPECT_NE(text.find("%9"), std::string::npos) << "%% then %#d: " << text;

    EXPECT_TRUE(format_local_time("%Y", first_time_of_3000 - 1, text));
    EXPECT_EQ(text, "2999");
    // text still holds 2999 from the call before; a refused time has to clear it as well as return
    // false.
    EXPECT_FALSE(format_local_time("%Y", first_time_of_3000, text));
    EXPECT_EQ(text, "");
}

// A stamp needs the global switch, the caller's argument and a line that shows something. 9 * 3600
// seconds is 09:00.
TEST_F(display, StampsOnlyWhereBothAllowIt)
{
    const std::string line = ":bob!b@h PRIVMSG #c :hi";
    const std::time_t nine = 9 * 3600;
    EXPECT_EQ(shown(line, {}, false, true, nine), "<bob> hi\r\n") << "time stamps are off by default";
    message_display.display_timestamps = true;
    EXPECT_EQ(shown(line, {}, false, false, nine), "<bob> hi\r\n") << "the caller asked for none";
    EXPECT_EQ(shown(line, {}, false, true, nine), "[09:00] <bob> hi\r\n");
    EXPECT_EQ(shown(":srv 333 me #c", {}, false, true, nine), "") << "what shows nothing gets no stamp";
}

// A flood's lines share the stamp of their second; the next second, or an
// earlier one, gets its own.
TEST_F(display, AStampFollowsTheSecondOfEachLine)
{
    const std::string line = ":bob!b@h PRIVMSG #c :hi";
    message_display.display_timestamps = true;
    message_display.timestamp_format = "%M%:%S% ";
    const std::time_t five_fifty_nine = 9 * 3600 + 5 * 60 + 59;
    // The order matters: a repeated second, the next one, a step back, then a jump. 09:05:59 plus
    // 1 is 09:06:00, and plus 61 is 09:07:00. A stamp wrongly kept from the line before fails at
    // the next change.
    const std::pair<std::time_t, std::string> lines[] = {
        {five_fifty_nine, "05:59 "}, {five_fifty_nine, "05:59 "}, {five_fifty_nine + 1, "06:00 "},
        {five_fifty_nine + 1, "06:00 "}, {five_fifty_nine, "05:59 "}, {five_fifty_nine + 61, "07:00 "},
    };
    for (const auto& [time, stamp] : lines) EXPECT_EQ(shown(line, {}, false, true, time), stamp + "<bob> hi\r\n");
}

TEST_F(display, NamesShowWhatWouldReorderTheLineAndTheLogKeepsThemAsTheyCame)
{
    // The names hold raw UTF-8: the bytes E2 80 AE are U+202E, which reverses the direction of the
    // text after it, and show as <U+202E>. The literal before bob is split so that its b is not
    // read as part of the hex escape.
    struct name_case {
        const char* line;
        const char* expected;
    };
    // A sender's nick loses what stands in front of its first nick character.
    const name_case cases[] = {
        {":ev\xE2\x80\xAE" "il!e@h PRIVMSG #c :hi", "<ev<U+202E>il> hi\r\n"},
        {":bob!b@h JOIN #\xE2\x81\xA6" "x", "* bob has joined #<U+2066>x\r\n"},
        {":bob!b@h KICK #c x\xE2\x80\x8F :r", "* bob kicks x<U+200F> from #c (r)\r\n"},
        {":o\xE2\x81\xA8" "ld!o@h NICK :new\xE2\x81\xA9", "* o<U+2068>ld is now known as new<U+2069>\r\n"},
        {":b\xE2\x81\xA7" "ob!b@h NOTICE Ann :\x01VERSION x\x01", "* b<U+2067>ob version: x\r\n"},
        {":srv 317 me \xE2\x80\xAE" "bob 12", "* <U+202E>bob seconds idle: 12\r\n"},
    };
    for (const name_case& c : cases) EXPECT_EQ(shown(c.line), c.expected) << c.line;

    const std::string line = ":ev\xE2\x80\xAE" "il!e@h PRIVMSG #c :hi";
    // as_received leaves the bytes alone; with the argument left out, as in shown(), the marks are
    // spelled out.
    EXPECT_EQ(received(line).format(*room, "", false, false, line_names::as_received), "<ev\xE2\x80\xAE" "il> hi\r\n");
}

struct hostile_case {
    const char* line;
    std::string expected;
    std::string suffix = {};
};

class hostile_table : public display, public testing::WithParamInterface<hostile_case> {};

TEST_P(hostile_table, GivesASensibleLine)
{
    EXPECT_EQ(shown(GetParam().line, GetParam().suffix), GetParam().expected);
}

// ACTION and a space make an action even if nothing follows; without the space it stays ordinary
// text, 01 byte included. Times that give no date, such as -1 or 99999999999, which lies past the
// year 3000 limit, appear as the digits received, even when too long for 64 bits. The overflowing
// ping value counts as -1: 1004 - (-1) = 1005. The %n%s of the last row must come out letter for
// letter and never act as a format.
INSTANTIATE_TEST_SUITE_P(
    Input, hostile_table,
    testing::Values(hostile_case{":bob!b@h PRIVMSG #c :\x01" "ACTION ", "bob \r\n"},
                    hostile_case{":bob!b@h PRIVMSG #c :\x01" "ACTION ", "bob \x0F\r\n", "\x0F"},
                    hostile_case{":bob!b@h PRIVMSG #c :\x01" "ACTION \x01", "bob \r\n"},
                    hostile_case{":bob!b@h PRIVMSG #c :\x01" "ACTION", "<bob> \x01" "ACTION\r\n"},
                    hostile_case{":srv 317 me bob 12 -1", "* bob seconds idle: 12, signon time: -1\r\n"},
                    hostile_case{":srv 317 me bob 12 99999999999",
                                 "* bob seconds idle: 12, signon time: 99999999999\r\n"},
                    hostile_case{":srv 333 me #c bob -1", "* Set by bob on -1\r\n"},
                    hostile_case{":srv 333 me #c bob 99999999999", "* Set by bob on 99999999999\r\n"},
                    hostile_case{":srv 333 me #c bob 99999999999999999999999",
                                 "* Set by bob on 99999999999999999999999\r\n"},
                    hostile_case{":bob!b@h NOTICE Ann :\x01PING 99999999999999999999\x01",
                                 "* bob ping: 1005s\r\n"},
                    hostile_case{":x PRIVMSG #c :\x01\x01", "<x> \x01\x01\r\n"},
                    hostile_case{":x PRIVMSG #c :\x01%n%s\x01", "x sent a CTCP %n%s request\r\n"}));

}  // namespace
}  // namespace engine_test
