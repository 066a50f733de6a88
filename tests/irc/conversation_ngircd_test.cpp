// Two sessions talk to each other through a real IRC server: channel text and
// members, a CTCP answer, private chats, WHOIS routing and the channel list.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ngircd_sessions.h"

namespace engine_test {
namespace {

// A null target counts as not holding the text, so a wait can poll find_target() before the chat
// exists.
bool holds_text(const chat_target* target, const std::string& text)
{
    if (!target) return false;
    const auto& history = target->history();
    return std::any_of(history.begin(), history.end(), [&](const irc_message& m) { return m.text == text; });
}

// Counts from index `from` on, so earlier messages stay out. `from` must not exceed the history's
// size, since the iterator is moved there unchecked.
std::size_t count_command(const chat_target& target, const std::string& command, std::size_t from = 0)
{
    const auto& history = target.history();
    return static_cast<std::size_t>(
        std::count_if(history.begin() + static_cast<std::ptrdiff_t>(from), history.end(),
                      [&](const irc_message& m) { return m.command == command; }));
}

class conversation : public ngircd_sessions {
protected:
    void SetUp() override
    {
        ngircd_sessions::SetUp();
        client_name = "Quillmere";
        client_version = "1.0";
        client_environment = "Wine";
    }
};

TEST_F(conversation, TwoSessionsTalkThroughTheServer)
{
    session& first = connect("qmfirst");
    session& second = connect("qmsecond");
    ASSERT_TRUE(wait([&] { return first.registered() && second.registered(); })) << ngircd.log();

    // The order of the joins matters: the server makes the user who creates the channel its
    // operator, and the checks below expect "@" on qmfirst alone.
    channel* const first_in = joined(first, "#t");
    ASSERT_NE(first_in, nullptr);
    channel* const second_in = joined(second, "#t", "/join #t");
    ASSERT_NE(second_in, nullptr);
    channel& mine = *first_in;
    channel& theirs = *second_in;

    theirs.process_input("hello", false);
    ASSERT_TRUE(wait([&] { return holds_text(&mine, "hello"); }));
    EXPECT_EQ(member_nicks(mine), (std::vector<std::string>{"@qmfirst", "qmsecond"}));
    EXPECT_TRUE(mine.own_is_op());
    EXPECT_FALSE(theirs.own_is_op());
    // Nine characters cover the eight of "qmsecond" and the "!" that ends the nick in a prefix, so
    // a longer nick with the same beginning would not match.
    EXPECT_EQ(mine.history().back().prefix.substr(0, 9), "qmsecond!");

    // CTCP VERSION: answered with the client's name, shown where the two meet.
    const std::string version = "\x01VERSION Quillmere:1.0:Wine\x01";
    // The request travels from second to first. It shows in first's server window, while the
    // answer shows in second's channel window because both are in #t.
    second.get_server_target(false)->process_input("VERSION qmfirst", false);
    ASSERT_TRUE(wait([&] { return holds_text(&theirs, version); }));
    EXPECT_TRUE(holds_text(first.get_server_target(false), "\x01VERSION\x01"));

    // A private chat opens on both sides.
    mine.process_input("/msg qmsecond hi there", false);
    // This wait also guards the cast below: it can only succeed once second has a target named
    // qmfirst.
    ASSERT_TRUE(wait([&] { return holds_text(second.find_target("qmfirst"), "hi there"); }));
    EXPECT_TRUE(holds_text(first.find_target("qmsecond"), "hi there"));
    EXPECT_TRUE(static_cast<query*>(second.find_target("qmfirst"))->incoming());
    EXPECT_FALSE(static_cast<query*>(first.find_target("qmsecond"))->incoming());

    // WHOIS replies land in the window that asked.
    const std::size_t mark = mine.history().size();
    // Both sizes are taken before the command is typed, so the counts below see only what came
    // after it.
    const std::size_t main_mark = first.get_server_target(false)->history().size();
    mine.process_input("/whois qmsecond", false);
    // 318 ends a WHOIS answer and 311 carries the user's data ahead of it. Once 318 is here, a 311
    // has had its chance to arrive in either window, which makes the count of zero meaningful.
    ASSERT_TRUE(wait([&] { return count_command(mine, "318", mark) == 1; }));
    EXPECT_EQ(count_command(mine, "311", mark), 1u);
    EXPECT_EQ(count_command(*first.get_server_target(false), "311", main_mark), 0u);

    // LIST finds the channel with its two users.
    first.get_server_target(false)->process_input("LIST", false);
    // Both conditions are needed: an ended but empty list keeps the wait going and leaves nothing
    // to search.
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
