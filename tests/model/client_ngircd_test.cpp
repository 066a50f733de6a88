// The whole client against a real IRC server: a session registers, is killed by
// an operator, reconnects at once and registers again; one client sends another
// a file over DCC.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "foundation/ansi_path.h"
#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "foundation/timer.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/client_core.h"
#include "model/dcc_offer.h"
#include "model/stand_ins.h"
#include "services/dcc_manager.h"
#include "support/loopback.h"
#include "support/ngircd_server.h"
#include "support/poll_until.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// Counts rather than flags, so that the second registration can be told from the first.
struct session_events : session_observer {
    int registered_count = 0;
    int disconnected_count = 0;
    void registered(session&) override { ++registered_count; }
    void disconnected(session&) override { ++disconnected_count; }
};

// Looks for the text anywhere in a message and in the whole history, so later lines do not hide
// the one a test waits for.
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

    // Adds the line end itself, so callers pass bare commands.
    bool send(const std::string& line) { return test_support::send_all(socket_.get(), line + "\r\n"); }

    // Reads lines until one contains `part`.
    bool wait_for(const std::string& part)
    {
        std::string line;
        // The ten seconds apply to each read, not to the whole wait. Lines that do not match are
        // dropped, so replies have to be waited for in the order they arrive.
        while (test_support::read_line(socket_.get(), pending_, line, 10s))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

private:
    socket_handle socket_;
    // Kept between calls, so what was received beyond one line is there for the next.
    std::string pending_;
};

// A session of the core, connecting to the server under the nick.
session& open_session(client_core& core, const test_support::ngircd_server& ngircd, const std::string& nick)
{
    server entry;
    entry.server_group = "Local";
    entry.server_name = "ngircd";
    entry.host = ngircd.host();
    entry.port_ranges = {{ngircd.port(), ngircd.port()}};
    core.servers().push_back(entry);

    identity tester;
    tester.nick = nick;
    tester.name = "Quillmere Tester";
    tester.email = "qm@quillmere.test";
    // An ASSERT returns without a value and so cannot be used in a function that returns a
    // session.
    EXPECT_TRUE(core.sessions().connect(entry, tester, ""));
    return *core.sessions().sessions().back();
}

TEST(client_against_ngircd, IsKilledReconnectsAndRegistersAgain)
{
    test_support::ngircd_server ngircd;
    ASSERT_TRUE(ngircd.start()) << ngircd.failure();

    client_core core;
    stand_in_shell shell(core);
    session& s = open_session(core, ngircd, "qmtester");
    session_events events;
    // The connection has only been started at this point and no socket has been polled since, so
    // the observer is in place before the first registration.
    s.add_observer(&events);
    // The polling helper is handed only the sockets, so the condition runs the core's timers as
    // well on each round.
    const auto idle = [&](auto condition) {
        return test_support::poll_until(core.sockets(), [&] {
            core.timers().poll();
            return condition();
        }, 15s);
    };

    ASSERT_TRUE(idle([&] { return events.registered_count == 1; })) << ngircd.log();
    ASSERT_TRUE(idle([&] { return shows(*s.get_server_target(false), ngircd.config().motd); }));
    // Opened before the kill, so the test can see that an existing conversation is told of the
    // reconnection and comes back online.
    chat_target* query = s.get_target("friend", true, false);
    ASSERT_NE(query, nullptr);

    operator_client op(ngircd.port());
    ASSERT_TRUE(op.send("NICK qmoper") && op.send("USER op 0 * :Operator"));
    // The blanks around the number keep it from matching inside other text. The same goes for 381,
    // the reply that grants operator status, without which the KILL would be refused.
    ASSERT_TRUE(op.wait_for(" 001 "));
    ASSERT_TRUE(op.send("OPER " + ngircd.config().oper_name + " " + ngircd.config().oper_password));
    ASSERT_TRUE(op.wait_for(" 381 "));
    ASSERT_TRUE(op.send("KILL qmtester :test is over"));

    ASSERT_TRUE(idle([&] { return events.disconnected_count == 1; })) << ngircd.log();
    const server_target& main = *s.get_server_target(false);
    // The killed connection may end as a plain close or as an error, so either line will do.
    EXPECT_TRUE(shows(main, "Disconnected from ngircd") || shows(main, "A network error occurred"));
    // The test asks for no reconnection; the session has to start it by itself.
    ASSERT_TRUE(idle([&] { return events.registered_count == 2; })) << ngircd.log();
    EXPECT_TRUE(shows(*query, "Reconnected to ngircd"));
    EXPECT_TRUE(query->online());
    EXPECT_EQ(s.nick(), "qmtester");
    EXPECT_EQ(core.sessions().sessions().size(), 1u);

    // Has to come before quit: the session leaves the manager afterwards, and the reference to it
    // is then no longer usable.
    s.remove_observer(&events);
    s.quit(true);
    EXPECT_TRUE(idle([&] { return core.sessions().sessions().empty(); }));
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
    void dcc_offer_received(dcc_offer& offer) override { offers.push_back(offer); }
    void transfer_added(dcc_transfer& t) override
    {
        // Offers are left out; for the other kinds this object also follows the transfer until it
        // closes.
        if (t.kind() != dcc_transfer_kind::offer) t.add_observer(this);
    }
    void transfer_removed(dcc_transfer&) override {}
    // Goes into the same list as the normal endings, so a failure breaks the comparison at the end
    // and shows its reason there.
    void transfer_failed(dcc_transfer&, const std::string& text) override { ended.push_back("failed: " + text); }
    void started(dcc_transfer&) override {}
    void closed(dcc_transfer& t) override
    {
        ended.push_back(std::to_string(t.bytes_done()) + "/" + std::to_string(t.size()));
        // The transfer is finished with, so this object detaches while the reference is still
        // valid.
        t.remove_observer(this);
    }

    client_core& core;
    std::vector<dcc_offer> offers;
    std::vector<std::string> ended;
};

TEST(client_against_ngircd, OneClientSendsAnotherAFile)
{
    test_support::ngircd_server ngircd;
    ASSERT_TRUE(ngircd.start()) << ngircd.failure();
    // The cores are declared before their shells and watches, which hold references to them and
    // are destroyed first.
    client_core ann_core, bob_core;
    stand_in_shell ann_shell(ann_core), bob_shell(bob_core);
    // Ann is the sender, and Bob connects to the address and port of her offer. A free port keeps
    // the test apart from other programs.
    ann_core.dcc().set_base_port(test_support::free_loopback_port());
    dcc_watch ann(ann_core), bob(bob_core);
    session& to_ann = open_session(ann_core, ngircd, "qmann");
    session& to_bob = open_session(bob_core, ngircd, "qmbob");
    // Both clients live in one thread and need each other to make progress, so their sockets and
    // timers are served in turn. The condition is checked before the deadline.
    const auto idle = [&](auto condition) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            for (client_core* core : {&ann_core, &bob_core}) {
                core->sockets().poll(10);
                core->timers().poll();
            }
        }
        return true;
    };
    ASSERT_TRUE(idle([&] { return to_ann.registered() && to_bob.registered(); })) << ngircd.log();

    temp_folder sent, received;
    std::string content(1 << 20, '\0');
    // The bytes repeat every 253 places, a length that does not divide the usual power-of-two
    // block sizes, so a lost or swapped block shows up. The first ones are 0, 31, 62, and the
    // ninth step gives 279 - 253 = 26.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 % 253);
    ASSERT_TRUE(rewrite_stored_file(sent.path() + L"report.bin", content));
    std::string path = to_ansi_path(sent.path() + L"report.bin");
    std::replace(path.begin(), path.end(), '\\', '/');
    ASSERT_TRUE(ann_core.dcc().send_file(to_ann, "qmbob", path, "report.bin"));

    ASSERT_TRUE(idle([&] { return !bob.offers.empty(); })) << ngircd.log();
    const dcc_offer& offer = bob.offers.front();
    EXPECT_EQ(offer.file_name, "report.bin");
    EXPECT_EQ(offer.size, content.size());
    const std::string target = utf16_to_utf8(received.path()) + proposed_file_name(offer);
    ASSERT_TRUE(bob_core.dcc().receive_file(offer.address, offer.port, target, offer.size));
    // Waits for both sides, since one may finish while the other still has its file or connection
    // open.
    ASSERT_TRUE(idle([&] { return ann_core.dcc().transfers().empty() && bob_core.dcc().transfers().empty(); }));

    const std::string whole = "1048576/1048576";
    // One entry on each side means that the transfer closed once and reported no failure.
    EXPECT_EQ(ann.ended, std::vector<std::string>{whole});
    EXPECT_EQ(bob.ended, std::vector<std::string>{whole});
    std::string arrived;
    ASSERT_TRUE(read_stored_file(received.path() + L"report.bin", arrived));
    // Compared as a plain truth value, so a mismatch does not print a megabyte of binary data.
    EXPECT_TRUE(arrived == content);
    // The received file has to be the only one left in the folder, with no partial or temporary
    // file beside it.
    EXPECT_EQ(folder_listing(received.path()), L"report.bin;");
}

}  // namespace
