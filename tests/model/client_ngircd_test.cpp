// The whole client against a real IRC server: a session registers, is killed by
// an operator, reconnects at once and registers again; users who join the
// client's channel get their auto-modes, and a watched one is announced.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/timer.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/client_core.h"
#include "model/notify_monitor.h"
#include "model/stand_ins.h"
#include "support/loopback.h"
#include "support/ngircd_server.h"
#include "support/poll_until.h"

namespace {

using namespace std::chrono_literals;

struct session_events : session_observer {
    int registered_count = 0;
    int disconnected_count = 0;
    void registered(session&) override { ++registered_count; }
    void disconnected(session&) override { ++disconnected_count; }
};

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

    bool send(const std::string& line) { return test_support::send_all(socket_.get(), line + "\r\n"); }

    // Reads lines until one contains `part`.
    bool wait_for(const std::string& part)
    {
        std::string line;
        while (test_support::read_line(socket_.get(), pending_, line, 10s))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Reads the lines that have arrived, without waiting for more, and tells
    // whether any line read so far contains `part`; the client under test is
    // served between two calls.
    bool has_read(const std::string& part)
    {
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

TEST(client_against_ngircd, IsKilledReconnectsAndRegistersAgain)
{
    test_support::ngircd_server ngircd;
    ASSERT_TRUE(ngircd.start()) << ngircd.failure();

    client_core core;
    stand_in_shell shell(core);
    server entry;
    entry.server_group = "Local";
    entry.server_name = "ngircd";
    entry.host = ngircd.host();
    entry.port_ranges = {{ngircd.port(), ngircd.port()}};
    core.servers().push_back(entry);

    identity tester;
    tester.nick = "qmtester";
    tester.name = "Quillmere Tester";
    tester.email = "qm@quillmere.test";
    ASSERT_TRUE(core.sessions().connect(entry, tester, ""));
    session& s = *core.sessions().sessions().back();
    session_events events;
    s.add_observer(&events);
    const auto idle = [&](auto condition) {
        return test_support::poll_until(core.sockets(), [&] {
            core.timers().poll();
            return condition();
        }, 15s);
    };

    ASSERT_TRUE(idle([&] { return events.registered_count == 1; })) << ngircd.log();
    ASSERT_TRUE(idle([&] { return shows(*s.get_server_target(false), ngircd.config().motd); }));
    chat_target* query = s.get_target("friend", true, false);
    ASSERT_NE(query, nullptr);

    operator_client op(ngircd.port());
    ASSERT_TRUE(op.send("NICK qmoper") && op.send("USER op 0 * :Operator"));
    ASSERT_TRUE(op.wait_for(" 001 "));
    ASSERT_TRUE(op.send("OPER " + ngircd.config().oper_name + " " + ngircd.config().oper_password));
    ASSERT_TRUE(op.wait_for(" 381 "));
    ASSERT_TRUE(op.send("KILL qmtester :test is over"));

    ASSERT_TRUE(idle([&] { return events.disconnected_count == 1; })) << ngircd.log();
    const server_target& main = *s.get_server_target(false);
    EXPECT_TRUE(shows(main, "Disconnected from ngircd") || shows(main, "A network error occurred"));
    ASSERT_TRUE(idle([&] { return events.registered_count == 2; })) << ngircd.log();
    EXPECT_TRUE(shows(*query, "Reconnected to ngircd"));
    EXPECT_TRUE(query->online());
    EXPECT_EQ(s.nick(), "qmtester");
    EXPECT_EQ(core.sessions().sessions().size(), 1u);

    s.remove_observer(&events);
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
        s = core.sessions().sessions().back().get();
        ASSERT_TRUE(serve_until([&] { return s->registered(); })) << ngircd.log();
        s->get_server_target(false)->process_input("/join #c", false);
        ASSERT_TRUE(serve_until([&] { return s->find_target("#c") != nullptr; })) << ngircd.log();
    }

    bool serve_until(const std::function<bool()>& condition)
    {
        return test_support::poll_until(core.sockets(), condition, 15s);
    }

    // Another user, registered.
    std::unique_ptr<operator_client> user(const std::string& nick)
    {
        auto other = std::make_unique<operator_client>(ngircd.port());
        EXPECT_TRUE(other->send("NICK " + nick) && other->send("USER " + nick + " 0 * :" + nick));
        EXPECT_TRUE(other->wait_for(" 001 "));
        return other;
    }

    test_support::ngircd_server ngircd;
    client_core core;
    stand_in_shell shell{core, [] {
                             stand_in_settings settings;
                             settings.flood_prevention = false;
                             return settings;
                         }()};
    server entry;
    session* s = nullptr;
};

TEST_F(client_in_channel, JoiningUsersGetTheirAutoModes)
{
    core.auto_mode_list().add({"Local", "*"}, read_stored_mask("bob"), "#c", auto_mode_type::op, "");
    core.auto_mode_list().add({"Local", "*"}, read_stored_mask("eve"), "#C", auto_mode_type::ban_kick, "go away");

    const auto bob = user("bob");
    ASSERT_TRUE(bob->send("JOIN #c"));
    EXPECT_TRUE(serve_until([&] { return bob->has_read("MODE #c +o bob"); })) << ngircd.log();

    const auto eve = user("eve");
    ASSERT_TRUE(eve->send("JOIN #c"));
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
    core.notify_monitor().handles().front()->unsubscribe();
    EXPECT_TRUE(core.notify_monitor().handles().empty());
    core.remove_observer(static_cast<client_core_observer*>(&app));
}

}  // namespace
