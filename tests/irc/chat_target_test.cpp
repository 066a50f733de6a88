// Chat targets: history, routing of received and local messages, renaming,
// release, and the query and server target specifics.

#include <gtest/gtest.h>

#include "message_fields.h"
#include "session_fixture.h"

namespace engine_test {
namespace {

// Builds a message straight from a line, with no line ending, so a test can hand it to a target
// without passing through the session. The id stays 0 unless the caller sets one. The basic parse
// comes before the parameters are read from the same line.
irc_message received(const std::string& line)
{
    irc_message m(0, message_origin::received);
    m.parse(line);
    m.parse_parameters(line, false, false);
    return m;
}

// Fills in the fields directly, as no line is parsed for text typed here. A test that needs
// another field has to set it itself.
irc_message local(message_kind kind, std::vector<std::string> params, std::string text = {})
{
    irc_message m(0, message_origin::local);
    m.kind = kind;
    m.params = std::move(params);
    m.text = std::move(text);
    return m;
}

using chat_targets = session_fixture;

TEST_F(chat_targets, TheHistoryKeepsTheNewestUpToTheLimit)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    core.set_option_value(3);
    for (int i = 1; i <= 4; ++i) {
        irc_message m = received(":Bob!b@h PRIVMSG Ann :" + std::to_string(i));
        bob->deliver(m);
    }
    EXPECT_EQ(history_texts(*bob), (std::vector<std::string>{"2", "3", "4"}));

    // Raising the limit brings nothing back: messages 2 to 4 are left, and 5 to 1001 add 997,
    // which makes exactly 1000.
    core.set_option_value(1000);
    for (int i = 5; i <= 1001; ++i) {
        irc_message m = received(":Bob!b@h PRIVMSG Ann :" + std::to_string(i));
        bob->deliver(m);
    }
    ASSERT_EQ(bob->history().size(), 1000u);
    // Lowering the limit trims at once, without waiting for a new message. The newest 100 of 1001
    // begin at 902.
    core.set_option_value(100);
    EXPECT_EQ(bob->history().size(), 100u);
    EXPECT_EQ(bob->history().front().text, "902");
    EXPECT_EQ(bob->history().back().text, "1001");
}

// A full history stores each new message in the place of the one it drops:
// nothing of the dropped one may show through, whatever shape each has.
TEST_F(chat_targets, AFullHistoryStoresEachMessageExactly)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    // With a limit of two, each message from the third on takes over a dropped one's place.
    core.set_option_value(2);
    const std::string long_text(300, 'x');
    // Long and short texts, several parameters, missing senders and missing texts alternate, so a
    // field left over from the dropped message would show as a difference.
    const std::vector<std::string> lines = {
        ":Bob!bobby@a.rather.long.host.example.net PRIVMSG Ann :" + long_text,
        ":Bob!b@h NOTICE Ann one two three :" + long_text,
        ":server.example.net 401 Ann Carl :No such nick",
        "PRIVMSG Ann :short",
        ":Bob!b@h NOTICE Ann :",
        ":Bob!b@h PRIVMSG Ann more than one :" + long_text + long_text,
        "NOTICE Ann",
    };
    for (const std::string& line : lines) {
        irc_message m = received(line);
        // The loop variable refers into the vector, so the address difference is the index, and
        // the ids run from 1 to 7. A copy in the loop header would make this subtraction
        // undefined.
        m.id = static_cast<std::uint32_t>(&line - lines.data() + 1);
        bob->deliver(m);
        const irc_message& stored = bob->history().back();
        SCOPED_TRACE(line);
        EXPECT_EQ(stored.id, m.id);
        EXPECT_EQ(fields_of(stored), fields_of(m));
        EXPECT_LE(bob->history().size(), 2u);
    }
    // After seven messages the two kept are 6 and 7, so the front is 6.
    EXPECT_EQ(bob->history().front().id, lines.size() - 1);

    // The oldest stored message appended again is taken before it is dropped.
    core.set_option_value(1);
    // The argument refers to the very entry that must make room for it. If that entry were dropped
    // or overwritten before being read, the stored message would be damaged. Id 7 has to survive.
    bob->append_history(bob->history().front());
    ASSERT_EQ(bob->history().size(), 1u);
    EXPECT_EQ(bob->history().front().id, lines.size());
    EXPECT_EQ(bob->history().front().command, "NOTICE");
}

TEST_F(chat_targets, ALimitBelowOneKeepsTheLastMessage)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    target_log log(*bob);
    core.set_option_value(0);
    // Zero and negative settings both count as one. A negative value has to be caught before it is
    // used as an unsigned size, where it would turn into a huge limit.
    EXPECT_EQ(bob->history_limit(), 1u);
    irc_message m = received(":Bob!b@h PRIVMSG Ann :kept");
    bob->deliver(m);
    EXPECT_EQ(history_texts(*bob), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(log.texts, (std::vector<std::string>{"kept"}));
    core.set_option_value(-5);
    EXPECT_EQ(bob->history_limit(), 1u);
}

TEST_F(chat_targets, AReceivedMessageTeachesAnUnknownAddressOnly)
{
    session& s = open_registered();
    auto* bob = static_cast<query*>(s.get_target("Bob", true, false));
    // The query was opened as "Bob", but the sender writes "bob": the partner takes the spelling
    // from the message together with user and host. Once the address is known, the second message
    // changes none of it.
    irc_message first = received(":bob!bobby@home PRIVMSG Ann :hi");
    bob->deliver(first);
    EXPECT_EQ(bob->partner().to_string(), "bob!bobby@home");
    irc_message second = received(":Bob!other@elsewhere PRIVMSG Ann :hi");
    bob->deliver(second);
    EXPECT_EQ(bob->partner().to_string(), "bob!bobby@home");
    auto* server = s.get_server_target(false);
    EXPECT_FALSE(server->has_member("bob"));
}

TEST_F(chat_targets, LocalTextNeedsAnOnlineTarget)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    const std::size_t sent = wire(s).sent_lines().size();
    // Offline, the target sends nothing and stores a notice holding the text in place of the
    // message.
    bob->set_online(false);
    irc_message text = local(message_kinds::privmsg, {"Bob"}, "hello");
    bob->deliver(text);
    EXPECT_EQ(wire(s).sent_lines().size(), sent);
    // Only told as not sent: the history holds no line that looks sent.
    EXPECT_EQ(history_texts(*bob), (std::vector<std::string>{"Unsent (connecting) hello"}));

    bob->set_online(true);
    // The same object is delivered again, so the failed attempt must have left its text as it was;
    // otherwise the notice's wording would go out to Bob.
    bob->deliver(text);
    EXPECT_EQ(wire(s).sent_lines().back(), "PRIVMSG Bob :hello");
    EXPECT_EQ(history_texts(*bob).back(), "hello");
}

TEST_F(chat_targets, TextToANickOpensItsQuery)
{
    session& s = open_registered();
    server_target* main = s.get_server_target(false);
    target_log main_log(*main);
    const std::size_t sent = wire(s).sent_lines().size();
    irc_message text = local(message_kinds::privmsg, {"carol"}, "psst");
    // The message is given to the server window but addressed to a nick, so it moves to a query
    // opened for it. That query counts as ours, not as incoming, and it is not brought to the
    // front.
    main->deliver(text);

    chat_target* carol = s.find_target("carol");
    ASSERT_NE(carol, nullptr);
    EXPECT_FALSE(static_cast<query*>(carol)->incoming());
    EXPECT_EQ(history_texts(*carol), (std::vector<std::string>{"psst"}));
    EXPECT_EQ(wire(s).sent_lines().size(), sent + 1);
    EXPECT_TRUE(main_log.texts.empty());
    EXPECT_EQ(core.manager.last_activated(), nullptr);

    // Text for a channel we are not in is neither sent nor given a window, unlike text for a nick.
    irc_message to_channel = local(message_kinds::privmsg, {"#nowhere"}, "lost");
    main->deliver(to_channel);
    EXPECT_EQ(wire(s).sent_lines().size(), sent + 1);
    EXPECT_EQ(s.find_target("#nowhere"), nullptr);
}

TEST_F(chat_targets, CtcpRequestsAreSentButNotStoredActionsAreBoth)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    // The 0x01 bytes mark the text as a request. In the ACTION literal below, the string is split
    // after the escape because "A" is a hex digit and would be read as part of it.
    irc_message version = local(message_kinds::privmsg, {"Bob"}, "\x01VERSION\x01");
    bob->deliver(version);
    EXPECT_EQ(wire(s).sent_lines().back(), "PRIVMSG Bob :\x01VERSION\x01");
    EXPECT_TRUE(bob->history().empty());
    irc_message action = local(message_kinds::privmsg, {"Bob"}, "\x01" "ACTION waves\x01");
    bob->deliver(action);
    EXPECT_EQ(bob->history().size(), 1u);
}

// A line typed and never sent (a window closed under it) is shown as the line
// it would have gone out as: text in a query is a message to its nick.
TEST_F(chat_targets, TypedTextKeptUnsentHidesThePasswordItWouldHaveGiven)
{
    session& s = open_registered();
    // The window decides how a bare line is read. "ns identify hunter2" is a command in the server
    // window and is masked, but plain talk in Bob's. A slash makes it a command there too, and a
    // bare line that follows a slash line in the same input is masked as well. Each line is judged
    // separately, and "\r\n" comes back as "\n".
    const struct {
        const char* window;  // empty: the server window
        std::string typed;
        std::string shown;
    } cases[] = {
        {"NickServ", "identify hunter2", "identify ********"},
        {"NickServ", "what was it\r\nidentify hunter2", "what was it\nidentify ********"},
        {"NickServ", "/msg NickServ identify hunter2", "/msg NickServ identify ********"},
        {"NS", "IDENTIFY hunter2", "IDENTIFY ********"},
        {"X", "login issues again", "login issues again"},
        {"Bob", "ns identify hunter2", "ns identify hunter2"},
        {"Bob", "/ns identify hunter2", "/ns identify ********"},
        {"Bob", "/join #a\r\nns identify hunter2", "/join #a\nns identify ********"},
        {"#chan", "identify hunter2", "identify hunter2"},
        {"", "ns identify hunter2", "ns identify ********"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + ": " + c.typed);
        chat_target* window = *c.window ? s.get_target(c.window, true, false) : s.get_server_target(false);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->hidden_input(c.typed), c.shown);
    }
}

TEST_F(chat_targets, RenamingAnnouncesOnlyARealChange)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    target_log log(*bob);
    bob->rename("Bob");
    EXPECT_TRUE(log.events.empty());
    // The names are compared exactly here: a change of case alone is announced, although both
    // spellings find the same target.
    bob->rename("BOB");
    EXPECT_EQ(log.events, (std::vector<std::string>{"renamed Bob -> BOB"}));
}

TEST_F(chat_targets, AQueryFollowsItsPartnersNick)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    EXPECT_TRUE(bob->has_member("bob"));
    EXPECT_TRUE(bob->has_member("BOB"));
    // A full address is accepted too, and only its nick part is compared: the user and host here
    // were never learned.
    EXPECT_TRUE(bob->has_member("bob!u@h"));
    EXPECT_FALSE(bob->has_member("Bobby"));
    EXPECT_EQ(bob->member("Bobby").casemapping, casemapping_rfc1459);
    EXPECT_TRUE(bob->member("Bobby").nick.empty());

    target_log log(*bob);
    // A nick change by somebody else is stored in this window but must not rename it.
    irc_message other = received(":carol!c@h NICK :Caroline");
    bob->deliver(other);
    EXPECT_EQ(bob->bare_name(), "Bob");
    irc_message trailing = received(":bob!b@h NICK :Robert");
    bob->deliver(trailing);
    EXPECT_EQ(bob->bare_name(), "Robert");
    irc_message parameter = received(":Robert!b@h NICK Rob");
    bob->deliver(parameter);
    // For Bob's own changes the rename is announced before the line is added, so observers already
    // see the new name when the message arrives. The first event is Carol's line, which renames
    // nothing.
    EXPECT_EQ(log.events, (std::vector<std::string>{"message_added", "renamed Bob -> Robert", "message_added",
                                                    "renamed Robert -> Rob", "message_added"}));
}

TEST_F(chat_targets, ATargetIsReleasedWhenItsLastWindowLetsGo)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    chat_target* tea = s.get_target("#tea", true, false);
    // Only this observer holds the target open. The two created with true merely watch, so they
    // are asked whether it may go and do not keep it alive.
    auto window = std::make_unique<target_log>(*bob, false);
    target_log logger(*bob, true);
    target_log monitor(*bob, true);

    // Destroying the last holder releases the target at once. From here bob is a dangling pointer,
    // and only the logs may be read.
    window.reset();
    EXPECT_EQ(logger.events, (std::vector<std::string>{"can_release", "destroying"}));
    EXPECT_EQ(monitor.events, (std::vector<std::string>{"can_release", "destroying"}));
    EXPECT_EQ(s.find_target("bob"), nullptr);
    EXPECT_EQ(s.find_target("#tea"), tea);
}

TEST_F(chat_targets, TheLastChannelKeepsAConnectedSessionUnlessAnObserverAgrees)
{
    struct closer : session_manager_observer {
        bool agree = false;
        int asked = 0;
        bool may_close_session(session&) override
        {
            ++asked;
            return agree;
        }
    } answer;
    // The manager keeps a plain pointer to this local object, so it must be removed again before
    // the test returns.
    core.manager.add_observer(&answer);

    session& kept = open_registered();
    // The observer refuses, so the session stays although its last channel is gone. The channel
    // can then be opened again for the second round.
    kept.release_target(*kept.get_target("#tea", true, false));
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(core.manager.sessions().size(), 1u);

    answer.agree = true;
    session_log log(kept);
    // This release ends the session, so the reference must not be used afterwards; whether it is
    // gone is read from the log.
    kept.release_target(*kept.get_target("#tea", true, false));
    EXPECT_EQ(answer.asked, 2);
    EXPECT_FALSE(log.session_alive());
    EXPECT_TRUE(core.manager.sessions().empty());
    core.manager.remove_observer(&answer);
}

TEST_F(chat_targets, DestroyingForgetsTheLastActivatedTargetFirst)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    struct witness : chat_target_observer {
        session_manager* manager = nullptr;
        bool was_cleared = false;
        void destroying(chat_target& t) override
        {
            // The manager must have dropped its pointer before observers are told, or code
            // reacting to this event could still reach the dying target through it.
            was_cleared = manager->last_activated() == nullptr;
            t.remove_observer(this);
        }
    } watcher;
    watcher.manager = &core.manager;
    bob->add_observer(&watcher);
    bob->activate();
    EXPECT_EQ(core.manager.last_activated(), bob);
    bob->close();
    EXPECT_TRUE(watcher.was_cleared);
    EXPECT_EQ(core.manager.last_activated(), nullptr);
}

TEST_F(chat_targets, ClosingTheServerTargetEndsTheSession)
{
    session& s = open_registered();
    session_log log(s);
    // Closing sends QUIT, but the session object lives on until the connection is gone. The three
    // checks in between therefore may still use it, and after the drop only the log may be asked.
    s.get_server_target(false)->close();
    EXPECT_EQ(wire(s).sent_lines().back(), "QUIT");
    EXPECT_TRUE(s.quit_sent());
    EXPECT_FALSE(s.has_open_targets());
    core.fake.drop(s.server_connection());
    EXPECT_FALSE(log.session_alive());
}

TEST_F(chat_targets, ClosingAChannelLeavesIt)
{
    session& s = open_registered();
    s.get_target("#tea", true, false)->close();
    EXPECT_EQ(wire(s).sent_lines().back(), "PART #tea");
    EXPECT_EQ(s.find_target("#tea"), nullptr);
}

TEST_F(chat_targets, FindMessageSearchesEveryTarget)
{
    session& s = open_registered();
    chat_target* bob = s.get_target("Bob", true, false);
    irc_message m = received(":Bob!b@h PRIVMSG Ann :find me");
    // Parsed test messages all have id 0, so a distinct one is set before delivery for the search
    // to find.
    m.id = 4242;
    bob->deliver(m);
    chat_target* found_target = nullptr;
    irc_message* found = nullptr;
    // The results come back through the last two arguments. The assertion guards the dereference
    // below, as the pointers are still null if nothing was found.
    ASSERT_TRUE(core.manager.find_message(4242, found_target, found));
    EXPECT_EQ(found_target, bob);
    EXPECT_EQ(found->text, "find me");
    EXPECT_FALSE(core.manager.find_message(4243, found_target, found));
}

}  // namespace
}  // namespace engine_test
