// The windows asked for while the network is served, made after the passes
// without a frame: a maker that records what it is asked to make and show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/waiting_windows.h"
#include "engine_harness.h"

namespace {

using engine_test::target_log;
using part = waiting_windows::part;

// Makes a window the way the application's request for it does: hidden when
// the waiting windows say that its first part is due. A making may take time
// on the clock, or fail.
class recording_maker final : public window_maker {
public:
    explicit recording_maker(waiting_windows& windows) : windows_(windows) {}

    void make_window(chat_target& target, bool users_own) override
    {
        calls.push_back("make " + target.bare_name() + (users_own ? " (own)" : ""));
        clock += making_ms;
        if (fails) throw std::runtime_error("no window");
        if (windows_.first_part_due(target)) windows_.made_hidden(target);
    }
    void show_window(chat_target& target) override
    {
        calls.push_back("show " + target.bare_name());
        clock += making_ms;
    }
    bool room_for_waiting_window() const override { return room; }
    // Keeps the target, as the application's list of windowless conversations does.
    void hold_windowless(chat_target& target) override
    {
        std::vector<chat_target*> live;
        target.session().collect_targets(live);
        if (std::find(live.begin(), live.end(), &target) == live.end()) {
            calls.push_back("windowless, but released already");
            return;
        }
        calls.push_back("windowless " + target.bare_name());
        held.push_back(std::make_unique<target_log>(target));
    }
    std::uint64_t now() const override { return clock; }

    std::vector<std::string> calls;
    std::uint64_t clock = 1000000;
    std::uint64_t making_ms = 0;
    bool room = true;
    bool fails = false;
    std::vector<std::unique_ptr<target_log>> held;

private:
    waiting_windows& windows_;
};

class WaitingWindows : public testing::Test {
protected:
    WaitingWindows() : s(open_session()) {}

    session& open_session()
    {
        EXPECT_TRUE(core.manager.connect(engine_test::make_server("Net", "Main", "irc.test", 6667),
                                         engine_test::make_identity("Ann", "Ann", "ann@example.org", true), {}));
        return *core.manager.sessions().back();
    }

    // A conversation kept alive by the test as its window would keep it.
    chat_target& conversation(const std::string& name)
    {
        chat_target* target = s.get_target(name, true, true);
        EXPECT_NE(target, nullptr);
        kept.push_back(std::make_unique<target_log>(*target));
        return *target;
    }

    // The parts of passes in turn, the network calm.
    std::vector<part> passes(int count, bool network_busy = false)
    {
        std::vector<part> done;
        for (int i = 0; i < count; ++i) done.push_back(windows.make_next(network_busy, maker));
        return done;
    }

    engine_test::test_core core;
    session& s;
    std::vector<std::unique_ptr<target_log>> kept;
    slow_step_pacer pace;
    waiting_windows windows{pace};
    recording_maker maker{windows};
};

TEST_F(WaitingWindows, TheNetworksWindowsComeInTwoPartsAndTheUsersOwnComesWholeBeforeAHalfMadeOneIsShown)
{
    chat_target& first = conversation("first");
    chat_target& second = conversation("second");
    chat_target& own = conversation("own");
    windows.push(first, true);
    windows.push(second, true);
    EXPECT_EQ(passes(1), std::vector<part>{part::made_hidden});
    EXPECT_TRUE(windows.half_made(first));
    EXPECT_TRUE(windows.any());

    // The user's own, asked for between the parts: made whole, and said so,
    // while the network's first waits to be shown.
    windows.push(own, false);
    EXPECT_EQ(passes(1), std::vector<part>{part::made_whole});
    EXPECT_TRUE(windows.half_made(first));
    EXPECT_EQ(passes(4), (std::vector<part>{part::shown, part::made_hidden, part::shown, part::none}));
    EXPECT_EQ(maker.calls, (std::vector<std::string>{"make first", "make own (own)", "show first", "make second",
                                                     "show second"}));
    EXPECT_FALSE(windows.any());

    // A half-made window that goes before its turn is not shown; one the user
    // asks for is shown at once, not again in its turn.
    chat_target& gone = conversation("gone");
    chat_target& asked = conversation("asked");
    windows.push(gone, true);
    windows.push(asked, true);
    passes(1);
    windows.window_gone(&gone);
    passes(1);
    ASSERT_TRUE(windows.half_made(asked));
    windows.shown_early(asked);
    EXPECT_EQ(passes(1), std::vector<part>{part::none});
    EXPECT_EQ(maker.calls.back(), "make asked");
}

TEST_F(WaitingWindows, AMakingThatFailsLeavesNoFirstPartDueAndTheNextWindowComes)
{
    chat_target& failing = conversation("failing");
    chat_target& next = conversation("next");
    windows.push(failing, true);
    windows.push(next, true);
    maker.fails = true;
    EXPECT_THROW(windows.make_next(false, maker), std::runtime_error);
    maker.fails = false;
    EXPECT_FALSE(windows.first_part_due(failing)) << "a later request would make it hidden and lose it";
    EXPECT_FALSE(windows.contains(failing));
    EXPECT_EQ(passes(2), (std::vector<part>{part::made_hidden, part::shown}));
    EXPECT_EQ(maker.calls.back(), "show next");

    // A pass that throws still ends: windows asked for afterwards are made at once.
    try {
        const waiting_windows::serving serving(windows);
        EXPECT_TRUE(windows.must_wait());
        throw std::runtime_error("the network pass failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(windows.must_wait());
}

TEST_F(WaitingWindows, WhileTheNetworkIsBusyAWindowIsBegunAQuarterOfASecondAfterTheLastAndASlowPartLeavesThreeTimesItsCost)
{
    for (const char* name : {"a", "b", "c"}) windows.push(conversation(name), true);
    const std::uint64_t start = maker.clock;
    EXPECT_EQ(passes(2, true), (std::vector<part>{part::made_hidden, part::shown}));
    EXPECT_EQ(passes(1, true), std::vector<part>{part::paced});
    maker.clock = start + waiting_windows::busy_interval_ms - 1;
    EXPECT_EQ(passes(1, true), std::vector<part>{part::paced});
    maker.clock = start + waiting_windows::busy_interval_ms;
    EXPECT_EQ(passes(1, true), std::vector<part>{part::made_hidden});
    EXPECT_EQ(passes(1, false), std::vector<part>{part::shown}) << "a calm network waits for nothing";

    // A part that took 400 ms leaves the sockets 1200 ms before the next.
    maker.making_ms = 400;
    maker.clock += waiting_windows::busy_interval_ms;
    EXPECT_EQ(passes(1, true), std::vector<part>{part::made_hidden});
    maker.making_ms = 0;
    const std::uint64_t made_at = maker.clock;
    maker.clock = made_at + 3 * 400 - 1;
    EXPECT_EQ(passes(1, true), std::vector<part>{part::paced});
    maker.clock = made_at + 3 * 400;
    EXPECT_EQ(passes(1, true), std::vector<part>{part::shown});
}

TEST_F(WaitingWindows, WithoutRoomTheNetworksWindowsGoOnWithoutOneAndTheUsersOwnIsStillMade)
{
    // Only the queue keeps the network's: it lets go of each once it is held.
    for (const char* name : {"p1", "p2"}) {
        chat_target* opened = s.get_target(name, true, true);
        ASSERT_NE(opened, nullptr);
        windows.push(*opened, true);
    }
    windows.push(conversation("own"), false);
    maker.room = false;
    EXPECT_EQ(passes(3), (std::vector<part>{part::made_whole, part::held_windowless, part::none}));
    EXPECT_EQ(maker.calls, (std::vector<std::string>{"make own (own)", "windowless p1", "windowless p2"}));
    EXPECT_FALSE(windows.any());
}

}  // namespace
