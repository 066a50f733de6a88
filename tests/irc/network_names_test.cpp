// Names the network chose never become a command of their own: a nick or a
// channel name that would not stay one parameter is not used, and the window
// says why; a private chat is a query whatever its partner's nick looks like.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/visible_text.h"
#include "irc/name_check.h"
#include "session_fixture.h"
#include "support/hostile_names.h"

namespace engine_test {
namespace {

using test_support::hostile_names;

bool shows(const chat_target& window, const std::string& text)
{
    const std::vector<std::string> texts = history_texts(window);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class network_names : public session_fixture {
protected:
    std::vector<std::string> sent_since(const session& s, std::size_t from)
    {
        const std::vector<std::string> lines = wire(s).sent_lines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
    }
};

TEST_F(network_names, OnlyANameThatStaysOneParameterIsUsable)
{
    for (const auto& name : hostile_names()) {
        SCOPED_TRACE(name.what);
        EXPECT_EQ(is_usable_nick(name.nick, default_channel_types), name.nick_usable);
        EXPECT_FALSE(is_usable_channel(name.channel, default_channel_types));
    }
    EXPECT_TRUE(is_usable_nick("bob[1]", default_channel_types));
    EXPECT_FALSE(is_usable_nick("#x", default_channel_types)) << "a line to it reaches the channel";
    EXPECT_FALSE(is_usable_nick("", default_channel_types));
    EXPECT_TRUE(is_usable_channel("#fine", default_channel_types));
    EXPECT_TRUE(is_usable_channel("&local", default_channel_types));
    EXPECT_EQ(unusable_name_line("a\x01\nb\xE2\x80\xAE"),
              "Nothing was sent: the name \"a<U+0001><U+000A>b<U+202E>\" holds a line break, a blank, a comma or a "
              "NUL, or it is no name for this command.");
}

// What the user typed in a query with "#x" would reach the channel #x.
TEST_F(network_names, APrivateMessageFromAChannelLikeSenderOpensNoWindowForAnother)
{
    session& s = open_registered();
    receive(s, ":#x!u@h PRIVMSG Ann :hi\r\n");
    std::vector<chat_target*> targets;
    s.collect_targets(targets);
    EXPECT_EQ(targets, std::vector<chat_target*>{s.get_server_target(false)}) << "no channel, and no query with x";
    EXPECT_TRUE(shows(*s.get_server_target(false), "hi"));
}

TEST_F(network_names, AutomaticAnswersGoToTheSenderExactlyOrToNobody)
{
    struct sender_case {
        std::string prefix;
        std::string answered;  // empty: no answer
    };
    const std::vector<sender_case> cases = {
        {"nick!u@h", "nick"},
        {"Bob[1]!u@h", "Bob[1]"},
        {"n!ck!u@h", "n"},
        {"bob", "bob"},
        {"#x2!u@h", ""},
        {"::z!u@h", ""},
        {"&a!u@h", ""},
        {"+b!u@h", ""},
        {"@op!u@h", ""},
        {"!x!u@h", ""},
        {"*!u@h", ""},
        {"0!u@h", "0"},
        {"9lives!u@h", "9lives"},
        {"-dash!u@h", "-dash"},
        {"~bob!u@h", "~bob"},
        {"\xE2\x80\xAE" "evil!u@h", "\xE2\x80\xAE" "evil"},
        {"\xC3\x84rger!u@h", "\xC3\x84rger"},
        {"~#chan!u@h", ""},
        {"$*.net!u@h", ""},
        {"a%b!u@h", ""},
        {"x\x0bJOIN!u@h", ""},
        {"bob@other.server", ""},
        {"a,b!u@h", ""},
        {"!u@h", ""},
    };
    session& s = open_registered();
    for (const sender_case& c : cases) {
        SCOPED_TRACE(c.prefix);
        core.clock.advance(60'000);  // past the ration of answers
        const std::size_t before = wire(s).sent_lines().size();
        receive(s, ":" + c.prefix + " PRIVMSG Ann :\x01VERSION\x01\r\n");
        const std::vector<std::string> sent = sent_since(s, before);
        if (c.answered.empty()) {
            EXPECT_EQ(sent, std::vector<std::string>{});
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_TRUE(sent.front().starts_with("NOTICE " + c.answered + " :\x01VERSION ")) << sent.front();
        }
        EXPECT_EQ(addressable_sender(c.prefix, default_channel_types), c.answered);
    }
}

// A name is a channel's only where the server's channel types say so: where
// CHANTYPES has no "&", "&bob" is a user who can be answered and messaged;
// where none are announced the protocol's four begin a channel name.
TEST_F(network_names, TheServersChannelTypesDecideWhatIsAChannelEverywhere)
{
    struct row {
        const char* announced;  // null: no CHANTYPES
        std::string name;
        bool channel;
    };
    const row rows[] = {
        {nullptr, "&bob", true}, {nullptr, "+bob", true}, {nullptr, "!bob", true}, {nullptr, "#bob", true},
        {nullptr, "bob", false}, {"#", "&bob", false},    {"#", "+bob", false},
        {"#", "#bob", true},     {"#&", "&bob", true},    {"#&", "+bob", false},   {"&", "#bob", false},
        {"&", "&bob", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.announced ? r.announced : "none") + " " + r.name);
        session& s = open_registered();
        if (r.announced) receive(s, ":irc.test 005 Ann CHANTYPES=" + std::string(r.announced) + " :are supported\r\n");
        chat_target& server = *s.get_server_target(false);
        EXPECT_EQ(s.is_channel_name(r.name), r.channel);
        EXPECT_EQ(is_usable_nick(r.name, s.channel_types()), !r.channel);
        EXPECT_EQ(is_usable_channel(r.name, s.channel_types()), r.channel);

        // Joined by the user: a channel, or no channel at all.
        receive(s, ":Ann!a@h JOIN " + r.name + "\r\n");
        const chat_target* joined = s.find_target(r.name);
        EXPECT_EQ(joined != nullptr, r.channel);
        if (joined) {
            EXPECT_EQ(joined->type(), target_type::channel);
        }

        // A private message from it: a private chat the user can answer, with
        // the automatic answers going there too.
        std::size_t sent = wire(s).sent_lines().size();
        receive(s, ":" + r.name + "!u@h PRIVMSG Ann :\x01VERSION\x01\r\n");
        EXPECT_EQ(sent_since(s, sent).size(), r.channel ? 0u : 1u);
        receive(s, ":" + r.name + "!u@h PRIVMSG Ann :hello\r\n");
        if (r.channel) continue;
        chat_target* query = s.find_target(r.name);
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->type(), target_type::query);
        EXPECT_TRUE(shows(*query, "hello"));
        sent = wire(s).sent_lines().size();
        query->process_input("hello back", false);
        server.process_input("/msg " + r.name + " and from here", false);
        EXPECT_EQ(sent_since(s, sent), (std::vector<std::string>{"PRIVMSG " + r.name + " :hello back",
                                                                 "PRIVMSG " + r.name + " :and from here"}));
    }
}

TEST_F(network_names, AnOwnNickNoCommandCouldAddressIsNotTaken)
{
    const std::vector<std::string> refused = {
        "x\nJOIN #evil", "a b", "v\rx", std::string("n\0ul", 4), "", ":x", "#x", "&x", "+x", "!x", "a!b", "a@b",
        "a,b", "*", "a%b", "~#x", "$x", "x\x0bJOIN", "\x01x", "x\x1f", "x\x7f", "x\x0b\x0b\x0b\x0b\x0bJOIN"};
    session& s = open_registered();
    for (const std::string& nick : refused) {
        SCOPED_TRACE(nick);
        receive(s, ":Ann!ann@home NICK :" + nick + "\r\n");
        EXPECT_EQ(s.nick(), "Ann");
        std::string line = unusable_own_nick_text;
        replace_all(line, "%O%", "Ann");
        replace_all(line, "%N%", visible_text(nick));
        EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), line);
    }
    receive(s, ":irc.test 001 x\x0bJOIN :Welcome\r\n");
    EXPECT_EQ(s.nick(), "Ann");

    // The user's own lines are still recognised: a JOIN opens the channel's window.
    receive(s, ":Ann!ann@home JOIN #uh\r\n");
    ASSERT_NE(s.find_target("#uh"), nullptr);
    EXPECT_EQ(s.find_target("#uh")->type(), target_type::channel);

    // A nick the server gives is taken exactly, whatever it begins with; a
    // welcome is held to the same rule.
    for (const std::string nick : {"9lives", "\xC3\x84rger", "\xE2\x80\xAE" "evil", "~x", "Zed"}) {
        receive(s, ":" + s.nick() + "!ann@home NICK :" + nick + "\r\n");
        EXPECT_EQ(s.nick(), nick);
    }
    receive(s, ":irc.test 001 #chan :Welcome\r\n");
    EXPECT_EQ(s.nick(), "Zed");
    receive(s, ":irc.test 001 Ann_ :Welcome\r\n");
    EXPECT_EQ(s.nick(), "Ann_");
}

// The identity's nick and alternates (as a hand-edited file may give them), the
// nickname prompt and an identity's rename meet the rule the server's nicks meet.
TEST_F(network_names, ANickFromTheUserMeetsTheSameRule)
{
    ann = make_identity("x\x0bJOIN", "Ann Example", "ann@example.org", true, {"x\x0bJOIN", "a\x7f", "Ann_", "Ann2"});
    session& s = open();
    core.fake.establish(s.server_connection());
    const std::vector<std::string> registration = wire(s).sent_lines();
    EXPECT_EQ(std::count_if(registration.begin(), registration.end(), [](const std::string& l) { return l.starts_with("NICK"); }), 1);
    EXPECT_TRUE(std::find(registration.begin(), registration.end(), "NICK Ann_") != registration.end());
    EXPECT_EQ(s.nick(), "Ann_");
    EXPECT_TRUE(shows(*s.get_server_target(false), unusable_name_line("x\x0bJOIN")));
    EXPECT_TRUE(shows(*s.get_server_target(false), unusable_name_line("a\x7f")));

    // The prompt's answer and a rename: refused, nothing sent, the nick kept.
    receive(s, ":irc.test 001 Ann_ :Welcome\r\n");
    const std::size_t before = wire(s).sent_lines().size();
    EXPECT_FALSE(s.set_nick("y\x0bPART", true));
    EXPECT_FALSE(s.set_nick("z\x01", false));
    EXPECT_EQ(sent_since(s, before), std::vector<std::string>{});
    EXPECT_EQ(s.nick(), "Ann_");
    EXPECT_TRUE(s.set_nick("Ann3", false));
    EXPECT_EQ(sent_since(s, before), std::vector<std::string>{"NICK Ann3"});
}

// A sender's nick ends at a blank, a line break or a NUL; a comma stays in it.
TEST_F(network_names, NoQueryOrAnswerForASenderNoCommandCouldAddress)
{
    session& s = open_registered();
    const std::size_t before = wire(s).sent_lines().size();
    receive(s, ":a,b!u@h PRIVMSG Ann :private\r\n");
    receive(s, ":a,b!u@h PRIVMSG Ann :\x01VERSION\x01\r\n");
    std::vector<chat_target*> targets;
    s.collect_targets(targets);
    EXPECT_EQ(targets, std::vector<chat_target*>{s.get_server_target(false)}) << "no query";
    EXPECT_TRUE(shows(*s.get_server_target(false), "private"));
    EXPECT_EQ(sent_since(s, before), std::vector<std::string>{}) << "no CTCP answer to a and b";

    receive(s, ":bob!u@h PRIVMSG Ann :\x01VERSION\x01\r\n");
    ASSERT_EQ(sent_since(s, before).size(), 1u);
    EXPECT_TRUE(sent_since(s, before).front().starts_with("NOTICE bob :\x01VERSION "));
}

TEST_F(network_names, AJoinToAChannelNoCommandCouldNameOpensNoWindow)
{
    session& s = open_registered();
    const std::size_t before = wire(s).sent_lines().size();
    for (const auto& name : hostile_names()) {
        SCOPED_TRACE(name.what);
        receive(s, ":Ann!ann@home JOIN :" + name.channel + "\r\n");
        std::vector<chat_target*> targets;
        s.collect_targets(targets);
        EXPECT_TRUE(std::none_of(targets.begin(), targets.end(),
                                 [](const chat_target* t) { return t->type() == target_type::channel; }));
        if (is_channel_name(name.channel, default_channel_types)) {
            EXPECT_TRUE(shows(*s.get_server_target(false), unusable_name_line(name.channel)));
        }
    }
    EXPECT_EQ(sent_since(s, before), std::vector<std::string>{});
}

TEST_F(network_names, TextToAPartnerNoCommandCouldAddressIsNotSent)
{
    session& s = open_registered();
    int partner = 0;
    for (const auto& name : hostile_names()) {
        SCOPED_TRACE(name.what);
        const std::string old_nick = "bob" + std::to_string(partner++);
        receive(s, ":" + old_nick + "!u@h PRIVMSG Ann :hi\r\n");
        chat_target* query = s.find_query(old_nick);
        ASSERT_NE(query, nullptr);
        receive(s, ":" + old_nick + "!u@h NICK :" + name.nick + "\r\n");
        ASSERT_EQ(query->bare_name(), name.nick);

        const std::size_t before = wire(s).sent_lines().size();
        query->process_input("hello", false);
        query->process_input("/me waves", false);
        if (name.nick_usable) {
            EXPECT_EQ(sent_since(s, before), (std::vector<std::string>{"PRIVMSG " + name.nick + " :hello",
                                                                       "PRIVMSG " + name.nick + " :\x01" "ACTION waves\x01"}));
        } else {
            EXPECT_EQ(sent_since(s, before), std::vector<std::string>{});
            EXPECT_TRUE(shows(*query, unusable_name_line(name.nick)));
        }
    }
}

}  // namespace
}  // namespace engine_test
