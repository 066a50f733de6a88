#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/identity_list.h"

namespace {

identity named(const std::string& nick, const std::string& email = "")
{
    identity i;
    i.nick = nick;
    i.email = email;
    return i;
}

std::vector<std::string> order_of(const identity_list& list)
{
    std::vector<std::string> result;
    for (const identity& i : list.entries()) result.push_back(i.nick + (i.email.empty() ? "" : "/" + i.email));
    return result;
}

TEST(IdentityList, StaysInByteOrderOfNicks)
{
    struct order_case {
        std::vector<std::string> added;
        std::vector<std::string> order;
    };
    const order_case cases[] = {
        {{"alice", "Bob"}, {"Bob", "alice"}},
        {{"anna", "ann"}, {"ann", "anna"}},
        {{"b", "B", "a", ""}, {"", "B", "a", "b"}},
        {{"\xE9tienne", "zed"}, {"zed", "\xE9tienne"}},  // bytes compare unsigned
        {{"[x]", "Zed", "_y"}, {"Zed", "[x]", "_y"}},
    };
    for (const order_case& c : cases) {
        identity_list list;
        for (const std::string& nick : c.added) list.add(named(nick));
        EXPECT_EQ(order_of(list), c.order);
    }
}

TEST(IdentityList, EqualNicksKeepTheirOrderAcrossSorts)
{
    identity_list list;
    list.add(named("bob", "first"));
    list.add(named("bob", "second"));
    identity& zed = list.add(named("zed"));
    list.add(named("alice"));
    list.modify(zed, named("bob", "third"));  // moves among the equal nicks, after them
    list.modify(list.entries().front(), named("carol"));

    EXPECT_EQ(order_of(list), (std::vector<std::string>{"bob/first", "bob/second", "bob/third", "carol"}));
}

TEST(IdentityList, ReferencesStayValidAcrossSorts)
{
    identity_list list;
    identity& kept = list.add(named("middle"));
    for (const char* nick : {"zz", "aa", "mm", "AA", "zzz"}) list.add(named(nick));
    list.modify(kept, named("0first"));
    EXPECT_EQ(&list.entries().front(), &kept);
    EXPECT_EQ(kept.nick, "0first");
    list.modify(kept, named("~last"));
    EXPECT_EQ(&list.entries().back(), &kept);
}

TEST(IdentityList, EventsCarryTheSortedEntryAndTheOldValues)
{
    identity_list list;
    list.add(named("zed"));

    struct observer final : identity_list_observer {
        std::vector<std::string> events;
        const identity_list* list = nullptr;
        void added(identity& i) override
        {
            events.push_back("added " + i.nick + (&list->entries().front() == &i ? " first" : ""));
        }
        void changed(identity& now, const identity& before) override
        {
            events.push_back("changed " + before.email + " -> " + now.email);
        }
        void removed(identity& i) override { events.push_back("removed " + i.nick); }
    } o;
    o.list = &list;
    list.add_observer(&o);

    identity& bob = list.add(named("bob", "old@example.org"));
    list.modify(bob, named("bob", "new@example.org"));
    identity stranger = named("stranger");
    list.remove(&stranger);
    list.remove(&bob);
    list.remove_observer(&o);

    EXPECT_EQ(o.events, (std::vector<std::string>{"added bob first", "changed old@example.org -> new@example.org",
                                                  "removed bob"}));
    EXPECT_EQ(order_of(list), (std::vector<std::string>{"zed"}));
}

TEST(IdentityList, DefaultIsTheSavedNickElseTheFirstIdentity)
{
    identity_list list;
    EXPECT_EQ(pick_default_identity(list, "bob").chosen, nullptr);

    list.append_loaded(named("zed"));
    list.append_loaded(named("Bob"));
    list.append_loaded(named("bob"));

    const default_identity_pick exact = pick_default_identity(list, "bob");
    EXPECT_EQ(exact.chosen, &list.entries().back());
    EXPECT_FALSE(exact.fell_back);

    for (const char* saved : {"BOB", "", "nobody"}) {
        const default_identity_pick fallback = pick_default_identity(list, saved);
        EXPECT_EQ(fallback.chosen, &list.entries().front()) << saved;  // file order, not sorted
        EXPECT_TRUE(fallback.fell_back);
    }
}

}  // namespace
