// The client core and the client model on the real socket manager, with a
// scripted loopback peer as the server.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/text_conversion.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/auto_join_list_file.h"
#include "client/client_core.h"
#include "model/connection_script_file.h"
#include "model/dcc_offer.h"
#include "model/identity_file.h"
#include "model/ignore_list_file.h"
#include "model/list_matching.h"
#include "services/favourite_list.h"
#include "services/macro_file.h"
#include "support/poll_until.h"
#include "support/scripted_peer.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using test_support::scripted_peer;

// The application's side, answering as each test sets it up.
struct application : client_core_observer {
    // Subscribed for its whole life, so the core must outlive it.
    explicit application(client_core& c) : core(c) { core.add_observer(static_cast<client_core_observer*>(this)); }
    ~application() { core.remove_observer(static_cast<client_core_observer*>(this)); }

    void password_needed(session& s) override
    {
        events.push_back("password_needed");
        // With no password set, the question goes unanswered and only the event is noted.
        if (!password.empty()) s.set_password(password);
    }
    void confirm_continue_connecting(session&, bool& stop_answer) override { stop_answer = stop; }
    // Answers through the reference parameters. The three tests of a refused nick differ in what
    // they set here: a new nick, a deferral, or neither.
    void nickname_rejected(session&, std::string& nick, bool& give_up, bool& deferred) override
    {
        events.push_back("nickname_rejected");
        nick = new_nick;
        give_up = giving_up;
        deferred = deferring;
    }
    void show_target(chat_target& t) override
    {
        // Notes whether the target is the core's current one at the moment of the call, which can
        // no longer be seen once the call has returned.
        events.push_back("show_target " + t.bare_name() + (core.current_target() == &t ? " (current)" : ""));
    }
    void channel_list_started(session&) override { events.push_back("channel_list_started"); }
    void is_utf8(chat_target&, bool& answer) override { answer = utf8; }
    // Stores a copy, so the tests can look at the offer after the call.
    void dcc_offer_received(dcc_offer& offer) override { offers.push_back(offer); }
    void macro_error(const macro_entry& m, int line, int code) override
    {
        macro_errors.push_back(m.name + " line " + std::to_string(line) + " code " + std::to_string(code));
    }
    void save_failed(const unsaved_file& file) override
    {
        // The path is the folder and the name joined with nothing between them, so data_folder has
        // to bring its own trailing separator.
        EXPECT_EQ(file.path, core.data_folder + file.name);
        events.push_back("save_failed " + file.name);
        // Throws only after the event is noted, so the report is still visible to the test.
        if (save_failed_throws) throw std::runtime_error("save_failed");
    }

    client_core& core;
    std::vector<std::string> events;
    std::string password;
    bool stop = false;
    std::string new_nick;
    bool giving_up = false;
    bool deferring = false;
    bool utf8 = false;
    bool save_failed_throws = false;
    std::vector<dcc_offer> offers;
    std::vector<std::string> macro_errors;
};

// The scripted servers address this user as "Ann", so the nick must match the one in their lines.
identity tester()
{
    identity id;
    id.nick = "Ann";
    id.email = "ann@example.org";
    return id;
}

class client : public ::testing::Test {
protected:
    // Connects to the loopback peer and returns the newest session, which is the last in the
    // manager's list. The manager owns it, so the pointer is good only until the session ends; a
    // refused connection gives null.
    session* open(std::uint16_t port, bool password_required = false)
    {
        server entry;
        entry.server_group = "Net";
        entry.server_name = "Peer";
        entry.host = "127.0.0.1";
        entry.port_ranges = {{port, port}};
        entry.password_required = password_required;
        if (!core.sessions().connect(entry, tester(), "")) return nullptr;
        return core.sessions().sessions().back().get();
    }

    // Runs the core's sockets until the condition holds. Traffic is handled only while this polls,
    // so conditions have to look at state that such traffic changes.
    bool wait(const std::function<bool()>& condition)
    {
        return test_support::poll_until(core.sockets(), condition);
    }

    // A fresh data folder for the core, removed after the test.
    const std::filesystem::path& use_data_folder()
    {
        // The clock's tick count makes the name differ between runs, so files left by an earlier
        // one are not picked up.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qm-model-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(folder_);
        // File names are appended directly to data_folder, hence the separator at the end.
        core.data_folder = folder_.string() + "\\";
        return folder_;
    }
    void TearDown() override
    {
        // The path stays empty in tests that did not ask for a folder, and then there is nothing
        // to remove.
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // A file that cannot be opened gives an empty string, so a missing file looks like an empty
    // one to the callers.
    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // An entry for the mask on every server of the group Net in the ignore and notify lists.
    void ignore_and_watch(const hostmask& mask)
    {
        core.ignore_list().add({"Net", "*"}, mask);
        notify_entry watched;
        watched.server = {"Net", "*"};
        watched.user = mask;
        core.notify_list().add_entry(watched);
    }

    // Declared before app, which subscribes to it on construction and unsubscribes on destruction;
    // the reverse order would leave app with a dead reference.
    client_core core;
    application app{core};

private:
    std::filesystem::path folder_;
};

TEST_F(client, TheHistoryLimitIsAnnouncedEvenWhenUnchanged)
{
    struct listener : client_core_option_observer {
        std::vector<int> values;
        void option_changed(int value) override { values.push_back(value); }
    } limit;
    core.add_observer(&limit);
    core.set_option_value(1000);
    // The same value again, so the second entry in the list can only come from an announcement
    // without a change.
    core.set_option_value(1000);
    EXPECT_EQ(limit.values, (std::vector<int>{1000, 1000}));
    EXPECT_EQ(core.option_value(), 1000);
    // The listener is local to the test while the core lives on in the fixture, so it has to leave
    // before the test returns.
    core.remove_observer(&limit);
}

TEST_F(client, NetworkErrorsFillTheTemplate)
{
    // The template is static and shared by every core, so it is put back at the end for later
    // tests.
    const std::string saved = client_core::network_error_template;
    client_core::network_error_template = "A network error occurred: %E%Code: %C%";
    // The template has no space between %E% and "Code", so the space comes from the filling: a
    // message brings one after itself, and an empty message brings none.
    EXPECT_EQ(core.format_network_error(10061, "Connection refused."),
              "A network error occurred: Connection refused. Code: 10061");
    EXPECT_EQ(core.format_network_error(10061, ""), "A network error occurred: Code: 10061");
    client_core::network_error_template = "%C% and %C%";
    // Each %C% is replaced, not just the first, and the sign of a negative code is kept.
    EXPECT_EQ(core.format_network_error(-5, "x"), "-5 and -5");
    client_core::network_error_template = saved;
}

TEST_F(client, ShowingAWindowNamesTheCurrentTargetForTheCallOnly)
{
    // Built directly on the core, not through its session manager. Creating Bob on it opens no
    // window, so the single event below comes from the explicit call.
    session detached(core);
    chat_target* bob = detached.get_target("Bob", true, false);
    ASSERT_NE(bob, nullptr);
    core.show_target_window(*bob);
    EXPECT_EQ(app.events, (std::vector<std::string>{"show_target Bob (current)"}));
    // The target is current only while the observers are being told; afterwards there is none
    // again.
    EXPECT_EQ(core.current_target(), nullptr);

    EXPECT_FALSE(core.is_utf8_target(*bob));
    // The answer is asked for at each call and not remembered, so changing it shows at once.
    app.utf8 = true;
    EXPECT_TRUE(core.is_utf8_target(*bob));
}

TEST_F(client, TheDefaultIdentityIsACopy)
{
    core.set_default_identity(tester());
    EXPECT_EQ(core.default_identity().nick, "Ann");
    // Hands the core its own default identity. This must work even if the argument refers to the
    // very object being replaced, so the fields may not be cleared before they are copied.
    core.set_default_identity(core.default_identity());
    EXPECT_EQ(core.default_identity().email, "ann@example.org");
}

TEST_F(client, EveryNewTargetGetsItsWindow)
{
    scripted_peer peer;
    peer.start();
    session* s = open(peer.port());
    ASSERT_NE(s, nullptr);
    s->get_target("Bob", true, false);
    s->get_target("#tea", true, false);
    // The server's own target comes first because connecting creates it. Each target is current
    // during its own event, and no target is current afterwards.
    EXPECT_EQ(app.events, (std::vector<std::string>{"show_target Peer (current)", "show_target Bob (current)",
                                                    "show_target #tea (current)"}));
    EXPECT_EQ(core.current_target(), nullptr);
}

TEST_F(client, APasswordAskedForGoesOutAtRegistration)
{
    scripted_peer peer;
    // Waiting for USER means that the whole registration has arrived, including whatever was sent
    // before it.
    peer.expect("USER");
    peer.start();
    app.password = "open sesame";
    ASSERT_NE(open(peer.port(), true), nullptr);
    ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
    // The question has to come before all other events, since the password must be known when
    // registration starts.
    EXPECT_EQ(app.events.front(), "password_needed");
    // PASS has to be the very first line, before the nick and user lines: a server checks it as
    // part of registration.
    EXPECT_EQ(peer.received_lines().front(), "PASS open sesame");
}

// Three sessions get the same refusal, numeric 433, and differ only in the application's answer.
// The first two are quit at the end of their block, because the last block waits for the session
// list to become empty.
TEST_F(client, ARefusedNickIsReplacedOrEndsTheSession)
{
    {
        SCOPED_TRACE("a new nick");
        app.new_nick = "Other";
        scripted_peer peer;
        peer.expect("USER").send_line(":peer.test 433 * Ann :in use").expect("NICK Other");
        peer.start();
        session* s = open(peer.port());
        ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
        EXPECT_EQ(s->nick(), "Other");
        s->quit(false);
    }
    {
        SCOPED_TRACE("taken over");
        // No nick is offered, but the application says it will deal with the matter later, so the
        // session has to stay open.
        app.new_nick.clear();
        app.deferring = true;
        scripted_peer peer;
        peer.expect("USER").send_line(":peer.test 433 * Ann :in use").send_line(":peer.test NOTICE * :still here");
        peer.start();
        open(peer.port());
        ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
        // The peer is done once it has sent its lines, which does not mean the client has read
        // them. A second wait looks for the last line in the history.
        ASSERT_TRUE(wait([&] {
            const auto& texts = core.sessions().sessions().back()->get_server_target(false)->history();
            return !texts.empty() && texts.back().text == "still here";
        }));
        EXPECT_EQ(core.sessions().sessions().size(), 1u);
        core.sessions().sessions().back()->quit(false);
    }
    {
        SCOPED_TRACE("no answer");
        // Neither a nick nor a deferral: the session ends by itself.
        app.deferring = false;
        scripted_peer peer;
        peer.expect("USER").send_line(":peer.test 433 * Ann :in use");
        peer.start();
        open(peer.port());
        // The pointer from open is not kept in this block, because the session it leads to is
        // destroyed while waiting.
        ASSERT_TRUE(wait([&] { return core.sessions().sessions().empty(); }));
        // Leaving the session list is not enough; the connection has to be closed on the wire too.
        EXPECT_TRUE(wait([&] { return peer.client_closed(); }));
    }
}

TEST_F(client, EveryListRequestOpensAChannelList)
{
    scripted_peer peer;
    peer.expect("USER").send_line(":peer.test 001 Ann :Welcome");
    peer.start();
    session* s = open(peer.port());
    ASSERT_TRUE(wait([&] { return s->registered(); })) << peer.failure();
    // Sends two requests and no replies, so the events come from the requests themselves and a
    // second one is not swallowed by the first.
    for (int i = 0; i < 2; ++i) {
        irc_message list(0, message_origin::local);
        list.kind = message_kinds::list;
        s->send(list);
    }
    EXPECT_EQ(std::count(app.events.begin(), app.events.end(), "channel_list_started"), 2);
}

TEST_F(client, DccSendOffersReachTheApplicationUnlessIgnored)
{
    hostmask pest(casemapping_rfc1459);
    pest.nick = "pest";
    // Only the nick is given, so pest is ignored whatever his user name and host are.
    core.ignore_list().add({"Net", "*"}, pest);

    scripted_peer peer;
    // The literals are split after \x01 because a hex escape takes in all hex digits that follow,
    // and the D and C of DCC are such digits. In these cases "dcc" in lower case is refused but
    // "send" is accepted. The address is one decimal number: 3758162177 is 0xE0010101, whose top
    // byte 224 marks multicast, and 2130706433 is 0x7F000001, whose top byte 127 marks loopback. A
    // zero address and a zero port are refused as well.
    peer.expect("USER")
        .send_line(":peer.test 001 Ann :Welcome")
        .send_line(":bob!b@h PRIVMSG Ann :\x01" "DCC SEND file.txt 3232235777 5000 1024\x01")
        .send_line(":pest!p@h PRIVMSG Ann :\x01" "DCC SEND evil.exe 1 2 3\x01")
        .send_line(":bob!b@h NOTICE Ann :\x01" "DCC SEND notice.txt 1 2 3\x01")
        .send_line(":bob!b@h PRIVMSG Ann :\x01" "dcc SEND lower.txt 1 2 3\x01")
        .send_line(":bob!b@h PRIVMSG Ann :\x01" "DCC send upper.txt 1 2 3\x01")
        .send_line(":bob!b@h PRIVMSG #chan :\x01" "DCC SEND channel.txt 1 2 3\x01")
        .send_line(":bob!b@h PRIVMSG Ann :\x01" "DCC SEND zero.txt 0 2 3\x01")
        .send_line(":bob!b@h PRIVMSG Ann :\x01" "DCC SEND noport.txt 1 0 3\x01")
        .send_line(":bob!b@h PRIVMSG Ann :\x01" "DCC SEND multicast.txt 3758162177 2 3\x01")
        .send_line(":bob!b@h PRIVMSG Ann :\x01" "DCC SEND broadcast.txt 4294967295 2 3\x01")
        .send_line(":bob!b@h PRIVMSG ANN :\x01" "DCC SEND loopback.txt 2130706433 2 3\x01")
        .send_line(":peer.test NOTICE Ann :done");
    peer.start();
    session* s = open(peer.port());
    // The closing notice travels on the same connection after all offers, so once it is in the
    // history every offer has been handled.
    ASSERT_TRUE(wait([&] {
        return s->get_server_target(false) && s->get_server_target(false)->history().back().text == "done";
    })) << peer.failure();
    // Only offers to the user's nick, and only from a usable address; a loopback one
    // passes because this server is on loopback too.
    ASSERT_EQ(app.offers.size(), 3u);
    EXPECT_EQ(app.offers[0].session, s);
    EXPECT_EQ(app.offers[0].sender.to_string(), "bob!b@h");
    EXPECT_EQ(app.offers[0].file_name, "file.txt");
    EXPECT_EQ(app.offers[0].address, 3232235777u);
    EXPECT_EQ(app.offers[0].port, 5000);
    EXPECT_EQ(app.offers[0].size, 1024u);
    EXPECT_EQ(app.offers[1].file_name, "upper.txt");
    EXPECT_EQ(app.offers[2].file_name, "loopback.txt");
}

TEST_F(client, TypedIgnoresAndNickChangesReachTheIgnoreList)
{
    scripted_peer peer;
    // The script stops at PONG :ready until the test has typed its ignore. Without this pause the
    // nick change could arrive before there is an entry to learn from it.
    peer.expect("USER")
        .send_line(":peer.test 001 Ann :Welcome")
        .expect("PONG :ready")
        .send_line(":pest!p@evil.example NICK :pest2")
        .send_line(":peer.test NOTICE Ann :done");
    peer.start();
    session* s = open(peer.port());
    ASSERT_TRUE(wait([&] { return s->registered(); })) << peer.failure();

    // Two commands in one input are run in order: the ignore is added first, then the raw line
    // lets the peer go on.
    s->get_server_target(false)->process_input("IGNORE pest\nRAW PONG :ready", false);
    ASSERT_EQ(core.ignore_list().size(), 1u);
    EXPECT_EQ(core.ignore_list().entries().front().server.server_group, "Net");
    ASSERT_TRUE(wait([&] { return s->get_server_target(false)->history().back().text == "done"; })) << peer.failure();
    // The entry held only the nick. The prefix of the NICK line supplied user and host, and the
    // old nick stays in the mask instead of pest2.
    EXPECT_EQ(core.ignore_list().entries().front().user.to_string(), "pest!p@evil.example");

    // The bare nick is enough to remove the entry, although its mask has grown since it was typed.
    s->get_server_target(false)->process_input("UNIGNORE pest", false);
    EXPECT_TRUE(core.ignore_list().empty());
}

TEST_F(client, ListChangesRewriteTheirFiles)
{
    const std::filesystem::path& folder = use_data_folder();
    identity bob;
    bob.nick = "Bob";
    core.identities().add(bob);
    const hostmask troll = read_stored_mask("troll");
    ignore_and_watch(troll);
    core.auto_mode_list().add({"Net", "*"}, troll, "#c", auto_mode_type::ban_kick, "bye");
    // The file is read right after the change, with no wait and no explicit save, so each change
    // must be written before the call returns.
    EXPECT_NE(read(folder / "identities.xml").find("Bob"), std::string::npos);
    for (const char* file : {"ignore_list.xml", "notify_list.xml", "auto_mode_list.xml"})
        EXPECT_NE(read(folder / file).find("troll"), std::string::npos) << file;

    core.ignore_list().remove(&core.ignore_list().entries().front());
    // Notify entries are held through pointers, so the entry is passed by reference; the other two
    // lists take the address of an element.
    core.notify_list().remove(*core.notify_list().entries().front());
    core.auto_mode_list().remove(&core.auto_mode_list().entries().front());
    // Removing the last entry still writes a file, holding just the root element. Otherwise the
    // old file would bring the entry back at the next start.
    EXPECT_EQ(read(folder / "ignore_list.xml"), "<ignore_list/>");
    EXPECT_EQ(read(folder / "notify_list.xml"), "<notify_list/>");
    EXPECT_EQ(read(folder / "auto_mode_list.xml"), "<auto_mode_list/>");
}

TEST_F(client, ANickChangeTeachesTheIgnoreNotifyAndAutoModeListsInThatOrder)
{
    const std::filesystem::path& folder = use_data_folder();
    // A mask with the nick only, so there is a user and a host left for each list to learn.
    const hostmask bob = read_stored_mask("bob");
    ignore_and_watch(bob);
    core.auto_mode_list().add({"Net", "*"}, bob, "#c", auto_mode_type::op, "");

    // Subscribed after the model: the three files are written together once all
    // three lists have learnt, after the last is heard here.
    struct learning final : ignore_list_observer, notify_list_observer, auto_mode_list_observer {
        std::filesystem::path folder;
        std::vector<std::string> heard;
        // Reads the file at the moment of the event and adds " saved" if the learnt mask is
        // already in it. The expected list has no such mark, which shows that nothing is written
        // until all three lists have been told.
        void note(const char* list, const char* file)
        {
            const bool saved = read(folder / file).find("bob!u@hosta") != std::string::npos;
            heard.push_back(std::string(list) + (saved ? " saved" : ""));
        }
        void changed(ignore_entry&) override { note("ignore", "ignore_list.xml"); }
        void changed(notify_entry&) override { note("notify", "notify_list.xml"); }
        void changed(auto_mode_entry&) override { note("auto-mode", "auto_mode_list.xml"); }
    } listener;
    listener.folder = folder;
    core.ignore_list().add_observer(&listener);
    core.notify_list().add_observer(&listener);
    core.auto_mode_list().add_observer(&listener);

    scripted_peer peer;
    // The client handles lines in order, so its answer to the PING proves that the nick change
    // before it has been dealt with.
    peer.expect("USER")
        .send_line(":peer.test 001 Ann :Welcome")
        .send_line(":bob!u@hosta NICK robert")
        .send_line("PING :done")
        .expect("PONG :done");
    peer.start();
    ASSERT_NE(open(peer.port()), nullptr);
    ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"ignore", "notify", "auto-mode"}));
    for (const char* file : {"ignore_list.xml", "notify_list.xml", "auto_mode_list.xml"})
        EXPECT_NE(read(folder / file).find("bob!u@hosta"), std::string::npos) << file;

    // The listener is local and the core outlives it, so it leaves all three lists before the test
    // ends.
    core.ignore_list().remove_observer(&listener);
    core.notify_list().remove_observer(&listener);
    core.auto_mode_list().remove_observer(&listener);
}

// Adds, changes and removes one entry, then loads a file the writer would never
// produce, which a save would change.
template <typename List, typename Add, typename Load>
void rewrites_once_per_change(stored_files& files, List& list, const std::filesystem::path& file, Add add,
                              const typename List::entry_type& changed, const std::string& hand_written, Load load)
{
    SCOPED_TRACE(file.filename().string());
    std::vector<std::string> written;
    // The hook refers to a local vector, so it has to be cleared before this function returns.
    files.on_written = [&](std::string_view name) { written.emplace_back(name); };
    add();
    // Modifies and then removes the only entry, so the list is empty before loading and the size
    // of 1 below can come only from the file.
    list.modify(list.entries().front(), changed);
    list.remove(&list.entries().front());
    const std::string name = file.filename().string();
    EXPECT_EQ(written, (std::vector<std::string>{name, name, name})) << "its own file once per change, no other";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(file, std::ios::binary) << hand_written;
    load();
    // Cleared only after loading, so a write during the load would be counted as a fourth name.
    files.on_written = nullptr;
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(written.size(), 3u);
    std::ifstream in(file, std::ios::binary);
    // Compares the bytes as well. The text lacks fields that a saved entry would have, so writing
    // the list back would change it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), hand_written);
}

TEST_F(client, EveryChangeOfAListRewritesItsFileOnceAndLoadingWritesNothing)
{
    const temp_folder folder;
    core.data_folder = utf16_to_utf8(folder.path());
    const std::filesystem::path path(folder.path());
    // Answers every question the loaders might ask with no, so the test cannot wait for a user.
    const auto no_question = [](unsigned) { return false; };

    rewrites_once_per_change(
        core.stored_files(), core.identities(), path / "identities.xml", [&] { core.identities().add(tester()); },
        identity{"Robert", "", "", false, {}, {}}, "<identities><identity><nick value=\"x\"/></identity></identities>",
        [&] {
            // The loader needs somewhere to put a default nick; this test does not look at it.
            std::string default_nick;
            load_identities(core.identities(), core.data_folder, default_nick, no_question, 142);
        });
    rewrites_once_per_change(
        core.stored_files(), core.auto_join_list(), path / "auto_join_list.xml",
        [&] { core.auto_join_list().add({"Net", "*"}, "Ann", "#a"); }, auto_join_entry{"Net", "*", "Ann", "#b"},
        "<auto_join_list><entry><channel value=\"#c\"/></entry></auto_join_list>",
        [&] { load_auto_join_list(core.auto_join_list(), core.data_folder, no_question, 146); });
    // The changed script differs from the added one only in its flag, so a change of that alone
    // has to cause a write too.
    rewrites_once_per_change(
        core.stored_files(), core.connection_scripts(), path / "connection_scripts.xml",
        [&] { core.connection_scripts().add({"Net", "*"}, "Ann", "join #a", true); },
        connection_script{{"Net", "*"}, "Ann", "join #a", false},
        "<connection_scripts><entry><script><line>x</line></script></entry></connection_scripts>",
        [&] { load_connection_scripts(core.connection_scripts(), core.data_folder, no_question, 234); });
    rewrites_once_per_change(
        core.stored_files(), core.ignore_list(), path / "ignore_list.xml",
        [&] { core.ignore_list().add({"Net", "*"}, read_stored_mask("a")); },
        ignore_entry{{"Net", "*"}, read_stored_mask("b")},
        "<ignore_list><entry><user value=\"c\"/></entry></ignore_list>",
        [&] { load_ignore_list(core.ignore_list(), core.data_folder, no_question, 187); });
    // The full listing shows that no other list was written and that no temporary file was left
    // behind.
    EXPECT_EQ(folder_listing(folder.path()),
              L"auto_join_list.xml;connection_scripts.xml;identities.xml;ignore_list.xml;");
}

TEST_F(client, AFileThatCannotBeWrittenIsReportedAndTheListGoesBackToIt)
{
    // Two levels of missing folders, and nothing here creates them, so every attempt to write
    // fails.
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "qm-no-such-folder" / "still-missing";
    core.data_folder = missing.string() + "\\";
    identity bob;
    bob.nick = "Bob";
    core.identities().add(bob);
    // Bob's identity has already been taken back at this point. The entry for his nick is tried
    // all the same, as its own failure in the list below shows.
    core.auto_join_list().add({"Net", "*"}, "Bob", "#a");
    core.connection_scripts().add({"Net", "*"}, "Bob", "join #a", true);
    const hostmask troll = read_stored_mask("troll");
    ignore_and_watch(troll);
    core.auto_mode_list().add({"Net", "*"}, troll, "#a", auto_mode_type::op, "");
    core.macros().add("hi", "", "say hi", true);
    // One report for each failed change, in the order of the calls; ignore_and_watch accounts for
    // two of them. Taking an entry back must not cause a second write, or there would be further
    // events.
    EXPECT_EQ(app.events, (std::vector<std::string>{"save_failed identities.xml", "save_failed auto_join_list.xml",
                                                    "save_failed connection_scripts.xml", "save_failed ignore_list.xml",
                                                    "save_failed notify_list.xml", "save_failed auto_mode_list.xml",
                                                    "save_failed macros.xml"}));
    // No file exists, so the state each list goes back to is the empty one.
    EXPECT_TRUE(core.identity_entries().empty());
    EXPECT_TRUE(core.auto_join_list().empty());
    EXPECT_TRUE(core.connection_scripts().empty());
    EXPECT_TRUE(core.ignore_list().empty());
    EXPECT_TRUE(core.notify_list().empty());
    EXPECT_TRUE(core.auto_mode_list().empty());
    EXPECT_TRUE(core.macros().empty());
}

// A list whose file could not be read at start-up may hold what a nick change
// or /unignore would change: they change nothing then, and write nothing. The
// program's learning says nothing of it; the user's /unignore is told.
TEST_F(client, AListNotReadAtStartUpStopsWhatWouldChangeIt)
{
    const std::filesystem::path& folder = use_data_folder();
    scripted_peer peer;
    peer.expect("USER").send_line(":peer.test 001 Ann :Welcome");
    peer.start();
    session* s = open(peer.port());
    ASSERT_TRUE(wait([&] { return s->registered(); })) << peer.failure();
    const hostmask bob = read_stored_mask("bob");
    const auto watch_bob = [&] {
        ignore_and_watch(bob);
        core.auto_mode_list().add({"Net", "*"}, bob, "#c", auto_mode_type::op, "");
    };
    const char* const files[] = {"ignore_list.xml", "notify_list.xml", "auto_mode_list.xml"};
    // Reads the three files together, so one comparison shows whether any of them was touched.
    const auto contents = [&] {
        std::vector<std::string> now;
        for (const char* file : files) now.push_back(read(folder / file));
        return now;
    };

    for (const char* held : files) {
        SCOPED_TRACE(held);
        watch_bob();
        // Held by another program at start-up: nothing of it was read.
        const std::string name = held;
        // Empties the list being held, then marks its file as unreadable: the state after a failed
        // read, where memory says nothing about what the file holds.
        if (name == "ignore_list.xml") core.ignore_list().discard_all();
        if (name == "notify_list.xml") core.notify_list().discard_all();
        if (name == "auto_mode_list.xml") core.auto_mode_list().discard_all();
        core.stored_files().loaded(held, list_load_result::unreadable);
        // Taken after the setup, which writes files itself. The events are cleared for the same
        // reason.
        const std::vector<std::string> before = contents();
        app.events.clear();

        // The call a nick change leads to, made directly with the old and the new mask, so no
        // traffic has to be waited for.
        core.learn_user_address(*s, hostmask("bob!u@hosta", casemapping_rfc1459),
                                hostmask("robert!u@hosta", casemapping_rfc1459));
        EXPECT_EQ(contents(), before);
        // All three lists are checked in each round. One unreadable file stops the learning in the
        // other two as well, so they do not drift apart.
        for (const auto& e : core.ignore_list().entries()) EXPECT_NE(e.user.host, "hosta");
        for (const auto& e : core.notify_list().entries()) EXPECT_NE(e->user.host, "hosta");
        for (const auto& e : core.auto_mode_list().entries()) EXPECT_NE(e.user.host, "hosta");
        EXPECT_TRUE(app.events.empty());
        // Marks the file as readable again, so the next round can fill the lists and write them.
        core.stored_files().loaded(held, list_load_result::loaded);
    }

    watch_bob();
    core.ignore_list().discard_all();
    core.stored_files().loaded("ignore_list.xml", list_load_result::unreadable);
    const std::vector<std::string> before = contents();
    app.events.clear();
    s->get_server_target(false)->process_input("UNIGNORE bob", false);
    EXPECT_EQ(contents(), before);
    // Exactly one report for the typed command, although the list in memory was empty and no write
    // was made.
    EXPECT_EQ(app.events, std::vector<std::string>{"save_failed ignore_list.xml"});
}

// A refused identity delete is taken back; what an observer or the listener
// throws meanwhile stops neither that nor anything later: the next delete takes
// the identity's auto-join entries, scripts and favourites along.
TEST_F(client, ADeleteTakenBackWhileAnObserverThrowsEndsAndTheNextOneCascades)
{
    use_data_folder();
    // Works on the core's identities and stored files, which is how a deleted identity can take
    // its favourites along. Declared in the test, it is destroyed before the core.
    favourite_list favourites(core.identities(), core.stored_files());
    for (const char* nick : {"Ann", "Bob"}) {
        identity id;
        id.nick = nick;
        core.identities().add(id);
        core.auto_join_list().add({"Net", "*"}, nick, "#tea");
        core.connection_scripts().add({"Net", "*"}, nick, "join #tea", true);
        favourites.add_favourite(favourites.root(), {"Net", "*"}, nick, "#tea", 0);
    }
    // Collects the nicks of the four lists in a fixed order: identities, auto-join entries,
    // scripts, favourites. The cast holds because this test puts nothing but favourite entries
    // under the root.
    const auto nicks = [&] {
        std::vector<std::string> lists[4];
        for (const identity& i : core.identity_entries()) lists[0].push_back(i.nick);
        for (const auto_join_entry& e : core.auto_join_list().entries()) lists[1].push_back(e.nick_name);
        for (const connection_script& e : core.connection_scripts().entries()) lists[2].push_back(e.nick_name);
        for (const auto& node : favourites.root().children())
            lists[3].push_back(static_cast<const favourite_entry&>(*node).nick_name);
        return std::vector<std::vector<std::string>>(std::begin(lists), std::end(lists));
    };
    const auto delete_identity = [&](const std::string& nick) {
        // Spans the whole deletion, with everything it takes along. Declared first, it ends after
        // remove has returned, so the files are settled once for the group.
        const stored_files::action deletion(core.stored_files());
        for (const identity& i : core.identity_entries())
            if (i.nick == nick) return core.identities().remove(&i);
    };
    struct : identity_list_observer {
        // Throws when an identity is added, which is what happens when a refused delete puts it
        // back.
        void added(identity&) override { throw std::runtime_error("added"); }
    } throwing;
    core.identities().add_observer(&throwing);

    // Damaged at start-up and kept: the delete goes back whole.
    core.stored_files().loaded("identities.xml", list_load_result::damaged_kept);
    const auto before = nicks();
    // The first round has only the throwing observer; in the second the failure report throws too.
    for (const bool listener_throws : {false, true}) {
        SCOPED_TRACE(listener_throws);
        app.save_failed_throws = listener_throws;
        // No exception may leave this call, or the test would fail here. The checks below make
        // sure that neither the restoring mark nor the action stays open, since either could
        // affect the next delete.
        delete_identity("Ann");
        EXPECT_FALSE(core.identities().restoring());
        EXPECT_FALSE(core.stored_files().in_action());
        // The comparison includes the order, so Ann has to return to her place before Bob in all
        // four lists.
        EXPECT_EQ(nicks(), before);
    }
    core.identities().remove_observer(&throwing);
    app.save_failed_throws = false;

    // From here on the file may be written again, so the next delete is carried out.
    core.stored_files().loaded("identities.xml", list_load_result::loaded);
    delete_identity("Bob");
    using names = std::vector<std::string>;
    // Ann is still in each list because both attempts to delete her were taken back; Bob is gone
    // from all four.
    EXPECT_EQ(nicks(), (std::vector<names>{{"Ann"}, {"Ann"}, {"Ann"}, {"Ann"}}));
}

TEST_F(client, ASessionWithoutWindowsEndsWhenTheApplicationSaysSo)
{
    scripted_peer peer;
    peer.expect("USER").send_line(":peer.test 001 Ann :Welcome");
    peer.start();
    session* s = open(peer.port());
    ASSERT_TRUE(wait([&] { return s->registered(); })) << peer.failure();
    // The application's stop answer decides the result. With false the session goes on, and it can
    // be asked about again below.
    EXPECT_FALSE(core.sessions().confirm_close_session(*s));
    app.stop = true;
    EXPECT_TRUE(core.sessions().confirm_close_session(*s));
}

}  // namespace
