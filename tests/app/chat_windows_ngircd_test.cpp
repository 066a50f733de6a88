// A channel window on a real IRC server: joining opens it, and closing it
// leaves the channel.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/app_test_support.h"
#include "app/quillmere_doc.h"
#include "framework/frame_wnd.h"
#include "framework/view.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "support/ngircd_server.h"

namespace {

using namespace app_test;

session* connect_as(test_app& app, std::uint16_t port, const std::string& nick)
{
    server entry;
    entry.server_group = "Test";
    entry.server_name = "ngircd";
    entry.host = "127.0.0.1";
    entry.port_ranges = {{port, port}};
    identity id;
    id.nick = nick;
    if (!app.core().sessions().connect(entry, id, "")) return nullptr;
    return app.core().sessions().sessions().back().get();
}

bool saw_part_of(const chat_target& target, const std::string& nick)
{
    const auto& history = target.history();
    return std::any_of(history.begin(), history.end(), [&](const irc_message& m) {
        return m.kind == message_kinds::part && m.prefix.rfind(nick + "!", 0) == 0;
    });
}

TEST(ChatWindowsOnServer, AJoinOpensTheChannelWindowAndClosingItLeavesTheChannel)
{
    test_support::ngircd_server ngircd;
    ASSERT_TRUE(ngircd.start()) << ngircd.failure();
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());

    // Bob waits in the channel to see Ann leave.
    session* bob = connect_as(app, ngircd.port(), "Bob");
    session* ann = connect_as(app, ngircd.port(), "Ann");
    ASSERT_TRUE(bob && ann);
    ASSERT_TRUE(pump_until(app, [&] { return bob->registered() && ann->registered(); })) << ngircd.log();
    bob->get_server_target(false)->process_input("/join #qm", false);
    ASSERT_TRUE(pump_until(app, [&] { return bob->find_target("#qm") != nullptr; }));

    ann->get_server_target(false)->process_input("/join #qm", false);
    ASSERT_TRUE(pump_until(app, [&] { return ann->find_target("#qm") != nullptr; }));
    chat_target& channel = *ann->find_target("#qm");
    CQuillmereDoc* document = app.FindDocument(channel);
    ASSERT_NE(document, nullptr);
    const HWND frame = document->GetFirstView()->GetParentFrame()->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(frame));

    SendMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(pump_until(app, [&] { return !IsWindow(frame) && ann->find_target("#qm") == nullptr; }));
    EXPECT_TRUE(pump_until(app, [&] { return saw_part_of(*bob->find_target("#qm"), "Ann"); })) << ngircd.log();
}

}  // namespace
