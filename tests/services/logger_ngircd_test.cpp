// The whole client logging against a real IRC server: two sessions of one
// client chat in a channel and in a private conversation.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "foundation/text_conversion.h"
#include "irc/channel.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "log_files.h"
#include "client/client_core.h"
#include "client/stand_ins.h"
#include "services/logger.h"
#include "support/ngircd_server.h"
#include "support/patience.h"
#include "support/poll_until.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using namespace log_test;

// A null target counts as not showing the text, so a wait can start before the window exists: Bob
// has no "ann" target until her first private message arrives. The match is on the whole text of a
// history entry.
bool shows(const chat_target* target, const std::string& text)
{
    if (!target) return false;
    for (const irc_message& m : target->history())
        if (m.text == text) return true;
    return false;
}

TEST(logging_against_ngircd, BothSidesOfAChatAreLogged)
{
    test_support::ngircd_server ngircd;
    ASSERT_TRUE(ngircd.start()) << ngircd.failure();
    client_core core;
    stand_in_shell shell(core);
    temp_folder folder;
    logger& log = core.logger();
    log.set_folder(utf16_to_utf8(folder.path()));
    // Both folders are made before logging goes on, at the paths the logger derives from its own
    // folder setting.
    CreateDirectoryW(utf8_to_utf16(log.kind_folder(target_type::channel)).c_str(), nullptr);
    CreateDirectoryW(utf8_to_utf16(log.kind_folder(target_type::query)).c_str(), nullptr);
    log.set_enabled(true);

    server entry;
    entry.server_group = "Local";
    entry.server_name = "ngircd";
    entry.host = ngircd.host();
    entry.port_ranges = {{ngircd.port(), ngircd.port()}};
    // Both sessions run on this one thread, so each turn of the wait also polls the timers and
    // hands queued log lines over before it tests the condition.
    const auto idle = [&](auto condition) {
        return test_support::poll_until(core.sockets(), [&] {
            core.timers().poll();
            log.flush_queue();
            return condition();
        });
    };
    // Relies on the newest session being last in the manager's list. Registration is awaited
    // before JOIN is sent, and the channel counts as joined only once its list of names is
    // complete.
    const auto connect = [&](const std::string& nick) -> session& {
        identity id;
        id.nick = nick;
        id.email = nick + "@quillmere.test";
        EXPECT_TRUE(core.sessions().connect(entry, id, ""));
        session& s = *core.sessions().sessions().back();
        EXPECT_TRUE(idle([&] { return s.registered(); })) << ngircd.log();
        s.get_server_target(false)->process_input("JOIN #t", false);
        EXPECT_TRUE(idle([&] {
            const auto* c = dynamic_cast<const channel*>(s.find_target("#t"));
            return c && c->names_complete();
        }));
        return s;
    };
    session& ann = connect("ann");
    session& bob = connect("bob");
    // Ann's list of names was complete before Bob connected, so she learns of him only from his
    // JOIN, which has to be awaited separately.
    ASSERT_TRUE(idle([&] { return dynamic_cast<channel*>(ann.find_target("#t"))->has_member("bob"); }));

    // Each line is awaited on the other side before the next is typed, which fixes the order the
    // logs are compared in.
    ann.find_target("#t")->process_input("hello all", false);
    ASSERT_TRUE(idle([&] { return shows(bob.find_target("#t"), "hello all"); }));
    bob.find_target("#t")->process_input("hi ann", false);
    ASSERT_TRUE(idle([&] { return shows(ann.find_target("#t"), "hi ann"); }));
    ann.find_target("#t")->process_input("/msg bob psst", false);
    ASSERT_TRUE(idle([&] { return shows(bob.find_target("ann"), "psst"); }));
    bob.find_target("ann")->process_input("yes?", false);
    ASSERT_TRUE(idle([&] { return shows(ann.find_target("bob"), "yes?"); }));

    ASSERT_TRUE(log.wait_written(static_cast<std::uint32_t>(test_support::patience.count())));
    const std::wstring channels = folder.path() + L"channels\\", users = folder.path() + L"users\\";
    // Both sessions have the group "Local" and so share one channel file: two date lines, then
    // each message twice, once from its sender's window and once from its receiver's.
    EXPECT_EQ(describe_log(channels + L"#t (Local).txt"),
              L"bytes|-- date --\r\n-- date --\r\n<ann> hello all\r\n<ann> hello all\r\n<bob> hi ann\r\n"
              L"<bob> hi ann\r\n");
    // A private log is named after the other party, so the two sides write separate files and each
    // line appears once in each.
    EXPECT_EQ(describe_log(users + L"bob (Local).txt"), L"bytes|-- date --\r\n<ann> psst\r\n<bob> yes?\r\n");
    EXPECT_EQ(describe_log(users + L"ann (Local).txt"), L"bytes|-- date --\r\n<ann> psst\r\n<bob> yes?\r\n");

    ann.quit(true);
    bob.quit(true);
    EXPECT_TRUE(idle([&] { return core.sessions().sessions().empty(); }));
}

}  // namespace
