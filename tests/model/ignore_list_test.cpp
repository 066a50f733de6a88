/*
 * Checks how ignore_list matches users, merges masks, removes entries and learns addresses. add
 * compares a new mask with the stored ones and either appends it, updates a stored entry or leaves
 * the list alone, whereas append_loaded puts entries in as they are, which lets tests set up
 * overlapping masks. Observers hear of each outcome, so most tests compare the event log as well
 * as the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/irc_string.h"
#include "model/ignore_list.h"

namespace {

// Sets the three parts directly, without parsing, so an empty part stays empty and is not turned
// into "*".
hostmask mask(const std::string& nick, const std::string& user, const std::string& host)
{
    hostmask m(casemapping_rfc1459);
    m.nick = nick;
    m.user = user;
    m.host = host;
    return m;
}

const server_id net_any{"Net", "*"};
const server_id net_one{"Net", "irc.one"};

// Records events as text for as long as it exists. Declare it after the list, so that it
// unregisters before the list is destroyed, and after the setup, whose events would otherwise be
// logged too.
class ignore_log final : public ignore_list_observer {
public:
    explicit ignore_log(ignore_list& list) : list_(list) { list_.add_observer(this); }
    ~ignore_log() override { list_.remove_observer(this); }
    void added(ignore_entry& e) override { events.push_back("added " + e.user.to_string()); }
    void changed(ignore_entry& e) override { events.push_back("changed " + e.user.to_string()); }
    void removed(ignore_entry& e) override { events.push_back("removed " + e.user.to_string()); }
    std::vector<std::string> events;

private:
    ignore_list& list_;
};

TEST(IgnoreList, ServerGroupsCompareCaseSensitively)
{
    ignore_list list;
    list.add(net_any, mask("Bob", "*", "*"));
    EXPECT_TRUE(list.is_ignored(casemapping_rfc1459, {"Net", "irc.two"}, mask("bob", "x", "y")));
    // The nick is compared under the casemapping, but the group name is not: net and Net are
    // different networks.
    EXPECT_FALSE(list.is_ignored(casemapping_rfc1459, {"net", "irc.two"}, mask("bob", "x", "y")));
    EXPECT_FALSE(list.is_ignored(casemapping_rfc1459, {"Net", "irc.two"}, mask("alice", "x", "y")));
}

TEST(IgnoreList, AddingACoveredMaskUpdatesOrRefuses)
{
    struct add_case {
        hostmask added;
        bool result;
        std::vector<std::string> events;
        std::string stored_after;
    };
    const add_case cases[] = {
        {mask("bob", "*", "*"), false, {}, "bob!*@*"},
        {mask("BOB", "*", "*"), false, {}, "bob!*@*"},
        {mask("bob", "u", "h"), false, {"changed bob!u@h"}, "bob!u@h"},
        {mask("carol", "*", "*"), true, {"added carol!*@*"}, "bob!*@*"},
    };
    for (const add_case& c : cases) {
        ignore_list list;
        list.add(net_any, mask("bob", "*", "*"));
        // Read again after add, so in the carol case this reference has to survive an append.
        const ignore_entry& first = list.entries().front();
        ignore_log log(list);

        EXPECT_EQ(list.add(net_one, c.added), c.result) << c.added.to_string();
        EXPECT_EQ(log.events, c.events) << c.added.to_string();
        EXPECT_EQ(first.user.to_string(), c.stored_after);
        EXPECT_EQ(first.server.server_name, "*") << "an update keeps the entry's server";
    }
}

TEST(IgnoreList, AnUpdateTakesTheWholeNewMask)
{
    ignore_list list;
    list.add(net_any, mask("bob", "*", "*"));
    // The new mask differs in spelling, user, host and casemapping. The spelling and the
    // casemapping must be replaced too, not just the address.
    hostmask strict = mask("Bob", "u", "h");
    strict.casemapping = casemapping_strict_rfc1459;
    EXPECT_FALSE(list.add(net_any, strict));
    const hostmask& stored = list.entries().front().user;
    EXPECT_EQ(stored.nick, "Bob");
    EXPECT_EQ(stored.casemapping, casemapping_strict_rfc1459);
}

TEST(IgnoreList, AddEntryIsAddWithTheEntrysFields)
{
    ignore_list list;
    EXPECT_TRUE(list.add_entry({net_one, mask("bob", "", "")}));
    EXPECT_FALSE(list.add_entry({net_one, mask("bob", "", "")}));
    EXPECT_TRUE(list.add_entry({{"Other", "*"}, mask("bob", "", "")}));
    EXPECT_EQ(list.size(), 2u);
}

TEST(IgnoreList, RemoveMatchingTakesOnlyTheFirstMatchUnderAscii)
{
    ignore_list list;
    list.append_loaded({net_any, mask("bob", "*", "*")});
    list.append_loaded({net_any, mask("*", "*", "host")});
    list.append_loaded({net_any, mask("a[b", "*", "*")});
    ignore_log log(list);

    // bob!u@host matches both the first and the second entry, but one call removes one entry. The
    // second, equal call then finds *!*@host.
    list.remove_matching(net_one, mask("bob", "u", "host"));
    EXPECT_EQ(log.events, (std::vector<std::string>{"removed bob!*@*"}));
    list.remove_matching(net_one, mask("bob", "u", "host"));
    EXPECT_EQ(log.events.back(), "removed *!*@host");

    // Under rfc1459 { is the lower case of [, so this would match a[b there. The masks carry that
    // casemapping, yet removal compares under ascii.
    list.remove_matching(net_one, mask("a{b", "u", "x"));  // no match under ascii
    list.remove_matching({"Elsewhere", "*"}, mask("a[b", "u", "x"));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(log.events.size(), 2u);
}

TEST(IgnoreList, NickChangesTeachNickOnlyEntriesTheAddress)
{
    ignore_list list;
    list.append_loaded({net_any, mask("bob", "*", "*")});          // learns
    list.append_loaded({net_any, mask("bob", "x", "")});           // learns: the host is unspecified
    list.append_loaded({net_any, mask("bob", "*", "otherhost")});  // names a host already
    list.append_loaded({net_any, mask("*", "*", "*")});            // names no nick
    list.append_loaded({net_any, mask("carol", "*", "*")});        // another user
    list.append_loaded({{"Elsewhere", "*"}, mask("bob", "*", "*")});  // another network
    ignore_log log(list);

    // User u and host hosta come from this mask, but the entry keeps its own spelling: bob!*@*
    // becomes bob!u@hosta, not Bob or robert. The nick is matched without regard to case, since
    // the entries say bob.
    const hostmask old_mask = mask("Bob", "u", "hosta");
    hostmask new_mask = old_mask;
    new_mask.nick = "robert";
    list.learn_user_address(casemapping_rfc1459, net_one, old_mask, new_mask);

    std::vector<std::string> after;
    for (const ignore_entry& e : list.entries()) after.push_back(e.user.to_string());
    EXPECT_EQ(after, (std::vector<std::string>{"bob!u@hosta", "bob!u@hosta", "bob!*@otherhost", "*!*@*", "carol!*@*",
                                               "bob!*@*"}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed bob!u@hosta", "changed bob!u@hosta"}));
    EXPECT_TRUE(list.is_ignored(casemapping_rfc1459, net_one, mask("robert", "u", "hosta")));
}

TEST(IgnoreList, LearningSurvivesAnObserverThatRemovesEntries)
{
    ignore_list list;
    list.append_loaded({net_any, mask("bob", "*", "*")});
    list.append_loaded({net_one, mask("bob", "*", "*")});

    struct remove_the_rest final : ignore_list_observer {
        ignore_list& list;
        explicit remove_the_rest(ignore_list& l) : list(l) {}
        // Both entries qualify for learning. The event for the first one removes the second, so
        // the loop must not go on to an entry that is gone. A second event would empty the list,
        // and the size check would fail.
        void changed(ignore_entry&) override { list.remove(&list.entries().back()); }
    } observer(list);
    list.add_observer(&observer);

    list.learn_user_address(casemapping_rfc1459, net_one, mask("bob", "u", "h"), mask("rob", "u", "h"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.entries().front().user.to_string(), "bob!u@h");
    list.remove_observer(&observer);
}

}  // namespace
