// The channel properties model: its question for the modes, the replies and MODE
// changes it follows, its three mask lists, and the MODE commands of apply.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "irc/channel_properties.h"
#include "session_fixture.h"

namespace engine_test {
namespace {

using strings = std::vector<std::string>;

// Drives one channel_properties model with scripted server lines and compares three things: the
// state it reports, the order of its callbacks, and the commands it sends. The fixture joins #tea
// and opens the model on it; this observer turns each callback into a line of text, so a whole
// exchange is checked as one list. Tables cover the mode replies, the cycle of the three mask
// lists and the commands of apply. Replies go in through lines() and commands come out through
// sent(), which tests clear after the set-up when only later commands matter.
class properties_log final : public channel_properties_observer {
public:
    explicit properties_log(channel_properties& model) : model_(model) { model_.add_observer(this); }
    ~properties_log() { model_.remove_observer(this); }

    void ban_added(channel_properties&, const irc_string& mask) override { add("ban_added " + mask.str()); }
    void ban_removed(channel_properties&, const irc_string& mask) override { add("ban_removed " + mask.str()); }
    void bans_cleared(channel_properties&) override { add("bans_cleared"); }
    void exception_added(channel_properties&, const irc_string& mask) override { add("exception_added " + mask.str()); }
    void exception_removed(channel_properties&, const irc_string& mask) override
    {
        add("exception_removed " + mask.str());
    }
    void exceptions_cleared(channel_properties&) override { add("exceptions_cleared"); }
    void invite_added(channel_properties&, const irc_string& mask) override { add("invite_added " + mask.str()); }
    void invite_removed(channel_properties&, const irc_string& mask) override { add("invite_removed " + mask.str()); }
    void invites_cleared(channel_properties&) override { add("invites_cleared"); }
    void list_finished(channel_properties&) override { add("list_finished"); }
    void modes_changed(channel_properties&) override { add("modes_changed"); }

    strings events;

private:
    void add(std::string event) { events.push_back(std::move(event)); }

    channel_properties& model_;
};

// Turns masks into plain strings so that the comparison is byte for byte, and a mask stored in the
// wrong letter case fails.
strings texts_of(const std::vector<irc_string>& masks)
{
    strings texts;
    for (const irc_string& mask : masks) texts.push_back(mask.str());
    return texts;
}

class properties : public session_fixture {
protected:
    // Ann is in #tea as operator and also in #other, so a line for #other concerns a channel the
    // session knows. The sent lines are cleared before the model is built, which leaves the
    // model's own question as the first one recorded.
    void SetUp() override
    {
        s = &open_registered();
        receive(*s, ":Ann!ann@home JOIN #tea\r\n:irc.test 353 Ann = #tea :@Ann Bob\r\n:irc.test 366 Ann #tea :End\r\n");
        receive(*s, ":Ann!ann@home JOIN #other\r\n");
        wire(*s).sent.clear();
        model = std::make_unique<channel_properties>(*s->find_target("#tea"));
        log = std::make_unique<properties_log>(*model);
    }
    // The log goes first because its destructor removes itself from the model.
    void TearDown() override
    {
        log.reset();
        model.reset();
    }

    // Gives each line its CR LF and delivers it in a separate call, in order.
    void lines(const strings& received)
    {
        for (const std::string& line : received) receive(*s, line + "\r\n");
    }
    strings sent() { return wire(*s).sent_lines(); }

    session* s = nullptr;
    std::unique_ptr<channel_properties> model;
    std::unique_ptr<properties_log> log;
};

TEST_F(properties, ANewModelAsksForTheModesOnly)
{
    EXPECT_EQ(sent(), strings{"MODE #tea"});
    EXPECT_FALSE(model->modes_known());
    EXPECT_EQ(model->flags(), 0u);
    // Complete means that no list is under way, not that one has been received: it is true here
    // although no ban, exception or invite list was asked for.
    EXPECT_TRUE(model->bans_complete() && model->exceptions_complete() && model->invites_complete());
}

// The lines go in; the other fields are the state and the full event list expected afterwards. An
// extra event fails a case just as a lost one does.
struct modes_case {
    const char* name;
    strings lines;
    std::uint32_t flags;
    std::string key;
    std::string limit;
    // Turns true with the first 324 reply; a MODE change alone leaves it false, and the change is
    // then not followed.
    bool modes_known;
    strings events;
};

class modes_table : public properties, public testing::WithParamInterface<modes_case> {};

TEST_P(modes_table, FollowsRepliesAndChanges)
{
    const modes_case& c = GetParam();
    lines(c.lines);
    EXPECT_EQ(model->flags(), c.flags);
    EXPECT_EQ(model->key(), c.key);
    EXPECT_EQ(model->limit(), c.limit);
    EXPECT_EQ(model->modes_known(), c.modes_known);
    EXPECT_EQ(log->events, c.events);
}

// Both prefixes end in a space, and a case appends the channel, the modes and their arguments. The
// first gives the full set of modes, the second a change to it.
const std::string reply = ":irc.test 324 Ann ";
const std::string op = ":Op!o@h MODE ";

// The expected flags are sums of bits: l 0x001, t 0x002, s 0x008, n 0x040, m 0x080, k 0x200. So
// "+ntk word" gives 0x040 + 0x002 + 0x200 = 0x242, and "+lnst 50" gives 0x04B. Arguments are
// handed out in letter order: in "+l-k+o 9 word Bob", 9 is the limit, word belongs to -k and Bob
// to +o. After "+nk word" that leaves n and l, 0x041. Removing l or k clears the bit but keeps the
// text. "#TEA" matches "#tea".
INSTANTIATE_TEST_SUITE_P(
    Lines, modes_table,
    testing::Values(
        modes_case{"ReplyWithKey", {reply + "#tea +ntk word"}, 0x242, "word", "", true, {"modes_changed"}},
        modes_case{"ReplyWithLimitAndKey", {reply + "#TEA +lk 50 word"}, 0x201, "word", "50", true, {"modes_changed"}},
        modes_case{"ReplyListsTheLimitFirst", {reply + "#tea +lnst 50"}, 0x04B, "", "50", true, {"modes_changed"}},
        modes_case{"ReplyOfASignOnly", {reply + "#tea +"}, 0, "", "", true, {"modes_changed"}},
        modes_case{"ReplyOfOtherLetters", {reply + "#tea +cCT"}, 0, "", "", true, {}},
        modes_case{"ReplyForAnotherChannel", {reply + "#tea +nt", reply + "#other +m"}, 0, "", "", true,
                   {"modes_changed"}},
        modes_case{"ChangeBeforeAnyReply", {op + "#tea +m"}, 0, "", "", false, {}},
        modes_case{"ChangeAfterTheReply", {reply + "#tea +n", op + "#tea +m"}, 0x0C0, "", "", true,
                   {"modes_changed", "modes_changed"}},
        modes_case{"LimitRemovedKeepsItsText", {reply + "#tea +l 50", op + "#tea -l"}, 0, "", "50", true,
                   {"modes_changed", "modes_changed"}},
        modes_case{"KeyRemovedKeepsItsText", {reply + "#tea +k word", op + "#tea -k word"}, 0, "word", "", true,
                   {"modes_changed", "modes_changed"}},
        modes_case{"ArgumentsGoToTheirLetters", {reply + "#tea +nk word", op + "#tea +l-k+o 9 word Bob"}, 0x041,
                   "word", "9", true, {"modes_changed", "modes_changed"}},
        modes_case{"StatusModesAreNotFlags", {reply + "#tea +n", op + "#tea +o Bob"}, 0x040, "", "", true,
                   {"modes_changed"}},
        modes_case{"ChangeForAnotherChannel", {reply + "#tea +n", op + "#other +m"}, 0x040, "", "", true,
                   {"modes_changed"}},
        modes_case{"ChangeOfAUser", {reply + "#tea +n", ":Ann MODE Ann +i"}, 0x040, "", "", true, {"modes_changed"}},
        modes_case{"EveryFlag", {reply + "#tea +trsqpnmialk 9 k"}, 0x7FF, "k", "9", true, {"modes_changed"}}),
    [](const testing::TestParamInfo<modes_case>& info) { return std::string(info.param.name); });

TEST_F(properties, MaskChangesFollowTheListsWithoutARequest)
{
    // The second line mixes signs: +e takes the first mask and -I the second. No invite matches
    // *!*@x, so that removal changes nothing and announces nothing.
    lines({op + "#tea +b *!*@Bad.Example", op + "#tea +e-I *!*@good.example *!*@x", op + "#tea +I {inv}!*@*"});
    EXPECT_EQ(texts_of(model->bans()), strings{"*!*@Bad.Example"});
    EXPECT_EQ(texts_of(model->exceptions()), strings{"*!*@good.example"});
    EXPECT_EQ(texts_of(model->invites()), strings{"{inv}!*@*"});

    // Removal compares under the session's case mapping (rfc1459: "{" is "[").
    lines({op + "#tea -b *!*@bad.example", op + "#tea -I [INV]!*@*", op + "#tea -e *!*@nowhere"});
    EXPECT_TRUE(model->bans().empty());
    EXPECT_TRUE(model->invites().empty());
    EXPECT_EQ(texts_of(model->exceptions()), strings{"*!*@good.example"});
    // A removal is announced with the mask as it was stored, *!*@Bad.Example, and not as the
    // command spelled it. Removing *!*@nowhere, which matched no exception, leaves no event.
    EXPECT_EQ(log->events, (strings{"ban_added *!*@Bad.Example", "exception_added *!*@good.example",
                                    "invite_added {inv}!*@*", "ban_removed *!*@Bad.Example",
                                    "invite_removed {inv}!*@*"}));
}

// One row describes one mask list: the numerics of its entry and end replies, its mode letter and
// its event names. The two member pointers choose the getters, so one test body serves all three
// lists.
struct list_case {
    const char* name;
    const char* entry;
    const char* end;
    const char* letter;
    const char* added;
    const char* cleared;
    const std::vector<irc_string>& (channel_properties::*masks)() const;
    bool (channel_properties::*complete)() const;
};

class list_cycle : public properties, public testing::WithParamInterface<list_case> {};

TEST_P(list_cycle, AnEntryAfterTheEndStartsANewList)
{
    const list_case& c = GetParam();
    // The parentheses are needed because a call binds tighter than the member pointer operator.
    // The mask list is read again at each use, so one lambda serves before and after every step.
    const auto masks = [&] { return texts_of((*model.*c.masks)()); };
    const auto complete = [&] { return (*model.*c.complete)(); };
    const std::string entry = std::string(":irc.test ") + c.entry + " Ann ";
    const std::string end = std::string(":irc.test ") + c.end + " Ann #tea :End of list";

    // A mask added by a MODE change is there before any list arrives, so the first entry has
    // something old to clear.
    lines({op + "#tea +" + c.letter + " old!*@*"});
    // The first entry carries a setter and a time, the second only the mask; the mask alone is
    // kept from either.
    lines({entry + "#tea a!*@* setter 1000", entry + "#tea b!*@*"});
    EXPECT_FALSE(complete());
    EXPECT_EQ(masks(), (strings{"a!*@*", "b!*@*"}));
    lines({end});
    EXPECT_TRUE(complete());
    EXPECT_EQ(masks(), (strings{"a!*@*", "b!*@*"}));

    // A list with no entries leaves the last one as it was.
    lines({end});
    EXPECT_EQ(masks(), (strings{"a!*@*", "b!*@*"}));

    // The previous list has ended, so this entry clears a and b before c is added; without the end
    // line it would have joined them.
    lines({entry + "#tea c!*@*"});
    EXPECT_EQ(masks(), strings{"c!*@*"});
    lines({end});

    // Another channel's entry still starts a new list, but adds nothing.
    lines({entry + "#other d!*@*", entry + "#tea", end});
    // The entry for #other cleared c, and the #tea entry has no mask to add, so the list ends
    // empty.
    EXPECT_TRUE(masks().empty());

    const std::string added = std::string(c.added) + " ";
    // Five "added" events but only three "cleared": the lone end line finishes a list without
    // clearing, and b follows a within one list. The last cycle clears and finishes with nothing
    // added between.
    EXPECT_EQ(log->events, (strings{added + "old!*@*", c.cleared, added + "a!*@*", added + "b!*@*", "list_finished",
                                    "list_finished", c.cleared, added + "c!*@*", "list_finished", c.cleared,
                                    "list_finished"}));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, list_cycle,
    testing::Values(list_case{"Bans", "367", "368", "b", "ban_added", "bans_cleared", &channel_properties::bans,
                              &channel_properties::bans_complete},
                    list_case{"Invites", "346", "347", "I", "invite_added", "invites_cleared",
                              &channel_properties::invites, &channel_properties::invites_complete},
                    list_case{"Exceptions", "348", "349", "e", "exception_added", "exceptions_cleared",
                              &channel_properties::exceptions, &channel_properties::exceptions_complete}),
    [](const testing::TestParamInfo<list_case>& info) { return std::string(info.param.name); });

TEST_F(properties, EndRepliesTellWhichListsAreStillComing)
{
    // Ban and invite entries both open a list, but only the ban list gets its end reply.
    // Exceptions were never begun and so still count as complete; the three are tracked apart.
    lines({":irc.test 367 Ann #tea a!*@*", ":irc.test 346 Ann #tea b!*@*", ":irc.test 368 Ann #tea :End"});
    EXPECT_TRUE(model->bans_complete());
    EXPECT_FALSE(model->invites_complete());
    EXPECT_TRUE(model->exceptions_complete());
}

// The stored modes arrive as a reply first; flags, key and limit are then the whole wanted state
// handed to apply, not a change to it. A flag left out is therefore one to remove.
struct apply_case {
    const char* name;
    const char* stored;  // the modes of the 324 reply
    std::uint32_t flags;
    std::string key;
    std::string limit;
    strings sent;
};

class apply_table : public properties, public testing::WithParamInterface<apply_case> {};

TEST_P(apply_table, SendsEachDifferenceInOrder)
{
    const apply_case& c = GetParam();
    lines({reply + "#tea " + c.stored});
    // Drops the question the model sent when it was built, so that only the commands of apply are
    // compared.
    wire(*s).sent.clear();
    std::set<std::uint32_t> ids;
    session_log sending(*s);
    // A set keeps each id once: three commands sharing an id leave a size of 1, and separate ids
    // would leave 3.
    sending.on_sent = [&](session&, irc_message& m) { ids.insert(m.id); };

    EXPECT_EQ(model->apply(c.flags, c.key, c.limit), channel_properties::apply_result::applied);
    EXPECT_EQ(sent(), c.sent);
    EXPECT_EQ(ids.size(), c.sent.empty() ? 0u : 1u) << "one id for every command of one apply";
    // No echo has been fed in, so apply itself has already moved the model to the wanted state.
    EXPECT_EQ(model->flags(), c.flags);
    EXPECT_EQ(model->key(), c.key);
    EXPECT_EQ(model->limit(), c.limit);
}

using namespace channel_flags;

// Limit goes first, then key, then the other flags in the fixed order r, s, q, p, n, m, i, a, t,
// one command each. A changed text counts as a difference even if the flag stays: limit 5 to 6
// sends "+l 6" with no "-l" before it. If the flag is clear, a new text still sends "-l", as with
// limit 7 after "+n". Removing a key sends "-k" without the key.
INSTANTIATE_TEST_SUITE_P(
    Edits, apply_table,
    testing::Values(
        apply_case{"Unchanged", "+ntlk 5 word", no_outside | topic_lock | limit | key, "word", "5", {}},
        apply_case{"LimitAndSecret",
                   "+nt",
                   no_outside | topic_lock | secret | limit,
                   "",
                   "50",
                   {"MODE #tea +l 50", "MODE #tea +s"}},
        apply_case{"NewLimit", "+l 5", limit, "", "6", {"MODE #tea +l 6"}},
        apply_case{"LimitCleared", "+l 5", 0, "", "5", {"MODE #tea -l"}},
        apply_case{"LimitTextWhileClear", "+n", no_outside, "", "7", {"MODE #tea -l"}},
        apply_case{"KeyCleared", "+k word", 0, "word", "", {"MODE #tea -k"}},
        apply_case{"KeySet", "+", key, "secret", "", {"MODE #tea +k secret"}},
        apply_case{"ThreeFlags", "+", secret | no_outside | topic_lock, "", "",
                   {"MODE #tea +s", "MODE #tea +n", "MODE #tea +t"}},
        apply_case{"EveryOrder",
                   "+rsqpnmiat",
                   limit | key,
                   "k",
                   "3",
                   {"MODE #tea +l 3", "MODE #tea +k k", "MODE #tea -r", "MODE #tea -s", "MODE #tea -q", "MODE #tea -p",
                    "MODE #tea -n", "MODE #tea -m", "MODE #tea -i", "MODE #tea -a", "MODE #tea -t"}}),
    [](const testing::TestParamInfo<apply_case>& info) { return std::string(info.param.name); });

TEST_F(properties, ApplyRefusesAParameterThatWouldSplit)
{
    lines({reply + "#tea +n"});
    wire(*s).sent.clear();
    // A space would split the parameter, and CR, LF or NUL could break the line in two. The last
    // string is given its length because a plain literal would end at the NUL and leave just "a".
    for (const std::string& bad : strings{"two words", "a\rb", "a\nMODE #tea +o Eve", std::string("a\0b", 3)}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        // The key flag is set here, so the bad text would have to be sent. check and apply must
        // give the same answer, and neither may send anything or change the model.
        EXPECT_EQ(model->check(no_outside | key, bad, ""), channel_properties::apply_result::key_refused);
        EXPECT_EQ(model->apply(no_outside | key, bad, ""), channel_properties::apply_result::key_refused);
        EXPECT_EQ(model->check(no_outside | limit, "", bad), channel_properties::apply_result::limit_refused);
        EXPECT_EQ(model->apply(no_outside | limit, "", bad), channel_properties::apply_result::limit_refused);
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(model->flags(), no_outside);
    EXPECT_EQ(model->key(), "");

    // A key that is not sent is no reason to refuse.
    EXPECT_EQ(model->check(0, "two words", ""), channel_properties::apply_result::applied);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(model->apply(0, "two words", ""), channel_properties::apply_result::applied);
    // The key text differs from the stored empty one while its flag is clear, so a "-k" goes out,
    // but it carries no parameter that could split. The "-n" follows because the wanted flags are
    // 0.
    EXPECT_EQ(sent(), (strings{"MODE #tea -k", "MODE #tea -n"}));
}

TEST_F(properties, TheServersEchoAnnouncesTheApplied)
{
    lines({reply + "#tea +n"});
    log->events.clear();
    model->apply(no_outside | moderated, "", "");
    // apply changes the model without a callback; an observer hears of it when the echo arrives,
    // even though the echo brings flags the model already holds.
    EXPECT_TRUE(log->events.empty());
    lines({":Ann!ann@home MODE #tea +m"});
    EXPECT_EQ(log->events, strings{"modes_changed"});
    EXPECT_EQ(model->flags(), no_outside | moderated);
}

}  // namespace
}  // namespace engine_test
