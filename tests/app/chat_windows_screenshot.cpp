// The chat windows as Wine's X11 driver draws them, saved as PNG files: the
// argument is the main window with a server, a channel and a private-chat
// window inside it; "-desktop.png" beside it is the channel window detached
// onto the desktop with its bars; "-tabs.png" and "-many-tabs.png" the tab
// bar. The messages come from a scripted server.
// Run on a real display driver (tests/framework/screenshot.sh).

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/quillmere_app.h"
#include "framework/mdi.h"
#include "screenshot_scene.h"
#include "screenshot_start.h"
#include "support/screen_capture.h"

using test_support::view_of;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: chat_windows_screenshot OUTPUT.png\n");
        return 2;
    }
    CQuillmereApp app;
    if (!test_support::start_as_first_run(app)) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    auto* frame = dynamic_cast<CMDIFrameWnd*>(app.m_pMainWnd);
    frame->SetWindowPos(nullptr, 20, 20, 900, 660, SWP_NOZORDER);
    frame->SetForegroundWindow();
    app.settings.DisplayTabs = false;

    test_support::scripted_peer peer;
    peer.expect("USER").send_line(":irc.quillmere.test 001 Ann :Welcome").send_line("PING :x").expect("PONG");
    session* const connected = test_support::connect_to(app, peer);
    if (!connected) return 1;
    session& s = *connected;
    for (const char* line : {
             ":irc.quillmere.test NOTICE Ann :Welcome to the Quillmere test network",
             ":Ann MODE Ann :+i",
             ":Ann!ann@home JOIN #quillmere",
             ":irc.quillmere.test 332 Ann #quillmere :Welcome to the Quillmere channel",
             ":irc.quillmere.test 353 Ann = #quillmere :@carol dave Ann frank",
             ":irc.quillmere.test 366 Ann #quillmere :End of NAMES list",
             ":carol!carol@example.net PRIVMSG #quillmere :morning all",
             ":dave!dave@example.net PRIVMSG #quillmere :\x01" "ACTION waves\x01",
             ":carol!carol@example.net PRIVMSG #quillmere :has anyone tried the new build? http://example.net/build",
             ":eve!eve@example.net JOIN #quillmere",
             ":eve!eve@example.net PART #quillmere",
             ":carol!carol@example.net MODE #quillmere +v dave",
             ":bob!bob@example.net PRIVMSG Ann :hello Ann, got a minute?",
         })
        test_support::serve(s, line);

    CQuillmereView* server = view_of(app, s.get_server_target(false));
    CQuillmereView* channel = view_of(app, s.find_target("#quillmere"));
    CQuillmereView* user = view_of(app, s.find_target("bob"));
    if (!server || !channel || !user) {
        std::fprintf(stderr, "the windows did not open\n");
        return 1;
    }

    RECT client{};
    GetClientRect(frame->m_hWndMDIClient, &client);
    const int left = client.right * 3 / 5;
    channel->GetParentFrame()->SetWindowPos(nullptr, 0, 0, left, client.bottom, SWP_NOZORDER);
    server->GetParentFrame()->SetWindowPos(nullptr, left, 0, client.right - left, client.bottom / 2, SWP_NOZORDER);
    user->GetParentFrame()->SetWindowPos(nullptr, left, client.bottom / 2, client.right - left,
                                         client.bottom - client.bottom / 2, SWP_NOZORDER);
    frame->MDIActivate(channel->GetParentFrame()->GetSafeHwnd());
    test_support::pump_for(400);
    test_support::repaint(frame->GetSafeHwnd());
    const std::string base = std::string(argv[1]).substr(0, std::string(argv[1]).rfind(".png"));
    bool saved = test_support::save_window_picture(frame->GetSafeHwnd(), argv[1]);

    // Tab mode: the channel maximised under a tab for each window, the private
    // chat's tab highlighted by a new message: "-tabs.png".
    auto* main_frame = dynamic_cast<CMainFrame*>(frame);
    // The tab bar laid out as the network timer's ticks leave it, then drawn.
    const auto save_tab_mode = [&](const char* suffix) {
        main_frame->UpdateLayout();
        test_support::pump_for(200);
        main_frame->UpdateLayout();
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        test_support::pump_for(300);
        return test_support::save_window_picture(frame->GetSafeHwnd(), (base + suffix).c_str());
    };
    frame->MDIMaximize(channel->GetParentFrame()->GetSafeHwnd());
    test_support::serve(s, ":bob!bob@example.net PRIVMSG Ann :are you there?");
    saved = save_tab_mode("-tabs.png") && saved;

    // More tabs than rows would leave room for: one row that scrolls, the
    // window in front's tab in view, the chat below: "-many-tabs.png".
    for (int i = 0; i < 120; ++i) test_support::serve(s, ":Ann!ann@home JOIN #room-" + std::to_string(i));
    saved = save_tab_mode("-many-tabs.png") && saved;
    frame->MDIActivate(channel->GetParentFrame()->GetSafeHwnd());
    frame->MDIRestore(channel->GetParentFrame()->GetSafeHwnd());

    // The channel on the desktop, with the bars that its record asks for.
    chat_target* channel_target = s.find_target("#quillmere");
    window_settings& record = app.GetWindowSettings(*channel_target);
    record.display_toolbar = option<bool>(true);
    record.display_statusbar = option<bool>(true);
    app.MoveDocumentFrame(channel->GetParentFrame(), true);
    CQuillmereView* detached = view_of(app, channel_target);
    CFrameWnd* desk = detached ? detached->GetParentFrame() : nullptr;
    if (desk) {
        test_support::serve(s, ":carol!carol@example.net PRIVMSG #quillmere :the window is on the desktop now");
        desk->SetWindowPos(nullptr, 60, 60, 640, 420, SWP_NOZORDER);
        desk->SetForegroundWindow();
        test_support::pump_for(400);
        test_support::repaint(desk->GetSafeHwnd());
        saved = test_support::save_window_picture(desk->GetSafeHwnd(), (base + "-desktop.png").c_str()) && saved;
        desk->DestroyWindow();
    } else {
        saved = false;
    }
    // The server window closes without asking whether to stay connected.
    app.windows_ending = true;
    frame->DestroyWindow();
    if (!saved) {
        std::fprintf(stderr, "cannot write the pictures beside %s\n", argv[1]);
        return 1;
    }
    return 0;
}
