// The macro list and its language: the list's rules, the expansion of a script
// line, and running a macro typed into a window.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "list_events.h"
#include "macro_fixture.h"
#include "services/macro_list.h"
#include "support/hostile_names.h"

namespace engine_test {
namespace {

using lines = std::vector<std::string>;
using error = std::tuple<std::string, int, int>;

using event_log = list_events<macro_list>;

// A refused add returns false and tells the observers nothing, so the log still holds the one
// event of the first add, and the first description stays.
TEST(MacroList, NamesAreUniqueIgnoringCase)
{
    macro_list list;
    event_log log;
    list.add_observer(&log);
    EXPECT_TRUE(list.add("/op", "give ops", "/mode %C% +o %1%", true));
    EXPECT_FALSE(list.add("/OP", "", "", true));
    EXPECT_EQ(log.events, lines{"added /op"});
    EXPECT_TRUE(list.contains("/Op"));
    ASSERT_NE(list.find("/oP"), nullptr);
    EXPECT_EQ(list.find("/oP")->description, "give ops");
    // The leading slash is part of the name: "op" does not find "/op".
    EXPECT_EQ(list.find("op"), nullptr);

    // Removing an unknown name is no error and raises no event. The log checked below gains one
    // entry for both calls, and it carries the stored spelling "/op", not the "/OP" that was asked
    // for.
    list.remove("/nothing");
    list.remove("/OP");
    EXPECT_EQ(log.events, (lines{"added /op", "removed /op"}));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.contains("/op"));
    // The log is declared after the list and so is destroyed first; taking it off here keeps the
    // list from holding a pointer to a dead observer.
    list.remove_observer(&log);
}

// A restore has to bring back the lookup by name as well as the entries. The macro is removed and
// another added after the snapshot, so a lookup left as it was would miss "/op" and still find
// "/voice".
TEST(MacroList, GoingBackFindsTheMacrosByNameAgain)
{
    macro_list list;
    list.add("/op", "", "/mode %C% +o %1%", true);
    const macro_list::snapshot stored = list.take_snapshot();
    list.remove("/op");
    list.add("/voice", "", "/mode %C% +v %1%", true);

    list.restore(stored);
    ASSERT_NE(list.find("/OP"), nullptr);
    EXPECT_EQ(list.find("/OP")->script, "/mode %C% +o %1%");
    EXPECT_EQ(list.find("/voice"), nullptr);
    EXPECT_FALSE(list.add("/Op", "", "", true)) << "the name is taken again";
}

TEST(MacroList, ModifyKeepsTheNameOrRenamesToTheEnd)
{
    macro_list list;
    list.add("/op", "", "a", true);
    list.add("/k", "", "b", true);
    list.add("/v", "", "c", true);
    event_log log;
    list.add_observer(&log);

    // The reference goes into the list itself. An in-place modify keeps the same object, which is
    // why the new description and flag can be read through it afterwards.
    const macro_entry& op = *list.find("/op");
    EXPECT_TRUE(list.modify(op, {"/op", "new text", "a2", false}));
    EXPECT_EQ(log.events, lines{"modified /op"});
    EXPECT_EQ(names_of(list), (lines{"/op", "/k", "/v"})) << "modified in place";
    EXPECT_EQ(op.description, "new text");
    EXPECT_FALSE(op.enabled);

    log.events.clear();
    // Even a change of case alone counts as a rename: the entry is removed and added again, so it
    // moves behind "/v". The test does not use op after this call.
    EXPECT_TRUE(list.modify(op, {"/Op", "", "a3", true}));
    EXPECT_EQ(log.events, (lines{"removed /op", "added /Op"}));
    EXPECT_EQ(names_of(list), (lines{"/k", "/v", "/Op"}));

    // Onto another macro's name: both stay as they were.
    log.events.clear();
    const macro_entry& k = *list.find("/k");
    // "/V" collides with "/v" because case is ignored. The refusal must come before anything is
    // removed, or "/k" would be lost and its removal logged.
    EXPECT_FALSE(list.modify(k, {"/V", "", "x", true}));
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(names_of(list), (lines{"/k", "/v", "/Op"}));
    EXPECT_EQ(list.find("/v")->script, "c");

    // A record that is not in the list, and a stored entry renamed by itself.
    const macro_entry stranger{"/k", "", "", true};
    // The entry is recognised by identity, not by name: this record is also called "/k", but it is
    // not the object in the list.
    EXPECT_FALSE(list.modify(stranger, {"/z", "", "", true}));
    // Here the new values are the stored entry itself, so the list must cope with both arguments
    // being one object. The single event checked next also shows that the stranger's refusal
    // raised none.
    EXPECT_TRUE(list.modify(k, k));
    EXPECT_EQ(log.events, lines{"modified /k"});
    list.remove_observer(&log);
}

// Expansion through run_line, with the interpreter recording what it is handed:
// the macro engine takes every command line, and text lines reach the channel.
class expansion : public macro_fixture {
protected:
    // The base set-up must run first, because it opens the session and installs its own macro
    // engine; clearing the engine earlier would be undone. Without it, command lines are recorded
    // instead of being run as macros.
    void SetUp() override
    {
        macro_fixture::SetUp();
        core.macro_engine = nullptr;
        core.macros_take_lines = true;
    }

    // The line handed on, "" when nothing was. Text reaches the view of the
    // target's window.
    std::string handed_on(chat_target& target, target_log& view, const std::string& command, const std::string& line,
                          int& code)
    {
        view.texts.clear();
        core.macro_lines.clear();
        code = macro_list::run_line(target, command, line);
        lines out = view.texts;
        // Commands are recorded without their slash, so it is put back; that lets a case tell a
        // command from text by the result alone.
        for (const std::string& typed : core.macro_lines) out.push_back("/" + typed);
        EXPECT_LE(out.size(), 1u) << line;
        return out.empty() ? "" : out.front();
    }
};

// Parameter 0 is the command word, and an open start of a range means 1: for "x a b", "%..2%"
// gives "a b". What is not a number counts as 0, so "%C..2%" gives "x a b", and in "rate 5% and 6%
// up" the text between the two signs becomes the "r" of the command.
TEST_F(expansion, PlaceholdersAndTheirErrors)
{
    struct expansion_case {
        const char* command;
        const char* line;
        int code;
        const char* handed_on;
    };
    // Code 1 stands for a placeholder that cannot be read, 2 for a parameter that is not there, 3
    // for an address that cannot be found. The parameter is checked before the function:
    // "%1:kick%" gives 1 but "%9:kick%" gives 2. A range keeps the blanks between its parameters
    // as typed, while a function is applied to each parameter and the results are joined with one
    // blank. Inserted text is not expanded again, so a typed "%2%" arrives unchanged.
    const expansion_case cases[] = {
        {"op alice", "/mode %C% +o %1%", 0, "/mode #help +o alice"},
        {"k bob  go   away", "/kick %C% %1% %2..%", 0, "/kick #help bob go   away"},
        {"x a b", "say %1..3%", 2, ""},
        {"x a b", "say %..2%", 0, "say a b"},
        {"b carol", "/mode %C% +b %1:banmask%", 0, "/mode #help +b *!*@carol.example"},
        {"b dave", "/mode %C% +b %1:banmask%", 3, ""},
        {"x", "50%% done", 0, "50% done"},
        {"x", "I am 100% sure", 1, ""},
        {"r", "rate 5% and 6% up", 0, "rate 5r up"},
        {"x a", "%1:kick%", 1, ""},
        {"x a", "%9:kick%", 2, ""},
        {"op alice", "%0%", 0, "op"},
        {"x a b", "%2..1%", 0, "a b"},
        {"x a  b c", "%1..2..3%", 0, "a  b"},
        {"x a", "%..%", 1, ""},
        {"x a", "%1.2%", 0, "x"},
        {"x bob", "%1::ip%", 0, "bob!b@bob.example"},
        {"x bob", "%1:%", 1, ""},
        {"x bob", "%:ip%", 1, ""},
        {"x bob", "%1:ip:x%", 0, "bob!b@bob.example"},
        {"x", "%c% and %C%", 0, "#help and #help"},
        {"x a b", "%C..2%", 0, "x a b"},
        {"x bob carol dave", "/mode %C% +bbb %1..3:banmask%", 3, ""},
        {"x bob\tcarol", "%1..:BanMask%", 0, "*!*@bob.example *!*@carol.example"},
        {"x dan", "%1:ip% %1:banmask%", 0, "dan!*@* dan!*@*"},
        {"x %2% y", "say %1%", 0, "say %2%"},
        {"x", "%C:ip%", 3, ""},
        {"x", "", 0, ""},
        {"x", "%99999999999%", 2, ""},
        {"x a", "%-1..%", 2, ""},
        {"x a", "%-1%", 0, "x"},
        {"  x   a  ", "[%0..%]", 0, "[x   a]"},
        {"x", "50%", 1, ""},
        {"x", "%%%1%", 2, ""},
    };
    for (const expansion_case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " | " + c.line);
        // Starting from -1, which no case expects, shows up a run that leaves the code unset.
        int code = -1;
        EXPECT_EQ(handed_on(*help, *window, c.command, c.line, code), c.handed_on);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(expansion, AServerWindowHasNoMembers)
{
    // The fixture's window records #help only, so text for another target needs a log of its own.
    target_log view(*main);
    int code = -1;
    EXPECT_EQ(handed_on(*main, view, "b bob", "/mode #help +b %1:banmask%", code), "");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(handed_on(*main, view, "b bob", "%C:ip%", code), "");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(handed_on(*main, view, "w bob", "/whois %1%", code), "/whois bob");
    EXPECT_EQ(code, 0);
}

TEST_F(expansion, AQueryKnowsItsPartner)
{
    receive(*s, ":bob!b@bob.example PRIVMSG Ann :hi\r\n");
    chat_target* query = s->find_target("bob");
    ASSERT_NE(query, nullptr);
    target_log view(*query);
    int code = -1;
    EXPECT_EQ(handed_on(*query, view, "x", "/mode #help +b %C:banmask%", code), "/mode #help +b *!*@bob.example");
    // carol is a member of #help, yet a query finds no address for her: the lookup covers the
    // window's own people, not the whole session.
    EXPECT_EQ(handed_on(*query, view, "x carol", "%1:ip%", code), "");
    EXPECT_EQ(code, 3);
}

TEST_F(expansion, NamesTheNetworkChoseGoInOnlyAsOneParameter)
{
    int partner = 0;
    for (const auto& name : test_support::hostile_names()) {
        SCOPED_TRACE(name.what);
        // Each row gets a fresh nick, eve0, eve1 and so on, so that the search finds this row's
        // query and not one left from an earlier row.
        const std::string old_nick = "eve" + std::to_string(partner++);
        receive(*s, ":" + old_nick + "!e@eve.example PRIVMSG Ann :hi\r\n");
        chat_target* query = s->find_target(old_nick);
        ASSERT_NE(query, nullptr);
        // The query is opened under a plain nick and then renamed, so the pointer found before is
        // used on, with no search under the hostile name.
        receive(*s, ":" + old_nick + "!e@eve.example NICK :" + name.nick + "\r\n");
        target_log view(*query);
        int code = -1;
        const std::string expected = name.nick_usable ? "/notice " + name.nick + " hi" : "";
        EXPECT_EQ(handed_on(*query, view, "x", "/notice %C% hi", code), expected);
        EXPECT_EQ(code, name.nick_usable ? macro_errors::none : macro_errors::unusable_name);
        if (!name.nick_usable) {
            // Not found under the name (the address reader skips what cannot
            // begin a nick), or found with an address that is no one parameter.
            EXPECT_EQ(handed_on(*query, view, "x", "/mode #help +b %C:ip%", code), "");
            EXPECT_NE(code, macro_errors::none);
        }
    }

    // A host with a comma would ban a list.
    receive(*s, ":dora!d@h,x JOIN #help\r\n");
    int code = -1;
    // The nick dora is harmless; it is the expanded address that is refused, so the check has to
    // look at the result and not just at the name typed.
    EXPECT_EQ(handed_on(*help, *window, "b dora", "/mode %C% +b %1:banmask%", code), "");
    EXPECT_EQ(code, macro_errors::unusable_name);
}

using running = macro_fixture;

TEST_F(running, AFailingLineStopsTheMacro)
{
    macros.add("/m", "", "/join #one\r\n/mode %C% +b %1:banmask%\r\n/join #three", true);
    // The result says that the macro was found, not that it ran to its end: a failing second line
    // still gives true. Line numbers in the report count from 1.
    EXPECT_TRUE(macros.execute(*help, "m dave"));
    EXPECT_EQ(wire(*s).sent_lines(), lines{"JOIN #one"});
    EXPECT_EQ(errors.reported, std::vector<error>{error("/m", 2, 3)});
    EXPECT_EQ(macros.nesting_depth(), 0u);
}

TEST_F(running, WhatRunsAndWhatIsHandedOn)
{
    macros.add("/empty", "", "", true);
    macros.add("/blank", "", "\r\n", true);
    macros.add("/off", "", "/join #off", false);
    macros.add("/op", "", "/mode %C% +o %1%", true);
    macros.add("/gap", "", "one\r\n\r\n%9%\r\nfour", true);
    struct execute_case {
        const char* command;
        bool result;
        lines sent;
    };
    // A disabled macro still claims its command and sends nothing, whereas an unknown or blank
    // command gives false and is left to the caller. One leading slash, blanks and tabs before the
    // name make no difference.
    const execute_case cases[] = {
        {"empty", true, {}},
        {"blank", true, {}},
        {" \t ", false, {}},
        {"", false, {}},
        {"off x", true, {}},
        {"OP bob", true, {"MODE #help +o bob"}},
        {"/op bob", true, {"MODE #help +o bob"}},
        {"  op\tbob", true, {"MODE #help +o bob"}},
        {"unknown bob", false, {}},
        {"gap", true, {"PRIVMSG #help :one"}},
    };
    for (const execute_case& c : cases) {
        SCOPED_TRACE(c.command);
        wire(*s).sent.clear();
        EXPECT_EQ(macros.execute(*help, c.command), c.result);
        EXPECT_EQ(wire(*s).sent_lines(), c.sent);
    }
    // The log is not cleared between the cases, so this also proves that none of the others
    // reported an error. In "/gap" the third line fails, and "four" is never sent.
    EXPECT_EQ(errors.reported, std::vector<error>{error("/gap", 3, 2)}) << "the empty line counts";

    // Typed: the interpreter takes one "/" off, and a macro's name has its own.
    EXPECT_EQ(type(*help, "//op bob"), lines{"MODE #help +o bob"});
    EXPECT_EQ(type(*main, "op bob"), lines{"MODE Main +o bob"}) << "a server window's name is the server's";
}

TEST_F(running, TenLevelsRunAndTheEleventhIsRefused)
{
    // "/l1" to "/l9" each call the next and pass the parameter on, so "/l10" runs at exactly the
    // tenth level.
    for (int level = 1; level < 10; ++level)
        macros.add("/l" + std::to_string(level), "", "/l" + std::to_string(level + 1) + " %1%", true);
    macros.add("/l10", "", "deep %1%", true);
    EXPECT_EQ(type(*help, "/l1 x"), lines{"PRIVMSG #help :deep x"});
    EXPECT_TRUE(errors.reported.empty());

    macros.add("/a", "", "/a", true);
    EXPECT_EQ(type(*help, "/a"), lines{"a"}) << "the refused /a is an ordinary command";
    // Ten runs of "/a" are open when the eleventh is refused, but only the innermost reports it.
    EXPECT_EQ(errors.reported, std::vector<error>{error("/a", 1, 4)});
    EXPECT_EQ(macros.nesting_depth(), 0u);
}

TEST_F(running, ARefusedNestingStopsEveryEnclosingRun)
{
    macros.add("/a", "", "/a\r\n/a", true);
    macros.add("/b", "", "/a\r\nafter", true);
    // "/b" takes the first level and "/a" the other nine. If only the innermost run stopped, each
    // enclosing "/a" would go on to its second line and call again, and "after" would reach the
    // channel.
    EXPECT_EQ(type(*help, "/b"), lines{"a"});
    EXPECT_EQ(errors.reported, std::vector<error>{error("/a", 1, 4)});

    // The next typed command runs afresh.
    errors.reported.clear();
    macros.add("/hi", "", "hello", true);
    EXPECT_EQ(type(*help, "/hi"), lines{"PRIVMSG #help :hello"});
    EXPECT_TRUE(errors.reported.empty());
}

// The nesting limit alone does not help here: the first call hands on 10 copies of x, the second
// 100, and a tenth would hand on ten thousand million. The size has to be checked while the line
// is expanded.
TEST_F(running, AnExpansionGrowingFromCallToCallStopsAtItsBound)
{
    // Each call hands the next ten copies of its whole command.
    std::string line = "/a";
    for (int copy = 0; copy < 10; ++copy) line += " %1..%";
    macros.add("/a", "", line, true);
    EXPECT_EQ(type(*help, "/a x"), lines{});
    // Asserted rather than expected, since front() on an empty vector is undefined.
    ASSERT_EQ(errors.reported.size(), 1u);
    EXPECT_EQ(errors.reported.front(), error("/a", 1, macro_errors::too_large));
    EXPECT_EQ(macros.nesting_depth(), 0u);

    // The next typed command runs afresh.
    errors.reported.clear();
    macros.add("/hi", "", "hello", true);
    EXPECT_EQ(type(*help, "/hi"), lines{"PRIVMSG #help :hello"});
}

TEST_F(running, OneTypedCommandHandsOnABoundedNumberOfLines)
{
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "/ten %1%\r\n";
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += "say %1%\r\n";
    // Run to the end, this would hand on 20 × 11 = 220 lines with a nesting of only two, so the
    // depth limit never comes into play.
    macros.add("/twenty", "", twenty, true);
    macros.add("/ten", "", ten, true);
    // Nine calls of /ten run whole, eleven lines each; the tenth call's own line
    // is the hundredth, and its first line is one too many.
    const lines sent = type(*help, "/twenty x");
    // Only the text lines reach the server: nine whole calls with ten each.
    EXPECT_EQ(sent.size(), 90u);
    EXPECT_EQ(errors.reported, std::vector<error>{error("/ten", 1, macro_errors::too_large)});
}

TEST_F(running, NothingRunsAfterTheWindowOrSessionEnds)
{
    macros.add("/bye", "", "/quit\r\n/join #z", true);
    // The "%9%" is a probe: expanding that line would report a missing parameter, so an empty
    // error log proves that the outer macro stopped before it.
    macros.add("/outer", "", "/bye\r\n/join %9%", true);
    const lines sent = type(*help, "/outer");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent.front().starts_with("QUIT")) << sent.front();
    EXPECT_TRUE(errors.reported.empty()) << "the line after is not even expanded";
}

// Parting only asks the server; the window stays until the server answers, so
// a macro may leave and join again.
TEST_F(running, APartLetsTheRestRun)
{
    macros.add("/cycle", "", "/part %C%\r\n/join %C%", true);
    // No answer from the server comes in between, so both lines expand "%C%" while the channel
    // window still exists.
    EXPECT_EQ(type(*help, "/cycle"), (lines{"PART #help", "JOIN #help"}));
}

}  // namespace
}  // namespace engine_test
