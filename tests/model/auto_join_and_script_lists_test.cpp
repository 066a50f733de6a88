/*
 * Checks two lists whose entries name an identity by its nick, the auto-join channels and the
 * connection scripts. The tests cover which additions are refused as duplicates, how entries
 * follow a renamed or removed identity, and how the lists are written to XML and read back. The
 * helpers are templates over the list, entry and observer types, so one table or one body can put
 * both lists through the same steps. Each list is built on an identity_list declared before it,
 * which therefore outlives it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/xml/xml_document.h"
#include "model/auto_join_list.h"
#include "model/connection_script_list.h"
#include "model/identity_list.h"
#include "model/list_format.h"

namespace {

// The expected files are copied beside the test.
std::string golden(const std::string& name)
{
    // Binary mode keeps each CR LF as it is, which a byte for byte comparison needs. The bare name
    // is looked up in the working directory. If the file is missing, the result is an empty
    // string, so the caller's comparison fails as well.
    std::ifstream in(name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename List>
std::string written(const List& list, const list_format<typename List::entry_type>& format)
{
    std::ostringstream out;
    // EXPECT, not ASSERT: a failing ASSERT returns without a value, which a function returning a
    // string can't do.
    EXPECT_TRUE(list_document(list, format).write(out));
    return out.str();
}

template <typename List>
void read_text(const std::string& text, List& list, const list_format<typename List::entry_type>& format)
{
    xml_document document;
    std::istringstream in(text);
    document.read(in);
    // A parse error is reported together with its text, and reading still goes on with the root
    // there is, so later expectations can fail as a consequence.
    EXPECT_FALSE(document.error) << text;
    read_list(document.root, list, format);
}

// Counts the list's events; a list observer of either kind.
template <typename Entry, typename Observer>
struct event_count final : Observer {
    int added_events = 0;
    int changed_events = 0;
    std::vector<std::string> log;  // "changed <nick>" / "removed <nick>"
    void added(Entry&) override { ++added_events; }
    void changed(Entry& e) override
    {
        ++changed_events;
        // The nick is the one after the change: renaming Bob to Robert logs "changed Robert".
        log.push_back("changed " + e.nick_name);
    }
    void removed(Entry& e) override { log.push_back("removed " + e.nick_name); }
};

// Adds `added` to a list that holds `stored`: taken, with an added event, or
// refused, changing nothing.
template <typename List, typename Observer>
void expect_add(const typename List::entry_type& stored, const typename List::entry_type& added, bool accepted)
{
    identity_list identities;
    List list(identities);
    // A failing ASSERT leaves only this helper; the caller's loop goes on with its next case.
    ASSERT_TRUE(list.add_entry(stored));
    event_count<typename List::entry_type, Observer> events;
    // Added after the stored entry, so only the second addition is counted.
    list.add_observer(&events);

    EXPECT_EQ(list.add_entry(added), accepted);
    EXPECT_EQ(list.size(), accepted ? 2u : 1u);
    EXPECT_EQ(events.added_events, accepted ? 1 : 0);
    // events is destroyed before list, so it has to be taken off while both still exist.
    list.remove_observer(&events);
}

TEST(AutoJoinList, DuplicatesNeedAMatchingEntryWithTheSameChannel)
{
    struct duplicate_case {
        const char* what;
        auto_join_entry stored, added;
        bool accepted;
    };
    // The rule works one way. Stored {Net, *, Bob, #chat} and added {Net, One, bob, #chat}: same
    // group, "*" covers One, Bob folds to bob, same channel, so it is refused and the size stays
    // 1. With the two swapped, "One" doesn't cover "*", so it is taken and the size becomes 2.
    // "a[b" and "a{b" stay different here, though RFC 1459 case mapping would make them equal.
    const duplicate_case cases[] = {
        {"a stored \"*\" covers one server of its group", {"Net", "*", "Bob", "#chat"}, {"Net", "One", "bob", "#chat"},
         false},
        {"one server does not cover \"*\"", {"Net", "One", "bob", "#chat"}, {"Net", "*", "Bob", "#chat"}, true},
        {"nicks fold A-Z", {"Net", "One", "Bob", "#chat"}, {"Net", "One", "bob", "#chat"}, false},
        {"nicks fold nothing else", {"Net", "One", "a[b", "#chat"}, {"Net", "One", "a{b", "#chat"}, true},
        {"channels compare byte for byte", {"Net", "One", "Bob", "#chat"}, {"Net", "One", "Bob", "#Chat"}, true},
        {"groups compare byte for byte", {"Net", "*", "Bob", "#chat"}, {"net", "*", "Bob", "#chat"}, true},
        {"another server of the group", {"Net", "One", "Bob", "#chat"}, {"Net", "Two", "Bob", "#chat"}, true},
    };
    for (const duplicate_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both types have to be spelled out: List appears in the parameters only as
        // List::entry_type, from which it can't be deduced.
        expect_add<auto_join_list, auto_join_list_observer>(c.stored, c.added, c.accepted);
    }
}

TEST(ConnectionScriptList, DuplicatesNeedAMatchingScriptWithTheSameText)
{
    struct duplicate_case {
        const char* what;
        connection_script stored, added;
        bool accepted;
    };
    // The script text takes the part the channel has in the auto-join list. The enabled flag isn't
    // compared, so an entry that differs from a stored one only in its flag is refused.
    const duplicate_case cases[] = {
        {"a stored \"*\" covers one server, nicks fold", {{"G", "*"}, "bob", "x", true},
         {{"G", "S1"}, "BOB", "x", true}, false},
        {"texts compare byte for byte", {{"G", "*"}, "bob", "x", true}, {{"G", "S1"}, "BOB", "X", true}, true},
        {"one server does not cover \"*\"", {{"G", "S1"}, "bob", "x", true}, {{"G", "*"}, "bob", "x", true}, true},
        {"groups compare byte for byte", {{"G", "*"}, "bob", "x", true}, {{"g", "*"}, "bob", "x", true}, true},
        {"the flag plays no part", {{"G", "*"}, "bob", "x", true}, {{"G", "*"}, "bob", "x", false}, false},
        {"the same text for another nick", {{"G", "*"}, "bob", "x", true}, {{"G", "*"}, "carol", "x", true}, true},
    };
    for (const duplicate_case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_add<connection_script_list, connection_script_list_observer>(c.stored, c.added, c.accepted);
    }
}

// Entries for Bob (#a), bob (#b), Bob (#c) and Carol (#d) in one of the two lists,
// whose nicks afterwards read in list order.
template <typename List, typename Entry, typename Observer>
struct follower_fixture {
    // The two entry types are laid out differently, so the caller says how to build one from a
    // nick and a text.
    std::function<Entry(const std::string& nick, const std::string& text)> make;

    // Returns the logged events and then the nicks left in list order. Each call builds its own
    // identities and list, so the same action can be run on both kinds of list without one run
    // affecting the other.
    std::pair<std::vector<std::string>, std::vector<std::string>> run(
        const std::function<void(identity_list&, identity& bob, identity& lower_bob)>& act) const
    {
        identity_list identities;
        // This reference is used after the second add, so the identity list has to keep its
        // elements in place as it grows.
        identity& bob = identities.add({"Bob", "", "", false, {}, {}});
        identity& lower_bob = identities.add({"bob", "", "", false, {}, {}});
        List list(identities);
        const std::pair<const char*, const char*> named[] = {
            {"Bob", "#a"}, {"bob", "#b"}, {"Bob", "#c"}, {"Carol", "#d"}};
        for (const auto& [nick, text] : named) list.append_loaded(make(nick, text));
        event_count<Entry, Observer> events;
        // Added after the loading, so the log holds only what act causes.
        list.add_observer(&events);
        act(identities, bob, lower_bob);
        list.remove_observer(&events);

        std::vector<std::string> nicks;
        // The nicks are copied because the list is gone once run returns.
        for (const Entry& e : list.entries()) nicks.push_back(e.nick_name);
        return {events.log, nicks};
    }
};

TEST(IdentityFollowing, BothListsFollowTheExactNickOfAnIdentity)
{
    using identity_action = std::function<void(identity_list&, identity& bob, identity& lower_bob)>;
    struct follow_case {
        const char* what;
        identity_action act;
        std::vector<std::string> events;
        std::vector<std::string> nicks_after;
    };
    // Following compares nicks exactly, unlike the duplicate check, which folds case. Renaming Bob
    // to Robert changes #a and #c, which gives two events, but leaves bob's #b alone. Renaming bob
    // to Bob changes only #b, so a change of case alone counts as a change. An edit that keeps the
    // nick causes no event. Carol has no identity here, so her entry is never touched.
    const follow_case cases[] = {
        {"Bob becomes Robert",
         [](identity_list& l, identity& bob, identity&) { l.modify(bob, {"Robert", "", "", false, {}, {}}); },
         {"changed Robert", "changed Robert"},
         {"Robert", "bob", "Robert", "Carol"}},
        {"a change that keeps the nick",
         [](identity_list& l, identity& bob, identity&) { l.modify(bob, {"Bob", "new name", "", true, {}, {}}); },
         {},
         {"Bob", "bob", "Bob", "Carol"}},
        {"bob becomes Bob",
         [](identity_list& l, identity&, identity& lower_bob) { l.modify(lower_bob, {"Bob", "", "", false, {}, {}}); },
         {"changed Bob"},
         {"Bob", "Bob", "Bob", "Carol"}},
        {"Bob is removed", [](identity_list& l, identity& bob, identity&) { l.remove(&bob); },
         {"removed Bob", "removed Bob"},
         {"bob", "Carol"}},
    };

    const follower_fixture<auto_join_list, auto_join_entry, auto_join_list_observer> auto_joins{
        [](const std::string& nick, const std::string& channel) {
            return auto_join_entry{"Net", "*", nick, channel};
        }};
    const follower_fixture<connection_script_list, connection_script, connection_script_list_observer> scripts{
        [](const std::string& nick, const std::string& text) {
            // The text differs from the auto-join one, but only nicks are compared, so one table
            // of expected results serves both lists.
            return connection_script{{"Net", "*"}, nick, "join " + text + "\r\n", true};
        }};
    for (const follow_case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto joins = auto_joins.run(c.act);
        EXPECT_EQ(joins.first, c.events) << "auto-join";
        EXPECT_EQ(joins.second, c.nicks_after) << "auto-join";
        const auto runs = scripts.run(c.act);
        EXPECT_EQ(runs.first, c.events) << "scripts";
        EXPECT_EQ(runs.second, c.nicks_after) << "scripts";
    }
}

TEST(AutoJoinList, IsWrittenByteForByteAndReadsBack)
{
    identity_list identities;
    auto_join_list list(identities);
    list.add({"Net", "*"}, "Bob", "#chat");
    EXPECT_EQ(written(list, auto_join_list_format()), golden("auto_join_list_one.xml"));

    auto_join_list empty(identities);
    // With no entries, the root is written as a single self-closing element.
    EXPECT_EQ(written(empty, auto_join_list_format()), "<auto_join_list/>");

    // Empty values are written too, and equal entries all load.
    list.modify(list.entries().front(), {"", "", "", "#chat"});
    // append_loaded takes an entry equal to a stored one, which add_entry would refuse.
    list.append_loaded(list.entries().front());
    auto_join_list read(identities);
    read_text(written(list, auto_join_list_format()), read, auto_join_list_format());
    // Has to stop here on failure: with no entries, the loop below would check nothing and pass.
    ASSERT_EQ(read.size(), 2u);
    for (const auto_join_entry& e : read.entries()) {
        // Joining the fields with "|" checks all four at once; "|||#chat" means that the first
        // three are empty.
        EXPECT_EQ(e.server_group + "|" + e.server_name + "|" + e.nick_name + "|" + e.channel, "|||#chat");
    }
}

TEST(ConnectionScriptList, IsWrittenByteForByte)
{
    identity_list identities;
    connection_script_list list(identities);
    // The false has to reach the file, because an entry without an enabled element loads as
    // enabled, as LoadTable shows.
    list.add({"G", "*"}, "bob", "join #a\r\njoin #b", false);
    EXPECT_EQ(written(list, connection_script_format()), golden("connection_scripts_one.xml"));
}

TEST(ConnectionScriptList, LoadTable)
{
    const auto entry = [](const std::string& children) { return "<entry>" + children + "</entry>"; };
    const auto file = [](const std::string& entries) {
        return "<connection_scripts>" + entries + "</connection_scripts>";
    };
    struct load_case {
        const char* what;
        std::string file;
        std::vector<std::string> scripts;  // each as "enabled|script"
    };
    // An entry starts out enabled with an empty script, so "<script/>" gives "1|". Each enabled
    // element replaces the value so far, and "true" counts as 0. Script elements add up instead:
    // line a, then the flag 0, then line b give "0|a\r\nb\r\n", with the unknown element "other"
    // skipped.
    const load_case cases[] = {
        {"lines end in CR LF", file(entry("<script><line>a</line><line>b</line></script>")), {"1|a\r\nb\r\n"}},
        {"no lines", file(entry("<script/>")), {"1|"}},
        {"the word true is not 1", file(entry("<enabled value=\"true\"/>")), {"0|"}},
        {"0 disables, a later 1 enables again", file(entry("<enabled value=\"0\"/><enabled value=\"1\"/>")), {"1|"}},
        {"a second script appends",
         file(entry("<script><line>a</line></script><enabled value=\"0\"/><script><line>b</line><other>c</other>"
                    "</script>")),
         {"0|a\r\nb\r\n"}},
        {"equal entries all load",
         file(entry("<script><line>x</line></script>") + entry("<script><line>x</line></script>")),
         {"1|x\r\n", "1|x\r\n"}},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.what);
        identity_list identities;
        connection_script_list list(identities);
        read_text(c.file, list, connection_script_format());
        std::vector<std::string> scripts;
        for (const connection_script& s : list.entries()) scripts.push_back((s.enabled ? "1|" : "0|") + s.script);
        EXPECT_EQ(scripts, c.scripts);
    }

    // Saving drops empty lines; loading ends every line with CR LF.
    const struct {
        // "a\r\n\r\nb" holds the lines a, empty and b. Only a and b are saved, and loading ends
        // both with CR LF, so b gains an ending it didn't have. "\r\n" holds nothing but an empty
        // line and comes back as an empty script.
        std::string saved, loaded;
    } round_trips[] = {{"a\r\n\r\nb", "a\r\nb\r\n"}, {"\r\n", ""}};
    for (const auto& trip : round_trips) {
        identity_list identities;
        connection_script_list list(identities);
        list.add({"G", "*"}, "bob", trip.saved, true);
        connection_script_list read(identities);
        read_text(written(list, connection_script_format()), read, connection_script_format());
        // front() on an empty list would be undefined, so the test must stop here if nothing
        // loaded.
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read.entries().front().script, trip.loaded);
    }
}

}  // namespace
