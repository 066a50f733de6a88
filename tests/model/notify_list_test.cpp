// The notify list's matching, duplicate rule, address learning, shared entries
// and file form; the matching runs against sessions on the engine's fake link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/notify_list.h"
#include "session_fixture.h"
#include "support/xml_text.h"

namespace engine_test {
namespace {

// Builds an entry from mask text, where a plain nick such as bob later prints as bob!*@*. The
// action keeps the default of notify_entry.
notify_entry entry(const server_id& server, const std::string& mask_text, const std::string& channel,
                   std::int32_t event = notify_event_message)
{
    notify_entry e;
    e.server = server;
    e.user = hostmask::from_text(mask_text, casemapping_rfc1459);
    e.channel = channel;
    e.event = event;
    return e;
}

hostmask user(const std::string& text)
{
    return hostmask::from_text(text, casemapping_rfc1459);
}

// Records the list's notifications as text at the moment they arrive, so the log stays readable
// after an entry has changed or gone.
class notify_log final : public notify_list_observer {
public:
    // Entries added before this point leave no trace in the log. The destructor uses the list
    // again, so the list has to outlive the log; the tests declare the log after the list for that
    // reason.
    explicit notify_log(notify_list& list) : list_(list) { list_.add_observer(this); }
    ~notify_log() override { list_.remove_observer(this); }
    void added(notify_entry& e) override { events.push_back("added " + e.user.to_string() + " " + e.channel); }
    void changed(notify_entry& e) override { events.push_back("changed " + e.user.to_string() + " " + e.channel); }
    void removed(notify_entry& e) override { events.push_back("removed " + e.user.to_string() + " " + e.channel); }
    std::vector<std::string> events;

private:
    notify_list& list_;
};

class notify_list_test : public session_fixture {};

TEST_F(notify_list_test, MatchesServerChannelConditionAndMask)
{
    session& s = open_registered();
    // Puts bob into a channel with the client, which the rows for ~ below depend on: bob shares
    // #a, carol shares nothing.
    joined(s, "#a", "Ann bob");
    const server_id g_any{"G", "*"};
    struct match_case {
        const char* what;
        notify_entry stored;
        server_id server;
        std::string user, channel;
        bool matches;
    };
    // The session supplies the case mapping and the shared channels, while the server is passed
    // separately, so the rows can use a made-up group G. A channel condition is * for everywhere,
    // ~ for users who share no channel with the client, or a channel name. An event whose channel
    // is * also meets a named condition such as #chat, whereas an empty condition does not act as
    // a wildcard.
    const match_case cases[] = {
        {"nick, any server of the group", entry(g_any, "bob", "*"), {"G", "x"}, "Bob!u@h", "#z", true},
        {"groups compare byte for byte", entry(g_any, "bob", "*"), {"g", "x"}, "Bob!u@h", "#z", false},
        {"an event's server * is no wildcard", entry({"G", "S"}, "bob", "*"), {"G", "*"}, "bob!u@h", "#z", false},
        {"channel under the mapping", entry(g_any, "bob", "#chat{"), {"G", "x"}, "bob!u@h", "#Chat[", true},
        {"another channel", entry(g_any, "bob", "#chat"), {"G", "x"}, "bob!u@h", "#other", false},
        {"an event without channel", entry(g_any, "bob", "#chat"), {"G", "x"}, "bob!u@h", "*", true},
        {"an empty condition is a channel name", entry(g_any, "bob", ""), {"G", "x"}, "bob!u@h", "#chat", false},
        {"host only, any nick", entry(g_any, "*!*@hosta", "*"), {"G", "x"}, "zed!q@hosta", "#z", true},
        {"host only, other host", entry(g_any, "*!*@hosta", "*"), {"G", "x"}, "zed!q@hostb", "#z", false},
        {"~: sharing no channel", entry(g_any, "*", "~"), {"G", "x"}, "carol!u@h", "Ann", true},
        {"~: sharing #a", entry(g_any, "*", "~"), {"G", "x"}, "BOB!u@h", "Ann", false},
        {"~ in a channel, sharing none", entry(g_any, "*", "~"), {"G", "x"}, "carol!u@h", "#z", true},
    };
    for (const match_case& c : cases) {
        EXPECT_EQ(notify_list::matches(s, c.stored, c.server, user(c.user), c.channel), c.matches) << c.what;
    }
}

TEST_F(notify_list_test, HasMatchWantsTheEventBitOfTheKind)
{
    session& s = open_registered();
    // The server name * lets this entry match the session's own server, so the checks below turn
    // on the event bits alone.
    core.notifies.add_entry(entry({"Net", "*"}, "bob", "*", notify_event_join | notify_event_part));
    const server_id server = s.server().id();
    EXPECT_TRUE(core.notifies.has_match(s, server, user("bob!u@h"), "#a", message_kinds::join));
    // A quit has no bit of its own here and is found through the join and part bits. A kick is
    // not, although it also takes a user out of a channel.
    EXPECT_TRUE(core.notifies.has_match(s, server, user("bob!u@h"), "*", message_kinds::quit));
    EXPECT_FALSE(core.notifies.has_match(s, server, user("bob!u@h"), "#a", message_kinds::privmsg));
    EXPECT_FALSE(core.notifies.has_match(s, server, user("bob!u@h"), "#a", message_kinds::kick));
}

TEST_F(notify_list_test, AnEquivalentEntryIsRefused)
{
    struct add_case {
        std::string stored_channel, added_channel;
        server_id added_server;
        bool result;
    };
    const add_case cases[] = {
        {"#a", "#A", {"G", "*"}, false},
        {"#a", "#b", {"G", "*"}, true},
        {"*", "#b", {"G", "*"}, false},
        {"#a", "#a", {"G", "T"}, true},   // another server of the group
        {"#a", "#a", {"g", "S"}, true},   // another group
        {"#a", "*", {"G", "S"}, true},    // only a stored "*" covers every channel
    };
    for (const add_case& c : cases) {
        // A fresh list per row keeps entries of earlier rows from causing a refusal.
        notify_list list(core);
        list.add_entry(entry({"G", "S"}, "bob", c.stored_channel));
        // Attached after the first entry went in, so the log counts the second one alone: one
        // event if it was accepted, none if it was refused.
        notify_log log(list);
        EXPECT_EQ(list.add_entry(entry(c.added_server, "BOB!x@y", c.added_channel)), c.result)
            << c.stored_channel << " then " << c.added_server.server_group << "/" << c.added_server.server_name << " "
            << c.added_channel;
        EXPECT_EQ(log.events.size(), c.result ? 1u : 0u);
    }
}

TEST_F(notify_list_test, NickOnlyEntriesLearnTheAddress)
{
    session& s = open_registered();
    core.notifies.add_entry(entry({"Net", "*"}, "bob", "#a"));
    // This entry already names a host, so it has no address to learn and must not show up in the
    // log.
    core.notifies.add_entry(entry({"Net", "*"}, "bob!*@otherhost", "#b"));
    notify_log log(core.notifies);
    receive(s, ":bob!u@h NICK robert\r\n");
    // The address u@h is taken from the sender of the message, but the entry keeps the nick bob
    // and does not follow the change to robert.
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed bob!u@h #a"}));
    // The learned address is what makes this match: the nick robert differs from bob, but user and
    // host agree.
    EXPECT_TRUE(notify_list::matches(s, *core.notifies.entries().front(), s.server().id(), user("robert!u@h"), "#a"));
}

TEST_F(notify_list_test, ARemovedEntryLivesOnWhileAnotherHolderKeepsIt)
{
    open_registered();
    core.notifies.add_entry(entry({"Net", "*"}, "bob", "#a"));
    // The argument is a description to search by, not the stored object: the stored * covers the
    // server irc, and bob!u@h agrees by nick.
    counted_ptr<notify_entry> held = core.notifies.find_entry(entry({"Net", "irc"}, "bob!u@h", "#a"));
    ASSERT_TRUE(held);
    // One reference belongs to the list and one to this test.
    EXPECT_EQ(held.use_count(), 2);
    EXPECT_FALSE(core.notifies.find_entry(entry({"Net", "irc"}, "carol", "#a")));

    notify_log log(core.notifies);
    // The list drops its reference here, and held keeps the object alive, so the reads of it below
    // stay valid.
    core.notifies.remove(*held);
    EXPECT_EQ(log.events, (std::vector<std::string>{"removed bob!*@* #a"}));
    EXPECT_TRUE(core.notifies.empty());
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(held->channel, "#a");
    core.notifies.remove(*held);  // no longer in the list: nothing happens
    EXPECT_EQ(log.events.size(), 1u);
}

std::string written(const notify_list& list)
{
    // The :: is needed to reach the global function that takes a document, because the overload
    // being defined here hides it from ordinary lookup.
    return ::written(list_document(list, notify_list_format()));
}

TEST_F(notify_list_test, FileForm)
{
    // Four entries of differing completeness: a nick with an empty channel, a host-only mask with
    // its fields out of order, one without fields, and a repeat of the first nick.
    notify_list read(core);
    read_list(parsed("<x><entry><user value=\"bob\"/><channel value=\"\"/></entry>"
                     "<entry><user value=\"*!*@hosta\"/><event value=\"7\"/><action value=\"2x\"/>"
                     "<data value=\"C:\\ding.wav\"/><server_group value=\"G\"/></entry>"
                     "<entry/><entry><user value=\"bob\"/></entry></x>")
                  .root,
              read, notify_list_format(), complete_loaded_notify_entry);
    ASSERT_EQ(read.size(), 4u) << "entries add_entry would refuse load all the same";

    // Gaps are filled on loading: bob becomes bob!*@*, a missing or empty channel becomes *, and a
    // missing event becomes 2, while the server fields stay empty. The action "2x" is read as 2.
    // Fields come out in the order of the format, not in that of the input.
    EXPECT_EQ(written(read),
              "<notify_list>\r\n"
              "\t<entry>\r\n\t\t<user value=\"bob!*@*\" />\r\n\t\t<server_group value=\"\" />\r\n"
              "\t\t<server_name value=\"\" />\r\n\t\t<channel value=\"*\" />\r\n\t\t<action value=\"0\" />\r\n"
              "\t\t<event value=\"2\" />\r\n\t\t<data value=\"\" />\r\n\t</entry>\r\n"
              "\t<entry>\r\n\t\t<user value=\"*!*@hosta\" />\r\n\t\t<server_group value=\"G\" />\r\n"
              "\t\t<server_name value=\"\" />\r\n\t\t<channel value=\"*\" />\r\n\t\t<action value=\"2\" />\r\n"
              "\t\t<event value=\"7\" />\r\n\t\t<data value=\"C:\\ding.wav\" />\r\n\t</entry>\r\n"
              "\t<entry>\r\n\t\t<user value=\"*!*@*\" />\r\n\t\t<server_group value=\"\" />\r\n"
              "\t\t<server_name value=\"\" />\r\n\t\t<channel value=\"*\" />\r\n\t\t<action value=\"0\" />\r\n"
              "\t\t<event value=\"2\" />\r\n\t\t<data value=\"\" />\r\n\t</entry>\r\n"
              "\t<entry>\r\n\t\t<user value=\"bob!*@*\" />\r\n\t\t<server_group value=\"\" />\r\n"
              "\t\t<server_name value=\"\" />\r\n\t\t<channel value=\"*\" />\r\n\t\t<action value=\"0\" />\r\n"
              "\t\t<event value=\"2\" />\r\n\t\t<data value=\"\" />\r\n\t</entry>\r\n"
              "</notify_list>");

    // The third entry, the one without fields. The first dereference gives the list's pointer, the
    // second the entry itself.
    const notify_entry& bare = *(*std::next(read.entries().begin(), 2));
    EXPECT_EQ(bare.user.nick, "*");
    EXPECT_EQ(bare.user.casemapping, casemapping_rfc1459);

    // The filled-in form has to be stable: reading it and writing it again must change nothing.
    notify_list again(core);
    read_list(parsed(written(read)).root, again, notify_list_format(), complete_loaded_notify_entry);
    EXPECT_EQ(written(again), written(read));
    // The second entry has to remain a host-only mask, with its stars read back as the same
    // unspecified parts.
    const hostmask& host_only = (*std::next(again.entries().begin()))->user;
    EXPECT_EQ(host_only.nick, "*");
    EXPECT_EQ(host_only.user, "*");
    EXPECT_EQ(host_only.host, "hosta");
}

}  // namespace
}  // namespace engine_test
