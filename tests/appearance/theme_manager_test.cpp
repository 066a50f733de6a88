/*
 * Checks the manager that owns the list of themes, keeps one of them current and tells observers
 * about changes. A recorder notes each event with the theme's address, so the tests can check the
 * order of events and also which object was announced. Setting the current theme and removing one
 * go by name, while changing one goes by the object in the list. Later tests edit a copy of the
 * manager and assign it back, reset it, and let observers call back or unsubscribe in the middle
 * of an announcement.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "appearance/theme_manager.h"

namespace {

// The name is enough for the calls that look a theme up by name; the background tells apart two
// themes of the same name.
theme named(const std::string& name, colour_ref background = white_colour)
{
    theme t;
    t.name = name;
    t.background_colour = background;
    return t;
}

std::vector<std::string> names(const theme_manager& manager)
{
    std::vector<std::string> out;
    for (const theme& t : manager.theme_list()) out.push_back(t.name);
    return out;
}

// Compares addresses, not names, because the list may hold a name twice. The pointer is not read
// through, so it may belong to a theme that has already left the list.
bool listed(const theme_manager& manager, const theme* t)
{
    for (const theme& listed : manager.theme_list()) {
        if (&listed == t) return true;
    }
    return false;
}

// Records every event as "event name" with the theme's address; `react` runs
// after each record, so a test can call back into the manager.
class recorder final : public theme_observer {
public:
    void theme_added(const theme& t) override { record("added", t); }
    void theme_changed(const theme& t) override { record("changed", t); }
    void theme_removed(const theme& t) override { record("removed", t); }
    void current_theme_changed(const theme& t) override { record("current", t); }

    std::vector<std::string> events;
    // Runs parallel to events. The pointers are for comparison only: a removed theme may be gone
    // by the time a test looks.
    std::vector<const theme*> addresses;
    std::function<void(const std::string& event, const theme&)> react;

    // Empties both lists together, so their indexes still match afterwards.
    std::vector<std::string> take()
    {
        addresses.clear();
        return std::exchange(events, {});
    }

private:
    void record(const std::string& event, const theme& t)
    {
        events.push_back(event + " " + t.name);
        addresses.push_back(&t);
        // Comes last so that the event is already recorded when react triggers further ones; those
        // are then listed after it.
        if (react) react(event, t);
    }
};

using strings = std::vector<std::string>;

// A manager holding "A", "B", "C" with A current, and a recorder already
// subscribed and emptied.
struct three_themes {
    theme_manager manager;
    recorder log;

    // Subscribing replays the list to the new observer, so the log is emptied last and a test sees
    // only its own events.
    three_themes()
    {
        manager.clear_themes();
        for (const char* name : {"A", "B", "C"}) manager.append_loaded(named(name));
        manager.set_current_theme(named("A"));
        manager.add_observer(&log);
        log.take();
    }
    // The log is declared after the manager and destroyed before it, so it has to unsubscribe
    // first. One test has already removed it by then, so removing an absent observer has to be
    // harmless.
    ~three_themes() { manager.remove_observer(&log); }
};

TEST(ThemeManager, StartsWithTheBuiltInThemeNamedAtEachReset)
{
    {
        const theme_manager manager;
        ASSERT_EQ(names(manager), strings{"Default"});
        EXPECT_EQ(&manager.current_theme(), &manager.theme_list().front());
        // The cast compares only the appearance part and leaves out the name, which a plain
        // appearance does not have.
        EXPECT_EQ(static_cast<const appearance&>(manager.current_theme()), appearance());
    }
    int resets = 0;
    // The hook is static and shared by all managers. It is called once on construction and once
    // per reset, which gives the numbers 1 and 2.
    theme_manager::built_in_theme_name = [&] { return "Standard " + std::to_string(++resets); };
    theme_manager manager;
    EXPECT_EQ(names(manager), strings{"Standard 1"});
    manager.reset();
    EXPECT_EQ(names(manager), strings{"Standard 2"});
    // The lambda refers to the local counter, so it must be gone before the test returns and
    // another manager is built.
    theme_manager::built_in_theme_name = nullptr;
}

TEST(ThemeManager, SubscribingReplaysTheListToTheNewcomerOnly)
{
    three_themes t;
    // Makes a theme other than the first current, so the replay has to end with the real current
    // theme.
    t.manager.set_current_theme(named("B"));
    recorder newcomer;
    t.log.take();
    t.manager.add_observer(&newcomer);
    EXPECT_EQ(newcomer.take(), (strings{"added A", "added B", "added C", "current B"}));
    EXPECT_TRUE(t.log.take().empty());
    t.manager.remove_observer(&newcomer);
}

TEST(ThemeManager, AddingAnnouncesCurrentFirst)
{
    three_themes t;
    t.manager.add_theme(named("D"), true);
    EXPECT_EQ(t.log.events, (strings{"current D", "added D"}));
    // Both events carry the address of the list's last element, so the theme is already in the
    // list when the first one is sent.
    EXPECT_EQ(t.log.addresses[0], &t.manager.theme_list().back());
    EXPECT_EQ(t.log.addresses[1], &t.manager.theme_list().back());
    t.log.take();

    t.manager.add_theme(named("E"), false);
    EXPECT_EQ(t.log.take(), strings{"added E"});
    EXPECT_EQ(t.manager.current_theme().name, "D");

    // A name that exists: the earlier theme becomes current, the copy is appended.
    t.manager.add_theme(named("B", 0x111111), true);
    EXPECT_EQ(t.log.events, (strings{"current B", "added B"}));
    // Lookup by name stops at the first match, here the second element. The white background below
    // confirms that the new 0x111111 copy did not become current.
    EXPECT_EQ(t.log.addresses[0], &*std::next(t.manager.theme_list().begin()));
    EXPECT_EQ(t.log.addresses[1], &t.manager.theme_list().back());
    EXPECT_EQ(t.manager.current_theme().background_colour, white_colour);
    EXPECT_EQ(names(t.manager), (strings{"A", "B", "C", "D", "E", "B"}));
}

TEST(ThemeManager, SettingTheCurrentThemeAlwaysAnnouncesIt)
{
    three_themes t;
    t.manager.set_current_theme(named("A"));
    // An unknown name changes nothing and sends no event, so "current a" is missing from the log.
    t.manager.set_current_theme(named("a"));  // names are case-sensitive
    t.manager.set_current_theme(named("C"));
    EXPECT_EQ(t.log.take(), (strings{"current A", "current C"}));
}

TEST(ThemeManager, RemovingHandsOverTheThemeItself)
{
    three_themes t;
    t.manager.set_current_theme(named("B"));
    t.log.take();
    // Kept for comparison only. The same address in the removed event shows that the object itself
    // was taken out of the list, not a copy of it.
    const theme* b = &*std::next(t.manager.theme_list().begin());
    t.log.react = [&](const std::string& event, const theme& removed) {
        if (event == "removed") {
            EXPECT_EQ(removed.name, "B") << "alive for the call";
            EXPECT_FALSE(listed(t.manager, &removed));
        }
    };

    t.manager.remove_theme(named("B"));
    t.log.react = nullptr;
    // The current theme is handed over before the removal is announced, so no observer is left
    // with a current theme that is about to go.
    EXPECT_EQ(t.log.events, (strings{"current A", "removed B"}));
    EXPECT_EQ(t.log.addresses[1], b);
    EXPECT_EQ(names(t.manager), (strings{"A", "C"}));
    EXPECT_EQ(t.manager.current_theme().name, "A");
    t.log.take();

    t.manager.remove_theme(named("C"));  // not current: no hand-over
    EXPECT_EQ(t.log.take(), strings{"removed C"});
    t.manager.remove_theme(named("unknown"));
    EXPECT_TRUE(t.log.take().empty());

    // A is the last theme. The built-in one is put in before A goes, so the list does not stay
    // empty and there is still a current theme.
    t.manager.remove_theme(named("A"));
    EXPECT_EQ(t.log.take(), (strings{"current Default", "added Default", "removed A"}));
    EXPECT_EQ(names(t.manager), strings{"Default"});
    EXPECT_TRUE(listed(t.manager, &t.manager.current_theme()));
}

TEST(ThemeManager, ChangingAThemeReplacesEveryField)
{
    three_themes t;
    // The reference stays valid through the change, because the fields are replaced in place. The
    // event then carries the new name and the old address.
    const theme& b = *std::next(t.manager.theme_list().begin());
    t.manager.change_theme(b, named("Blue", 0xFF0000));
    EXPECT_EQ(t.log.events, strings{"changed Blue"});
    EXPECT_EQ(t.log.addresses[0], &b);
    t.log.take();
    EXPECT_EQ(b.background_colour, 0xFF0000u);

    // A theme given as its own source keeps every value.
    t.manager.change_theme(b, b);
    EXPECT_EQ(b, named("Blue", 0xFF0000));
    EXPECT_EQ(t.log.take(), strings{"changed Blue"});

    // Has the same name as a listed theme but is another object, which shows that the match is by
    // identity and not by name.
    const theme stranger = named("Blue");
    t.manager.change_theme(stranger, named("X"));
    EXPECT_TRUE(t.log.take().empty()) << "only themes of the list are changed";
    EXPECT_EQ(names(t.manager), (strings{"A", "Blue", "C"}));
}

TEST(ThemeManager, CommittingACopySendsOneEvent)
{
    three_themes t;
    // A copy takes the themes but not the observers, so edits to it announce nothing until it is
    // assigned back.
    theme_manager copy(t.manager);
    EXPECT_TRUE(t.log.events.empty());
    EXPECT_TRUE(copy.observers().empty());
    copy.add_theme(named("D"), false);
    copy.add_theme(named("E"), true);
    copy.change_theme(copy.theme_list().front(), named("A2"));

    // Assignment replaces the themes but keeps this manager's observers. They hear only the
    // current theme, without added or removed events, so a listener has to read the list again.
    t.manager = copy;
    EXPECT_EQ(t.log.events, strings{"current E"});
    EXPECT_EQ(t.log.addresses[0], &t.manager.current_theme());
    // The current theme has to lie in the manager's own list; taken over from the copy as it is,
    // it would refer to the copy's theme.
    EXPECT_TRUE(listed(t.manager, &t.manager.current_theme()));
    EXPECT_EQ(names(t.manager), (strings{"A2", "B", "C", "D", "E"}));
    t.log.take();

    theme_manager& same = t.manager;
    t.manager = same;
    EXPECT_TRUE(t.log.events.empty());
    EXPECT_EQ(names(t.manager), (strings{"A2", "B", "C", "D", "E"}));
    EXPECT_EQ(t.manager.current_theme().name, "E");
}

// Loading resets a manager whose list already holds a theme of the built-in
// name: the fresh theme has to end up current, not the one about to go.
TEST(ThemeManager, ResetKeepsTheNewBuiltInThemeCurrent)
{
    theme_manager manager;
    manager.add_theme(named("Other"), false);
    recorder log;
    manager.add_observer(&log);
    log.take();
    const theme* old_built_in = &manager.theme_list().front();

    manager.reset();
    // The old themes go without removed events; only the new one is announced.
    EXPECT_EQ(log.events, (strings{"current Default", "added Default"}));
    ASSERT_EQ(names(manager), strings{"Default"});
    // The addresses are sure to differ only if the new theme is created while the old one still
    // exists.
    EXPECT_NE(log.addresses[0], old_built_in);
    EXPECT_EQ(log.addresses[0], &manager.current_theme());
    EXPECT_EQ(manager.current_theme().name, "Default");
    manager.remove_observer(&log);
}

TEST(ThemeManager, ObserversMayCallBackDuringAPass)
{
    three_themes t;
    // Making an old theme current while the reset announces the new one.
    t.log.react = [&](const std::string& event, const theme&) {
        // B is an old theme that the reset is about to drop, so the manager has to end on the new
        // theme whatever was chosen meanwhile.
        if (event == "added") t.manager.set_current_theme(named("B"));
    };
    t.manager.reset();
    t.log.react = nullptr;
    ASSERT_EQ(names(t.manager), strings{"Default"});
    EXPECT_EQ(&t.manager.current_theme(), &t.manager.theme_list().front());

    // An observer that leaves, taking a later one with it, ends the pass for both.
    recorder second;
    t.manager.add_observer(&second);
    second.take();
    t.log.react = [&](const std::string&, const theme&) {
        t.manager.remove_observer(&t.log);
        t.manager.remove_observer(&second);
    };
    t.manager.add_theme(named("X"), true);
    // The log left during "current X", so it did not hear "added X". The later observer, removed
    // in the same call, heard nothing at all.
    EXPECT_EQ(t.log.events, (strings{"current Default", "added Default", "current B", "current X"}));
    EXPECT_TRUE(second.events.empty());

    // Leaving during the replay of its own subscription.
    recorder quitter;
    quitter.react = [&](const std::string&, const theme&) { t.manager.remove_observer(&quitter); };
    t.manager.add_observer(&quitter);
    // A full replay would go on with "added X" and "current X". It stops once the newcomer has
    // left.
    EXPECT_EQ(quitter.events, strings{"added Default"});
    EXPECT_TRUE(t.manager.observers().empty());
}

}  // namespace
