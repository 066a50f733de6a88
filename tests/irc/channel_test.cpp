// Channels: members ordered by status under the server's PREFIX, names replies,
// mode and nick changes, topic, modes and title, and leaving.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "session_fixture.h"

namespace engine_test {
namespace {

// Each test plays raw server lines into a registered session and then reads the resulting state
// off the channel. The opening, joining and line-feeding helpers are inherited; only the PREFIX
// announcement is added here.
class channels : public session_fixture {
protected:
    // The value has the form "(letters)symbols": the first letter belongs to the first symbol, and
    // an earlier place means a higher rank. In "(qaohv)~&@%+", q pairs with ~ at rank 0 and h with
    // % at rank 3. When this is sent matters: names that arrive before it are read under the
    // prefix then in force.
    void prefix(session& s, const std::string& value)
    {
        receive(s, ":irc.test 005 Ann PREFIX=" + value + " :are supported\r\n");
    }
};

TEST_F(channels, NamesArriveInEachOfTheirShapes)
{
    // The channel name may follow a type symbol as its own parameter, be glued to that symbol, or
    // stand alone. All five shapes must lead to the same channel.
    const char* shapes[] = {"= #chan", "=#chan", "#chan", "* #chan", "@ #chan"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        // A new session for every shape keeps members stored under one shape from satisfying the
        // checks for the next.
        session& s = open_registered();
        receive(s, ":Ann!ann@home JOIN #chan\r\n");
        auto& c = static_cast<channel&>(*s.find_target("#chan"));
        receive(s, std::string(":irc.test 353 Ann ") + shape + " :@Alice +Bob Carol\r\n");
        EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"@Alice", "+Bob", "Carol"}));
        // A names reply for a joined channel fills the member set and leaves no line in the
        // window. The empty() test comes first because back() on an empty history is undefined.
        EXPECT_TRUE(c.history().empty() || c.history().back().command != "353");
        s.quit(false);
    }

    session& s = open_registered();
    // A names reply for a channel that is not joined has no member set to fill, so it is shown in
    // the server window instead. The 353 and the 366 give one line each, hence shown + 2.
    const std::size_t shown = s.get_server_target(false)->history().size();
    receive(s, ":irc.test 353 Ann = #elsewhere :Zed\r\n:irc.test 366 Ann #elsewhere :End\r\n");
    EXPECT_EQ(s.get_server_target(false)->history().size(), shown + 2);
}

TEST_F(channels, ASendersAddressFillsInAMembersUserAndHostOnlyUnderItsOwnNick)
{
    session& s = open_registered();
    channel& c = joined(s, "#chan", "@Bob Carol");
    // "31\xB3Bob" and "\xE2\x80\xAE" "Bob" are other users, whatever a window shows of them.
    receive(s, ":31\xB3" "Bob!x@evil PRIVMSG #chan :hi\r\n:\xE2\x80\xAE" "Bob!x@evil PRIVMSG #chan :hi\r\n");
    // Both senders above end in "Bob" but have other bytes in front, so they match no member and
    // Bob's user stays empty. The assertion must stop the test here, since the lines below
    // dereference the result.
    ASSERT_NE(c.find_member("Bob"), c.members().end());
    EXPECT_EQ(c.find_member("Bob")->user, "");
    // Only now does the sender's nick equal the member's, so user and host are filled in. The
    // status from the names list has to survive that update, which is why "@Bob" is still expected
    // afterwards.
    receive(s, ":Bob!b@h PRIVMSG #chan :hi\r\n");
    EXPECT_EQ(c.find_member("Bob")->nick, "Bob");
    EXPECT_EQ(c.find_member("Bob")->user, "b");
    EXPECT_EQ(c.find_member("Bob")->host, "h");
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"@Bob", "Carol"}));
    receive(s, ":Bob!b@h PART #chan\r\n");
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"Carol"}));
    // For a nick that is not a member the address lookup gives a null pointer, so callers have to
    // test it.
    EXPECT_EQ(c.find_member_address("Bob"), nullptr);
}

TEST_F(channels, StatusFollowsTheDefaultPrefix)
{
    session& s = open_registered();
    // The names are sent out of order on purpose of the check: the expected list can only come
    // from sorting by status rank first and by nick within one rank.
    channel& c = joined(s, "#chan", "Carol +Bob @Alice Ann");
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"@Alice", "+Bob", "Ann", "Carol"}));
    // The lambda dereferences find_member without testing for end(), so it may only be called with
    // nicks that are in the list above.
    const auto member = [&](const char* nick) -> const channel_member& { return *c.find_member(nick); };
    EXPECT_TRUE(member("Alice").is_op());
    EXPECT_FALSE(member("Alice").is_voice());
    EXPECT_TRUE(member("bob").is_voice());
    EXPECT_FALSE(member("bob").is_op());
    EXPECT_FALSE(member("Carol").is_op() || member("Carol").is_voice());
    // A member without status gets the largest 32-bit rank, so that plain numeric comparison
    // places it after everyone who has a status.
    EXPECT_EQ(member("Carol").rank(), 0xFFFFFFFFu);
    EXPECT_FALSE(c.own_is_op());
}

TEST_F(channels, StatusFollowsALongPrefix)
{
    session& s = open_registered();
    // The prefix has to be announced before the names arrive; under the default one, ~, & and %
    // would be dropped without giving a status.
    prefix(s, "(qaohv)~&@%+");
    channel& c = joined(s, "#chan", "Carol +Bob %Dan @Alice &Eve ~Quinn @+Ann");
    // "@+Ann" holds two statuses but is placed and shown by the higher one. She therefore shares
    // rank 2 with Alice, and the nick decides between them.
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"~Quinn", "&Eve", "@Alice", "@Ann", "%Dan", "+Bob", "Carol"}));
    const channel_member& dan = *c.find_member("Dan");
    // The rank is the zero-based position of the letter in "qaohv": h is at 3. That lies below o
    // at 2, so Dan is no operator, yet he counts as voiced although he has no v. Eve's a at 1 and
    // Quinn's q at 0 lie above o and count as operator.
    EXPECT_EQ(dan.rank(), 3u);
    EXPECT_FALSE(dan.is_op());
    EXPECT_TRUE(dan.is_voice());
    EXPECT_EQ(c.find_member("Eve")->rank(), 1u);
    EXPECT_TRUE(c.find_member("Eve")->is_op());
    EXPECT_TRUE(c.find_member("Quinn")->is_op());
    // Both letters are kept although only the higher one is displayed, so losing o later can still
    // leave v.
    EXPECT_EQ(c.find_member("Ann")->modes, "ov");
    EXPECT_TRUE(c.own_is_op());
}

// A names entry loses the status symbols the server announced, each once, and
// any other ASCII symbol no nick holds (a status the server's PREFIX does not
// name); a digit or a byte above ASCII begins the nick, byte for byte.
TEST_F(channels, ANamesEntryLosesItsStatusSymbolsAndKeepsEveryByteOfTheNick)
{
    // One raw item of a names reply with the nick, mode letters and user expected from it. The
    // user defaults to empty, which suits the entries that carry no address.
    struct entry_case {
        const char* entry;
        std::string nick;
        std::string modes;
        std::string user = {};
    };
    const std::string rlo = "\xE2\x80\xAE";
    // Several literals are split after a hex escape because C++ lets the escape run on over
    // following hex digits, and the "e" of "evil" is one. The mode letters keep the order of the
    // symbols: "@+Bob" gives "ov" but "+@Bob" gives "vo". In "+-5x" only the plus is removed, as
    // the hyphen belongs to the nick.
    const std::vector<entry_case> under_default = {
        {"@Bob", "Bob", "o"},
        {"@+Bob", "Bob", "ov"},
        {"+@Bob", "Bob", "vo"},
        {"@@Bob", "Bob", "o"},
        {"~Bob", "Bob", ""},
        {"&Bob", "Bob", ""},
        {"@~Bob", "Bob", "o"},
        {"%Bob", "Bob", ""},
        {"+-5x", "-5x", "v"},
        {"5x", "5x", ""},
        {"\xE9t\xE9", "\xE9t\xE9", ""},
        {"\xE2\x80\xAE" "evil", rlo + "evil", ""},
        {"@\xE2\x81\xA6" "evil", "\xE2\x81\xA6" "evil", "o"},
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xE2\x80\x8F" "evil",
         "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xE2\x80\x8F" "evil", ""},
        {"@+Bob!b@h", "Bob", "ov", "b"},
    };
    // The symbols that were merely dropped under the default prefix now carry a status: "~Bob"
    // gave no mode above and gives "q" here.
    const std::vector<entry_case> under_long = {
        {"~Bob", "Bob", "q"},
        {"&Bob", "Bob", "a"},
        {"~&@%+Bob", "Bob", "qaohv"},
        {"~~Bob", "Bob", "q"},
        {"%" "\xE2\x80\xAE" "evil", rlo + "evil", "h"},
    };
    session& s = open_registered();
    channel& c = joined(s, "#chan");
    // The pairs hold pointers, so the tables are not copied. Each prefix is announced before its
    // own cases, on the same channel, which also shows that a later PREFIX replaces the earlier
    // one.
    for (const auto& [prefix_value, cases] : {std::pair{"(ov)@+", &under_default}, std::pair{"(qaohv)~&@%+", &under_long}}) {
        prefix(s, prefix_value);
        for (const entry_case& e : *cases) {
            SCOPED_TRACE(std::string(prefix_value) + " " + e.entry);
            // The 366 closes the list, so the 353 of the next case starts a new one. Without it
            // the entries would pile up and the size check of one member would fail.
            receive(s, std::string(":irc.test 353 Ann = #chan :") + e.entry + "\r\n:irc.test 366 Ann #chan :End\r\n");
            ASSERT_EQ(c.members().size(), 1u);
            EXPECT_EQ(c.members().begin()->nick, e.nick);
            EXPECT_EQ(c.members().begin()->modes, e.modes);
            EXPECT_EQ(c.members().begin()->user, e.user);
            EXPECT_TRUE(c.has_member(e.nick));
        }
    }

    // An entry of symbols alone names nobody.
    receive(s, ":irc.test 353 Ann = #chan :@+ ~ Bob\r\n:irc.test 366 Ann #chan :End\r\n");
    // The reply has three entries, "@+", "~" and "Bob". Once their symbols are gone the first two
    // are empty, and an empty nick must not become a member.
    EXPECT_EQ(member_nicks(c), std::vector<std::string>{"Bob"});

    // A message's sender is taken whole: "@Bob" joining is no operator Bob.
    receive(s, ":irc.test 353 Ann = #chan :Bob\r\n:irc.test 366 Ann #chan :End\r\n");
    receive(s, ":@Bob!x@evil JOIN #chan\r\n:" + rlo + "Bob!x@evil JOIN #chan\r\n");
    // A plain member whose nick really is "@Bob" prints just like an operator Bob. The proof that
    // they differ is that "Bob" is still listed beside it. Sorting puts the result in byte order,
    // as channel order is not the point here.
    std::vector<std::string> nicks = member_nicks(c);
    std::sort(nicks.begin(), nicks.end());
    EXPECT_EQ(nicks, (std::vector<std::string>{"@Bob", "Bob", rlo + "Bob"}));
    // Leaving matches the whole nick just as joining did, so neither the PART nor the QUIT may
    // take the real Bob away.
    receive(s, ":" + rlo + "Bob!x@evil PART #chan\r\n:@Bob!x@evil QUIT :gone\r\n");
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"Bob"}));
}

TEST_F(channels, APrefixWithoutOpMakesNobodyAnOperator)
{
    session& s = open_registered();
    prefix(s, "(v)+");
    channel& c = joined(s, "#chan", "Ann +Bob @Carol");
    // A symbol the server did not announce gives no status.
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"+Bob", "Ann", "Carol"}));
    // The operator test depends on the letter o being announced, not on holding the top rank: Bob
    // has rank 0 here and is still no operator.
    for (const channel_member& m : c.members()) EXPECT_FALSE(m.is_op()) << m.nick;
    EXPECT_FALSE(c.own_is_op());

    // Without 'o' in the PREFIX, +o changes no status.
    receive(s, ":Op!o@h MODE #chan +o Ann\r\n");
    EXPECT_EQ(c.find_member("Ann")->modes, "");
}

TEST_F(channels, NamesAfterTheirEndReplaceTheList)
{
    session& s = open_registered();
    channel& c = joined(s, "#chan", "Ann Bob");
    // The log is attached after the join, so it holds none of the events from the first names
    // list.
    member_log log(c);
    // The list from the join has ended, so the first 353 empties the set before adding. The second
    // belongs to the same unfinished reply and only adds, which is why Carol follows without
    // further removals.
    receive(s, ":irc.test 353 Ann = #chan :Ann Bob\r\n:irc.test 353 Ann = #chan :Carol\r\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{"removed Ann", "removed Bob", "added Ann", "added Bob",
                                                    "added Carol"}));
    receive(s, ":irc.test 366 Ann #chan :End\r\n:irc.test 353 Ann = #chan :Dan\r\n");
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"Dan"}));
    // Dan's 353 opened another list and no 366 has followed, so the list counts as incomplete
    // although it already has a member.
    EXPECT_FALSE(c.names_complete());
}

TEST_F(channels, OneModeLineChangesEachMemberOnce)
{
    session& s = open_registered();
    channel& c = joined(s, "#chan", "Ann Bob Carol");
    member_log log(c);
    receive(s, ":Op!o@h MODE #chan +ov Bob Bob\r\n");
    // Both letters are applied before observers are told, so they see one step from "Bob" to
    // "@Bob" and no state in between.
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed Bob -> @Bob"}));
    EXPECT_EQ(c.find_member("Bob")->modes, "ov");
    // The order depends on status, so a mode change has to move the member within the set: Bob now
    // stands before Ann.
    EXPECT_EQ(member_nicks(c).front(), "@Bob");

    // Only o is taken away, and the v given together with it remains. The nick in the mode line is
    // matched without regard to case.
    receive(s, ":Op!o@h MODE #chan -o bob\r\n");
    EXPECT_EQ(c.find_member("Bob")->modes, "v");

    // Changes for several members come in the order of their nicks.
    log.events.clear();
    receive(s, ":Op!o@h MODE #chan +vo Carol Ann\r\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed Ann -> @Ann", "changed Carol -> +Carol"}));

    // One member named twice, by nick and by address, is still changed once.
    log.events.clear();
    // Carol enters with v from the previous step. The second parameter is a full address, and it
    // must resolve to the same member as the bare nick for the two changes to be merged into one
    // event.
    receive(s, ":Op!o@h MODE #chan -v+o Carol Carol!c@h\r\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed +Carol -> @Carol"}));

    log.events.clear();
    // An unknown nick, a missing parameter and a ban mask each leave the members alone and raise
    // no event. The line is still stored, as the last history entry shows.
    receive(s, ":Op!o@h MODE #chan +o Nobody\r\n:Op!o@h MODE #chan +o\r\n:Op!o@h MODE #chan +b *!*@h\r\n");
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(c.history().back().text, "");
    EXPECT_EQ(c.history().back().command, "MODE");
}

TEST_F(channels, OtherModeLettersAskForTheModesOnceAtATime)
{
    session& s = open_registered();
    channel& c = joined(s, "#chan");
    // Everything sent while registering and joining is discarded, so the checks below see only
    // what the mode lines cause.
    wire(s).sent.clear();
    receive(s, ":Op!o@h MODE #chan +t\r\n");
    EXPECT_TRUE(wire(s).sent_lines().empty()) << "no modes known yet";

    // The 324 gives the channel its first known modes. From here on a changed letter makes them
    // outdated, so the client asks the server again instead of working out the new value itself.
    receive(s, ":irc.test 324 Ann #chan +n\r\n");
    // The first line sends the request, and the others arrive while it is unanswered, so three
    // changes cost one "MODE #chan".
    receive(s, ":Op!o@h MODE #chan +t\r\n:Op!o@h MODE #chan +m\r\n:Op!o@h MODE #chan +b *!*@h\r\n");
    EXPECT_EQ(wire(s).sent_lines(), (std::vector<std::string>{"MODE #chan"}));
    EXPECT_TRUE(c.modes_requested());

    // The 324 answers the open request and so allows a new one: the +s right after it brings the
    // second line.
    receive(s, ":irc.test 324 Ann #chan +ntm\r\n:Op!o@h MODE #chan +s\r\n");
    EXPECT_EQ(wire(s).sent_lines(), (std::vector<std::string>{"MODE #chan", "MODE #chan"}));
}

TEST_F(channels, TopicModesAndCreationTimeMakeTheTitle)
{
    session& s = open_registered();
    channel& c = joined(s, "#tea");
    EXPECT_EQ(c.name(), "#tea");
    // The lines stored so far are counted first, so later checks do not depend on how many the
    // join itself left.
    const std::size_t stored = c.history().size();

    receive(s, ":irc.test 324 Ann #tea +ntk sesame\r\n:irc.test 329 Ann #tea 1234567890\r\n");
    EXPECT_EQ(c.modes(), "+ntk sesame");
    // The displayed name grows with what is known: first the bare name, then the modes with their
    // parameters in brackets, then the topic after a dash.
    EXPECT_EQ(c.name(), "#tea (+ntk sesame)");
    EXPECT_EQ(c.creation_time(), 1234567890);
    EXPECT_EQ(c.history().size(), stored) << "324 and 329 only describe the channel";

    receive(s, ":irc.test 332 Ann #tea :Hello\r\n");
    EXPECT_EQ(c.name(), "#tea (+ntk sesame) - Hello");
    receive(s, ":Bob!b@h TOPIC #tea :Changed\r\n:irc.test 333 Ann #tea Bob 1\r\n");
    EXPECT_EQ(c.topic(), "Changed");
    EXPECT_EQ(c.title(), "#tea (+ntk sesame) - Changed");
    EXPECT_EQ(c.bare_name(), "#tea");
    // The three new lines are the 332, the TOPIC and the 333.
    EXPECT_EQ(c.history().size(), stored + 3);

    // A 329 without a time must not reset the known one to zero.
    receive(s, ":irc.test 329 Ann #tea\r\n:Bob!b@h TOPIC #other :x\r\n");
    EXPECT_EQ(c.creation_time(), 1234567890);
}

TEST_F(channels, JoinsPartsQuitsAndKicksOfOthers)
{
    session& s = open_registered();
    channel& c = joined(s, "#chan", "Ann @Bob");
    member_log log(c);
    // The channel name is accepted both as a middle and as a trailing parameter. Observers hear of
    // every JOIN line, also when Carol is already there, so they must cope with a repeated
    // "added".
    receive(s, ":Carol!c@h JOIN #chan\r\n:Carol!c@h JOIN :#chan\r\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{"added Carol", "added Carol"}));
    EXPECT_EQ(c.find_member("carol")->to_string(), "Carol!c@h");

    log.events.clear();
    // The KICK names someone the PART has already removed and is reported all the same. Bob's QUIT
    // names no channel, so it has to reach each channel he is in.
    receive(s, ":Carol!c@h PART #chan :bye\r\n:Op!o@h KICK #chan Carol :out\r\n:Bob!b@h QUIT :gone\r\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{"removed Carol", "removed Carol", "removed @Bob"}));
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"Ann"}));
    const std::vector<std::string> shown = history_texts(c);
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()), (std::vector<std::string>{"bye", "out", "gone"}));

    // Lines about a channel without a target must not create one.
    receive(s, ":Zed!z@h JOIN #other\r\n:Zed!z@h PART #other\r\n:Op!o@h KICK #other Zed\r\n");
    EXPECT_EQ(s.find_target("#other"), nullptr);
}

TEST_F(channels, OwnPartAndKickRemoveTheChannel)
{
    session& s = open_registered();
    joined(s, "#a");
    joined(s, "#b");
    session_log log(s);
    // This count shows that our own PART adds nothing to the server window.
    const std::size_t shown = s.get_server_target(false)->history().size();

    receive(s, ":Ann!ann@home PART #a\r\n");
    EXPECT_EQ(s.find_target("#a"), nullptr);
    EXPECT_EQ(s.get_server_target(false)->history().size(), shown);

    // The kicked nick is recognised as ours although its case differs. The channel disappears with
    // the kick, so the reason is stored in the server window, where it can still be read.
    receive(s, ":Op!o@h KICK #b ann :behave\r\n");
    EXPECT_EQ(s.find_target("#b"), nullptr);
    EXPECT_EQ(history_texts(*s.get_server_target(false)).back(), "behave");
    EXPECT_EQ(log.with_prefix("target_removed "), (std::vector<std::string>{"#a", "#b"}));
}

TEST_F(channels, AMemberKeepsStatusAndAddressAcrossANickChange)
{
    session& s = open_registered();
    channel& a = joined(s, "#a", "Ann @Bob");
    channel& b = joined(s, "#b", "Ann Bob");
    chat_target* query = s.get_target("Bob", true, false);
    // This message teaches #a Bob's user and host, and the log is attached only afterwards. The
    // nick change is then the only event it holds.
    receive(s, ":Bob!bob@home PRIVMSG #a :hi\r\n");
    member_log log(a);
    target_log query_log(*query);

    receive(s, ":Bob!bob@home NICK :Robert\r\n");
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed @Bob -> @Robert"}));
    EXPECT_EQ(a.find_member("Robert")->to_string(), "Robert!bob@home");
    // The NICK line names no channel, so one line has to update each shared channel, not just the
    // one where Bob spoke.
    EXPECT_EQ(member_nicks(b), (std::vector<std::string>{"Ann", "Robert"}));
    EXPECT_FALSE(a.has_member("Bob"));
    EXPECT_EQ(a.history().back().command, "NICK");
    EXPECT_EQ(b.history().back().command, "NICK");

    // The query remains the same object, so held pointers stay valid; only the key it is found
    // under changes, and the old nick finds nothing.
    EXPECT_EQ(s.find_target("robert"), query);
    EXPECT_EQ(s.find_target("bob"), nullptr);
    EXPECT_EQ(query->bare_name(), "Robert");
    // The query reports other events besides the rename, so the test searches for it instead of
    // comparing the whole list.
    EXPECT_NE(std::find(query_log.events.begin(), query_log.events.end(), "renamed Bob -> Robert"),
              query_log.events.end());
}

TEST_F(channels, OurOwnNickChangeReachesEveryWindow)
{
    session& s = open_registered();
    channel& c = joined(s, "#a", "@Ann Bob");
    chat_target* query = s.get_target("Bob", true, false);
    receive(s, ":Ann!ann@home NICK Anna\r\n");
    EXPECT_EQ(s.nick(), "Anna");
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"@Anna", "Bob"}));
    // Own status is looked up by our current nick, so it would be lost if the session and the
    // channel did not change together.
    EXPECT_TRUE(c.own_is_op());
    EXPECT_EQ(query->history().back().command, "NICK");
    EXPECT_EQ(s.get_server_target(false)->history().back().command, "NICK");
}

// A server can put the user in thousands of conversations without a window and
// force one nick change after another: each costs a line in the windows the
// user sees, not in every conversation, and every channel still knows the user
// by the new nick.
TEST_F(channels, OurOwnNickChangeIsShownInTheWindowsAndFollowedByEveryChannel)
{
    constexpr int windowless = 2000;
    session& s = open_registered();
    channel& seen = joined(s, "#seen", "@Ann Bob");
    chat_target* seen_query = s.get_target("Bob", true, false);
    for (int i = 0; i < windowless; ++i) {
        const std::string name = std::to_string(i);
        // The names must be registered as windowless before the lines that create these targets
        // arrive.
        core.windowless.insert("#w" + name);
        core.windowless.insert("q" + name);
        joined(s, "#w" + name, "@Ann Bob");
        receive(s, ":q" + name + "!u@h PRIVMSG Ann :hi\r\n");
    }
    // Lines are summed over all targets, so even one stray NICK line in any of the 4000 hidden
    // conversations changes the total.
    const auto history_lines = [&s] {
        std::vector<chat_target*> every;
        s.collect_targets(every);
        std::size_t lines = 0;
        for (const chat_target* target : every) lines += target->history().size();
        return lines;
    };
    const std::size_t before = history_lines();

    // The last nick is the starting one, so "Ann" is valid again after the loop. Three changes in
    // three visible windows add nine lines.
    const std::vector<std::string> nicks = {"Anna", "Anne", "Ann"};
    std::string old_nick = "Ann";
    for (const std::string& nick : nicks) {
        receive(s, ":" + old_nick + "!ann@home NICK " + nick + "\r\n");
        old_nick = nick;
    }
    EXPECT_EQ(s.nick(), "Ann");
    // The server window, the channel and the private chat with windows: one line a change.
    EXPECT_EQ(history_lines(), before + 3 * nicks.size());
    for (const chat_target* shown : std::vector<const chat_target*>{&seen, seen_query, s.get_server_target(false)})
        EXPECT_EQ(shown->history().back().command, "NICK") << shown->bare_name();

    receive(s, ":Ann!ann@home NICK Zed\r\n");
    // After one more change the first and the last hidden channel are checked: their member sets
    // and own status must follow even though no line is stored there.
    for (const std::string name : {"#w0", "#w1999"}) {
        const auto& c = static_cast<const channel&>(*s.find_target(name));
        EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"@Zed", "Bob"})) << name;
        EXPECT_TRUE(c.own_is_op()) << name;
        EXPECT_NE(c.history().back().command, "NICK") << name;
    }
    EXPECT_NE(s.find_target("q0")->history().back().command, "NICK");
}

TEST_F(channels, ALineWithoutANewNickRenamesNobody)
{
    // The forms are a missing nick, an empty one, our own NICK without a new nick, and welcome
    // replies too short to name us. In the last one the only parameter is the greeting, which must
    // not become our nick.
    for (const char* line : {":Bob!bob@home NICK\r\n", ":Bob!bob@home NICK :\r\n", ":Ann!ann@home NICK\r\n",
                             ":irc.test 001\r\n", ":irc.test 001 :Welcome\r\n"}) {
        SCOPED_TRACE(line);
        session& s = open_registered();
        channel& c = joined(s, "#a", "@Ann Bob");
        chat_target* query = s.get_target("Bob", true, false);
        // A pending whois keeps Bob's nick as well, so a rename to nothing would show up there
        // too.
        s.whois().request("Bob", *query);
        receive(s, line);
        EXPECT_EQ(s.nick(), "Ann");
        ASSERT_EQ(s.whois().requests().size(), 1u);
        EXPECT_EQ(s.whois().requests().front().nick, "Bob");
        EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"@Ann", "Bob"}));
        EXPECT_EQ(s.find_target("bob"), query);
        EXPECT_EQ(query->bare_name(), "Bob");
        s.quit(false);
    }
}

TEST_F(channels, MembersCompareUnderTheSessionsCaseMapping)
{
    session& s = open_registered();
    channel& c = joined(s, "#a", "abc {x zzz");
    // Under rfc1459 "{" and "[" are the same letter. "{x" sorts as "[x" would, and 0x5B comes
    // before the 0x61 of "a".
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"{x", "abc", "zzz"}));
    EXPECT_TRUE(c.has_member("[X"));
    EXPECT_TRUE(make_target_irc_string(c, "Nick[a]").compare_scoped(make_target_irc_string(c, "nick{A}")) == 0);

    receive(s, ":irc.test 005 Ann CASEMAPPING=ascii :are supported\r\n");
    channel& d = joined(s, "#d", "abc {x zzz");
    // Under ascii "{" stands for itself, and its 0x7B comes after the 0x7A of "z", so the same
    // names give another order.
    EXPECT_EQ(member_nicks(d), (std::vector<std::string>{"abc", "zzz", "{x"}));
    EXPECT_FALSE(d.has_member("[X"));
}

TEST_F(channels, ACaseMappingChangeReKeysTheMembersOfJoinedChannels)
{
    session& s = open_registered();
    // Names holding "{" and "^" are used because these change their place with the mapping: "^y"
    // sorts last as "~y" would under rfc1459 and first as itself under ascii.
    channel& c = joined(s, "#a", "Ann abc {x zzz ^y");
    ASSERT_EQ(member_nicks(c), (std::vector<std::string>{"{x", "abc", "Ann", "zzz", "^y"}));
    member_log log(c);
    receive(s, ":irc.test 005 Ann CASEMAPPING=ascii :are supported\r\n");
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"^y", "abc", "Ann", "zzz", "{x"}));
    // Observers saw each member leave and come back under the new order.
    EXPECT_EQ(log.events, (std::vector<std::string>{"removed {x", "removed abc", "removed Ann", "removed zzz",
                                                    "removed ^y", "added {x", "added abc", "added Ann", "added zzz",
                                                    "added ^y"}));
    // Under ascii "[x" is somebody else: the PART removes nobody.
    receive(s, ":[x!x@h PART #a\r\n");
    EXPECT_TRUE(c.has_member("{x"));
    receive(s, ":{X!x@h PART #a\r\n");
    EXPECT_FALSE(c.has_member("{x"));
    // The mapping changes a second time, and the QUIT must still find "^y". In a set left in its
    // old order the lookup could miss a member that is present.
    receive(s, ":irc.test 005 Ann CASEMAPPING=rfc1459 :are supported\r\n");
    receive(s, ":^Y!y@h QUIT :gone\r\n");
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"abc", "Ann", "zzz"}));
}

TEST_F(channels, APrefixChangeOrdersTheMembersByTheNewRanks)
{
    session& s = open_registered();
    prefix(s, "(qov)~@+");
    channel& c = joined(s, "#a", "Ann +Bob @Carol ~Dave Eve");
    ASSERT_EQ(member_nicks(c), (std::vector<std::string>{"~Dave", "@Carol", "+Bob", "Ann", "Eve"}));
    // This reverses o and v and leaves out q, so members already in the set need new ranks: v is
    // now 0 and o is 1.
    prefix(s, "(vo)+@");
    // Dave's letter is no status any more: he ranks with those who have none.
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"+Bob", "@Carol", "Ann", "?Dave", "Eve"}));
    // The set is whole again: every member is found, and leaves.
    for (const char* nick : {"Bob", "Carol", "Dave", "Eve"}) {
        SCOPED_TRACE(nick);
        EXPECT_TRUE(c.has_member(nick));
        receive(s, std::string(":") + nick + "!u@h PART #a\r\n");
        EXPECT_FALSE(c.has_member(nick));
    }
    EXPECT_EQ(member_nicks(c), (std::vector<std::string>{"Ann"}));
}

TEST_F(channels, OnlyMembersHaveAnAddress)
{
    session& s = open_registered();
    channel& c = joined(s, "#a", "Ann Bob");
    // An unknown nick gives an empty address instead of an error, and that address still carries
    // the session's case mapping so it can be compared.
    EXPECT_EQ(c.member("Nobody").casemapping, casemapping_rfc1459);
    EXPECT_TRUE(c.member("Nobody").nick.empty());
    receive(s, ":Bob!bob@home PRIVMSG #a :hi\r\n");
    EXPECT_EQ(c.member("bob").to_string(), "Bob!bob@home");
    // The first address learned is kept: a later message under the same nick with another user and
    // host does not overwrite it.
    receive(s, ":Bob!other@elsewhere PRIVMSG #a :hi\r\n");
    EXPECT_EQ(c.member("bob").to_string(), "Bob!bob@home");
}

TEST_F(channels, ClosingLeavesTheChannel)
{
    session& s = open_registered();
    joined(s, "#a");
    wire(s).sent.clear();
    // The channel is gone as soon as the PART has been sent; no answer from the server is awaited.
    s.find_target("#a")->close();
    EXPECT_EQ(wire(s).sent_lines(), (std::vector<std::string>{"PART #a"}));
    EXPECT_EQ(s.find_target("#a"), nullptr);
}

}  // namespace
}  // namespace engine_test
