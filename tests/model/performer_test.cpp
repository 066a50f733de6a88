// The connection-script runner and the auto-join performer on the engine's
// fake network link.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "foundation/mersenne_twister.h"
#include "model/auto_join_performer.h"
#include "model/connection_script_runner.h"

namespace {

using namespace engine_test;

// The test core with both performers, built in the model's order: the runner
// subscribes first.
struct performing_core {
    status_texts texts;
    // Members are built from top to bottom and destroyed in reverse, so both performers are gone
    // before the core whose manager and lists they were given.
    test_core core;
    connection_script_runner runner{core.manager, core.scripts};
    auto_join_performer joiner{core.random, core.manager, core.auto_joins, core.identities.entries(),
                               core.server_entries};
};

const server net_one = make_server("Net", "One", "one.test", 6667);

// Connects with the identity to Net/One and has the server welcome the nick.
session& registered(performing_core& c, const identity& id, const std::string& welcomed_nick,
                    const std::function<void(session&)>& before_welcome = {})
{
    EXPECT_TRUE(c.core.manager.connect(net_one, id, ""));
    session& s = *c.core.manager.sessions().back();
    // The hook gets the session before the link is up, so windows it opens are already there when
    // the welcome sets off the scripts and joins.
    if (before_welcome) before_welcome(s);
    c.core.fake.establish(s.server_connection());
    c.core.fake.receive(s.server_connection(), ":irc.test 001 " + welcomed_nick + " :Welcome\r\n");
    return s;
}

// What went on the wire after the registration lines.
std::vector<std::string> sent_after_registration(const performing_core& c, const session& s)
{
    const std::vector<std::string> lines = c.core.fake.of(s.server_connection()).sent_lines();
    // Takes everything behind the first USER line. If no such line went out, the whole list comes
    // back, so a failed comparison shows all that was sent.
    const auto user =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("USER "); });
    return user == lines.end() ? lines : std::vector<std::string>(user + 1, lines.end());
}

TEST(Performers, ScriptLinesGoOutBeforeTheJoinsAndOnlyForTheSessionsIdentityAndServer)
{
    const identity bob = make_identity("Bob", "Bob", "bob@example.org", false, {"Bob_"});
    for (const bool flood_prevention : {false, true}) {
        SCOPED_TRACE(flood_prevention ? "flood prevention" : "sent at once");
        performing_core c;
        c.core.manager.set_flood_prevention(flood_prevention);
        connection_script_list& scripts = c.core.scripts;
        // The blank line between the two commands sends nothing, and the slash is optional: this
        // gives JOIN #b and JOIN #c.
        scripts.add({"Net", "*"}, "Bob", "join #b\r\n\r\n/join #c", true);
        // These four must stay silent: one is disabled, the others miss on the nick's case, the
        // group's case or the server name. Each names its own channel, so a wrong match is easy to
        // tell.
        scripts.add({"Net", "*"}, "Bob", "join #disabled", false);
        scripts.add({"Net", "*"}, "bob", "join #lower", true);
        scripts.add({"net", "*"}, "Bob", "join #group", true);
        scripts.add({"Net", "Two"}, "Bob", "join #two", true);
        // A refused line doesn't end its script: the MODE after it is still sent.
        scripts.add({"Net", "One"}, "Bob", "/raw\r\nmode Bob_ +i", true);  // the interpreter refuses "/raw" alone
        auto_join_list& joins = c.core.auto_joins;
        joins.add({"Net", "One"}, "Bob", "#a");
        joins.add({"Net", "*"}, "Bob", "#a");  // one JOIN per entry
        joins.add({"Net", "One"}, "bob", "#lower");
        joins.add({"net", "*"}, "Bob", "#group");
        joins.add({"Net", "Two"}, "Bob", "#two");
        joins.add({"Net", "One"}, "Bob", "Carol");  // held as a query
        // Only the part before the line break goes out, as JOIN #x; the rest of the stored name
        // sends nothing.
        joins.add({"Net", "One"}, "Bob", "#x\r\nQUIT :tampered");

        // Welcomed under the alternative nick: the identity's nick still decides.
        session& s = registered(c, bob, "Bob_", [](session& opened) { opened.get_target("Carol", true, false); });
        if (flood_prevention) {
            EXPECT_TRUE(sent_after_registration(c, s).empty());
            while (!s.send_queue().empty()) c.core.manager.pump_send_queues();
        }
        // Scripts come first, in list order, then the joins in list order. The entry for the
        // server and the one for the group each send a JOIN #a.
        EXPECT_EQ(sent_after_registration(c, s),
                  (std::vector<std::string>{"JOIN #b", "JOIN #c", "MODE Bob_ +i", "JOIN #a", "JOIN #a", "JOIN #x"}));
    }
}

TEST(Performers, NothingFollowsAQuitFromAScript)
{
    performing_core c;
    // The quit cuts off three things: the rest of its own script, the second script and the
    // auto-join.
    c.core.scripts.add({"Net", "*"}, "Ann", "/quit\r\njoin #x", true);
    c.core.scripts.add({"Net", "*"}, "Ann", "join #z", true);
    c.core.auto_joins.add({"Net", "*"}, "Ann", "#y");

    session& s = registered(c, make_identity("Ann", "Ann", "ann@example.org", false), "Ann");
    EXPECT_EQ(sent_after_registration(c, s), std::vector<std::string>{"QUIT"});
    EXPECT_TRUE(s.quit_sent());
    EXPECT_TRUE(s.send_queue().empty());
}

// A registration's scripts and joins bring their windows forward only when the
// user started the connection; after one the session started by itself (the
// user may be typing anywhere), they open behind and nothing is activated.
TEST(Performers, WhatARegistrationRunsTakesTheFrontOnlyOnAConnectionTheUserStarted)
{
    const identity ann = make_identity("Ann", "Ann", "ann@example.org", false);
    struct how_case {
        const char* what;
        std::function<void(performing_core&, session&)> reconnect;  // none: the first connection
        bool by_user;
    };
    const how_case cases[] = {
        {"the user connects", {}, true},
        {"the user types /server",
         [](performing_core&, session& s) { s.get_server_target(false)->process_input("/server", false); }, true},
        {"a connection that lasted is lost",
         [](performing_core& c, session& s) {
             c.core.clock.advance(session::stable_connection);
             c.core.fake.drop(s.server_connection());
         },
         false},
        {"a wait between attempts ends",
         [](performing_core& c, session& s) {
             // While refuse is on, an attempt made at the drop gets no link, which leaves the
             // session waiting. It is switched off before the clock moves on, so the attempt that
             // poll sets off can succeed.
             c.core.fake.refuse = true;
             c.core.fake.drop(s.server_connection());
             c.core.fake.refuse = false;
             c.core.clock.advance(120'000);
             c.core.clock.poll();
         },
         false},
    };
    for (const how_case& t : cases) {
        SCOPED_TRACE(t.what);
        performing_core c;
        c.core.manager.set_reconnect_enabled(true);
        // For the reconnect cases the entries are added only after the first registration. Present
        // earlier, they would already have run on a connection the user started, and the windows
        // checked below would say nothing about the reconnect.
        const auto arrange = [&] {
            c.core.scripts.add({"Net", "*"}, "Ann", "/msg alice hello\r\n/query carol\r\njoin #script", true);
            c.core.auto_joins.add({"Net", "*"}, "Ann", "#auto");
        };
        if (!t.reconnect) arrange();
        session& s = registered(c, ann, "Ann");
        if (t.reconnect) {
            arrange();
            t.reconnect(c, s);
            ASSERT_NE(s.server_connection(), nullptr);
            c.core.fake.establish(s.server_connection());
            // Puts a known window in front before the welcome, so a later change of the front can
            // only come from what follows the registration.
            c.core.manager.set_last_activated(s.get_server_target(false));
            c.core.fake.receive(s.server_connection(), ":irc.test 001 Ann :Welcome\r\n");
        }
        // The server confirms both joins by echoing them. #auto comes last, so it is the window in
        // front if joins activate theirs.
        c.core.fake.receive(s.server_connection(), ":Ann!a@h JOIN #script\r\n:Ann!a@h JOIN #auto\r\n");

        for (const char* name : {"alice", "carol", "#script", "#auto"}) {
            const chat_target* opened = s.find_target(name);
            ASSERT_NE(opened, nullptr) << name;
            EXPECT_EQ(opened->incoming(), !t.by_user) << name;
        }
        const chat_target* front = c.core.manager.last_activated();
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->bare_name(), t.by_user ? "#auto" : s.get_server_target(false)->bare_name());
        // The state is off again in every case by now, also where the session reconnected by
        // itself.
        EXPECT_FALSE(s.acting_on_its_own());
    }
}

TEST(Performers, StartUpConnectionsOpenOnePerNickAndServer)
{
    // Solo sits between the Net servers, so a position in the group differs from one in this list:
    // Two has group position 1 but list index 2.
    const server_list servers = {
        make_server("Net", "One", "one.test", 6667),    make_server("Solo", "S", "solo.test", 6667),
        make_server("Net", "Two", "two.test", 6667),    make_server("Net", "Three", "three.test", 6667),
    };
    const std::string net[] = {"One", "Two", "Three"};
    // The draws a generator seeded like the test core's gives for a group of three.
    mersenne_twister reference(5489);
    // The argument is one less than the group's size, as the result indexes three names. The two
    // draws must be taken in this order, since the generator moves on with each.
    const std::string first_draw = net[reference.next(2)];
    const std::string second_draw = net[reference.next(2)];

    struct startup_case {
        const char* what;
        std::vector<auto_join_entry> entries;
        std::vector<std::string> sessions;  // "nick@server", in the order opened
        int draws;
    };
    // In the second case Bob's entry comes first, yet Alice sorts before Bob and so gets the first
    // draw. In the case on unsigned bytes, Z is 0x5A and the other nick starts with 0xC9, which as
    // a signed char would be negative and sort first.
    const startup_case cases[] = {
        {"a named server of the group drops the group's \"*\"",
         {{"Net", "*", "Bob", "#a"}, {"Net", "*", "Bob", "#b"}, {"Net", "One", "Bob", "#c"}},
         {"Bob@One"},
         0},
        {"nicks in byte order, each with its own draw",
         {{"Net", "*", "Bob", "#a"}, {"Net", "*", "Alice", "#a"}},
         {"Alice@" + first_draw, "Bob@" + second_draw},
         2},
        {"the drawn position among the group's servers", {{"Net", "*", "Bob", "#a"}}, {"Bob@" + first_draw}, 1},
        {"a group of one needs no draw", {{"Solo", "*", "Bob", "#a"}}, {"Bob@S"}, 0},
        {"one connection per distinct triple",
         {{"Net", "Two", "Bob", "#a"}, {"Net", "Two", "Bob", "#b"}, {"Net", "Two", "Alice", "#a"}},
         {"Alice@Two", "Bob@Two"},
         0},
        {"bytes order as unsigned values",
         {{"Solo", "S", "\xC9mile", "#a"}, {"Solo", "S", "Zed", "#a"}},
         {"Zed@S", "\xC9mile@S"},
         0},
        {"nicks compare byte for byte", {{"Net", "One", "bob", "#a"}}, {}, 0},
        {"unknown servers and empty groups open nothing",
         {{"Net", "Nine", "Bob", "#a"}, {"Empty", "*", "Bob", "#a"}, {"net", "One", "Bob", "#a"}},
         {},
         0},
    };
    for (const startup_case& t : cases) {
        SCOPED_TRACE(t.what);
        performing_core c;
        c.core.server_entries = servers;
        // No identity has the nick bob in lower case, which is why the entry for it opens nothing.
        for (const char* nick : {"Bob", "Alice", "Zed", "\xC9mile"})
            c.core.identities.add(make_identity(nick, nick, "x@example.org", false));
        for (const auto_join_entry& e : t.entries) c.core.auto_joins.append_loaded(e);

        c.joiner.connect_startup_servers();

        std::vector<std::string> opened;
        for (const auto& s : c.core.manager.sessions())
            opened.push_back(s->identity().nick + "@" + s->server().server_name);
        EXPECT_EQ(opened, t.sessions);
        // A fresh generator is moved on by the expected number of draws, then both give their next
        // raw number. One draw too many or too few leaves the two out of step.
        mersenne_twister after(5489);
        for (int i = 0; i < t.draws; ++i) after.next(2);
        EXPECT_EQ(c.core.random.next(mersenne_twister::raw), after.next(mersenne_twister::raw)) << "draws taken";
    }
}

}  // namespace
