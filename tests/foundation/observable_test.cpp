/*
 * Checks who is called when observers come, go or die in the middle of a notification, and when a
 * counted pointer deletes its object. The observer cases are rows of a table: recorders append
 * their letters to a shared log, the subject fires twice, and the log is compared after each time.
 * They pin down one rule: a notification reaches those subscribed when it began, less those
 * removed since, while additions wait for the next one. The pointer tests count living objects in
 * a static counter, so each has to leave it at 0.
 */
#include "foundation/counted_ptr.h"
#include "foundation/observable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

struct test_observer {
    virtual void happened(std::uintptr_t first, std::uintptr_t second) = 0;
};

struct subject : observable<test_observer> {
    enum { event_happened = 3 };
    void notify_observer(test_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override
    {
        if (event == event_happened) o->happened(first, second);
    }
    void fire() { notify_observers(event_happened); }
};

// Writes its name into a shared log; runs `action` on its first call only.
struct recorder final : test_observer {
    char name;
    std::string& log;
    std::function<void()> action;
    recorder(char n, std::string& l) : name(n), log(l) {}
    void happened(std::uintptr_t, std::uintptr_t) override
    {
        log += name;
        // The action is moved out before it runs. A nested notification that reaches this recorder
        // again finds it empty and does not recurse, and an action that deletes the recorder does
        // not destroy the function being executed. Nothing here may touch a member after the call.
        if (action) std::exchange(action, nullptr)();
    }
};

struct reentrancy_case {
    const char* what;
    // Only A to D may appear, the letters for which the test makes recorders. D is in no row's
    // list, so actions can add it as a newcomer.
    const char* subscribe;  // order of subscription; a letter twice subscribes twice
    // actions: run on the first call of the observer named by the key
    std::function<std::map<char, std::function<void()>>(subject&, std::map<char, recorder*>&)> actions;
    const char* first;
    const char* second;
};

class ObservableReentrancy : public testing::TestWithParam<reentrancy_case> {};

TEST_P(ObservableReentrancy, NotifiesBySnapshot)
{
    const reentrancy_case& c = GetParam();
    std::string log;
    subject s;
    std::map<char, std::unique_ptr<recorder>> owned;
    std::map<char, recorder*> by_name;
    for (char n : std::string("ABCD")) {
        owned[n] = std::make_unique<recorder>(n, log);
        by_name[n] = owned[n].get();
    }
    // Walks the letters in order, so "ABA" subscribes A, B and then A again.
    for (const char* p = c.subscribe; *p; ++p) s.add_observer(by_name[*p]);
    if (c.actions)
        for (auto& [n, action] : c.actions(s, by_name)) by_name[n]->action = action;

    s.fire();
    EXPECT_EQ(log, c.first) << c.what;
    log.clear();
    // The actions are spent, so the second round shows the subscriptions they left behind.
    s.fire();
    EXPECT_EQ(log, c.second) << c.what;
}

// The actions hold references to the test's own subject and recorder map, which outlive both
// rounds.
const reentrancy_case reentrancy_cases[] = {
    {"in order of subscription", "ABC", nullptr, "ABC", "ABC"},
    {"no observers", "", nullptr, "", ""},
    {"A removes itself", "ABC",
     [](subject& s, auto& o) { return std::map<char, std::function<void()>>{{'A', [&] { s.remove_observer(o['A']); }}}; },
     "ABC", "BC"},
    {"A removes a later observer", "ABC",
     [](subject& s, auto& o) { return std::map<char, std::function<void()>>{{'A', [&] { s.remove_observer(o['B']); }}}; },
     "AC", "AC"},
    {"A adds D during the notification", "ABC",
     [](subject& s, auto& o) { return std::map<char, std::function<void()>>{{'A', [&] { s.add_observer(o['D']); }}}; },
     "ABC", "ABCD"},
    {"A removes and re-adds B", "ABC",
     [](subject& s, auto& o) {
         // Adding B again does not revive its old place: the new subscription counts as an
         // addition, so B misses this round (AC) and comes last in the next (ACB).
         return std::map<char, std::function<void()>>{{'A', [&] {
                                                           s.remove_observer(o['B']);
                                                           s.add_observer(o['B']);
                                                       }}};
     },
     "AC", "ACB"},
    {"duplicate subscription is called twice", "ABA", nullptr, "ABA", "ABA"},
    {"one removal takes every duplicate", "ABA",
     [](subject& s, auto& o) { return std::map<char, std::function<void()>>{{'B', [&] { s.remove_observer(o['A']); }}}; },
     "AB", "B"},
    {"nested notification reaches the observer added before it", "ABC",
     [](subject& s, auto& o) {
         // A logs, adds D and fires. The inner round began after the addition and logs ABCD; the
         // outer one then goes on with B and C from its older list: A + ABCD + BC.
         return std::map<char, std::function<void()>>{{'A', [&] {
                                                           s.add_observer(o['D']);
                                                           s.fire();
                                                       }}};
     },
     "AABCDBC", "ABCD"},
    {"removal inside a nested notification reaches the outer one", "ABC",
     [](subject& s, auto& o) {
         // A logs and fires; the inner round logs A and B, and B removes C. Neither the inner nor
         // the outer round may call C any more, so the outer one adds only B: A + AB + B.
         return std::map<char, std::function<void()>>{{'A', [&] { s.fire(); }},
                                                      {'B', [&] { s.remove_observer(o['C']); }}};
     },
     "AABB", "AB"},
    {"removing an observer that is not subscribed does nothing", "AB",
     [](subject& s, auto& o) { return std::map<char, std::function<void()>>{{'A', [&] { s.remove_observer(o['D']); }}}; },
     "AB", "AB"},
};

INSTANTIATE_TEST_SUITE_P(Table, ObservableReentrancy, testing::ValuesIn(reentrancy_cases));

TEST(Observable, ObserverMayDestroyItselfInItsCallback)
{
    std::string log;
    subject s;
    recorder b('B', log);
    auto* a = new recorder('A', log);
    // Captures the pointer by value and unsubscribes before deleting, so the subject keeps no
    // pointer to the dead observer. It must still get to B in the same round, hence A, B and, in
    // the second round, B.
    a->action = [&s, a] {
        s.remove_observer(a);
        delete a;
    };
    s.add_observer(a);
    s.add_observer(&b);
    s.fire();
    s.fire();
    EXPECT_EQ(log, "ABB");
}

TEST(Observable, PointerSizedArgumentsArriveIntact)
{
    static_assert(sizeof(std::uintptr_t) == sizeof(void*));
    struct catcher final : test_observer {
        std::uintptr_t first = 0, second = 0;
        void happened(std::uintptr_t f, std::uintptr_t s) override { first = f, second = s; }
    } c;
    subject s;
    s.add_observer(&c);
    int record = 0;
    // With 64-bit pointers this is 0xFFFFFFFFFEDCBA98. Passed through an unsigned 32-bit value, it
    // would arrive as 0xFEDCBA98.
    const auto high = static_cast<std::uintptr_t>(~std::uintptr_t{0} - 0x0123'4567);
    s.notify_observers(subject::event_happened, reinterpret_cast<std::uintptr_t>(&record), high);
    EXPECT_EQ(reinterpret_cast<int*>(c.first), &record);
    EXPECT_EQ(c.second, high);
}

// Counts its living instances for all the tests below. The destructor is virtual because a pointer
// to this base also deletes derived objects.
struct counted_object {
    static inline int alive = 0;
    counted_object() { ++alive; }
    virtual ~counted_object() { --alive; }
};
struct derived_object : counted_object {
    std::string payload = std::string(100, 'x');  // leaks under ASan if the base destructor were used alone
};

TEST(CountedPtr, LastReleaseDestroysOnce)
{
    {
        counted_ptr<counted_object> p(new derived_object);
        {
            // p and its three copies make 4. When the inner block ends the count falls back to 1
            // and the object stays.
            counted_ptr<counted_object> a(p), b(p), c(p);
            EXPECT_EQ(p.use_count(), 4);
        }
        EXPECT_EQ(counted_object::alive, 1);
        EXPECT_EQ(p.use_count(), 1);
    }
    EXPECT_EQ(counted_object::alive, 0);
}

TEST(CountedPtr, AssignmentReleasesTheOldObject)
{
    counted_ptr<counted_object> full(new counted_object);
    counted_ptr<counted_object> same = full;
    // Assigns the pointer to itself by way of a reference. The count has to stay at 2, for `full`
    // and `same`.
    const auto& alias = same;
    same = alias;
    EXPECT_EQ(full.use_count(), 2);
    same = counted_ptr<counted_object>();
    EXPECT_FALSE(same);
    EXPECT_EQ(counted_object::alive, 1);
    full = counted_ptr<counted_object>();
    EXPECT_EQ(counted_object::alive, 0);
    // On an empty pointer there is nothing to count, so add_ref() returns 0.
    EXPECT_EQ(full.add_ref(), 0);

    counted_ptr<counted_object> one(new counted_object), two(new counted_object);
    // `one` held the only reference to its first object, so the assignment deletes it and one of
    // the two objects is left.
    one = two;
    EXPECT_EQ(counted_object::alive, 1);
    EXPECT_EQ(one, two);
    EXPECT_EQ(two.use_count(), 2);
}

TEST(CountedPtr, ResetLetsGoAndTheLastDeletesFromInsideItsHolder)
{
    counted_ptr<counted_object> p(new counted_object);
    counted_ptr<counted_object> other = p;
    p.reset();
    EXPECT_FALSE(p);
    EXPECT_EQ(p.use_count(), 0);
    EXPECT_EQ(other.use_count(), 1);
    EXPECT_EQ(counted_object::alive, 1);
    p.reset();  // an empty pointer stays empty

    // The holder already reads empty when the last reset deletes the object, as
    // when a timer resets its holder from its last tick.
    struct watching : counted_object {
        // The destructor follows both pointers unchecked, so they must be set before the object
        // can be released.
        const counted_ptr<counted_object>* holder = nullptr;
        bool* holder_was_empty = nullptr;
        ~watching() override { *holder_was_empty = !*holder; }
    };
    bool holder_was_empty = false;
    auto* object = new watching;
    object->holder = &other;
    object->holder_was_empty = &holder_was_empty;
    // The old object had its last reference here, since `p` was reset above. It goes as the new
    // one comes, so one is alive.
    other = counted_ptr<counted_object>(object);
    EXPECT_EQ(counted_object::alive, 1);
    // The holder has to be emptied before the object is deleted, because the destructor looks at
    // it. In the opposite order it would still see a pointer to the object being destroyed.
    other.reset();
    EXPECT_TRUE(holder_was_empty);
    EXPECT_EQ(counted_object::alive, 0);
}

} // namespace
