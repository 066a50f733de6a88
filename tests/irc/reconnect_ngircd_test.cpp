// A session whose server goes away for a while: ngircd is stopped and started
// again on the same port. The session's clock is the settable one, so the
// reconnection's waits pass at once while the sockets are real; the options
// are the defaults (3 attempts, 120 s apart).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ngircd_sessions.h"

namespace engine_test {
namespace {

using namespace std::chrono_literals;

struct outage_case {
    // Becomes the last part of the test's name, where googletest allows only letters, digits and
    // underscores.
    const char* name;
    std::uint32_t seconds;  // until the server is back; 0: it never is
    // The restarted server then calls itself irc.elsewhere.test, while the session must still
    // treat it as the same entry.
    bool back_under_another_name;
    // The expected outcome: true when the windows survive and come back online, false when the
    // session gives up and closes them.
    bool ridden_out;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from ngircd_sessions.
class outage : public ngircd_sessions, public testing::WithParamInterface<outage_case> {
protected:
    void SetUp() override
    {
        ngircd_sessions::SetUp();
        core.manager.set_reconnect_enabled(true);
    }

    // Picks the attempt lines out of the server window's whole history, oldest first, so the count
    // grows over the entire outage.
    std::vector<std::string> attempt_lines(session& s) const
    {
        std::vector<std::string> lines;
        for (const std::string& text : history_texts(*s.get_server_target(false)))
            if (text.starts_with("Attempt ")) lines.push_back(text);
        return lines;
    }

    // The attempt in progress, if any, ends: refused, or connected.
    bool settled(session& s)
    {
        // Holds at once when no attempt is under way. During one it serves the real sockets, so
        // that the settable clock does not move on before the attempt has its result.
        return wait([&] { return !s.server_connection() || s.is_connected(); });
    }
};

TEST_P(outage, IsRiddenOutWhenItEndsInTimeAndOtherwiseGivenUpWithALine)
{
    const outage_case& c = GetParam();
    session& s = connect("qmtester");
    session_log log(s);
    ASSERT_TRUE(wait([&] { return s.registered(); })) << ngircd.log();
    channel* const tea = joined(s, "#tea");
    ASSERT_NE(tea, nullptr);
    tea->process_input("scones at four", false);
    chat_target* const friend_query = s.get_target("qmfriend", true, false);
    ASSERT_NE(friend_query, nullptr);
    friend_query->process_input("are you there?", false);
    // Snapshots from before the outage. Afterwards they must be an exact beginning of each
    // history: new lines may follow, but no old line may be lost or altered.
    const std::vector<std::string> tea_before = history_texts(*tea);
    const std::vector<std::string> query_before = history_texts(*friend_query);

    // A link that lasted: its loss is retried at once.
    core.clock.advance(session::stable_connection);
    ngircd.stop();
    ASSERT_TRUE(wait([&] { return !log.with_prefix("disconnected").empty(); }));
    ASSERT_TRUE(settled(s));

    // Starts from the running configuration so that the session finds the server where it was, and
    // changes at most the name.
    test_support::ngircd_config back = ngircd.config();
    if (c.back_under_another_name) back.server_name = "irc.elsewhere.test";
    bool restarted = false;
    std::size_t quiet_checks = 0;
    // Counts seconds of the settable clock since the loss. The bound of 600 lies well past the
    // last attempt at 240 s and ends the loop even if the session neither connects nor gives up.
    for (std::uint32_t elapsed = 0; elapsed < 600; ++elapsed) {
        if (s.is_connected() || !log.with_prefix("connection_abandoned").empty()) break;
        // Restarts the server once, on the first pass at or after the given second. Back at 90 s
        // it is met by the attempt at 120 s, back at 200 s by the one at 240 s, and back at 300 s
        // it is too late for any.
        if (c.seconds != 0 && !restarted && elapsed >= c.seconds) {
            ASSERT_TRUE(ngircd.restart(back)) << ngircd.failure();
            restarted = true;
        }
        // Between attempts the session does nothing, however long the sockets are served.
        if (!s.server_connection() && quiet_checks < 2) {
            const std::size_t attempts = attempt_lines(s).size();
            // The condition never holds, so the sockets are served for the full 100 ms of real
            // time while the session's clock stands still. No new attempt may come from that.
            test_support::poll_until(sockets, [] { return false; }, 100ms);
            EXPECT_EQ(attempt_lines(s).size(), attempts);
            ++quiet_checks;
        }
        // Small steps let an attempt start at its own second and settle before time goes on. One
        // large step would run past the moments at which the server is due back.
        core.clock.advance(1000);
        core.clock.poll();
        ASSERT_TRUE(settled(s));
    }

    const std::vector<std::string> attempts = attempt_lines(s);
    ASSERT_FALSE(attempts.empty());
    ASSERT_LE(attempts.size(), 3u);
    // The numbering must start at 1 without gaps, and the lines name the entry, ngircd, even when
    // the server has come back under another name.
    for (std::size_t i = 0; i < attempts.size(); ++i)
        EXPECT_EQ(attempts[i], "Attempt " + std::to_string(i + 1) + " of 3 on ngircd");

    if (c.ridden_out) {
        // The loop ends as soon as the socket is connected. Registration, the rejoin and the
        // member list come after that and need their own wait.
        ASSERT_TRUE(wait([&] { return s.registered() && tea->online() && tea->names_complete(); })) << ngircd.log();
        EXPECT_TRUE(log.with_prefix("connection_abandoned").empty());
        EXPECT_TRUE(log.with_prefix("target_removed").empty());
        // Comparing pointers shows that the windows are the same objects as before, not new ones
        // opened under the old names.
        EXPECT_EQ(s.find_target("#tea"), tea);
        EXPECT_EQ(s.find_target("qmfriend"), friend_query);
        EXPECT_TRUE(friend_query->online());
        const std::vector<std::string> tea_after = history_texts(*tea);
        const std::vector<std::string> query_after = history_texts(*friend_query);
        ASSERT_GE(tea_after.size(), tea_before.size());
        EXPECT_EQ(std::vector<std::string>(tea_after.begin(), tea_after.begin() + std::ssize(tea_before)), tea_before);
        ASSERT_GE(query_after.size(), query_before.size());
        EXPECT_EQ(std::vector<std::string>(query_after.begin(), query_after.begin() + std::ssize(query_before)),
                  query_before);
        EXPECT_EQ(query_after.back(), "Back on ngircd");
        // The member list is built anew on rejoining, so the user must appear once and not beside
        // an entry left from before.
        EXPECT_EQ(member_nicks(*tea), (std::vector<std::string>{"@qmtester"}));
        return;
    }

    EXPECT_EQ(attempts.size(), 3u);
    EXPECT_EQ(log.with_prefix("connection_abandoned").size(), 1u);
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "Given up on ngircd");
    // These are looked up by name because the session has dropped both windows; the pointers tea
    // and friend_query must not be used on this path.
    EXPECT_FALSE(s.has_target("#tea"));
    EXPECT_FALSE(s.has_target("qmfriend"));
    EXPECT_EQ(core.manager.sessions().size(), 1u) << "the server window stays";
}

// Attempts at once, then 120 s and 240 s after the loss.
INSTANTIATE_TEST_SUITE_P(Lengths, outage,
                         testing::Values(outage_case{"Ninety_seconds", 90, false, true},
                                         outage_case{"Three_minutes_twenty", 200, false, true},
                                         outage_case{"Ninety_seconds_back_under_another_name", 90, true, true},
                                         outage_case{"Five_minutes", 300, false, false},
                                         outage_case{"For_good", 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine_test
