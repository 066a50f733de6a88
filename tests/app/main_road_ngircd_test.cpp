// The main road on a real IRC server, in process, through the message loop: a
// prepared profile starts, Connect reaches the server and shows its greeting,
// a typed /join opens the channel window, chat goes both ways, and Exit says
// goodbye, ends the loop and writes the options.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/app_test_support.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "framework/frame_wnd.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "support/loopback.h"
#include "support/ngircd_server.h"
#include "support/patience.h"

namespace {

using namespace app_test;

CQuillmereView* view_of(test_app& app, chat_target* target)
{
    CQuillmereDoc* document = target ? app.FindDocument(*target) : nullptr;
    return document ? dynamic_cast<CQuillmereView*>(document->GetFirstView()) : nullptr;
}

bool shows(CQuillmereView* view, const std::wstring& text)
{
    return view && copied_text(view->output.GetSafeHwnd()).find(text) != std::wstring::npos;
}

// The program's own loop (PumpMessage translates keys and accelerators the way
// the dialog manager and the frames want) until the condition holds. Every round
// ends with an idle pass: a condition that reads a view's text selects it, which
// invalidates the view, and a paint due at each check would otherwise keep the
// loop from ever finding the queue empty, and the network timer from firing.
bool loop_until(test_app& app, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + test_support::patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) app.PumpMessage();
        app.OnIdle(0);
        Sleep(1);
    }
    return true;
}

// Types the line into the view's input line and presses Enter, as posted keys.
void type_and_enter(CQuillmereView& view, const std::wstring& line)
{
    view.input.SetWindowText(line.c_str());
    view.input.SetFocus();
    const HWND input = view.input.GetSafeHwnd();
    PostMessageW(input, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(input, WM_CHAR, L'\r', 1);
    PostMessageW(input, WM_KEYUP, VK_RETURN, 1 | (3u << 30));
}

TEST(MainRoad, ConnectJoinChatBothWaysAndExitOnARealServer)
{
    test_support::ngircd_server ngircd;
    ASSERT_TRUE(ngircd.start()) << ngircd.failure();
    scoped_profile profile;
    const std::wstring data = profile.data_folder();
    std::filesystem::create_directories(std::filesystem::path(data));
    write_file(data + L"identities.xml",
               "<identities><identity><nick value=\"Ann\" /></identity><default value=\"Ann\" /></identities>");
    write_file(data + L"servers.dat", "{Test}{ngircd}{127.0.0.1:" + std::to_string(ngircd.port()) + "}\r\n");

    test_app app;
    ASSERT_TRUE(app.start());
    app.m_pMainWnd->PostMessage(WM_COMMAND, ID_FILE_NEW);
    session* ann = nullptr;
    ASSERT_TRUE(loop_until(app, [&] {
        ann = app.core().sessions().sessions().empty() ? nullptr : app.core().sessions().sessions().front().get();
        return ann && ann->registered();
    })) << ngircd.log();
    CQuillmereView* server_view = nullptr;
    EXPECT_TRUE(loop_until(app, [&] {
        server_view = view_of(app, ann->get_server_target(false));
        return shows(server_view, L"Quillmere test server");
    })) << "the greeting; shown: " << (server_view ? utf16_to_utf8(copied_text(server_view->output.GetSafeHwnd())) : "no view");
    ASSERT_NE(server_view, nullptr);

    type_and_enter(*server_view, L"/join #t");
    CQuillmereView* channel_view = nullptr;
    ASSERT_TRUE(loop_until(app, [&] {
        channel_view = view_of(app, ann->find_target("#t"));
        return channel_view != nullptr;
    })) << ngircd.log();

    // Bob is another client of the server, on a thread of his own.
    std::atomic<bool> bob_joined{false};
    std::atomic<bool> bob_may_speak{false};
    std::atomic<bool> bob_heard_hi{false};
    std::thread bob([&] {
        const socket_handle link = test_support::connect_loopback(ngircd.port());
        std::string pending, line;
        const auto read_until = [&](const std::string& part) {
            while (test_support::read_line(link.get(), pending, line, test_support::patience)) {
                if (line.rfind("PING", 0) == 0) test_support::send_all(link.get(), "PONG" + line.substr(4) + "\r\n");
                if (line.find(part) != std::string::npos) return true;
            }
            return false;
        };
        if (!link) return;
        test_support::send_all(link.get(), "NICK bob\r\nUSER bob 0 * :Bob\r\n");
        if (!read_until(" 001 ")) return;
        test_support::send_all(link.get(), "JOIN #t\r\n");
        if (!read_until(" 366 ")) return;
        bob_joined = true;
        while (!bob_may_speak) Sleep(5);
        test_support::send_all(link.get(), "PRIVMSG #t :hello\r\n");
        bob_heard_hi = read_until("PRIVMSG #t :hi");
        test_support::send_all(link.get(), "QUIT\r\n");
    });
    const bool joined = pump_until(app, [&] { return bob_joined && ann->find_target("#t")->has_member("bob"); });
    bob_may_speak = true;
    EXPECT_TRUE(joined);
    EXPECT_TRUE(pump_until(app, [&] { return shows(channel_view, L"<bob> hello"); }));
    type_and_enter(*channel_view, L"hi");
    EXPECT_TRUE(loop_until(app, [&] { return bob_heard_hi.load(); }));
    bob.join();

    app.m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT);
    app.Run();
    EXPECT_TRUE(app.quitting) << "QUIT went to the sessions";
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(app.core().sessions().sessions().empty());
    EXPECT_FALSE(settings_values().empty()) << "the options are written at the end";
}

}  // namespace
