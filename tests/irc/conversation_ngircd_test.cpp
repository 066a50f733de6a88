// Two sessions talk to each other through a real IRC server: channel text and
// members, a CTCP answer, private chats, WHOIS routing and the channel list.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "engine_harness.h"
#include "foundation/net/socket_manager.h"
#include "irc/socket_manager_link.h"
#include "support/ngircd_server.h"
#include "support/poll_until.h"

namespace engine_test {
namespace {

using namespace std::chrono_literals;

bool holds_text(const chat_target* target, const std::string& text)
{
    if (!target) return false;
    const auto& history = target->history();
    return std::any_of(history.begin(), history.end(), [&](const irc_message& m) { return m.text == text; });
}

std::size_t count_command(const chat_target& target, const std::string& command, std::size_t from = 0)
{
    const auto& history = target.history();
    return static_cast<std::size_t>(
        std::count_if(history.begin() + static_cast<std::ptrdiff_t>(from), history.end(),
                      [&](const irc_message& m) { return m.command == command; }));
}

class conversation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ngircd.start()) << ngircd.failure();
        entry = make_server("Local", "ngircd", ngircd.host(), ngircd.port());
        client_name = "Quillmere";
        client_version = "1.0";
        client_environment = "Wine";
    }

    session& connect(const std::string& nick)
    {
        EXPECT_TRUE(core.manager.connect(entry, make_identity(nick, "Tester", nick + "@quillmere.test", false), ""));
        return *core.manager.sessions().back();
    }

    bool wait(const std::function<bool()>& condition)
    {
        return test_support::poll_until(sockets, condition, 20s);
    }

    static channel* channel_of(session& s, const std::string& name)
    {
        return dynamic_cast<channel*>(s.find_target(name));
    }

    test_support::ngircd_server ngircd;
    server entry;
    status_texts texts;
    socket_manager sockets;
    socket_manager_link link{sockets};
    test_core core{link};
};

TEST_F(conversation, TwoSessionsTalkThroughTheServer)
{
    session& first = connect("qmfirst");
    session& second = connect("qmsecond");
    ASSERT_TRUE(wait([&] { return first.registered() && second.registered(); })) << ngircd.log();

    first.get_server_target(false)->process_input("JOIN #t", false);
    ASSERT_TRUE(wait([&] { return channel_of(first, "#t") && channel_of(first, "#t")->names_complete() &&
                                  !channel_of(first, "#t")->members().empty(); }));
    second.get_server_target(false)->process_input("/join #t", false);
    ASSERT_TRUE(wait([&] { return channel_of(second, "#t") && channel_of(second, "#t")->names_complete(); }));
    channel& mine = *channel_of(first, "#t");
    channel& theirs = *channel_of(second, "#t");

    theirs.process_input("hello", false);
    ASSERT_TRUE(wait([&] { return holds_text(&mine, "hello"); }));
    EXPECT_EQ(member_nicks(mine), (std::vector<std::string>{"@qmfirst", "qmsecond"}));
    EXPECT_TRUE(mine.own_is_op());
    EXPECT_FALSE(theirs.own_is_op());
    EXPECT_EQ(mine.history().back().prefix.substr(0, 9), "qmsecond!");

    // CTCP VERSION: answered with the client's name, shown where the two meet.
    const std::string version = "\x01VERSION Quillmere:1.0:Wine\x01";
    second.get_server_target(false)->process_input("VERSION qmfirst", false);
    ASSERT_TRUE(wait([&] { return holds_text(&theirs, version); }));
    EXPECT_TRUE(holds_text(first.get_server_target(false), "\x01VERSION\x01"));

    // A private chat opens on both sides.
    mine.process_input("/msg qmsecond hi there", false);
    ASSERT_TRUE(wait([&] { return holds_text(second.find_target("qmfirst"), "hi there"); }));
    EXPECT_TRUE(holds_text(first.find_target("qmsecond"), "hi there"));
    EXPECT_TRUE(static_cast<query*>(second.find_target("qmfirst"))->incoming());
    EXPECT_FALSE(static_cast<query*>(first.find_target("qmsecond"))->incoming());

    // WHOIS replies land in the window that asked.
    const std::size_t mark = mine.history().size();
    const std::size_t main_mark = first.get_server_target(false)->history().size();
    mine.process_input("/whois qmsecond", false);
    ASSERT_TRUE(wait([&] { return count_command(mine, "318", mark) == 1; }));
    EXPECT_EQ(count_command(mine, "311", mark), 1u);
    EXPECT_EQ(count_command(*first.get_server_target(false), "311", main_mark), 0u);

    // LIST finds the channel with its two users.
    first.get_server_target(false)->process_input("LIST", false);
    ASSERT_TRUE(wait([&] { return first.channel_list().list_ended() && !first.channel_list().entries().empty(); }));
    const auto& entries = first.channel_list().entries();
    const auto t = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.channel == "#t"; });
    ASSERT_NE(t, entries.end());
    EXPECT_EQ(t->users, 2);

    second.quit(true);
    first.quit(true);
    EXPECT_TRUE(wait([&] { return core.manager.sessions().empty(); }));
}

}  // namespace
}  // namespace engine_test
