// When the notify monitor tells its listeners, on sessions of the engine's fake link.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "model/notify_monitor.h"
#include "support/thread_cpu_time.h"

namespace engine_test {
namespace {

notify_entry entry(const std::string& mask_text, const std::string& channel, std::int32_t event,
                   std::int32_t action = notify_action_tray)
{
    notify_entry e;
    e.server = {"Net", "*"};
    e.user = hostmask::from_text(mask_text, casemapping_rfc1459);
    e.channel = channel;
    e.event = event;
    e.action = action;
    return e;
}

// The application's side: every match as "<entry position> <kind> <nick>", and
// for popup entries a handle, as the shell keeps one for an open popup.
class recorder final : public notify_listener {
public:
    recorder(notify_monitor& monitor, notify_list& list) : monitor_(monitor), list_(list)
    {
        monitor_.add_observer(this);
    }
    ~recorder() { monitor_.remove_observer(this); }

    counted_ptr<notify_listener_handle> matched(notify_entry& e, const notify_match& match, message_kind kind) override
    {
        int position = 0;
        for (const auto& held : list_.entries()) {
            if (held.get() == &e) break;
            ++position;
        }
        heard.push_back(std::to_string(position) + " " + message_kind_word(kind) + " " + match.nick);
        if (e.action != notify_action_popup) return {};
        counted_ptr<notify_listener_handle> handle(
            new notify_listener_handle(&monitor_, list_.find_entry(e), match.nick, kind));
        popups.push_back(handle);
        if (popups_fail) handle->unsubscribe();  // the popup went at once, as a window that could not open
        return handle;
    }

    std::vector<std::string> heard;
    std::vector<counted_ptr<notify_listener_handle>> popups;
    bool popups_fail = false;

private:
    notify_monitor& monitor_;
    notify_list& list_;
};

// Ann on Net/Main, in #a with bob and in #b with carol, with a private chat with
// bob; nothing active.
class monitor_world {
public:
    monitor_world()
    {
        core.manager.connect(make_server("Net", "Main", "irc.test", 6667), make_identity("Ann", "Ann", "ann@x", false),
                             "");
        s = core.manager.sessions().back().get();
        core.fake.establish(s->server_connection());
        receive(":irc.test 001 Ann :Welcome");
        receive(":Ann!ann@home JOIN #a");
        receive(":irc.test 353 Ann = #a :Ann bob");
        receive(":Ann!ann@home JOIN #b");
        receive(":irc.test 353 Ann = #b :Ann carol");
        s->get_target("bob", true, false);
        look_at("");
    }

    void receive(const std::string& line) { core.fake.receive(s->server_connection(), line + "\r\n"); }

    // "": no window; "server": the server window; else the target of that name.
    void look_at(const std::string& name)
    {
        if (name.empty())
            core.manager.set_last_activated(nullptr);
        else if (name == "server")
            s->get_server_target(false)->activate();
        else
            s->find_target(name)->activate();
    }

    status_texts texts;
    test_core core;
    notify_monitor monitor{core.manager, core.notifies, core.ignores};
    recorder listener{monitor, core.notifies};
    session* s = nullptr;
};

TEST(NotifyMonitor, WhatFiresAndWhatIsHeldBack)
{
    struct monitor_case {
        const char* what;
        std::vector<notify_entry> entries;
        std::string looking_at;
        bool ignore_bob;
        std::vector<std::string> lines;
        std::vector<std::string> heard;
    };
    const std::int32_t all = notify_event_message | notify_event_join | notify_event_part;
    const monitor_case cases[] = {
        {"the client's own doings", {entry("*", "*", all)}, "", false,
         {":Ann!ann@home PRIVMSG #a :hi", ":Ann!ann@home PART #b"}, {}},
        {"the nick in use", {entry("*", "*", all)}, "", false,
         {":Ann!ann@home NICK Ann_", ":Ann_!ann@home PART #b"}, {}},
        {"no sender", {entry("*", "*", all)}, "", false, {"PRIVMSG #a :hi"}, {}},
        {"a sender read as another user", {entry("bob", "*", all)}, "", false,
         {":#bob!b@h JOIN #b", ":@bob!b@h PRIVMSG Ann :hi", ":0!bob@h NOTICE Ann :hey"}, {}},
        {"channel text while looking at it", {entry("bob", "*", notify_event_message)}, "#a", false,
         {":bob!b@h PRIVMSG #a :hi"}, {}},
        {"channel text while looking at another", {entry("bob", "*", notify_event_message)}, "#b", false,
         {":bob!b@h PRIVMSG #a :hi"}, {"0 PRIVMSG bob"}},
        {"private text in its window", {entry("bob", "*", notify_event_message)}, "bob", false,
         {":bob!b@h PRIVMSG Ann :psst"}, {}},
        {"private text elsewhere", {entry("bob", "*", notify_event_message)}, "#a", false,
         {":bob!b@h PRIVMSG Ann :psst"}, {"0 PRIVMSG bob"}},
        {"a notice while looking at a channel with the sender", {entry("bob", "*", notify_event_message)}, "#a",
         false, {":bob!b@h NOTICE Ann :hey"}, {}},
        {"a notice while looking at one without", {entry("bob", "*", notify_event_message)}, "#b", false,
         {":bob!b@h NOTICE Ann :hey"}, {"0 NOTICE bob"}},
        {"an ignored sender's words", {entry("bob", "*", all)}, "", true,
         {":bob!b@h PRIVMSG #a :hi", ":bob!b@h NOTICE Ann :hey"}, {}},
        {"an ignored sender's comings and goings", {entry("bob", "*", all)}, "", true,
         {":bob!b@h JOIN #b", ":bob!b@h PART #b", ":bob!b@h QUIT :bye"},
         {"0 JOIN bob", "0 PART bob", "0 QUIT bob", "0 QUIT bob"}},
        {"a join of interest, looking elsewhere",
         {entry("bob", "*", notify_event_join), entry("bob", "*", notify_event_message),
          entry("bob", "*", notify_event_part)},
         "#a", false, {":bob!b@h JOIN #b"}, {"0 JOIN bob"}},
        {"a join while looking at its channel", {entry("bob", "*", notify_event_join)}, "#b", false,
         {":bob!b@h JOIN #b"}, {}},
        {"~ until the user shares a channel", {entry("eve", "~", all)}, "", false,
         {":eve!e@h PRIVMSG Ann :1", ":eve!e@h JOIN #b", ":eve!e@h PRIVMSG Ann :2"}, {"0 PRIVMSG eve"}},
        {"a quit under #a and under *", {entry("bob", "#a", notify_event_part), entry("*", "*", notify_event_part)},
         "server", false, {":bob!b@h QUIT :bye"}, {"0 QUIT bob", "1 QUIT bob", "0 QUIT bob", "1 QUIT bob"}},
        {"a quit under a channel the user was not in", {entry("carol", "#a", notify_event_part)}, "server", false,
         {":carol!c@h QUIT :bye"}, {}},
        {"a quit seen in the window looked at", {entry("*", "*", notify_event_part)}, "#a", false,
         {":bob!b@h QUIT :bye"}, {}},
        {"a quit under ~", {entry("*", "~", notify_event_part)}, "", false, {":carol!c@h QUIT :bye"}, {}},
        {"two entries, in list order", {entry("bob", "*", notify_event_message), entry("*!*@h", "#a", notify_event_message)},
         "#b", false, {":bob!b@h PRIVMSG #a :hi"}, {"0 PRIVMSG bob", "1 PRIVMSG bob"}},
    };
    for (const monitor_case& c : cases) {
        SCOPED_TRACE(c.what);
        monitor_world world;
        for (const notify_entry& e : c.entries) world.core.notifies.add_entry(e);
        if (c.ignore_bob) world.core.ignores.add({"Net", "*"}, hostmask::from_text("bob", casemapping_rfc1459));
        world.look_at(c.looking_at);
        for (const std::string& line : c.lines) world.receive(line);
        EXPECT_EQ(world.listener.heard, c.heard);
    }
}

TEST(NotifyMonitor, AnOpenPopupSilencesTheSameEventOfTheSameUser)
{
    monitor_world world;
    world.core.notifies.add_entry(entry("bob", "*", notify_event_join | notify_event_part, notify_action_popup));
    world.core.notifies.add_entry(entry("*!*@h", "#b", notify_event_join, notify_action_sound));
    std::vector<std::string>& heard = world.listener.heard;

    world.receive(":bob!b@h JOIN #b");
    EXPECT_EQ(heard, (std::vector<std::string>{"0 JOIN bob", "1 JOIN bob"}));
    ASSERT_EQ(world.monitor.handles().size(), 1u);
    const counted_ptr<notify_listener_handle> join_popup = world.listener.popups.front();
    EXPECT_EQ(join_popup->entry.get(), world.core.notifies.entries().front().get());

    heard.clear();
    world.receive(":bob!b@h PART #b");
    world.receive(":BOB!b@h JOIN #b");
    EXPECT_EQ(heard, (std::vector<std::string>{"0 PART bob"})) << "the join popup holds back the sound too";

    join_popup->unsubscribe();
    join_popup->unsubscribe();
    EXPECT_EQ(world.monitor.handles().size(), 1u) << "the part popup stays";
    heard.clear();
    world.receive(":bob!b@h PART #b");
    world.receive(":bob!b@h JOIN #b");
    EXPECT_EQ(heard, (std::vector<std::string>{"0 JOIN bob", "1 JOIN bob"}));
}

TEST(NotifyMonitor, APopupGoneBeforeItsHandleCameBackHoldsNothingBack)
{
    monitor_world world;
    world.core.notifies.add_entry(entry("bob", "*", notify_event_join, notify_action_popup));
    world.listener.popups_fail = true;

    world.receive(":bob!b@h JOIN #b");
    world.receive(":bob!b@h PART #b");
    world.receive(":bob!b@h JOIN #b");
    EXPECT_EQ(world.listener.heard, (std::vector<std::string>{"0 JOIN bob", "0 JOIN bob"}));
    EXPECT_TRUE(world.monitor.handles().empty());
}

TEST(NotifyMonitor, HandlesOutliveTheMonitorQuietly)
{
    status_texts texts;
    test_core core;
    core.notifies.add_entry(entry("bob", "*", notify_event_join, notify_action_popup));
    counted_ptr<notify_listener_handle> popup;
    {
        notify_monitor monitor(core.manager, core.notifies, core.ignores);
        recorder listener(monitor, core.notifies);
        core.manager.connect(make_server("Net", "Main", "irc.test", 6667), make_identity("Ann", "Ann", "", false), "");
        session& s = *core.manager.sessions().back();
        core.fake.establish(s.server_connection());
        core.fake.receive(s.server_connection(), ":irc.test 001 Ann :Hi\r\n:Ann!a@h JOIN #a\r\n");
        core.manager.set_last_activated(nullptr);
        core.fake.receive(s.server_connection(), ":bob!b@h JOIN #a\r\n");
        ASSERT_EQ(listener.popups.size(), 1u);
        popup = listener.popups.front();
        // A session that ends takes its windows along while the monitor lives on.
        s.quit(false);
        EXPECT_TRUE(core.manager.sessions().empty());
    }
    EXPECT_EQ(popup->monitor, nullptr);
    popup->unsubscribe();
    EXPECT_EQ(popup.use_count(), 1);
    EXPECT_EQ(popup->entry->user.nick, "bob");
}

// A registered session holding that many private chats, the monitor watching.
struct held_conversations {
    explicit held_conversations(int conversations)
    {
        core.manager.connect(make_server("Net", "Main", "irc.test", 6667), make_identity("Ann", "Ann", "", false), "");
        s = core.manager.sessions().back().get();
        core.fake.establish(s->server_connection());
        core.fake.receive(s->server_connection(), ":irc.test 001 Ann :Hi\r\n");
        for (int i = 0; i < conversations; ++i) s->get_target("user" + std::to_string(i), true, true);
    }

    test_core core;
    notify_monitor monitor{core.manager, core.notifies, core.ignores};
    session* s = nullptr;
};

// The processor seconds it takes to close `total` private chats held `each` to
// a session, each session in a client core of its own.
double seconds_to_close(int total, int each)
{
    status_texts texts;
    std::vector<std::unique_ptr<held_conversations>> held;
    for (int made = 0; made < total; made += each) held.push_back(std::make_unique<held_conversations>(each));
    const double start = test_support::thread_cpu_seconds();
    for (const auto& h : held) h->s->close_conversations();
    return test_support::thread_cpu_seconds() - start;
}

TEST(NotifyMonitor, ThousandsOfConversationsLeaveEachAtTheCostOfOne)
{
    // At the end of the program every conversation leaves on its own: each
    // must cost the same however many are held (a walk of those left made
    // 10,000 take seconds). The same number of conversations closes in one
    // session and in sessions of a thousand, on the processor time they take,
    // which other work on the machine leaves alone; each keeps its quickest
    // try. A walk makes the one session several times slower, the caches of
    // its larger set far less.
    const int total = 16000;
    const int few = 1000;
    double in_few = 1e9;
    double in_one = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt) {
        in_few = std::min(in_few, seconds_to_close(total, few));
        in_one = std::min(in_one, seconds_to_close(total, total));
    }
    std::printf("%d conversations closed in %.0f ms held %d to a session, %.0f ms held in one\n", total,
                in_few * 1e3, few, in_one * 1e3);
    // Windows counts a thread's time in ticks of some 16 ms: a few ticks are
    // no difference.
    const double ticks = 0.05;
    EXPECT_LT(in_one, 4 * in_few + ticks);
}

}  // namespace
}  // namespace engine_test
