/*
 * Checks when a timer fires, how it joins and leaves its list, and what poll() and next_due()
 * report. The clock is a 32-bit number that a test sets with set_now(), so nothing here waits. The
 * probe tests build a probe on a manual_timer_list, add() it, set the clock, call poll() and read
 * a shared log string to which on_timer() appends the probe's name; the log thus shows which
 * timers fired and in what order. Probes refer to both the list and the log, so those two are
 * declared first and outlive them.
 */
#include "foundation/lib/vecarray.h"
#include "foundation/timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

struct probe : timer {
    std::string name;
    std::string* log;
    std::function<void()> action;
    probe(timer_list& list, std::uint32_t interval, std::string n, std::string* l)
        : timer(list, interval), name(std::move(n)), log(l)
    {
    }
    void on_timer() override
    {
        *log += name;
        // Runs last because the action may destroy this probe; no other member is touched
        // afterwards.
        if (action) action();
    }
};

TEST(Timer, FiresWhenTheIntervalHasElapsed)
{
    // In the wrap row the clock starts at 0xFFFFFF9C, so adding 500 carries it past zero to 400:
    // the timer must stay quiet at 399 and fire at 400.
    struct timing_case {
        const char* what;
        std::uint32_t start;
        std::uint32_t interval;
        std::uint32_t not_yet;  // elapsed time at which it must not fire
        std::uint32_t due;      // and at which it must
    } cases[] = {
        {"interval 0", 1000, 0, 0, 0},
        {"exact expiry", 1000, 500, 499, 500},
        {"across the 32-bit wrap", 0xFFFFFFFFu - 99, 500, 499, 500},
        {"after a late poll", 0, 10, 9, 4000},
    };
    for (const auto& c : cases) {
        manual_timer_list list(c.start);
        std::string log;
        probe t(list, c.interval, "t", &log);
        list.add(&t);
        t.restart();
        // With interval 0 both times are 0: the timer is due at once and there is no earlier
        // moment to check.
        if (c.not_yet != c.due) {
            list.set_now(c.start + c.not_yet);
            list.poll();
            EXPECT_EQ(log, "") << c.what;
        }
        list.set_now(c.start + c.due);
        list.poll();
        // A fired timer stays registered but is disarmed until restart(), so this second poll adds
        // nothing. Being 4000 late on an interval of 10 also gives one call, with no catching up.
        list.poll();
        EXPECT_EQ(log, "t") << c.what;  // once only
        EXPECT_TRUE(t.fired());
        EXPECT_TRUE(list.contains(&t));
    }
}

TEST(Timer, RestartArmsAgainAndIsNotFiredTwiceInOnePoll)
{
    manual_timer_list list(0);
    std::string log;
    probe periodic(list, 0, "p", &log);
    // With interval 0 the restarted timer is due again at the same clock value. A poll must still
    // call it just once, or it would never return.
    periodic.action = [&] { periodic.restart(); };
    list.add(&periodic);
    list.poll();
    EXPECT_EQ(log, "p");
    list.poll();
    EXPECT_EQ(log, "pp");

    probe once(list, 100, "o", &log);
    list.add(&once);
    list.set_now(100);
    list.poll();
    // Both timers are due at 100 and are called in the order they were added: p, then o.
    EXPECT_EQ(log, "pppo");
    list.set_now(300);
    list.poll();
    EXPECT_EQ(log, "pppop");
    // The new interval counts from the clock at this call: 300 + 100 = 400. The poll at 399
    // therefore adds only p, the one at 400 adds po.
    once.restart();
    list.set_now(399);
    list.poll();
    list.set_now(400);
    list.poll();
    EXPECT_EQ(log, "pppopppo");
}

TEST(Timer, RegistrationKeepsOneEntry)
{
    manual_timer_list list;
    std::string log;
    probe a(list, 1, "a", &log), b(list, 1, "b", &log);
    list.add(&a);
    list.add(&b);
    // A repeated add() must not make a second entry, which is why the removals below return 1 and
    // then 0.
    list.add(&a);
    EXPECT_EQ(list.remove(&a), 1u);
    EXPECT_EQ(list.remove(&a), 0u);
    EXPECT_FALSE(list.contains(&a));
    EXPECT_TRUE(list.contains(&b));
}

// on_timer destroys timers: itself, one before it, one after it, or all of them; the
// poll goes on with exactly the timers still registered.
TEST(Timer, PollSurvivesTimersDestroyedInOnTimer)
{
    struct destroy_case {
        const char* what;
        int destroyer;
        std::vector<int> victims;
        const char* first_poll;
        const char* second_poll;
    } cases[] = {
        {"itself", 1, {1}, "012", "02"},
        {"an earlier one", 2, {0}, "012", "12"},
        {"a later one", 1, {2}, "01", "01"},
        {"itself and the next", 1, {1, 2}, "01", "0"},
        {"all, first to last", 0, {0, 1, 2}, "0", ""},
        {"all but itself, from the middle", 1, {0, 2}, "01", "1"},
    };
    for (const auto& c : cases) {
        manual_timer_list list;
        std::string log;
        std::unique_ptr<probe> timers[3];
        for (int i = 0; i < 3; ++i) {
            timers[i] = std::make_unique<probe>(list, 0, std::to_string(i), &log);
            list.add(timers[i].get());
        }
        bool destroyed = false;
        // A destroyer that outlives the first poll fires again in the second; the flag turns that
        // run into a plain return.
        timers[c.destroyer]->action = [&] {
            if (std::exchange(destroyed, true)) return;
            // The resets may destroy this very closure: nothing of it is read after them.
            auto& all = timers;
            const std::vector<int> victims = c.victims;
            for (int v : victims) all[v].reset();
        };
        list.poll();
        EXPECT_EQ(log, c.first_poll) << c.what;
        log.clear();
        // The survivors have fired and would stay quiet, so they are armed again. When 2 destroys
        // 0, the first poll still logs 012, as 0 had run by then, and the second logs 12.
        for (auto& t : timers)
            if (t) t->restart();
        list.poll();
        EXPECT_EQ(log, c.second_poll) << c.what;
    }
}

// What a waiting loop sleeps for: the first armed timer with work, measured
// from now; fired timers, timers without work and an empty list wake nobody.
TEST(Timer, TheNextDueTimeIsTheSoonestArmedTimerWithWork)
{
    struct idle_probe : probe {
        using probe::probe;
        bool work = true;
        bool has_work() const override { return work; }
    };
    struct due_case {
        const char* what;
        std::uint32_t start;    // the clock when the timers are armed
        std::uint32_t elapsed;  // and how much later it is asked
        std::uint32_t due;
    } cases[] = {
        {"the sooner of two", 0x10000, 0, 300},
        {"one elapsed in part", 0x10000, 100, 200},
        {"across the 32-bit wrap", 0xFFFFFFFFu - 49, 100, 200},
        {"one overdue", 0x10000, 900, 0},
    };
    for (const auto& c : cases) {
        manual_timer_list list(c.start);
        std::string log;
        idle_probe later(list, 700, "l", &log), sooner(list, 300, "s", &log), idle(list, 10, "i", &log);
        // Its interval of 10 would make it the soonest of the three, yet the first row expects
        // 300, because a timer without work is passed over.
        idle.work = false;
        for (idle_probe* t : {&later, &sooner, &idle}) list.add(t);
        // In the wrap row the clock starts at 0xFFFFFFCE; the sooner timer is due at 250 and the
        // clock now reads 50, which leaves 200. In the overdue row 300 - 900 must give 0, not a
        // huge unsigned number.
        list.set_now(c.start + c.elapsed);
        EXPECT_EQ(list.next_due(), c.due) << c.what;
    }

    manual_timer_list list(0);
    std::string log;
    EXPECT_EQ(list.next_due(), std::nullopt) << "no timer";
    idle_probe t(list, 500, "t", &log);
    EXPECT_EQ(list.next_due(), std::nullopt) << "not registered";
    list.add(&t);
    EXPECT_EQ(list.next_due(), 500u);
    t.work = false;
    EXPECT_EQ(list.next_due(), std::nullopt) << "nothing to do";
    t.work = true;
    list.set_now(500);
    list.poll();
    EXPECT_EQ(list.next_due(), std::nullopt) << "fired, not restarted";
    t.restart();
    // Armed at 500, the timer is due at 1000; the result is the time left, not the deadline.
    EXPECT_EQ(list.next_due(), 500u);
}

TEST(Timer, AddedDuringAPollIsPolledToo)
{
    manual_timer_list list;
    std::string log;
    probe late(list, 0, "l", &log);
    probe adder(list, 0, "a", &log);
    // The late timer joins while poll() is walking the list and is already due, so the same poll
    // has to reach it.
    adder.action = [&] { list.add(&late); };
    list.add(&adder);
    list.poll();
    EXPECT_EQ(log, "al");
}

TEST(Timer, DestroyingTheListCallsNoTimer)
{
    std::string log;
    auto list = std::make_unique<manual_timer_list>();
    {
        // Interval 0 makes this timer due at once, so a call from the list would show in the log.
        probe t(*list, 0, "t", &log);
        list->add(&t);
        list->remove(&t);
    }
    list.reset();
    EXPECT_EQ(log, "");
}

// A timer that registers each copy, the way an optional member holds one: swaps and
// assignments must leave exactly the held copies registered.
struct self_registering : timer {
    explicit self_registering(timer_list& list) : timer(list, 0) { list.add(this); }
    self_registering(const self_registering& other) : timer(other) { list().add(this); }
    // Adds nothing to the list: the target registered itself when it was constructed and keeps its
    // address.
    self_registering& operator=(const self_registering&) = default;
    void on_timer() override {}
};

TEST(Timer, CopiesInOptionalsStayRegisteredOnePerHolder)
{
    manual_timer_list list;
    lib::vecarray<self_registering, 1> held, empty;
    {
        lib::vecarray<self_registering, 1> one(self_registering{list});
        // The swap has to construct a new element inside held, which registers under its own
        // address; the old one dies with the block.
        held.swap(one);
    }
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(list.contains(&held[0]));
    held.swap(empty);
    EXPECT_TRUE(held.empty());
    EXPECT_TRUE(list.contains(&empty[0]));
    held = empty;
    // Assignment from a full holder copies, so held has an element again, with exactly one entry
    // in the list.
    EXPECT_EQ(list.remove(&held[0]), 1u);
    empty.clear();
    EXPECT_EQ(list.remove(nullptr), 0u);
}

} // namespace
