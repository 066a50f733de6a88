// The typed-input interpreter: what each typed line sends, shows and opens.

#include <gtest/gtest.h>

#include <regex>

#include "irc/input_command.h"
#include "session_fixture.h"

namespace engine_test {
namespace {

class typed_input : public session_fixture {
protected:
    // The join and the names list come before find_target, since the channel's window exists only
    // once the session has seen the join. The wire is cleared last so that the lines of
    // registering and joining do not count.
    void SetUp() override
    {
        s = &open_registered();
        receive(*s, ":Ann!ann@home JOIN #chan\r\n");
        receive(*s, ":irc.test 353 Ann = #chan :Ann Bob\r\n:irc.test 366 Ann #chan :End\r\n");
        chan = s->find_target("#chan");
        // The user types in the channel's window.
        chan->activate();
        main = s->get_server_target(false);
        wire(*s).sent.clear();
    }

    // What typing the text into the target sent.
    std::vector<std::string> type(chat_target& into, const std::string& text, bool literal = false)
    {
        // Cleared first, so the result holds just what this input sent. The wire is read through s
        // after the input ran, so type is not for input that destroys the session.
        wire(*s).sent.clear();
        into.process_input(text, literal);
        return wire(*s).sent_lines();
    }

    session* s = nullptr;
    chat_target* chan = nullptr;
    chat_target* main = nullptr;
};

using lines = std::vector<std::string>;

TEST_F(typed_input, EachCommandBecomesItsLine)
{
    // Opened before the table runs, so that /kick Bob can also be tried in a window with no
    // channel to fill in.
    chat_target* bob = s->get_target("Bob", true, false);
    struct input_case {
        const char* typed;
        int window;  // 0 the server window, 1 the channel, 2 the query with Bob
        lines sent;
    };
    // The server window takes a line as a command with or without a slash; elsewhere a line
    // without one is a message. An unknown command such as /hello there goes out as typed, minus
    // the slash. /kick adds the channel of its window unless one is named, and /msg keeps double
    // spaces while /notice does not. /msg, /me or /ping without an argument sends nothing, and a
    // bare /raw also keeps the /join on the next line from being sent.
    const input_case cases[] = {
        {"hello", 1, {"PRIVMSG #chan :hello"}},
        {"/hello there", 1, {"hello there"}},
        {"JOIN #x", 0, {"JOIN #x"}},
        {"/JOIN #x", 0, {"JOIN #x"}},
        {"/join #x", 1, {"JOIN #x"}},
        {"one\r\n\r\ntwo\nthree", 1, {"PRIVMSG #chan :one", "PRIVMSG #chan :two", "PRIVMSG #chan :three"}},
        {"/msg Bob hi  there", 1, {"PRIVMSG Bob :hi  there"}},
        {"/QUERY #chan hi", 0, {"PRIVMSG #chan :hi"}},
        {"/pm Bob psst", 1, {"PRIVMSG Bob :psst"}},
        {"/msg", 1, {}},
        {"/me waves", 1, {"PRIVMSG #chan :\x01" "ACTION waves\x01"}},
        {"/emote waves", 2, {"PRIVMSG Bob :\x01" "ACTION waves\x01"}},
        {"/action dances  wildly", 1, {"PRIVMSG #chan :\x01" "ACTION dances  wildly\x01"}},
        {"/me", 1, {}},
        {"/version bob", 1, {"PRIVMSG bob :\x01VERSION\x01"}},
        {"/ClientInfo bob", 0, {"PRIVMSG bob :\x01" "CLIENTINFO\x01"}},
        {"/time bob", 1, {"PRIVMSG bob :\x01TIME\x01"}},
        {"/finger bob", 1, {"PRIVMSG bob :\x01" "FINGER\x01"}},
        {"/source bob", 1, {"PRIVMSG bob :\x01SOURCE\x01"}},
        {"/userinfo bob", 1, {"PRIVMSG bob :\x01USERINFO\x01"}},
        {"/version", 1, {}},
        {"/ctcp bob Foo a b", 1, {"PRIVMSG bob :\x01" "Foo a b\x01"}},
        {"/ctcp bob Foo", 1, {"PRIVMSG bob :\x01" "Foo\x01"}},
        {"/ctcp bob", 1, {}},
        {"/ping", 1, {}},
        {"/kick Bob", 1, {"KICK #chan Bob"}},
        {"/kick Bob out now", 1, {"KICK #chan Bob out now"}},
        {"/kick #y Bob", 1, {"KICK #y Bob"}},
        {"/kick Bob", 2, {"KICK Bob"}},
        {"/whois srv Bob", 1, {"WHOIS srv Bob"}},
        {"/raw PRIVMSG x :y z", 1, {"PRIVMSG x :y z"}},
        {"/QUOTE FOO bar", 1, {"FOO bar"}},
        {"/raw\n/join #x", 1, {}},
        {"/notice Bob two  words :and more", 1, {"NOTICE Bob :two words :and more"}},
        {"/notice", 1, {}},
        {"/topic #chan :new topic", 1, {"TOPIC #chan :new topic"}},
        {"/echo hello world", 1, {}},
        {"/showpings", 0, {}},
        {"   ", 0, {}},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.typed);
        chat_target& into = c.window == 0 ? *main : c.window == 1 ? *chan : *bob;
        EXPECT_EQ(type(into, c.typed), c.sent);
    }
}

TEST_F(typed_input, LiteralTextKeepsItsSlash)
{
    // Literal input is not searched for a command, and the slash is kept both in the sent line and
    // in the history.
    EXPECT_EQ(type(*chan, "/hello", true), lines{"PRIVMSG #chan :/hello"});
    EXPECT_EQ(type(*main, "/join #x", true), lines{"JOIN #x"}) << "the server window reads commands only";
    EXPECT_EQ(history_texts(*chan).back(), "/hello");
}

TEST_F(typed_input, TextIsStoredWhereItGoes)
{
    type(*chan, "hello");
    EXPECT_EQ(history_texts(*chan).back(), "hello");

    EXPECT_EQ(type(*chan, "/msg bob hi there"), lines{"PRIVMSG bob :hi there"});
    chat_target* bob = s->find_target("bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(history_texts(*bob), lines{"hi there"});
    EXPECT_EQ(core.manager.last_activated(), chan) << "a new query is not brought forward";

    // Without text the command sends nothing, but it opens the query and brings it forward.
    EXPECT_EQ(type(*chan, "/msg carol"), lines{});
    ASSERT_NE(s->find_target("carol"), nullptr);
    EXPECT_EQ(core.manager.last_activated(), s->find_target("carol"));

    // A message to a query that already exists brings it forward, unlike the one that created it
    // above.
    EXPECT_EQ(type(*chan, "/msg bob again"), lines{"PRIVMSG bob :again"});
    EXPECT_EQ(core.manager.last_activated(), bob);

    const std::size_t stored = history_texts(*bob).size();
    type(*chan, "/version bob");
    EXPECT_EQ(history_texts(*bob).size(), stored) << "requests are sent, not stored";
}

TEST_F(typed_input, CtcpPingsCarryTheTime)
{
    // The payload is a number without a leading zero, so an empty or zero time fails. The extra
    // word of the last input must be gone, and PiNg must come out as PING.
    const std::regex ping("PRIVMSG bob :\x01PING [1-9][0-9]*\x01");
    for (const char* typed : {"/ping bob", "/ctcp bob ping", "/CTCP bob PiNg extra"}) {
        const lines sent = type(*chan, typed);
        ASSERT_EQ(sent.size(), 1u) << typed;
        EXPECT_TRUE(std::regex_match(sent[0], ping)) << sent[0];
    }
}

TEST_F(typed_input, LocalNoticesShowHereAndSendNothing)
{
    type(*chan, "/echo hello   world");
    EXPECT_EQ(history_texts(*chan).back(), "hello   world");
    // The echo is stored like a line received from the user's own nick, though nothing came from
    // the server.
    EXPECT_EQ(chan->history().back().origin, message_origin::received);
    EXPECT_EQ(chan->history().back().prefix, "Ann");

    type(*main, "SHOWPINGS");
    EXPECT_TRUE(s->show_pings());
    EXPECT_EQ(history_texts(*main).back(), "Showing server pings.");
    type(*main, "hidepings");
    EXPECT_FALSE(s->show_pings());
    EXPECT_EQ(history_texts(*main).back(), "Hiding server pings.");

    type(*main, "xyzzy");
    const std::string answer = history_texts(*main).back();
    EXPECT_TRUE(answer == "Nothing happens" || answer == "D BREAK - CONT repeats, 10:1") << answer;
}

TEST_F(typed_input, IgnoreAndUnignoreEditTheList)
{
    type(*chan, "/ignore pest");
    ASSERT_EQ(core.ignores.size(), 1u);
    EXPECT_EQ(core.ignores.entries().front().user.nick, "pest");
    EXPECT_EQ(core.ignores.entries().front().server.server_group, "Net");
    // The confirmation goes to the server window, although the command was typed in the channel.
    EXPECT_EQ(history_texts(*main).back(), "Ignoring pest!*@*");
    // Typed in capitals to show that the entry is found without regard to case.
    type(*chan, "/unignore PEST");
    EXPECT_TRUE(core.ignores.empty());
    type(*chan, "/ignore");
    EXPECT_TRUE(core.ignores.empty());
}

TEST_F(typed_input, WhoisForOneNickGoesThroughTheTracker)
{
    EXPECT_EQ(type(*chan, "/whois Bob"), lines{"WHOIS Bob"});
    ASSERT_EQ(s->whois().requests().size(), 1u);
    // The requester decides where the answer shows: the replies below name no window, yet the end
    // of the WHOIS lands in the channel.
    EXPECT_EQ(s->whois().requests().front().requester, chan);
    receive(*s, ":irc.test 311 Ann Bob b h * :Bob\r\n:irc.test 318 Ann Bob :End\r\n");
    EXPECT_EQ(history_texts(*chan).back(), "End");
}

TEST_F(typed_input, ServerMovesToTheGivenHost)
{
    type(*main, "SERVER other.test:7000");
    EXPECT_EQ(core.fake.attempts.back(), "other.test:7000");
    // A missing port becomes 6667, not the 7000 of the move before.
    type(*main, "server another.test");
    EXPECT_EQ(core.fake.attempts.back(), "another.test:6667");
}

TEST_F(typed_input, MacrosComeFirstAndTakeTheRestOfTheInput)
{
    type(*main, "/JOIN #a\nJOIN #b");
    // Macros are offered one line at a time, with the slash already gone.
    EXPECT_EQ(core.macro_lines, (lines{"JOIN #a", "JOIN #b"}));
    core.macro_lines.clear();
    core.macros_take_lines = true;
    // A macro that takes a line ends the whole input: /second is neither sent nor offered to the
    // macros.
    EXPECT_EQ(type(*chan, "/first\n/second"), lines{});
    EXPECT_EQ(core.macro_lines, lines{"first"});
    EXPECT_EQ(type(*chan, "plain text"), lines{"PRIVMSG #chan :plain text"}) << "text is no command";
}

TEST_F(typed_input, QuitEndsTheInput)
{
    EXPECT_EQ(type(*chan, "/quit bye now\n/join #b\nmore"), lines{"QUIT :bye now"});
    EXPECT_FALSE(s->has_open_targets());
}

TEST_F(typed_input, QuitWithoutConnectionEndsTheSessionAndTheInput)
{
    session_log log(*s);
    core.fake.drop(s->server_connection());
    // Calls process_input directly because type reads the wire through s afterwards, and by then
    // the session is gone.
    main->process_input("QUIT\nJOIN #b", false);
    EXPECT_FALSE(log.session_alive());
}

TEST_F(typed_input, ALineThatRemovesItsTargetEndsTheInput)
{
    session_log log(*s);
    // Removes the window from inside its own process_input, while two more lines wait. The input
    // has to stop there, since the target it was typed into may no longer be used.
    log.on_sent = [&](session& from, irc_message& m) {
        if (m.text == "first") from.remove_target(*chan);
    };
    EXPECT_EQ(type(*chan, "first\nsecond\n/join #b"), lines{"PRIVMSG #chan :first"});
}

// Splitting long text: pieces fill a protocol line, CR LF included, and in a
// UTF-8 window end before a sequence rather than inside it.

TEST_F(typed_input, LongTextIsCutAtTheLineLimit)
{
    const std::string head = "PRIVMSG #chan :";
    const std::size_t room = 512 - head.size() - 2;
    // The head is 15 bytes and CR LF takes 2, so the room is 495. The text is 583 bytes, which
    // makes pieces of 495 and 88.
    const std::string text(600 - head.size() - 2, 'a');
    const lines sent = type(*chan, text);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size() + 2, 512u);
    EXPECT_EQ(sent[0], head + text.substr(0, room));
    EXPECT_EQ(sent[1], head + text.substr(room));
    // The pieces are separate history entries that share one id, which ties them to the same
    // input.
    EXPECT_EQ(chan->history().back().id, chan->history()[chan->history().size() - 2].id);
}

TEST_F(typed_input, AUtf8WindowKeepsSequencesWhole)
{
    const std::string head = "PRIVMSG #chan :";
    const std::size_t room = 512 - head.size() - 2;
    const std::string euro = "\xE2\x82\xAC";
    // The cut would fall after the first byte of a three-byte sequence.
    const std::string text = std::string(room - 1, 'a') + euro + std::string(100, 'b');

    // Without UTF-8 the cut stays at byte 495, after 494 letters and the first byte of the euro
    // sign.
    core.is_utf8 = false;
    lines sent = type(*chan, text);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size() + 2, 512u);

    // Now the cut moves back one byte: 494 letters go first, and the whole sign with the 100
    // letters after it makes a second piece of 103 bytes.
    core.is_utf8 = true;
    sent = type(*chan, text);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], head + std::string(room - 1, 'a'));
    EXPECT_EQ(sent[1], head + euro + std::string(100, 'b'));

    // Nothing but continuation bytes: the pieces still fill the room.
    sent = type(*chan, std::string(1000, '\x80'));
    // 1000 bytes at 495 a line give 495, 495 and 10. Backing up until a sequence starts would find
    // none here and leave nothing to send.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].size() + 2, 512u);

    // Nor do bytes that continue no sequence (ISO 8859-1, or an overlong form)
    // hold a cut back: each is a character of its own.
    for (const std::string& after : {std::string(100, '\xA0'), std::string("\xC0\xAF\xC0\xAF")}) {
        sent = type(*chan, std::string(room - 1, 'a') + after + std::string(100, 'b'));
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].size() + 2, 512u);
    }
}

TEST_F(typed_input, NoRoomForTextSendsNothingAndSaysWhy)
{
    // The command and its space, the nick, the space and colon, and CR LF make 8 + 500 + 2 + 2 =
    // 512 bytes, so nothing is left for text.
    const std::string long_nick(500, 'x');
    chat_target* partner = s->get_target(long_nick, true, false);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(type(*partner, "hello"), lines{});
    EXPECT_EQ(history_texts(*partner).back(), no_room_for_text);

    // The frame takes 10 bytes around the name and CR LF 2, so a name of 499 letters leaves
    // exactly one byte for text.
    const std::string almost(512 - std::string("PRIVMSG  :").size() - 2 - 1, 'y');
    chat_target* tight = s->get_target(almost, true, false);
    const lines sent = type(*tight, "abc");
    ASSERT_EQ(sent.size(), 3u) << "one byte of room: one byte per line";
    EXPECT_EQ(sent[2].size() + 2, 512u);
}

TEST(input_command_table, LooksUpWordsInAnyCase)
{
    // QUERY shares the command value of msg, and the second field gives the typed word in
    // capitals, so the two can still be told apart.
    EXPECT_EQ(input_command_lookup("query"), std::make_pair(input_commands::msg, std::string("QUERY")));
    EXPECT_EQ(input_command_lookup("Xyzzy"), std::make_pair(input_commands::xyzzy, std::string("XYZZY")));
    // PING is not found in this table, although /ping is understood when typed; a word that is not
    // found gives none.
    EXPECT_EQ(input_command_lookup("PING").first, input_commands::none);
    EXPECT_EQ(input_command_lookup("").second, "");
}

}  // namespace
}  // namespace engine_test
