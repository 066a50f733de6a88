// The WHOIS tracker routes the replies to the windows that asked; the channel
// list collects the answer to LIST.

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace engine_test {
namespace {

// Two windows, the channel #a and a query to Carol, can each ask for a WHOIS, and the server
// window takes the replies nobody asked for. SetUp feeds the JOIN first, because find_target("#a")
// needs that window to exist.
class whois : public session_fixture {
protected:
    void SetUp() override
    {
        s = &open_registered();
        receive(*s, ":Ann!ann@home JOIN #a\r\n");
        a = s->find_target("#a");
        q = s->get_target("Carol", true, false);
    }

    // The commands of the replies a target received since its history was marked.
    static std::vector<std::string> commands_after(const chat_target& t, std::size_t mark)
    {
        std::vector<std::string> found;
        for (std::size_t i = mark; i < t.history().size(); ++i) found.push_back(t.history()[i].command);
        return found;
    }

    // Not owned by the fixture. Once a test has called q->close(), it doesn't use q again.
    session* s = nullptr;
    chat_target* a = nullptr;
    chat_target* q = nullptr;
};

using commands = std::vector<std::string>;

TEST_F(whois, RepliesReachEveryWindowThatAskedInOrder)
{
    s->whois().request("Bob", *a);
    s->whois().request("bob", *q);
    // The second request goes out as typed, even though one for "Bob" is already pending.
    EXPECT_EQ(wire(*s).sent_lines().back(), "WHOIS bob");
    // Measured after both requests, so whatever asking adds to a history isn't counted as a reply.
    const std::size_t at_a = a->history().size(), at_q = q->history().size();
    const std::size_t at_main = s->get_server_target(false)->history().size();

    // The nick is matched without regard to case: the 311 for "BOB" answers both "Bob" and "bob".
    // Dan's 311 arrives in the middle of Bob's replies and must not be taken for one of them.
    receive(*s, ":irc.test 311 Ann BOB b h * :Bob\r\n"
                ":irc.test 311 Ann Dan d h * :Dan\r\n"
                ":irc.test 319 Ann Bob :#a\r\n"
                ":irc.test 318 Ann Bob :End of WHOIS\r\n");
    EXPECT_EQ(commands_after(*a, at_a), (commands{"311", "319", "318"}));
    EXPECT_EQ(commands_after(*q, at_q), (commands{"311", "319", "318"}));
    EXPECT_EQ(commands_after(*s->get_server_target(false), at_main), commands{"311"}) << "nobody asked about Dan";
    EXPECT_TRUE(s->whois().requests().empty());
    EXPECT_TRUE(s->whois().replies().empty());

    // The first 318 dropped both requests, so this one has no requester left and goes to the
    // server window.
    receive(*s, ":irc.test 318 Ann Bob :End of WHOIS\r\n");
    EXPECT_EQ(commands_after(*s->get_server_target(false), at_main), (commands{"311", "318"}));
}

TEST_F(whois, NoSuchNickReachesOnlyItsRequester)
{
    s->whois().request("Ghost", *a);
    s->whois().request("Bob", *q);
    const std::size_t at_q = q->history().size();
    // "ghost" ends the request for "Ghost". "Other" matches no request, so its line goes to the
    // server window, while Bob's request stays pending.
    receive(*s, ":irc.test 401 Ann ghost :No such nick\r\n:irc.test 401 Ann Other :No such nick\r\n");
    EXPECT_EQ(history_texts(*a).back(), "No such nick");
    EXPECT_EQ(q->history().size(), at_q);
    EXPECT_EQ(s->get_server_target(false)->history().back().params, std::vector<std::string>{"Other"});
    ASSERT_EQ(s->whois().requests().size(), 1u);
    EXPECT_EQ(s->whois().requests().front().nick, "Bob");
}

TEST_F(whois, ARequestFollowsTheNickChange)
{
    s->whois().request("bob", *a);
    receive(*s, ":Bob!b@h NICK :Robert\r\n");
    // Measured after the NICK line, so only the replies under the new nick count.
    const std::size_t at_a = a->history().size();
    receive(*s, ":irc.test 311 Ann Robert b h * :Bob\r\n:irc.test 318 Ann robert :End\r\n");
    EXPECT_EQ(commands_after(*a, at_a), (commands{"311", "318"}));
}

TEST_F(whois, ARemovedRequesterLosesItsRequest)
{
    s->whois().request("Bob", *q);
    q->close();
    EXPECT_TRUE(s->whois().requests().empty());
    const std::size_t at_main = s->get_server_target(false)->history().size();
    receive(*s, ":irc.test 311 Ann Bob b h * :Bob\r\n:irc.test 318 Ann Bob :End\r\n");
    // Both the 311 and the 318 fall back to the server window, which makes two new lines.
    EXPECT_EQ(s->get_server_target(false)->history().size(), at_main + 2);
}

TEST_F(whois, ARequesterRemovedDuringDeliveryGetsNothingMore)
{
    s->whois().request("Bob", *a);
    s->whois().request("Bob", *q);
    target_log first(*a);
    target_log second(*q);
    // #a asked first, so it gets the 311 first. Closing q at that moment removes a requester that
    // is still due the same line, so the delivery has to cope with its requesters changing under
    // it.
    first.on_added = [&](chat_target&, irc_message& m) {
        if (m.command == "311") q->close();
    };
    receive(*s, ":irc.test 311 Ann Bob b h * :Bob\r\n:irc.test 318 Ann Bob :End\r\n");
    EXPECT_EQ(first.texts, (std::vector<std::string>{"Bob", "End"}));
    EXPECT_TRUE(second.texts.empty());
    // Shows that q really went away during the delivery, and was announced only once.
    EXPECT_EQ(std::count(second.events.begin(), second.events.end(), "destroying"), 1);
}

TEST_F(whois, NoRequestIsKeptForATargetOnItsWayOut)
{
    struct asks_when_removed : session_observer {
        session* s;
        void target_removed(chat_target& t) override { s->whois().request("Bob", t); }
    } asker;
    // A local struct can't use the fixture's s, so it has its own pointer, set before registering
    // because target_removed dereferences it.
    asker.s = s;
    s->add_observer(&asker);
    q->close();
    s->remove_observer(&asker);
    // A request kept here would belong to a window that is gone.
    EXPECT_TRUE(s->whois().requests().empty());
}

class channel_listing : public session_fixture {};

// Registers itself for its whole lifetime, so the list has to outlive the log.
struct list_log : channel_list_observer {
    explicit list_log(channel_list& l) : list(l) { list.add_observer(this); }
    ~list_log() { list.remove_observer(this); }
    void entry_added(channel_list&, const channel_list_entry& e) override
    {
        // An empty topic still leaves the space after the count, hence "added #b 12 " in the
        // expected events.
        events.push_back("added " + e.channel + " " + std::to_string(e.users) + " " + e.topic);
    }
    void cleared(channel_list&) override { events.push_back("cleared"); }
    channel_list& list;
    std::vector<std::string> events;
};

TEST_F(channel_listing, TheFirstReplyClearsLaterOnesAddAndTheEndEnds)
{
    session& s = open_registered();
    list_log log(s.channel_list());
    // The user count is read from the leading digits: "12abc" gives 12 and "abc" gives 0.
    receive(s, ":irc.test 321 Ann Channel :Users Name\r\n"
               ":irc.test 322 Ann #a 5 :hello\r\n"
               ":irc.test 322 Ann #b 12abc :\r\n"
               ":irc.test 322 Ann #c abc :x y\r\n"
               ":irc.test 323 Ann :End of LIST\r\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{"cleared", "added #a 5 hello", "added #b 12 ", "added #c 0 x y"}));
    EXPECT_TRUE(s.channel_list().list_ended());
    ASSERT_EQ(s.channel_list().entries().size(), 3u);

    log.events.clear();
    // The 323 ended the previous list, so these replies start a new one even without a 321: the
    // three old entries go and list_ended() turns false. The 322 for #only has no count and adds
    // no entry.
    receive(s, ":irc.test 322 Ann #only\r\n:irc.test 322 Ann #d 1 :d\r\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{"cleared", "added #d 1 d"}));
    EXPECT_FALSE(s.channel_list().list_ended());
    EXPECT_EQ(s.channel_list().entries().size(), 1u);
}

}  // namespace
}  // namespace engine_test
