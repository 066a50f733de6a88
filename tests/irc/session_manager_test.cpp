// The session manager: starting and ending sessions, its settings and questions,
// identity changes, and what every session shows of the ignore list.

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace engine_test {
namespace {

// Starts, ends and questions sessions through core.manager and checks what its observers are told,
// what goes out on the wire and which lines reach the server windows. The log kept here turns each
// announcement into a string, so a test can compare number, order and session id at once.
// Observers are registered as plain pointers to locals of a test, while the manager belongs to the
// fixture and outlives them, so each one must be removed before the test body ends. The
// ignore-list tests register no observer and read the history of the server window instead.
struct manager_log : session_manager_observer {
    std::vector<std::string> events;
    void session_added(session& s) override { events.push_back("added " + std::to_string(s.id())); }
    void session_removed(session& s) override { events.push_back("removed " + std::to_string(s.id())); }
    void settings_changed() override { events.push_back("settings_changed"); }
};

using managing = session_fixture;

TEST_F(managing, AConnectionThatCannotStartIsAnnouncedAndTakenBack)
{
    manager_log log;
    core.manager.add_observer(&log);
    // With refuse set the link cannot even start, so connect has to undo the session it has just
    // announced.
    core.fake.refuse = true;
    EXPECT_FALSE(core.manager.connect(main_server, ann, ""));
    ASSERT_EQ(log.events.size(), 2u);
    // Cutting off "added " (6 characters) and "removed " (8) leaves the two ids, so this checks
    // that the session taken back is the one announced.
    EXPECT_EQ(log.events[0].substr(6), log.events[1].substr(8));
    EXPECT_EQ(log.events[0].substr(0, 6), "added ");
    EXPECT_TRUE(core.manager.sessions().empty());
    core.manager.remove_observer(&log);
}

TEST_F(managing, ARemovedSessionIsStillCountedWhenAnnounced)
{
    // The last removal while quitting must see exactly one session left.
    struct counter : session_manager_observer {
        session_manager* manager = nullptr;
        std::vector<std::size_t> counts;
        void session_removed(session& s) override
        {
            // The session being removed is still in the list here: with two open, the first
            // removal counts 2 and the second 1.
            counts.push_back(manager->sessions().size());
            EXPECT_TRUE(s.retired());
            // A second removal from inside the announcement changes nothing.
            manager->remove_session(s);
        }
    } seen;
    // Must be set before the first quit, because session_removed follows this pointer.
    seen.manager = &core.manager;
    session& first = open();
    session& second = open();
    core.manager.add_observer(&seen);
    first.quit(false);
    second.quit(false);
    // The nested remove_session calls announce nothing more, otherwise there would be more than
    // two counts.
    EXPECT_EQ(seen.counts, (std::vector<std::size_t>{2, 1}));
    EXPECT_TRUE(core.manager.sessions().empty());
    core.manager.remove_observer(&seen);
}

TEST_F(managing, OnlyANewTimeOutIsAnnounced)
{
    manager_log log;
    core.manager.add_observer(&log);
    session& s = open();
    // Opening the session was logged as "added", which must not be taken for an effect of
    // set_interval.
    log.events.clear();
    // 120 s is the value already in force, so setting it again counts as no change.
    core.manager.set_interval(120);
    EXPECT_TRUE(log.events.empty());
    core.manager.set_interval(300);
    EXPECT_EQ(log.events, (std::vector<std::string>{"settings_changed"}));
    // A session's interval is half the time-out in milliseconds: 300 s gives 150'000.
    EXPECT_EQ(s.interval(), 150'000u);
    core.manager.remove_observer(&log);
}

TEST_F(managing, CloseQuestionsStopAtTheFirstYes)
{
    struct answer : session_manager_observer {
        bool yes;
        int asked = 0;
        explicit answer(bool y) : yes(y) {}
        bool may_close_session(session&) override
        {
            ++asked;
            return yes;
        }
    } no(false), yes(true), also_yes(true);
    session& s = open();
    core.manager.add_observer(&no);
    core.manager.add_observer(&yes);
    core.manager.add_observer(&also_yes);
    // Observers are asked in the order they were added: the first says no, the second says yes and
    // ends the questions, the third is not reached.
    EXPECT_TRUE(core.manager.confirm_close_session(s));
    EXPECT_EQ(no.asked + yes.asked + also_yes.asked, 2);
    EXPECT_EQ(also_yes.asked, 0);
    core.manager.remove_observer(&no);
    core.manager.remove_observer(&yes);
    core.manager.remove_observer(&also_yes);
}

TEST_F(managing, SessionsShareTheNumbering)
{
    session& a = open_registered();
    session& b = open_registered();
    EXPECT_NE(a.id(), b.id());
    const int from_a = a.next_message_id();
    const int from_b = b.next_message_id();
    // Holds only while nothing else takes a number between the two calls, since both sessions draw
    // from one counter.
    EXPECT_EQ(from_b, from_a + 1);
    EXPECT_NE(a.get_server_target(false)->id(), b.get_server_target(false)->id());
}

TEST_F(managing, ARenamedIdentityRenamesTheSessionsThatUseIt)
{
    const identity bob = make_identity("Bob", "Bob B", "bob@b", false, {"Bob_"});
    // The reference to the stored identity is kept because modify is told which entry to change by
    // it.
    identity& stored = core.identities.add(bob);
    session& as_bob = open(bob);
    core.fake.establish(as_bob.server_connection());
    receive(as_bob, ":irc.test 001 Bob :Welcome\r\n");
    session& as_alternate = open(bob);
    core.fake.establish(as_alternate.server_connection());
    receive(as_alternate, ":irc.test 001 Bob_ :Welcome\r\n");
    session& other = open_registered();

    // A copy is edited, so that the old nick is still in the stored identity when modify compares
    // or replaces it.
    identity renamed = stored;
    renamed.nick = "Robert";
    renamed.name = "Robert B";
    core.identities.modify(stored, renamed);

    // This session was using the old main nick, so it asks the server for the new one; its own
    // nick stays "Bob" until the server confirms.
    EXPECT_EQ(wire(as_bob).sent_lines().back(), "NICK Robert");
    EXPECT_EQ(as_bob.nick(), "Bob");
    EXPECT_EQ(as_bob.identity().name, "Robert B");
    // The last line sent is still the one from logging in, so no NICK followed: a session on an
    // alternate nick keeps it, though its identity is updated.
    EXPECT_EQ(wire(as_alternate).sent_lines().back(), "USER bob 0 * :Bob B");
    EXPECT_EQ(as_alternate.identity().nick, "Robert");
    EXPECT_EQ(other.identity().nick, "Ann");
}

TEST_F(managing, IgnoreEntriesShowInTheServerWindowsOfTheirServer)
{
    session& one = open_registered();
    session& two = open_registered();
    // Changed only now, so that the third session alone belongs to another group.
    main_server = make_server("Elsewhere", "X", "x.test", 6667);
    session& elsewhere = open_registered();

    hostmask troll(casemapping_rfc1459);
    troll.nick = "troll";
    // The "*" stands for every server of the group, so both "Net" sessions show the line and the
    // third still ends with its welcome.
    core.ignores.add({"Net", "*"}, troll);
    EXPECT_EQ(history_texts(*one.get_server_target(false)).back(), "Ignoring troll!*@*");
    EXPECT_EQ(history_texts(*two.get_server_target(false)).back(), "Ignoring troll!*@*");
    EXPECT_EQ(history_texts(*elsewhere.get_server_target(false)).back(), "Welcome");

    core.ignores.remove_matching({"Net", "*"}, troll);
    EXPECT_EQ(history_texts(*one.get_server_target(false)).back(), "No longer ignoring troll!*@*");
}

// While the lists change, a session notes what came and went for its server
// and shows it when the change has settled: one line each way, and nothing
// for an entry that went and came back.
TEST_F(managing, OneChangeOfTheIgnoreListIsOneLineEachWay)
{
    session& one = open_registered();
    // Reads the history anew at each call, so counts taken before and after a change can be
    // compared.
    const auto lines = [&] { return history_texts(*one.get_server_target(false)); };
    const auto mask = [](const char* nick) {
        hostmask m(casemapping_rfc1459);
        m.nick = nick;
        return m;
    };
    core.ignores.add({"Net", "*"}, mask("kept"));
    const std::size_t before = lines().size();

    core.list_changing = true;
    for (const char* nick : {"a", "b", "c"}) core.ignores.add({"Net", "*"}, mask(nick));
    // Belongs to another group, so the line below says 3 and not 4.
    core.ignores.add({"Elsewhere", "*"}, mask("d"));
    core.ignores.remove_matching({"Net", "*"}, mask("kept"));
    core.ignores.add({"Net", "*"}, mask("kept"));  // taken back
    EXPECT_EQ(lines().size(), before) << "nothing before the change settles";
    core.list_changing = false;
    // The flag is cleared before this call in both rounds: the change has to be over when the
    // notes are shown.
    core.manager.show_list_changes();
    ASSERT_EQ(lines().size(), before + 1);
    EXPECT_EQ(lines().back(), "Ignoring 3 more");

    core.list_changing = true;
    for (const char* nick : {"a", "b"}) core.ignores.remove_matching({"Net", "*"}, mask(nick));
    core.list_changing = false;
    core.manager.show_list_changes();
    EXPECT_EQ(lines().back(), "No longer ignoring 2");
    // Showing the notes uses them up, so a second call has nothing to tell.
    core.manager.show_list_changes();
    EXPECT_EQ(lines().back(), "No longer ignoring 2") << "told once";
}

}  // namespace
}  // namespace engine_test
