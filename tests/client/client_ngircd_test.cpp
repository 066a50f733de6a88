// The whole client against a real IRC server: sessions register, are killed by
// an operator, reconnect and register again, typing their scripts and
// joining; users who join the client's channel get their auto-modes, and a
// watched one is announced; one client sends another a file over DCC.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "foundation/timer.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "model/dcc_offer.h"
#include "model/notify_monitor.h"
#include "client/stand_ins.h"
#include "services/dcc_manager.h"
#include "support/loopback.h"
#include "support/ngircd_server.h"
#include "support/patience.h"
#include "support/poll_until.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// Counts rather than flags, so a test can tell the second registration from the first. The session
// is given the address of this object, so it has to be removed as an observer before it goes out
// of scope.
struct session_events : session_observer {
    int registered_count = 0;
    int disconnected_count = 0;
    void registered(session&) override { ++registered_count; }
    void disconnected(session&) override { ++disconnected_count; }
};

// The JOINs a session sends, and its registrations.
struct join_log : session_observer {
    int registered_count = 0;
    std::vector<std::string> joins;
    void registered(session&) override { ++registered_count; }
    void message_sent(session&, irc_message& m) override
    {
        // Keeps just the first parameter, the channel, so an entry reads "JOIN #b". The call to
        // front() relies on a JOIN having at least one parameter.
        if (m.kind == message_kinds::join) joins.push_back("JOIN " + m.params.front());
    }
};

// A case-sensitive substring search through the target's history. It does not say when the text
// came, so a text already there from an earlier step satisfies it at once; an empty history gives
// false.
bool shows(const chat_target& target, const std::string& part)
{
    for (const irc_message& m : target.history())
        if (m.text.find(part) != std::string::npos) return true;
    return false;
}

// An operator on a plain blocking socket: the test's second client.
class operator_client {
public:
    explicit operator_client(std::uint16_t port) : socket_(test_support::connect_loopback(port)) {}

    // IRC ends each message with CR LF, so callers pass the bare line.
    bool send(const std::string& line) { return test_support::send_all(socket_.get(), line + "\r\n"); }

    // Reads lines until one contains `part`.
    bool wait_for(const std::string& part)
    {
        // Lines read on the way are dropped, the matching one included, so waits have to follow
        // the order of the server's replies. The call blocks without serving the client under
        // test, so it suits replies that do not depend on that client.
        std::string line;
        while (test_support::read_line(socket_.get(), pending_, line, test_support::patience))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Reads the lines that have arrived, without waiting for more, and tells
    // whether any line read so far contains `part`; the client under test is
    // served between two calls.
    bool has_read(const std::string& part)
    {
        // Lines go into read_ and stay there, so a text that arrived while another was being
        // looked for is still found by a later call. Lines consumed by wait_for are not among
        // them.
        std::string line;
        while (test_support::read_line(socket_.get(), pending_, line, 1ms)) read_.push_back(line);
        return std::any_of(read_.begin(), read_.end(),
                           [&](const std::string& seen) { return seen.find(part) != std::string::npos; });
    }

private:
    socket_handle socket_;
    std::string pending_;
    std::vector<std::string> read_;
};

// ngircd, and the client with its stand-in shell (flood prevention on) and the
// server's entry in its server list.
class client_against_ngircd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the tests may take a
        // running server for granted. The start also has to come before the host and port are read
        // into the entry below.
        ASSERT_TRUE(ngircd.start()) << ngircd.failure();
        entry.server_group = "Local";
        entry.server_name = "ngircd";
        entry.host = ngircd.host();
        // Both ends of the range are the same port, which leaves the client one port to try.
        entry.port_ranges = {{ngircd.port(), ngircd.port()}};
        core.servers().push_back(entry);
    }

    // Runs the idle pass until the condition holds.
    bool idle(const std::function<bool()>& condition,
              std::chrono::milliseconds bound = test_support::patience)
    {
        // Timers are polled on each pass before the condition is tested, so whatever a due timer
        // sets off has already happened when the condition looks. Without this, waits that end on
        // a timer would run into the bound.
        return test_support::poll_until(core.sockets(), [&] {
            core.timers().poll();
            return condition();
        }, bound);
    }

    // Registers the second client under the nick and makes it an operator.
    bool log_in_operator(operator_client& op, const std::string& nick)
    {
        // The && chain makes each step wait for the one before. OPER is sent after 001, the
        // welcome that marks registration, and 381 confirms operator status. The spaces around the
        // numbers keep them from matching inside a longer word.
        return op.send("NICK " + nick) && op.send("USER op 0 * :Operator") && op.wait_for(" 001 ") &&
               op.send("OPER " + ngircd.config().oper_name + " " + ngircd.config().oper_password) &&
               op.wait_for(" 381 ");
    }

    // Members are built in this order and destroyed in reverse: the shell takes the core, so it
    // comes after it and goes first, and the server outlives both.
    test_support::ngircd_server ngircd;
    client_core core;
    stand_in_shell shell{core};
    server entry;
};

TEST_F(client_against_ngircd, IsKilledReconnectsAndRegistersAgain)
{
    identity tester;
    tester.nick = "qmtester";
    tester.name = "Quillmere Tester";
    tester.email = "qm@quillmere.test";
    ASSERT_TRUE(core.sessions().connect(entry, tester, ""));
    // The same session object is followed through the kill and the reconnection, so this reference
    // and the observer stay in use until the quit at the end.
    session& s = *core.sessions().sessions().back();
    session_events events;
    s.add_observer(&events);

    ASSERT_TRUE(idle([&] { return events.registered_count == 1; })) << ngircd.log();
    ASSERT_TRUE(idle([&] { return shows(*s.get_server_target(false), ngircd.config().motd); }));
    // Opened before the kill, so that the query's own history and online state can show afterwards
    // that the reconnection reached it.
    chat_target* query = s.get_target("friend", true, false);
    ASSERT_NE(query, nullptr);

    operator_client op(ngircd.port());
    ASSERT_TRUE(log_in_operator(op, "qmoper"));
    // A link that lasted no time: the reconnection first waits the disconnect
    // time-out, shortened here.
    core.sessions().set_interval(4);
    ASSERT_TRUE(op.send("KILL qmtester :test is over"));

    ASSERT_TRUE(idle([&] { return events.disconnected_count == 1; })) << ngircd.log();
    const server_target& main = *s.get_server_target(false);
    // Either wording passes, as the client may see the end of a killed link as a disconnection or
    // as a network error.
    EXPECT_TRUE(shows(main, "Disconnected from ngircd") || shows(main, "A network error occurred"));
    ASSERT_TRUE(idle([&] { return events.registered_count == 2; })) << ngircd.log();
    EXPECT_TRUE(shows(*query, "Reconnected to ngircd"));
    EXPECT_TRUE(query->online());
    EXPECT_EQ(s.nick(), "qmtester");
    // The reconnection reused the session instead of adding a second one to the list.
    EXPECT_EQ(core.sessions().sessions().size(), 1u);

    // The observer goes while the session still exists; once the list is empty, s must not be
    // used.
    s.remove_observer(&events);
    s.quit(true);
    EXPECT_TRUE(idle([&] { return core.sessions().sessions().empty(); }));
}

TEST_F(client_against_ngircd, TypesItsScriptsThenJoinsAfterEveryRegistration)
{
    // Another client holds the nick Bob, and is the operator who kills the session later.
    operator_client holder(ngircd.port());
    // Done before the client connects, so that the server refuses it "Bob" and it has to fall back
    // on its alternate, "Bob_".
    ASSERT_TRUE(log_in_operator(holder, "Bob"));

    identity bob;
    bob.nick = "Bob";
    bob.name = "Bob Tester";
    bob.email = "bob@quillmere.test";
    bob.alternate_nicks = {"Bob_"};
    core.identities().add(bob);
    // The script has two lines, one with a slash and one without, and both are expected to send a
    // JOIN. The next two entries must stay silent: one is disabled, the other differs from the
    // identity's nick in case. The match is on the identity's nick "Bob", although the session
    // ends up as "Bob_".
    core.connection_scripts().add({"Local", "*"}, "Bob", "join #b\r\n/join #c", true);
    core.connection_scripts().add({"Local", "*"}, "Bob", "join #disabled", false);
    core.connection_scripts().add({"Local", "*"}, "bob", "join #lower", true);
    // Both entries fit this server, one by name and one by the wildcard, so #a is requested twice
    // in the first log.
    core.auto_join_list().add({"Local", "ngircd"}, "Bob", "#a");
    core.auto_join_list().add({"Local", "*"}, "Bob", "#a");

    ASSERT_TRUE(core.sessions().connect(entry, core.identity_entries().front(), ""));
    session& s = *core.sessions().sessions().back();
    join_log log;
    s.add_observer(&log);
    const auto joined = [&] {
        const char* const channels[] = {"#a", "#b", "#c"};
        // Holding the channels is not enough: the second JOIN for #a adds no channel and could
        // still be queued, so the queue has to be empty too.
        return s.send_queue().empty() && std::all_of(std::begin(channels), std::end(channels),
                                                      [&](const char* name) { return s.has_target(name); });
    };

    ASSERT_TRUE(idle([&] { return log.registered_count == 1 && joined(); })) << ngircd.log();
    EXPECT_EQ(s.nick(), "Bob_");
    // The order matters: the script's two lines come first, then the two auto-join entries.
    EXPECT_EQ(log.joins, (std::vector<std::string>{"JOIN #b", "JOIN #c", "JOIN #a", "JOIN #a"}));

    // After the reconnection the scripts run again; the session rejoins what it
    // holds, and the auto-join entries add nothing to that.
    log.joins.clear();
    core.sessions().set_interval(4);  // the wait after a link that lasted no time
    ASSERT_TRUE(holder.send("KILL Bob_ :once more"));
    // Waits on the number of JOINs, because the session keeps its channels across the link and
    // joined() could hold too early. With >= 5, a surplus JOIN still ends the wait and then fails
    // the comparison below.
    ASSERT_TRUE(idle([&] { return log.registered_count == 2 && s.send_queue().empty() && log.joins.size() >= 5; }))
        << ngircd.log();
    // The first two come from the script and the last three are the rejoin, where #a appears once
    // because it is held once.
    EXPECT_EQ(log.joins, (std::vector<std::string>{"JOIN #b", "JOIN #c", "JOIN #a", "JOIN #b", "JOIN #c"}));

    s.remove_observer(&log);
    s.quit(true);
    EXPECT_TRUE(idle([&] { return core.sessions().sessions().empty(); }));
}

// The client as qmtester in #c, which it opened and so holds operator status in.
class client_in_channel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ngircd.start()) << ngircd.failure();
        entry.server_group = "Local";
        entry.server_name = "ngircd";
        entry.host = ngircd.host();
        entry.port_ranges = {{ngircd.port(), ngircd.port()}};
        identity tester;
        tester.nick = "qmtester";
        tester.email = "qm@quillmere.test";
        ASSERT_TRUE(core.sessions().connect(entry, tester, ""));
        // A plain pointer into the session list, which keeps ownership.
        s = core.sessions().sessions().back().get();
        ASSERT_TRUE(serve_until([&] { return s->registered(); })) << ngircd.log();
        s->get_server_target(false)->process_input("/join #c", false);
        ASSERT_TRUE(serve_until([&] { return s->find_target("#c") != nullptr; })) << ngircd.log();
    }

    bool serve_until(const std::function<bool()>& condition)
    {
        // Unlike idle in the other fixture, this polls no timers; the shell below is set up with
        // FloodPrevention off.
        return test_support::poll_until(core.sockets(), condition);
    }

    // Another user, registered.
    std::unique_ptr<operator_client> user(const std::string& nick)
    {
        auto other = std::make_unique<operator_client>(ngircd.port());
        // EXPECT is used because ASSERT needs a function returning void. The caller therefore gets
        // a non-null connection even when registration failed, with the failure already recorded.
        EXPECT_TRUE(other->send("NICK " + nick) && other->send("USER " + nick + " 0 * :" + nick));
        EXPECT_TRUE(other->wait_for(" 001 "));
        return other;
    }

    test_support::ngircd_server ngircd;
    client_core core;
    stand_in_shell shell{core, [] {
                             settings options;
                             options.FloodPrevention = false;
                             return options;
                         }()};
    server entry;
    session* s = nullptr;
};

TEST_F(client_in_channel, JoiningUsersGetTheirAutoModes)
{
    core.auto_mode_list().add({"Local", "*"}, read_stored_mask("bob"), "#c", auto_mode_type::op, "");
    // The entry says "#C" while the channel is #c, so this also checks that channel names are
    // compared without regard to case.
    core.auto_mode_list().add({"Local", "*"}, read_stored_mask("eve"), "#C", auto_mode_type::ban_kick, "go away");

    const auto bob = user("bob");
    ASSERT_TRUE(bob->send("JOIN #c"));
    // The client has to be served to answer the JOIN. A blocking wait_for would stop the very
    // thread that must send the MODE, hence has_read inside serve_until.
    EXPECT_TRUE(serve_until([&] { return bob->has_read("MODE #c +o bob"); })) << ngircd.log();

    const auto eve = user("eve");
    ASSERT_TRUE(eve->send("JOIN #c"));
    // Matches just the start of the mask: nick and user are wildcards, and the host that follows
    // is left open.
    EXPECT_TRUE(serve_until([&] { return eve->has_read("MODE #c +b *!*@"); })) << ngircd.log();
    EXPECT_TRUE(serve_until([&] { return eve->has_read("KICK #c eve :go away"); })) << ngircd.log();
}

TEST_F(client_in_channel, AWatchedUserJoiningIsAnnouncedOnce)
{
    struct application final : client_core_observer {
        client_core* core = nullptr;
        std::vector<std::string> matches;
        void notify_matched(notify_match_record& r) override
        {
            // One entry for each announcement, such as "bob JOIN", so a repeated one would make
            // the vector differ from the expected single element.
            matches.push_back(r.match->nick + " " + message_kind_word(r.kind));
            r.handle = counted_ptr<notify_listener_handle>(new notify_listener_handle(
                &core->notify_monitor(), core->notify_list().find_entry(*r.entry), r.match->nick, r.kind));
        }
    } app;
    app.core = &core;
    core.add_observer(static_cast<client_core_observer*>(&app));
    notify_entry watched;
    watched.server = {"Local", "*"};
    watched.user = read_stored_mask("bob");
    watched.action = notify_action_popup;
    core.notify_list().add_entry(watched);
    s->get_server_target(false)->activate();

    const auto bob = user("bob");
    ASSERT_TRUE(bob->send("JOIN #c"));
    ASSERT_TRUE(serve_until([&] { return s->find_target("#c")->has_member("bob"); })) << ngircd.log();
    EXPECT_EQ(app.matches, std::vector<std::string>{"bob JOIN"});
    ASSERT_EQ(core.notify_monitor().handles().size(), 1u);
    // Unsubscribing takes the handle out of the monitor's list, as the next check shows, so the
    // reference from front() is not to be kept past this call.
    core.notify_monitor().handles().front()->unsubscribe();
    EXPECT_TRUE(core.notify_monitor().handles().empty());
    core.remove_observer(static_cast<client_core_observer*>(&app));
}

// The application's side of DCC: offers it was told of, and how each transfer closed.
struct dcc_watch : client_core_observer, dcc_manager_observer, dcc_transfer_observer {
    explicit dcc_watch(client_core& c) : core(c)
    {
        core.add_observer(static_cast<client_core_observer*>(this));
        core.dcc().add_observer(this);
    }
    ~dcc_watch()
    {
        core.dcc().remove_observer(this);
        core.remove_observer(static_cast<client_core_observer*>(this));
    }
    // Stores a copy, so the test can read the offer after the callback has returned.
    void dcc_offer_received(dcc_offer& offer) override { offers.push_back(offer); }
    void transfer_added(dcc_transfer& t) override
    {
        // Transfers of the offer kind are not watched, so `ended` holds results of the file
        // transfers alone.
        if (t.kind() != dcc_transfer_kind::offer) t.add_observer(this);
    }
    void transfer_removed(dcc_transfer&) override {}
    // Failures share the list with normal closes, so one failure is enough to break the comparison
    // with the expected single entry.
    void transfer_failed(dcc_transfer&, const std::string& text) override { ended.push_back("failed: " + text); }
    void started(dcc_transfer&) override {}
    void closed(dcc_transfer& t) override
    {
        // Bytes done over size: a transfer cut off halfway through 1048576 bytes would read
        // "524288/1048576".
        ended.push_back(std::to_string(t.bytes_done()) + "/" + std::to_string(t.size()));
        t.remove_observer(this);
    }

    client_core& core;
    std::vector<dcc_offer> offers;
    std::vector<std::string> ended;
};

TEST_F(client_against_ngircd, OneClientSendsAnotherAFile)
{
    client_core other;
    stand_in_shell other_shell(other);
    other.servers().push_back(entry);
    core.dcc().set_base_port(test_support::free_loopback_port());
    // Declared after both cores, so the watchers are destroyed first and their destructors can
    // still unregister.
    dcc_watch ann(core), bob(other);
    identity id;
    id.nick = "qmann";
    ASSERT_TRUE(core.sessions().connect(entry, id, ""));
    id.nick = "qmbob";
    ASSERT_TRUE(other.sessions().connect(entry, id, ""));
    session& to_ann = *core.sessions().sessions().back();
    session& to_bob = *other.sessions().sessions().back();
    // Both clients' idle passes, in turn, until the condition holds. The bound is
    // for a machine loaded far beyond its processors: the test ends on the event.
    const auto serve_both = [&](const std::function<bool()>& condition) {
        // idle serves the first client, and the condition passed to it serves the second. Both
        // must run in one loop, since each end of the transfer waits on the other.
        return idle([&] {
            other.sockets().poll(10);
            other.timers().poll();
            return condition();
        }, 120s);
    };
    ASSERT_TRUE(serve_both([&] { return to_ann.registered() && to_bob.registered(); })) << ngircd.log();

    temp_folder sent, received;
    std::string content(1 << 20, '\0');
    // The values run through 0 to 252 and repeat every 253 bytes: 0, 31, 62, and at index 9, 279 %
    // 253 = 26. That period does not divide a power-of-two block, so a lost or swapped block shows
    // up, and the CR, LF and zero bytes would reveal text conversion.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 % 253);
    ASSERT_TRUE(rewrite_stored_file(sent.path() + L"report.bin", content));
    std::string path = utf16_to_utf8(sent.path() + L"report.bin");
    std::replace(path.begin(), path.end(), '\\', '/');
    ASSERT_TRUE(core.dcc().send_file(to_ann, "qmbob", path, "report.bin"));

    ASSERT_TRUE(serve_both([&] { return !bob.offers.empty(); })) << ngircd.log();
    // Refers into the vector, so it holds as long as no further offer is pushed.
    const dcc_offer& offer = bob.offers.front();
    EXPECT_EQ(offer.file_name, "report.bin");
    EXPECT_EQ(offer.size, content.size());
    // Plain concatenation, which relies on the folder's path ending in a separator, as the
    // report.bin paths do.
    const std::string target = utf16_to_utf8(received.path()) + proposed_file_name(offer);
    ASSERT_TRUE(other.dcc().receive_file(offer.address, offer.port, target, offer.size));
    ASSERT_TRUE(serve_both([&] { return core.dcc().transfers().empty() && other.dcc().transfers().empty(); }));

    const std::string whole = "1048576/1048576";
    EXPECT_EQ(ann.ended, std::vector<std::string>{whole});
    EXPECT_EQ(bob.ended, std::vector<std::string>{whole});
    std::string arrived;
    ASSERT_TRUE(read_stored_file(received.path() + L"report.bin", arrived));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of a megabyte
    // each.
    EXPECT_TRUE(arrived == content);
    // The listing must be exactly this one name, so a leftover partial or temporary file would
    // fail it.
    EXPECT_EQ(folder_listing(received.path()), L"report.bin;");
}

}  // namespace
