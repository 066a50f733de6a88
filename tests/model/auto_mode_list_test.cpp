/*
 * Checks the list of modes applied automatically to users who match a mask, on a server and a
 * channel. The tests cover matching under the three case mappings, when an addition updates an
 * entry instead of adding one, how a nick-only mask is completed with an address, and the XML
 * form. Events and entries are both turned into text of the form "type mask channel data", so the
 * tables can compare plain strings. In that text op is 0, voice is 1 and ban_kick is 2.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/irc_string.h"
#include "model/auto_mode_list.h"
#include "model/list_matching.h"
#include "support/xml_text.h"

namespace {

// A bare nick becomes a full mask: "bob" reads as bob!*@*.
hostmask mask(const std::string& text)
{
    return read_stored_mask(text);
}

const server_id net_any{"Net", "*"};
const server_id net_one{"Net", "irc.one"};

// Observes the list from construction to destruction, so it has to be declared after the list.
// What the list held before that isn't in the events.
class auto_mode_log final : public auto_mode_list_observer {
public:
    explicit auto_mode_log(auto_mode_list& list) : list_(list) { list_.add_observer(this); }
    ~auto_mode_log() override { list_.remove_observer(this); }
    void added(auto_mode_entry& e) override { events.push_back("added " + describe(e)); }
    void changed(auto_mode_entry& e) override { events.push_back("changed " + describe(e)); }
    void removed(auto_mode_entry& e) override { events.push_back("removed " + describe(e)); }
    static std::string describe(const auto_mode_entry& e)
    {
        // The data is added only when there is some, so an op entry has no trailing space.
        return std::to_string(e.type) + " " + e.user.to_string() + " " + e.channel + (e.data.empty() ? "" : " " + e.data);
    }
    std::vector<std::string> events;

private:
    auto_mode_list& list_;
};

std::vector<std::string> described(const auto_mode_list& list)
{
    std::vector<std::string> entries;
    for (const auto_mode_entry& e : list.entries()) entries.push_back(auto_mode_log::describe(e));
    return entries;
}

TEST(AutoModeList, ChannelsMatchUnderTheSessionsCaseMapping)
{
    struct match_case {
        std::string entry_channel, channel;
        bool ascii, rfc1459, strict;
    };
    // ASCII folds only letters, so "[" and "{" differ. RFC 1459 also pairs "[" with "{" and "^"
    // with "~"; the strict form leaves out the last pair. "*" is special only as the whole name:
    // "#c*" doesn't match "#cx".
    const match_case cases[] = {
        {"#Chat", "#chat", true, true, true},
        {"#Chat[", "#chat{", false, true, true},
        {"#Chat^", "#chat~", false, true, false},
        {"#chat", "#chatter", false, false, false},
        {"*", "#anything", true, true, true},
        {"#only", "*", true, true, true},  // a caller's "*" asks for every channel
        {"#c*", "#cx", false, false, false},
    };
    for (const match_case& c : cases) {
        const auto_mode_entry entry{net_any, mask("bob"), c.entry_channel, auto_mode_type::op, ""};
        // Indexed by the casemapping value, so the order here has to follow the values of the
        // three enumerators.
        const bool expected[] = {c.ascii, c.rfc1459, c.strict};
        for (casemapping cm : {casemapping_ascii, casemapping_rfc1459, casemapping_strict_rfc1459}) {
            EXPECT_EQ(auto_mode_list::entry_matches(cm, entry, net_one, mask("Bob!u@h"), c.channel), expected[cm])
                << c.entry_channel << " vs " << c.channel << " under mapping " << cm;
        }
    }
    const auto_mode_entry entry{net_any, mask("bob"), "*", auto_mode_type::voice, ""};
    // Group names are compared exactly, so "net" isn't "Net", whatever the case mapping.
    EXPECT_FALSE(auto_mode_list::entry_matches(casemapping_ascii, entry, {"net", "irc.one"}, mask("bob"), "#c"));
    EXPECT_FALSE(auto_mode_list::entry_matches(casemapping_ascii, entry, net_one, mask("carol"), "#c"));
}

TEST(AutoModeList, AddingUpdatesOnlyAnEntryOfTheSameType)
{
    struct add_case {
        const char* what;
        auto_mode_entry added;
        bool result;
        std::vector<std::string> events;
        std::vector<std::string> after;
    };
    // An addition whose type, user, server and channel fit a stored entry updates that entry and
    // returns false. For the voice case, bob!u@h on "#C" fits bob!*@* on "#c": the mask becomes
    // bob!u@h, while the channel keeps its stored spelling and the op entry is untouched. Adding
    // the same op again alters nothing, so there is no event.
    const add_case cases[] = {
        {"a ban beside op and voice", {net_any, mask("bob"), "#c", auto_mode_type::ban_kick, "flood"}, true,
         {"added 2 bob!*@* #c flood"}, {"0 bob!*@* #c", "1 bob!*@* #c", "2 bob!*@* #c flood"}},
        {"a voice update touches only the voice entry", {net_one, mask("bob!u@h"), "#C", auto_mode_type::voice, ""},
         false, {"changed 1 bob!u@h #c"}, {"0 bob!*@* #c", "1 bob!u@h #c"}},
        {"the same op again", {net_any, mask("BOB"), "#c", auto_mode_type::op, ""}, false, {},
         {"0 bob!*@* #c", "1 bob!*@* #c"}},
        {"op on another channel", {net_any, mask("bob"), "#d", auto_mode_type::op, ""}, true,
         {"added 0 bob!*@* #d"}, {"0 bob!*@* #c", "1 bob!*@* #c", "0 bob!*@* #d"}},
    };
    for (const add_case& c : cases) {
        SCOPED_TRACE(c.what);
        auto_mode_list list;
        list.add(net_any, mask("bob"), "#c", auto_mode_type::op, "");
        list.add(net_any, mask("bob"), "#c", auto_mode_type::voice, "");
        // Created after the two additions, so it records only what the case itself does.
        auto_mode_log log(list);
        EXPECT_EQ(list.add_entry(c.added), c.result);
        EXPECT_EQ(log.events, c.events);
        EXPECT_EQ(described(list), c.after);
    }
}

TEST(AutoModeList, ANewKickReasonChangesTheBanOnce)
{
    auto_mode_list list;
    list.add(net_any, mask("bob"), "#c", auto_mode_type::ban_kick, "flood");
    auto_mode_log log(list);
    EXPECT_FALSE(list.add(net_any, mask("bob"), "#c", auto_mode_type::ban_kick, "spam"));
    // The reason is already "spam", so the second call logs nothing.
    EXPECT_FALSE(list.add(net_any, mask("bob"), "#c", auto_mode_type::ban_kick, "spam"));
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed 2 bob!*@* #c spam"}));
}

TEST(AutoModeList, NickOnlyEntriesOfEveryChannelLearnTheAddress)
{
    auto_mode_list list;
    list.add(net_any, mask("bob"), "#a", auto_mode_type::op, "");
    list.add(net_any, mask("bob"), "#b", auto_mode_type::ban_kick, "go");
    list.add(net_any, mask("bob!*@otherhost"), "#a", auto_mode_type::voice, "");
    list.add(net_any, mask("robert"), "#a", auto_mode_type::voice, "");
    auto_mode_log log(list);
    // Bob's two nick-only entries, on #a and #b, take u@hosta, each with its own event in list
    // order. The entry with @otherhost already has a host and stays as it is, and so does
    // robert's.
    list.learn_user_address(casemapping_rfc1459, net_one, mask("Bob!u@hosta"), mask("robert!u@hosta"));
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed 0 bob!u@hosta #a", "changed 2 bob!u@hosta #b go"}));
}

std::string written(const auto_mode_list& list)
{
    // Without the "::", ordinary lookup would stop at this function's own name and not reach the
    // helper in the global namespace.
    return ::written(list_document(list, auto_mode_list_format()));
}

TEST(AutoModeList, FileForm)
{
    auto_mode_list list;
    // The quotes in the reason have to be escaped, since the value is written inside a quoted
    // attribute.
    list.add(net_any, mask("bob"), "#c", auto_mode_type::ban_kick, "go \"away\"");
    EXPECT_EQ(written(list),
              "<auto_mode_list>\r\n\t<entry>\r\n\t\t<user value=\"bob!*@*\" />\r\n\t\t<server_group value=\"Net\" />\r\n"
              "\t\t<server_name value=\"*\" />\r\n\t\t<channel value=\"#c\" />\r\n\t\t<type value=\"2\" />\r\n"
              "\t\t<data value=\"go &quot;away&quot;\" />\r\n\t</entry>\r\n</auto_mode_list>");

    auto_mode_list read;
    // All four entries load, whatever their type says: "1x" gives 1, "-1" stays -1, 99999999999 is
    // held at INT_MAX and "many" gives 0. The root's name, here "x", isn't checked.
    read_list(parsed("<x><entry><type value=\"1x\"/><user value=\"bob\"/></entry>"
                     "<entry><type value=\"-1\"/><channel value=\"#c\"/></entry>"
                     "<entry><type value=\"99999999999\"/></entry><entry><type value=\"many\"/></entry></x>")
                  .root,
              read, auto_mode_list_format());
    ASSERT_EQ(read.size(), 4u);
    auto it = read.entries().begin();
    EXPECT_EQ(it->type, 1);
    EXPECT_EQ(it->channel, "*") << "no channel element: every channel";
    EXPECT_EQ(it->user.to_string(), "bob!*@*");
    EXPECT_EQ(it->user.casemapping, casemapping_rfc1459);
    // Each ++it moves on to the next entry, so the order of these checks matters: the channel
    // check below is still about the second one.
    EXPECT_EQ((++it)->type, -1);
    EXPECT_EQ(it->channel, "#c");
    EXPECT_EQ((++it)->type, INT_MAX);
    EXPECT_EQ((++it)->type, 0);
    // A type outside 0 to 2 is written back unchanged, so loading and saving doesn't lose it.
    EXPECT_NE(written(read).find("<type value=\"-1\" />"), std::string::npos);
}

}  // namespace
