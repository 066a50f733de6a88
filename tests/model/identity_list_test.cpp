/*
 * Checks the order, reference and event rules of identity_list, the choice of a default identity,
 * and how a list that stores nicks follows identity changes. add and modify leave the entries in
 * byte order of nicks, while append_loaded keeps the order of arrival. The tests hold on to the
 * reference add returns and pass it back to modify or remove. The last test chains two lists: an
 * identity event reaches channel_list, which edits its own entries and sends its own events.
 */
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

// Flattens the list to text in its current order. The e-mail serves as a tag that tells equal
// nicks apart, as in "bob/first".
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
    // Upper case sorts first because B is 0x42 and a is 0x61, and a prefix goes before the longer
    // nick. The last row follows Z (0x5A), [ (0x5B) and _ (0x5F). Compared as signed characters,
    // 0xE9 would be negative and land before z.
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
    // The digit 0 (0x30) sorts before A, and ~ (0x7E) after z, so the entry travels to the front
    // and then to the back. Comparing addresses shows that the object itself keeps its place in
    // memory.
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
            // Looks at the front from inside the callback: bob must already stand before zed, so
            // sorting has to be finished when the event goes out.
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

    // The match is exact: BOB equals neither Bob nor bob, so the pick falls back to zed, which was
    // loaded first.
    for (const char* saved : {"BOB", "", "nobody"}) {
        const default_identity_pick fallback = pick_default_identity(list, saved);
        EXPECT_EQ(fallback.chosen, &list.entries().front()) << saved;  // file order, not sorted
        EXPECT_TRUE(fallback.fell_back);
    }
}

}  // namespace

namespace {

// A list whose entries name identities, as the auto-join list's do.
struct channel_entry {
    std::string nick_name;
    std::string channel;
};
struct channel_observer {
    std::vector<std::string> events;
    void added(channel_entry&) {}
    void changed(channel_entry& e) { events.push_back("changed " + e.nick_name + " " + e.channel); }
    void removed(channel_entry& e) { events.push_back("removed " + e.nick_name + " " + e.channel); }
};
// Observes one list while being observed as another. It registers in the constructor and leaves in
// the destructor, so the identity_list must outlive it; the test meets this by declaring
// identities first.
class channel_list final : public stored_list<channel_entry, channel_observer>, public identity_list_observer {
public:
    explicit channel_list(identity_list& identities) : identities_(identities) { identities_.add_observer(this); }
    ~channel_list() override { identities_.remove_observer(this); }
    void add(const channel_entry& e) { append(e); }

    void changed(identity& now, const identity& before) override
    {
        follow_identity_rename(*this, now, before, nick_of);
    }
    void removed(identity& i) override { follow_identity_removal(*this, i, nick_of); }

private:
    // Returns the nick by reference for the follow functions. With a plain auto return it would be
    // a copy, and a new nick written to it would never reach the entry.
    static constexpr auto nick_of = [](auto& e) -> auto& { return e.nick_name; };
    identity_list& identities_;
};

TEST(IdentityFollowers, EntriesFollowRenamesAndRemovalsOfTheirExactNick)
{
    identity_list identities;
    identity& bob = identities.add(named("Bob"));
    channel_list channels(identities);
    for (const char* entry : {"Bob #a", "bob #b", "Bob #c", "Carol #d"}) {
        const std::string text = entry;
        channels.add({text.substr(0, text.find(' ')), text.substr(text.find(' ') + 1)});
    }
    channel_observer log;
    channels.add_observer(&log);

    identities.modify(bob, named("Bob", "only the e-mail changed"));
    EXPECT_TRUE(log.events.empty());

    // "bob #b" stays out of the log, because it differs from Bob in case.
    identities.modify(bob, named("Robert"));
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed Robert #a", "changed Robert #c"}));

    log.events.clear();
    identities.remove(&bob);
    EXPECT_EQ(log.events, (std::vector<std::string>{"removed Robert #a", "removed Robert #c"}));
    EXPECT_EQ(channels.size(), 2u);
    channels.remove_observer(&log);
}

}  // namespace
