// Keep-alive on a settable clock: PING after half the time-out of silence, close
// after the whole time-out.

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace engine_test {
namespace {

class keep_alive : public session_fixture {
protected:
    // Moves the clock to `ms` after the start and lets the timers run.
    void at(std::uint32_t ms)
    {
        core.clock.set_now(ms);
        core.clock.poll();
        core.fake.poll();
    }

    std::size_t pings(const session& s) const
    {
        std::size_t count = 0;
        for (const std::string& line : core.fake.of(s.server_connection()).sent_lines())
            if (line.starts_with("PING :")) ++count;
        return count;
    }
};

TEST_F(keep_alive, PingsAtHalfTheTimeOutAndClosesAtTheWhole)
{
    session& s = open_registered();  // at 0 ms, the default time-out of 120 s
    session_log log(s);
    connection* c = s.server_connection();

    at(59'999);
    EXPECT_EQ(pings(s), 0u);
    at(60'000);
    EXPECT_EQ(pings(s), 1u);
    EXPECT_FALSE(core.fake.of(c).closing);

    at(119'999);
    EXPECT_FALSE(core.fake.of(c).closing);
    at(120'000);
    EXPECT_TRUE(core.fake.of(c).gone);
    EXPECT_EQ(s.server_connection(), nullptr);
    EXPECT_EQ(log.with_prefix("disconnected").size(), 1u);
}

TEST_F(keep_alive, AnyReceivedByteCancelsTheClose)
{
    session& s = open_registered();
    connection* c = s.server_connection();
    at(60'000);
    ASSERT_EQ(pings(s), 1u);

    core.clock.set_now(100'000);
    receive(s, ":irc.test NOTICE Ann :half a li");  // no line end: still a sign of life
    at(120'000);
    EXPECT_FALSE(core.fake.of(c).closing);
    at(159'999);
    EXPECT_EQ(pings(s), 1u);
    at(160'000);
    EXPECT_EQ(pings(s), 2u);
}

TEST_F(keep_alive, TheKeepAlivePingLeavesAheadOfQueuedLines)
{
    core.manager.set_flood_prevention(true);
    session& s = open_registered();
    irc_message text(1, message_origin::local);
    text.kind = message_kinds::privmsg;
    text.params = {"#tea"};
    text.text = "queued";
    s.send(text);

    at(60'000);
    EXPECT_EQ(wire(s).sent_lines().back().substr(0, 6), "PING :");
    EXPECT_EQ(s.send_queue().size(), 1u);
}

TEST_F(keep_alive, FollowsANewTimeOut)
{
    session& s = open_registered();
    EXPECT_EQ(s.interval(), 60'000u);
    core.manager.set_interval(30);
    EXPECT_EQ(s.interval(), 15'000u);
    at(14'999);
    EXPECT_EQ(pings(s), 0u);
    at(15'000);
    EXPECT_EQ(pings(s), 1u);
}

}  // namespace
}  // namespace engine_test
