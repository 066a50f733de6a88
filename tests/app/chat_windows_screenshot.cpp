// The chat windows as Wine's X11 driver draws them, saved as PNG files: the
// argument is the main window with a server, a channel and a private-chat
// window inside it; "-desktop.png" beside it is the channel window detached
// onto the desktop with its bars. Until the views write messages themselves,
// this program puts a few sample lines and members into the controls, in the
// look's colours, so that the picture shows the windows' fonts and colours.
// Run on a real display driver (tests/framework/screenshot.sh).

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/quillmere_app.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "foundation/net/buffer.h"
#include "framework/mdi.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "support/scripted_peer.h"
#include "screenshot_start.h"
#include "support/screen_capture.h"
#include "vellix/vellix.h"

namespace {

struct sample_line {
    text_category category;
    std::string text;
};

void show_lines(CQuillmereView& view, const std::vector<sample_line>& lines)
{
    const appearance& look = view.GetAppearance();
    for (const sample_line& line : lines) {
        const category_style& style = look.category_styles[line.category];
        const text_style_run run{0, static_cast<std::uint32_t>(line.text.size()), line.category,
                                 static_cast<std::uint32_t>(style.font_style), style.text_colour, 0, 0};
        // A paragraph ends with its line break.
        const std::string text = line.text + "\r\n";
        const vx_paragraph_a paragraph{text.data(), static_cast<std::int32_t>(text.size()), &run, 1};
        SendMessageA(view.output.GetSafeHwnd(), VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&paragraph));
    }
}

void show_members(CQuillmereView& view, const std::vector<std::pair<const wchar_t*, int>>& members)
{
    int index = 0;
    for (const auto& [name, image] : members) view.member_list.InsertItem(index++, name, image);
    view.FitMemberColumn();
}

CQuillmereView* view_of(CQuillmereApp& app, chat_target* target)
{
    CQuillmereDoc* document = target ? app.FindDocument(*target) : nullptr;
    return document ? dynamic_cast<CQuillmereView*>(document->GetFirstView()) : nullptr;
}

}  // namespace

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
    peer.start();
    server entry;
    entry.server_group = "Quillmere";
    entry.server_name = "irc.quillmere.test";
    entry.host = "127.0.0.1";
    entry.port_ranges = {{peer.port(), peer.port()}};
    identity ann;
    ann.nick = "Ann";
    if (!app.core().sessions().connect(entry, ann, "")) return 1;
    session& s = *app.core().sessions().sessions().back();
    for (int tries = 0; tries < 500 && !peer.done(); ++tries) test_support::pump_for(10);
    const auto serve = [&](const std::string& line) {
        buffer bytes(line + "\r\n");
        s.received(s.server_connection(), &bytes);
    };
    serve(":Ann!ann@home JOIN #quillmere");
    serve(":irc.quillmere.test 332 Ann #quillmere :Welcome to the Quillmere channel");
    serve(":bob!bob@example.net PRIVMSG Ann :hello Ann, got a minute?");

    CQuillmereView* server = view_of(app, s.get_server_target(false));
    CQuillmereView* channel = view_of(app, s.find_target("#quillmere"));
    CQuillmereView* user = view_of(app, s.find_target("bob"));
    if (!server || !channel || !user) {
        std::fprintf(stderr, "the windows did not open\n");
        return 1;
    }
    show_lines(*server, {{category_other, "Connecting to irc.quillmere.test"},
                         {category_other, "Connected to irc.quillmere.test"},
                         {category_notice, "-irc.quillmere.test- Welcome to the Quillmere test network"},
                         {category_other, "Ann sets mode +i"}});
    show_lines(*channel, {{category_join, "Ann has joined #quillmere"},
                          {category_other, "The topic is: Welcome to the Quillmere channel"},
                          {category_normal, "<carol> morning all"},
                          {category_action, "* dave waves"},
                          {category_normal, "<carol> has anyone tried the new build? http://example.net/build"},
                          {category_part, "eve has left #quillmere"},
                          {category_mode, "carol sets mode +v dave"}});
    show_members(*channel, {{L"@carol", 12}, {L"+dave", 13}, {L"Ann", 3}, {L"frank", 3}});
    show_lines(*user, {{category_normal, "<bob> hello Ann, got a minute?"}});

    RECT client{};
    GetClientRect(frame->m_hWndMDIClient, &client);
    const int left = client.right * 3 / 5;
    channel->GetParentFrame()->SetWindowPos(nullptr, 0, 0, left, client.bottom, SWP_NOZORDER);
    server->GetParentFrame()->SetWindowPos(nullptr, left, 0, client.right - left, client.bottom / 2, SWP_NOZORDER);
    user->GetParentFrame()->SetWindowPos(nullptr, left, client.bottom / 2, client.right - left,
                                         client.bottom - client.bottom / 2, SWP_NOZORDER);
    frame->MDIActivate(channel->GetParentFrame()->GetSafeHwnd());
    test_support::pump_for(400);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test_support::pump_for(500);
    const std::string base = std::string(argv[1]).substr(0, std::string(argv[1]).rfind(".png"));
    bool saved = test_support::save_window_picture(frame->GetSafeHwnd(), argv[1]);

    // The channel on the desktop, with the bars that its record asks for.
    chat_target* channel_target = s.find_target("#quillmere");
    window_settings& record = app.GetWindowSettings(*channel_target);
    record.display_toolbar = option<bool>(true);
    record.display_statusbar = option<bool>(true);
    app.MoveDocumentFrame(channel->GetParentFrame(), true);
    CQuillmereView* detached = view_of(app, channel_target);
    CFrameWnd* desk = detached ? detached->GetParentFrame() : nullptr;
    if (desk) {
        show_lines(*detached, {{category_join, "Ann has joined #quillmere"},
                               {category_normal, "<carol> the window is on the desktop now"}});
        show_members(*detached, {{L"@carol", 12}, {L"+dave", 13}, {L"Ann", 3}});
        desk->SetWindowPos(nullptr, 60, 60, 640, 420, SWP_NOZORDER);
        desk->SetForegroundWindow();
        test_support::pump_for(400);
        desk->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        test_support::pump_for(500);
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
