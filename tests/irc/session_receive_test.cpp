// Incoming lines: cutting the stream, PING, ISUPPORT and the keys of the targets.

#include <gtest/gtest.h>

#include "message_fields.h"
#include "session_fixture.h"

namespace engine_test {
namespace {

using receiving = session_fixture;

// Feeds raw bytes to a registered session and checks the replies on the wire, the lines in its
// windows, the records its observers see, and the status letters and target keys that ISUPPORT
// changes. A receive is worked through before it returns, so the tests look at the results at
// once, without moving a clock. The PONG lines collected here, in the order sent, show where the
// session cut its input, because each answer repeats the text of its PING. The welcome is already
// in the history, so tests compare with an earlier count or look at the last lines.
std::vector<std::string> pongs(const fake_connection& wire)
{
    std::vector<std::string> found;
    for (const std::string& line : wire.sent_lines())
        if (line.starts_with("PONG")) found.push_back(line);
    return found;
}

TEST_F(receiving, CutsTheStreamAtCrLfOnly)
{
    session& s = open_registered();
    session_log log(s);
    // The unfinished "PIN" has to be kept until the next read brings "G :c" and the line end.
    receive(s, "PING :a\r\nPING :b\r\nPIN");
    EXPECT_EQ(pongs(wire(s)), (std::vector<std::string>{"PONG :a", "PONG :b"}));
    receive(s, "G :c\r\n");
    EXPECT_EQ(pongs(wire(s)).back(), "PONG :c");

    receive(s, "PING :d\nPING :e\r\n");  // a lone LF stays part of the line
    // Had the LF ended a line, the last answer would be for :e.
    EXPECT_EQ(pongs(wire(s)).back(), "PONG :d");
    // The four are a, b, c and the line holding both d and e; the log was attached after the
    // welcome, which is not counted.
    EXPECT_EQ(log.with_prefix("received ").size(), 4u);
}

// The lines of one read are read one after another: each record is the line's
// alone, nothing left from the line before (a PING's is turned into the PONG).
TEST_F(receiving, EachLineOfAReadIsReadAsIfAlone)
{
    session& s = open_registered();
    session_log log(s);
    // Long lines stand before short ones, and lines with a sender, parameters or text before lines
    // without, so that a leftover would show in the next record.
    const std::vector<std::string> lines = {
        ":irc.test 401 Ann Bob :No such nick",
        "PING :x",
        "FOO",
        ":Bob!bobby@a.rather.long.host.example.net PRIVMSG #c one two :" + std::string(300, 't'),
        "PING :y",
        ":Bob!b@h NOTICE Ann",
        "PRIVMSG Ann :",
    };
    std::vector<irc_message> seen;
    // Copies the record during the call, so later changes by the session cannot reach the
    // comparison.
    log.on_received = [&seen](session&, irc_message& m) { seen.push_back(m); };
    std::string chunk;
    for (const std::string& line : lines) chunk += line + "\r\n";
    // Handed over in one piece, because the test is about several lines cut from a single read.
    receive(s, chunk);

    ASSERT_EQ(seen.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        irc_message alone(0, message_origin::received);
        alone.parse_line(lines[i]);
        EXPECT_EQ(seen[i].origin, message_origin::received);
        EXPECT_EQ(fields_of(seen[i]), fields_of(alone));
        // Holds for "PRIVMSG Ann :" too, whose text is empty.
        EXPECT_FALSE(seen[i].empty_text_sent);
        if (i > 0) {
            // Ids must rise in the order of the lines but need not be consecutive.
            EXPECT_GT(seen[i].id, seen[i - 1].id);
        }
    }
    EXPECT_EQ(pongs(wire(s)), (std::vector<std::string>{"PONG :x", "PONG :y"}));
}

TEST_F(receiving, AnOverlongLineIsDiscardedAndTheSessionGoesOn)
{
    session& s = open_registered();
    const std::string chunk(512, 'x');
    // No chunk holds a line end, so the pending input grows by 512 bytes a turn until it reaches
    // the limit.
    for (std::size_t sent = 0; sent < session::max_pending_input; sent += chunk.size()) receive(s, chunk);
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), overlong_input_text);

    // Everything up to the next CRLF still belongs to the discarded line; the PING after it is
    // answered as usual.
    receive(s, "tail of that line\r\nPING :still here\r\n");
    EXPECT_EQ(pongs(wire(s)).back(), "PONG :still here");
}

TEST_F(receiving, PingsAndPongsShowOnlyWhenAsked)
{
    session& s = open_registered();
    const std::size_t shown = s.get_server_target(false)->history().size();
    receive(s, "PING :x\r\n:irc.test PONG irc.test :y\r\n");
    EXPECT_EQ(s.get_server_target(false)->history().size(), shown);
    s.set_show_pings(true);
    receive(s, "PING :x\r\n:irc.test PONG irc.test :y\r\n");
    EXPECT_EQ(s.get_server_target(false)->history().size(), shown + 2);
}

TEST_F(receiving, EverythingElseGoesToTheServerTargetExceptListReplies)
{
    session& s = open_registered();
    const server_target* main = s.get_server_target(false);
    receive(s, ":irc.test 372 Ann :- motd\r\n\r\nFOO bar\r\n:irc.test 322 Ann #a 5 :topic\r\n");
    const std::vector<std::string> texts = history_texts(*main);
    ASSERT_GE(texts.size(), 3u);
    // The two empty texts are the blank line and "FOO bar", whose "bar" is a parameter and not
    // text. The 322 reply adds nothing.
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"- motd", "", ""}));
    EXPECT_EQ(main->history().back().command, "FOO");
}

TEST_F(receiving, IsupportPrefixSetsTheStatusLetters)
{
    struct prefix_case {
        const char* token;
        const char* modes;
        const char* symbols;
    };
    // A list of modes without symbols leaves both strings empty, while a token without a value
    // leaves the defaults.
    const prefix_case cases[] = {
        {"PREFIX=(qaohv)~&@%+", "qaohv", "~&@%+"},
        {"prefix=(ov)@+", "ov", "@+"},
        {"PREFIX=(ov)", "", ""},
        {"PREFIX=", "ov", "@+"},  // no value: the token is skipped
    };
    for (const prefix_case& c : cases) {
        SCOPED_TRACE(c.token);
        // A fresh session for each case, so that no case starts from the letters the one before
        // set.
        session& s = open_registered();
        receive(s, std::string(":irc.test 005 Ann ") + c.token + " :are supported\r\n");
        EXPECT_EQ(s.prefix_modes(), c.modes);
        EXPECT_EQ(s.prefix_symbols(), c.symbols);
        s.quit(false);
    }

    session& s = open_registered();
    receive(s, ":irc.test 005 Ann PREFIX=(qaohv)~&@%+ :are supported\r\n");
    // The rank is the position in "qaohv", so a lower number is a higher status: h is at 3. Of
    // several modes the best counts, as in "vo", where o at 2 beats v at 4; unknown or no modes
    // give -1.
    EXPECT_EQ(s.mode_rank("h"), 3);
    EXPECT_EQ(s.mode_rank("vo"), 2);
    EXPECT_EQ(s.mode_rank("x"), -1);
    EXPECT_EQ(s.mode_rank(""), -1);
    EXPECT_EQ(s.prefix_symbol("vo"), '@');
    EXPECT_EQ(s.prefix_symbol("x"), '?');
    EXPECT_EQ(s.prefix_mode('%'), 'h');
    EXPECT_EQ(s.prefix_mode('!'), '\0');
    EXPECT_TRUE(s.is_prefix_symbol('~'));
    EXPECT_TRUE(s.has_prefix_mode('a'));
}

TEST_F(receiving, ANewCaseMappingRekeysTheTargets)
{
    session& s = open_registered();
    chat_target* created = s.get_target("#Test^", true, false);
    // In the rfc1459 mapping ^ and ~ are one letter in two cases, so both names lead to the same
    // target.
    EXPECT_EQ(s.find_target("#test~"), created);

    receive(s, ":irc.test 005 Ann CASEMAPPING=ascii :are supported\r\n");
    EXPECT_EQ(s.casemapping(), casemapping_ascii);
    chat_target* caret = s.find_target("#TEST^");
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(s.find_target("#test~"), nullptr);
    // Under ascii the two characters differ, so this makes a second target, which will collide
    // with the first when the mapping goes back.
    chat_target* tilde = s.get_target("#test~", true, false);
    EXPECT_NE(tilde, caret);

    session_log log(s);
    receive(s, ":irc.test 005 Ann CASEMAPPING=RFC1459 :are supported\r\n");
    // Both keys become equal again: the target made first stays and the later one is removed.
    EXPECT_EQ(log.with_prefix("target_removed "), (std::vector<std::string>{"#test~"}));
    EXPECT_EQ(s.find_target("#test~"), caret);
    EXPECT_EQ(s.find_target("#TEST^"), caret);

    receive(s, ":irc.test 005 Ann CASEMAPPING=klingon :are supported\r\n");
    EXPECT_EQ(s.casemapping(), casemapping_rfc1459);
}

TEST_F(receiving, AQueryRenamedOntoAnotherLeavesOneQuery)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("bob", true, false);
    chat_target* robert = s.get_target("Robert", true, false);
    chat_target* carol = s.get_target("carol", true, false);
    session_log log(s);

    s.rename_query("carol", "Caroline");
    EXPECT_EQ(s.find_target("caroline"), carol);
    EXPECT_EQ(s.find_target("carol"), nullptr);

    // The old name is found whatever its case. The new name is taken, so the query already there
    // stays and the renamed one is removed.
    s.rename_query("BOB", "robert");
    EXPECT_EQ(s.find_target("robert"), robert);
    EXPECT_EQ(s.find_target("bob"), nullptr);
    EXPECT_EQ(log.with_prefix("target_removed "), (std::vector<std::string>{"bob"}));
    (void)bob;
}

}  // namespace
}  // namespace engine_test
