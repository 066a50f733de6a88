// The client core and the client model on the real socket manager, with a
// scripted loopback peer as the server.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/client_core.h"
#include "model/dcc_offer.h"
#include "services/macro_file.h"
#include "support/poll_until.h"
#include "support/scripted_peer.h"

namespace {

using namespace std::chrono_literals;
using test_support::scripted_peer;

// The application's side, answering as each test sets it up.
struct application : client_core_observer {
    explicit application(client_core& c) : core(c) { core.add_observer(static_cast<client_core_observer*>(this)); }
    ~application() { core.remove_observer(static_cast<client_core_observer*>(this)); }

    // With an empty password the request is recorded but left unanswered.
    void password_needed(session& s) override
    {
        events.push_back("password_needed");
        if (!password.empty()) s.set_password(password);
    }
    void confirm_continue_connecting(session&, bool& stop_answer) override { stop_answer = stop; }
    // Answers through the three references. A nick replaces the refused one, a deferral keeps the
    // session as it is, and an empty nick without a deferral ends the session.
    void nickname_rejected(session&, std::string& nick, bool& give_up, bool& deferred) override
    {
        events.push_back("nickname_rejected");
        nick = new_nick;
        give_up = giving_up;
        deferred = deferring;
    }
    // The comparison is made inside the callback because the current target is set only while the
    // call lasts; a test looking afterwards would find null.
    void show_target(chat_target& t) override
    {
        events.push_back("show_target " + t.bare_name() + (core.current_target() == &t ? " (current)" : ""));
    }
    void channel_list_started(session&) override { events.push_back("channel_list_started"); }
    void is_utf8(chat_target&, bool& answer) override { answer = utf8; }
    // Stores a copy, because the tests read the offers long after the callback has returned.
    void dcc_offer_received(dcc_offer& offer) override { offers.push_back(offer); }
    void macro_error(const macro_entry& m, int line, int code) override
    {
        macro_errors.push_back(m.name + " line " + std::to_string(line) + " code " + std::to_string(code));
    }

    client_core& core;
    std::vector<std::string> events;
    std::string password;
    // The answer to whether a session should stop; false keeps it going.
    bool stop = false;
    std::string new_nick;
    bool giving_up = false;
    bool deferring = false;
    bool utf8 = false;
    std::vector<dcc_offer> offers;
    std::vector<std::string> macro_errors;
};

// Has no alternate nick, so a refused "Ann" is put to the application. The scripts address their
// 433 and 001 lines to this same nick.
identity tester()
{
    identity id;
    id.nick = "Ann";
    id.email = "ann@example.org";
    return id;
}

class client : public ::testing::Test {
protected:
    // Connects to a peer on loopback and returns the newest session, or null if the connection is
    // refused. The peer has to be started first, as its port is needed here.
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

    bool wait(const std::function<bool()>& condition)
    {
        return test_support::poll_until(core.sockets(), condition);
    }

    // A fresh data folder for the core, removed after the test.
    const std::filesystem::path& use_data_folder()
    {
        // The clock's tick count sets the folder apart from those of other tests and earlier runs.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qm-model-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(folder_);
        // The core's setting ends with a separator, while the path returned to the test does not.
        core.data_folder = folder_.string() + "\\";
        return folder_;
    }
    // Runs after a failed assertion too, so the folder does not stay behind. An empty path means
    // the test never asked for one.
    void TearDown() override
    {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // Binary mode keeps line ends as they are, so a file can be compared byte for byte. A file
    // that cannot be opened reads as empty text.
    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The core has to be declared before the application: members are destroyed in reverse order,
    // and the application removes itself from the core in its destructor.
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
    core.set_option_value(1000);
    // Setting the same value again still counts as a change for the observers, so both calls are
    // reported.
    EXPECT_EQ(limit.values, (std::vector<int>{1000, 1000}));
    EXPECT_EQ(core.option_value(), 1000);
    // The listener is local and dies before the fixture's core, so it must be removed here.
    core.remove_observer(&limit);
}

TEST_F(client, NetworkErrorsFillTheTemplate)
{
    // The template is static and shared by every core in the process, so it is put back at the
    // end. The checks are EXPECT rather than ASSERT, which would leave the test before that
    // happens.
    const std::string saved = client_core::network_error_template;
    client_core::network_error_template = "A network error occurred: %E%Code: %C%";
    EXPECT_EQ(core.format_network_error(10061, "Connection refused."),
              "A network error occurred: Connection refused. Code: 10061");
    // The blank after the error text belongs to the replacement for %E% and not to the template.
    // With an empty text the blank goes too, and "Code:" follows the first colon after a single
    // space.
    EXPECT_EQ(core.format_network_error(10061, ""), "A network error occurred: Code: 10061");
    // A placeholder is replaced wherever it occurs, not just the first time, and a negative code
    // keeps its sign.
    client_core::network_error_template = "%C% and %C%";
    EXPECT_EQ(core.format_network_error(-5, "x"), "-5 and -5");
    client_core::network_error_template = saved;
}

TEST_F(client, ShowingAWindowNamesTheCurrentTargetForTheCallOnly)
{
    // This session is built directly and is not held by the session manager. Creating Bob in it
    // reports nothing, so the only event below comes from the explicit call.
    session detached(core);
    chat_target* bob = detached.get_target("Bob", true, false);
    ASSERT_NE(bob, nullptr);
    core.show_target_window(*bob);
    EXPECT_EQ(app.events, (std::vector<std::string>{"show_target Bob (current)"}));
    EXPECT_EQ(core.current_target(), nullptr);

    EXPECT_FALSE(core.is_utf8_target(*bob));
    // The application is asked again on each call, so a changed answer takes effect at once.
    app.utf8 = true;
    EXPECT_TRUE(core.is_utf8_target(*bob));
}

TEST_F(client, TheDefaultIdentityIsACopy)
{
    core.set_default_identity(tester());
    EXPECT_EQ(core.default_identity().nick, "Ann");
    // Passes the core its own identity back; the fields must survive being set from themselves.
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
    // No socket is polled in this test, so these events were raised inside connect and get_target
    // themselves. The first is the server's own window, named after the server entry.
    EXPECT_EQ(app.events, (std::vector<std::string>{"show_target Peer (current)", "show_target Bob (current)",
                                                    "show_target #tea (current)"}));
    EXPECT_EQ(core.current_target(), nullptr);
}

TEST_F(client, APasswordAskedForGoesOutAtRegistration)
{
    scripted_peer peer;
    peer.expect("USER");
    peer.start();
    // Set before connecting, because the application is asked as part of that and has to answer
    // during the call.
    app.password = "open sesame";
    ASSERT_NE(open(peer.port(), true), nullptr);
    ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
    // Being first means the question came even before the server's window was shown.
    EXPECT_EQ(app.events.front(), "password_needed");
    // PASS has to lead the registration, ahead of NICK and USER, for the server to take it into
    // account.
    EXPECT_EQ(peer.received_lines().front(), "PASS open sesame");
}

TEST_F(client, ARefusedNickIsReplacedOrEndsTheSession)
{
    {
        SCOPED_TRACE("a new nick");
        // The three parts share one application object, so each sets the answers it depends on and
        // undoes those of the part before.
        app.new_nick = "Other";
        scripted_peer peer;
        peer.expect("USER").send_line(":peer.test 433 * Ann :in use").expect("NICK Other");
        peer.start();
        session* s = open(peer.port());
        ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
        EXPECT_EQ(s->nick(), "Other");
        // Ends this session so that the next part, which expects a count of one, sees only its
        // own.
        s->quit(false);
    }
    {
        SCOPED_TRACE("taken over");
        app.new_nick.clear();
        app.deferring = true;
        scripted_peer peer;
        // The notice after the refusal is there to show that the session still reads from its
        // connection.
        peer.expect("USER").send_line(":peer.test 433 * Ann :in use").send_line(":peer.test NOTICE * :still here");
        peer.start();
        open(peer.port());
        ASSERT_TRUE(wait([&] { return peer.done(); })) << peer.failure();
        // The peer being done only says that the notice was sent. This second wait lets the client
        // read it and add it to the history.
        ASSERT_TRUE(wait([&] {
            const auto& texts = core.sessions().sessions().back()->get_server_target(false)->history();
            return !texts.empty() && texts.back().text == "still here";
        }));
        EXPECT_EQ(core.sessions().sessions().size(), 1u);
        core.sessions().sessions().back()->quit(false);
    }
    {
        SCOPED_TRACE("no answer");
        app.deferring = false;
        scripted_peer peer;
        // With neither a nick nor a deferral the session is dropped. The script therefore expects
        // no further line, and the test watches the manager's list instead of keeping a pointer to
        // a session that goes away.
        peer.expect("USER").send_line(":peer.test 433 * Ann :in use");
        peer.start();
        open(peer.port());
        ASSERT_TRUE(wait([&] { return core.sessions().sessions().empty(); }));
        // Leaving the list is not enough: the connection itself has to be closed, as seen from the
        // peer.
        EXPECT_TRUE(wait([&] { return peer.client_closed(); }));
    }
}

TEST_F(client, EveryListRequestOpensAChannelList)
{
    scripted_peer peer;
    peer.expect("USER").send_line(":peer.test 001 Ann :Welcome");
    peer.start();
    session* s = open(peer.port());
    // The script being done would not be enough, since the welcome may still be unread by the
    // client.
    ASSERT_TRUE(wait([&] { return s->registered(); })) << peer.failure();
    for (int i = 0; i < 2; ++i) {
        irc_message list(0, message_origin::local);
        list.kind = message_kinds::list;
        s->send(list);
    }
    // The second request is sent while the first is still unanswered, and it opens a list of its
    // own all the same.
    EXPECT_EQ(std::count(app.events.begin(), app.events.end(), "channel_list_started"), 2);
}

TEST_F(client, DccSendOffersReachTheApplicationUnlessIgnored)
{
    hostmask pest(casemapping_rfc1459);
    pest.nick = "pest";
    // Added before connecting, so the offer from pest is already ignored when it arrives.
    core.ignore_list().add({"Net", "*"}, pest);

    scripted_peer peer;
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
    // Lines are handled in order, so once the closing notice shows, every offer before it has been
    // accepted or dropped.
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
    peer.expect("USER")
        .send_line(":peer.test 001 Ann :Welcome")
        .expect("PONG :ready")
        .send_line(":pest!p@evil.example NICK :pest2")
        .send_line(":peer.test NOTICE Ann :done");
    peer.start();
    session* s = open(peer.port());
    ASSERT_TRUE(wait([&] { return s->registered(); })) << peer.failure();

    // One input holds two commands. The second sends the PONG the script waits for, so the nick
    // change cannot arrive before the ignore exists.
    s->get_server_target(false)->process_input("IGNORE pest\nRAW PONG :ready", false);
    ASSERT_EQ(core.ignore_list().size(), 1u);
    // The group comes from the session in which the command was typed.
    EXPECT_EQ(core.ignore_list().entries().front().server.server_group, "Net");
    ASSERT_TRUE(wait([&] { return s->get_server_target(false)->history().back().text == "done"; })) << peer.failure();
    // The ignore was typed with a nick alone. The NICK line showed the user and host behind it,
    // and the entry took them over while keeping the old nick pest.
    EXPECT_EQ(core.ignore_list().entries().front().user.to_string(), "pest!p@evil.example");

    // The bare nick is enough to remove the entry, although it now holds a full mask.
    s->get_server_target(false)->process_input("UNIGNORE pest", false);
    EXPECT_TRUE(core.ignore_list().empty());
}

TEST_F(client, ListChangesRewriteTheirFiles)
{
    const std::filesystem::path& folder = use_data_folder();

    identity bob;
    bob.nick = "Bob";
    // There is no save call in this test: the change to the list itself writes the file, which is
    // read straight afterwards.
    core.identities().add(bob);
    hostmask troll(casemapping_rfc1459);
    troll.nick = "troll";
    core.ignore_list().add({"Net", "*"}, troll);

    EXPECT_NE(read(folder / "identities.xml").find("Bob"), std::string::npos);
    EXPECT_NE(read(folder / "ignore_list.xml").find("troll"), std::string::npos);

    // The entry is named by its address inside the list, so the pointer is not to be used after
    // this call.
    core.ignore_list().remove(&core.ignore_list().entries().front());
    EXPECT_EQ(read(folder / "ignore_list.xml").find("troll"), std::string::npos);
}

TEST_F(client, MacrosXmlFollowsEveryChangeButNoLoad)
{
    const std::filesystem::path& folder = use_data_folder();
    const std::filesystem::path file = folder / "macros.xml";
    // Written by hand with only a value attribute, so a rewrite by the program would be likely to
    // show as a difference.
    const std::string loose = "<macros><entry><macro value=\"/x\"/></entry></macros>";
    std::ofstream(file, std::ios::binary) << loose;
    EXPECT_EQ(load_macros(core.macros(), core.data_folder, {}, 238), list_load_result::loaded);
    // Loading fills the list through the same object that saves on change, yet the file must keep
    // its exact bytes.
    EXPECT_EQ(read(file), loose);

    macro_list& macros = core.macros();
    macros.add("/op", "first", "/mode %C% +o %1%", true);
    EXPECT_NE(read(file).find("\"/op\""), std::string::npos);
    macros.modify(*macros.find("/op"), {"/op", "second", "x", true});
    EXPECT_NE(read(file).find("second"), std::string::npos);
    // Changes only the case of the name. The file has to take the new spelling, even though both
    // spellings name the same macro.
    macros.modify(*macros.find("/op"), {"/Op", "second", "x", true});
    EXPECT_EQ(read(file).find("\"/op\""), std::string::npos);
    EXPECT_NE(read(file).find("\"/Op\""), std::string::npos);
    // Finds "/Op", as names are looked up without regard to case. The "/x" removed next came from
    // the loaded file, which leaves the list empty.
    macros.remove("/OP");
    macros.remove("/x");
    EXPECT_EQ(read(file), "<macros/>");
}

TEST_F(client, AFailingMacroReachesTheApplicationOnce)
{
    // Three lines, of which the second has a placeholder that cannot be filled for carol.
    core.macros().add("/ban", "", "hello\r\n/mode %C% +b %1:banmask%\r\nbye", true);
    session detached(core);
    chat_target* bob = detached.get_target("Bob", true, false);
    ASSERT_NE(bob, nullptr);
    bob->process_input("/ban carol", false);
    EXPECT_EQ(app.macro_errors, std::vector<std::string>{"/ban line 2 code 3"});
    bob->process_input("/ban bob", false);
    // The same macro with bob as its argument adds no error, so the count stays at one.
    EXPECT_EQ(app.macro_errors.size(), 1u);
}

TEST_F(client, ASessionWithoutWindowsEndsWhenTheApplicationSaysSo)
{
    scripted_peer peer;
    peer.expect("USER").send_line(":peer.test 001 Ann :Welcome");
    peer.start();
    session* s = open(peer.port());
    ASSERT_TRUE(wait([&] { return s->registered(); })) << peer.failure();
    // The result follows the application's answer: false while it lets the session go on, true
    // once it says stop.
    EXPECT_FALSE(core.sessions().confirm_close_session(*s));
    app.stop = true;
    EXPECT_TRUE(core.sessions().confirm_close_session(*s));
}

}  // namespace
