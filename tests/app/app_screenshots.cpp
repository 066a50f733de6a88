// The application's screenshot set: the real program talking to a scripted
// server on 127.0.0.1, each picture a PNG file in the folder of the argument
// (which names the first of them, main_tabs.png). Fails, naming them, unless
// every picture was written. Run on a real display driver
// (tests/framework/screenshot.sh).

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/quillmere_app.h"
#include "foundation/text_conversion.h"
#include "framework/module_state.h"
#include "framework/ui_hooks.h"
#include "irc/channel.h"
#include "irc/channel_member.h"
#include "irc/hostmask.h"
#include "model/notify_list.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "screenshot_scene.h"
#include "screenshot_start.h"
#include "support/png_writer.h"
#include "support/screen_capture.h"
#include "support/temp_folder.h"

namespace {

using test_support::view_of;

// The names serve twice: main deletes these files before the run and missing_pictures looks for
// them after it. A name listed here that no step writes makes the run fail, and a picture left out
// of the list is never checked.
const char* const picture_names[] = {"notify_popup",  "main_tabs",           "channel_aligned_right", "view_effects",
                                     "refused_command", "waiting_offer",     "desktop_system_menu",   "about"};

// What the steps share. It holds references only, so the application, its frame and the session
// must outlive it; the folder is a copy and stays usable after the frame is destroyed.
struct scene {
    CQuillmereApp& app;
    CMainFrame& frame;
    session& s;
    std::filesystem::path folder;

    // With the folder "shots", the name "about" gives "shots\about.png".
    std::string picture(const char* name) const { return (folder / (std::string(name) + ".png")).string(); }
};

// A channel busy enough to need its scroll bar.
const char* const channel_talk[] = {
    ":carol!carol@example.net PRIVMSG #quillmere :morning all",
    ":dave!dave@example.net PRIVMSG #quillmere :\x01" "ACTION waves\x01",
    ":carol!carol@example.net PRIVMSG #quillmere :has anyone tried the new build? http://example.net/build",
    ":frank!frank@example.net PRIVMSG #quillmere :yes, it starts much faster here",
    ":eve!eve@example.net JOIN #quillmere",
    ":dave!dave@example.net PRIVMSG #quillmere :the tabs are nice, one for every window",
    ":grace!grace@example.net PRIVMSG #quillmere :and the windows can go onto the desktop",
    ":carol!carol@example.net MODE #quillmere +v frank",
    ":eve!eve@example.net PART #quillmere :lunch",
    ":frank!frank@example.net PRIVMSG #quillmere :\x02" "bold" "\x02" ", \x1Funderlined\x1F and \x03" "4red\x03 still work",
    ":carol!carol@example.net PRIVMSG #quillmere :who is writing the notes for the release?",
    ":grace!grace@example.net PRIVMSG #quillmere :I can, after the meeting",
    ":dave!dave@example.net PRIVMSG #quillmere :thanks grace",
    ":carol!carol@example.net TOPIC #quillmere :Release notes: grace",
    ":frank!frank@example.net PRIVMSG #quillmere :see you later",
    ":frank!frank@example.net QUIT :Client exited",
    ":carol!carol@example.net PRIVMSG #quillmere :bye frank",
    ":henry!henry@example.org JOIN #quillmere",
    ":henry!henry@example.org PRIVMSG #quillmere :hello, is this the place to ask about the scripting?",
    ":carol!carol@example.net PRIVMSG #quillmere :it is, what would you like to know?",
    ":henry!henry@example.org PRIVMSG #quillmere :can a macro take more than one argument?",
    ":dave!dave@example.net PRIVMSG #quillmere :yes, %1 to %9",
    ":henry!henry@example.org PRIVMSG #quillmere :great, thank you",
    ":grace!grace@example.net PRIVMSG #quillmere :the macro manager is in the Tools menu",
    ":henry!henry@example.org PRIVMSG #quillmere :\x01" "ACTION is off to try it\x01",
    ":henry!henry@example.org PART #quillmere",
    ":dave!dave@example.net NICK davey",
    ":carol!carol@example.net PRIVMSG #quillmere :davey? :)",
    ":davey!dave@example.net PRIVMSG #quillmere :a new name for the new build",
};

// The peer's part of the conversation, laid down before the program connects. The join and the
// list of names come ahead of the talk, so that its MODE, NICK and QUIT lines refer to known
// members. Five are named at first; frank quits, dave becomes davey, eve and henry come and go,
// which leaves carol, davey, Ann and grace. save_refused_command needs grace to be there still.
void opening_script(test_support::scripted_peer& peer)
{
    peer.expect("USER")
        .send_line(":irc.quillmere.test 001 Ann :Welcome to the Quillmere test network, Ann")
        .send_line("PING :x")
        .expect("PONG")
        .send_line(":irc.quillmere.test NOTICE Ann :Welcome to the Quillmere test network")
        .send_line(":Ann!ann@home JOIN #quillmere")
        .send_line(":irc.quillmere.test 332 Ann #quillmere :Welcome to the Quillmere channel")
        .send_line(":irc.quillmere.test 353 Ann = #quillmere :@carol +dave Ann frank grace")
        .send_line(":irc.quillmere.test 366 Ann #quillmere :End of NAMES list");
    for (const char* line : channel_talk) peer.send_line(line);
    // Last on the same connection, so once Bob's window exists the channel's talk has come in
    // before it. It is also the message that the notify popup is opened for.
    peer.send_line(":bob!bob@example.net PRIVMSG Ann :hello Ann, got a minute?");
}

// Bob's messages open the notify popup while the entry is in the list.
class watched_user {
public:
    // The list is kept by reference and must outlive this object. The mask bob!*@* fits Bob
    // whatever his user name and host are.
    explicit watched_user(notify_list& list) : list_(list)
    {
        notify_entry entry;
        entry.server = {"Quillmere", "*"};
        entry.user = hostmask("bob!*@*", casemapping_rfc1459);
        entry.action = notify_action_popup;
        entry.event = notify_event_message;
        list_.add_entry(entry);
    }
    watched_user(const watched_user&) = delete;
    watched_user& operator=(const watched_user&) = delete;
    // Takes off the last entry of the list, so the one added by the constructor must still be last
    // when this runs. An empty list is left alone, since it has no last entry to ask for.
    ~watched_user()
    {
        if (!list_.empty()) list_.remove(&*list_.entries().back());
    }

private:
    notify_list& list_;
};

// As the program's own loop: the messages, then the idle pass, which serves
// the sockets (no timer does that while nothing is due).
void pump_for(DWORD milliseconds)
{
    // The condition stands at the end of the loop, so even a wait of 0 makes one full pass. A pass
    // is not cut short: a slow message handler makes the wait longer than asked for.
    const ULONGLONG end = GetTickCount64() + milliseconds;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        AfxGetApp()->OnIdle(0);
        Sleep(10);
    } while (GetTickCount64() < end);
}

// Makes up to 300 tries with at least 20 ms of pumping after each, so it gives up after six
// seconds or a little more. The condition runs between passes of the message loop, and once more
// at the end for what the last pass brought.
bool wait_for(const std::function<bool()>& condition)
{
    for (int tries = 0; tries < 300; ++tries) {
        if (condition()) return true;
        pump_for(20);
    }
    return condition();
}

// Gives the first visible top-level window of this thread that the condition accepts, or null.
// Child windows are not visited themselves, so callers recognise a popup or a dialog by a control
// that it contains.
HWND find_thread_window(const std::function<bool(HWND)>& wanted)
{
    struct search {
        const std::function<bool(HWND)>& wanted;
        HWND found = nullptr;
    } state{wanted};
    // The callback is a plain function pointer and cannot capture, so the condition and the result
    // travel through the LPARAM. The enumeration ends before this call returns, which keeps the
    // pointer to the local state valid. TRUE goes on to the next window, FALSE stops at the one
    // found.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<search*>(data);
            if (!IsWindowVisible(window) || !s.wanted(window)) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&state));
    return state.found;
}

// Does not wait for the popup: it has to be open already, which is why main calls this first,
// right after Bob's window has appeared.
bool save_notify_popup(const scene& at)
{
    const HWND popup = find_thread_window([](HWND window) { return GetDlgItem(window, IDC_NOTIFY_TEXT) != nullptr; });
    if (!popup) return false;
    test_support::repaint(popup);
    const bool saved = test_support::save_window_picture(popup, at.picture("notify_popup").c_str());
    // Left open, the popup could lie over the windows of the later pictures.
    DestroyWindow(popup);
    return saved;
}

// Lays the frame out twice because the messages handled in between can change what has to be laid
// out. The repaint comes last, so that it draws the final layout.
void refresh(CMainFrame& frame)
{
    frame.UpdateLayout();
    pump_for(300);
    frame.UpdateLayout();
    test_support::repaint(frame.GetSafeHwnd());
}

// Tab mode: the channel maximised in front, Bob's window highlighted by a new message.
bool save_main_tabs(const scene& at, CQuillmereView& channel)
{
    // The channel has to be the active window before Bob's next message arrives; with his own
    // window in front there would be no highlight to show.
    at.frame.MDIActivate(channel.GetParentFrame()->GetSafeHwnd());
    at.frame.MDIMaximize(channel.GetParentFrame()->GetSafeHwnd());
    pump_for(200);
    test_support::serve(at.s, ":bob!bob@example.net PRIVMSG Ann :are you there?");
    // The tabs' icons stop flashing; the highlight stays.
    pump_for(tab_flash_timer::interval_ms * tab_flash_timer::step_count + 500);
    refresh(at.frame);
    return test_support::save_window_picture(at.frame.GetSafeHwnd(), at.picture("main_tabs").c_str());
}

// Restored child windows, each at that rectangle of the MDI client, in front.
void place_child(CMainFrame& frame, CQuillmereView& view, const RECT& where)
{
    CFrameWnd* child = view.GetParentFrame();
    // The rectangle holds edges, while SetWindowPos takes a size: edges 8 and 622 give a width of
    // 614. The stacking order is left alone here, and MDIActivate then brings the child to the
    // front.
    child->SetWindowPos(nullptr, where.left, where.top, where.right - where.left, where.bottom - where.top,
                        SWP_NOZORDER);
    frame.MDIActivate(child->GetSafeHwnd());
    pump_for(200);
    refresh(frame);
}

// Part of the MDI client's area, from the left to the right percentage and from the top down to
// the height percentage, with 8 pixels free on each side. In a client of 800 by 600, the values
// 30, 100 and 100 give left 248, top 8, right 792 and bottom 592.
RECT client_part(const CMainFrame& frame, int left_percent, int right_percent, int height_percent)
{
    RECT client{};
    GetClientRect(frame.m_hWndMDIClient, &client);
    // Multiplied before divided: in whole numbers 30 / 100 would be 0.
    return {client.right * left_percent / 100 + 8, 8, client.right * right_percent / 100 - 8,
            client.bottom * height_percent / 100 - 8};
}

// The alignment and the typed text stay behind in the channel after this step;
// save_refused_command takes both back.
bool save_channel_aligned_right(const scene& at, CQuillmereView& channel)
{
    // save_main_tabs left the child maximised, and it has to be restored before place_child can
    // give it a rectangle of its own.
    at.frame.MDIRestore(channel.GetParentFrame()->GetSafeHwnd());
    at.app.GetWindowSettings(*channel.GetTarget()).alignment = option<alignment_mode>(2);
    channel.ApplyWindowSettings();
    SetWindowTextW(channel.input.GetSafeHwnd(), L"right to left (typed here)");
    place_child(at.frame, channel, client_part(at.frame, 0, 70, 60));
    return test_support::save_window_picture(channel.GetParentFrame()->GetSafeHwnd(),
                                             at.picture("channel_aligned_right").c_str());
}

// A gradient from dusk blue at the top to pale sky at the bottom.
std::string background_png()
{
    constexpr std::uint32_t width = 8;
    constexpr std::uint32_t height = 128;
    constexpr int top[] = {60, 90, 150};
    constexpr int bottom[] = {210, 230, 250};
    std::vector<unsigned char> pixels;
    // Row by row, three bytes a pixel, 8 * 128 * 3 = 3072 bytes in all. Dividing by height - 1
    // makes the last row reach the bottom colour exactly: row 0 is 60, 90, 150, row 64 is 135,
    // 160, 200 and row 127 is 210, 230, 250.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int colour = 0; colour < 3; ++colour)
                pixels.push_back(static_cast<unsigned char>(
                    top[colour] + (bottom[colour] - top[colour]) * static_cast<int>(y) / static_cast<int>(height - 1)));
    return png_test::rgb_file(pixels.data(), width, height);
}

// Gives Bob's window a look of its own, with an image, an outline and a shadow. The image lies in
// the temporary folder, which main keeps until its end.
bool save_view_effects(const scene& at, CQuillmereView& user, const temp_folder& files)
{
    const std::wstring image = files.path() + L"background.png";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the settings that name it are applied.
    std::ofstream(std::filesystem::path(image), std::ios::binary) << background_png();
    // A copy of the theme: the changes below go into the settings of this one window and leave the
    // theme as it was.
    appearance look = at.app.GetCurrentTheme();
    look.font_height = -15;
    look.background_image = utf16_to_utf8(image);
    look.background_image_position = image_stretched;
    look.outline = true;
    look.outline_colour = white_colour;
    look.shadow = true;
    look.shadow_colour = make_colour(40, 40, 80);
    at.app.GetWindowSettings(*user.GetTarget()).display = option<appearance>(look);
    user.ApplyWindowSettings();
    for (const char* line : {":bob!bob@example.net PRIVMSG Ann :the sky is clearing up over here",
                             ":bob!bob@example.net PRIVMSG Ann :\x01" "ACTION opens the window\x01"})
        test_support::serve(at.s, line);
    place_child(at.frame, user, client_part(at.frame, 30, 100, 100));
    return test_support::save_window_picture(user.GetParentFrame()->GetSafeHwnd(), at.picture("view_effects").c_str());
}

// A member renamed to a nick holding a line break: CTCP VERSION on it is not
// sent, and the window says why, the line break shown as what it is.
bool save_refused_command(const scene& at, CQuillmereView& channel)
{
    // Takes back the alignment and the typed text that save_channel_aligned_right left in this
    // window.
    at.app.GetWindowSettings(*channel.GetTarget()).alignment.clear();
    channel.ApplyWindowSettings();
    SetWindowTextW(channel.input.GetSafeHwnd(), L"");
    test_support::serve(at.s, ":grace!grace@example.net NICK :grace\nJOIN #elsewhere");
    // The list's rows stand in the channel's order.
    int row = 0;
    // The cast is to a reference, so a target that is not a channel throws instead of giving null.
    for (const channel_member& member : dynamic_cast<const ::channel&>(*channel.GetTarget()).members()) {
        const bool hostile = member.nick.find('\n') != std::string::npos;
        // Sets the state of every row, not only the one wanted: a selection left on another member
        // would send the command to that member too.
        channel.member_list.SetItemState(row++, hostile ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    // Sent, not posted, so the command has been handled before the window is placed and its
    // picture taken.
    channel.SendMessage(WM_COMMAND, ID_CTCP_VERSION);
    place_child(at.frame, channel, client_part(at.frame, 0, 70, 60));
    return test_support::save_window_picture(channel.GetParentFrame()->GetSafeHwnd(),
                                             at.picture("refused_command").c_str());
}

// A file offered while the user types in the channel waits on top, and stays
// there as the keyboard goes on to Bob's window: its picture is written only
// while the screen shows the whole prompt as it was shown.
bool save_waiting_offer(const scene& at, CQuillmereView& channel, CQuillmereView& user)
{
    // The keyboard has to be in the channel's input before the offer arrives, since the picture is
    // about an offer that comes while the user types.
    at.frame.MDIActivate(channel.GetParentFrame()->GetSafeHwnd());
    channel.input.SetFocus();
    pump_for(200);
    test_support::serve(at.s, ":bob!bob@example.net PRIVMSG Ann :\x01" "DCC SEND notes.txt 2130706433 5999 10\x01");
    HWND prompt = nullptr;
    wait_for([&] {
        // The prompt is known by its control for ignoring the user.
        prompt = find_thread_window([](HWND window) { return GetDlgItem(window, IDC_IGNORE_USER) != nullptr; });
        return prompt != nullptr;
    });
    if (!prompt) {
        std::fprintf(stderr, "waiting_offer: no prompt opened\n");
        return false;
    }
    pump_for(300);
    RECT inside{};
    GetClientRect(prompt, &inside);
    // The client area's two corners turn into screen coordinates, as the capture reads the screen.
    // The title bar stays out of the comparison, because its look can change when another window
    // becomes active.
    MapWindowPoints(prompt, nullptr, reinterpret_cast<POINT*>(&inside), 2);
    const std::vector<unsigned char> shown = test_support::capture(inside);

    at.frame.MDIActivate(user.GetParentFrame()->GetSafeHwnd());
    user.input.SetFocus();
    pump_for(300);
    bool saved = false;
    // A single differing byte counts as covered. The reference was captured before the keyboard
    // moved on, at the same place on the screen, so the prompt must neither move nor redraw
    // differently in between.
    if (test_support::capture(inside) != shown) {
        std::fprintf(stderr, "waiting_offer: the prompt went behind the window the keyboard went to\n");
    } else {
        RECT area{};
        GetWindowRect(at.frame.GetSafeHwnd(), &area);
        RECT prompt_area{};
        GetWindowRect(prompt, &prompt_area);
        // The prompt may reach beyond the frame, so the picture covers the smallest rectangle that
        // holds both.
        UnionRect(&area, &area, &prompt_area);
        saved = test_support::write_png(at.picture("waiting_offer").c_str(), test_support::capture(area),
                                        area.right - area.left, area.bottom - area.top);
    }
    // Runs in both cases: a prompt still open would show up in the pictures that follow.
    DestroyWindow(prompt);
    return saved;
}

// The picture is taken from inside the menu's own loop, which then ends.
struct menu_picture {
    HWND frame = nullptr;
    std::string path;
    bool saved = false;
};
// A timer callback gets no pointer of its own, so the request reaches it through this variable. It
// points at a local of save_system_menu and is set only while that function pumps messages; the
// timer fires on the same thread.
thread_local menu_picture* pending_menu_picture = nullptr;

void CALLBACK take_menu_picture(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Thread timers repeat until killed, and this one is meant to fire once.
    KillTimer(nullptr, timer);
    menu_picture& picture = *pending_menu_picture;
    RECT area{};
    GetWindowRect(picture.frame, &area);
    // "#32768" is the window class that Windows gives to menus.
    const HWND menu = find_thread_window([](HWND window) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        return std::wstring(name) == L"#32768";
    });
    if (menu) {
        RECT menu_area{};
        GetWindowRect(menu, &menu_area);
        UnionRect(&area, &area, &menu_area);
        picture.saved = test_support::write_png(picture.path.c_str(), test_support::capture(area),
                                                area.right - area.left, area.bottom - area.top);
    }
    // Also done when no picture was saved: until the menu ends, its loop does not return to
    // pump_for.
    EndMenu();
}

// Alt+Space, as the user opens it.
bool save_system_menu(HWND frame, const std::string& path)
{
    menu_picture picture{frame, path};
    pending_menu_picture = &picture;
    SetTimer(nullptr, 0, 800, take_menu_picture);
    // Posted, so that the menu opens, and runs its own loop, inside the dispatch of pump_for
    // below. The timer is set first because that loop is what delivers it.
    PostMessageW(frame, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    // Has to last longer than the timer's 800 ms. A callback that came later would find the
    // pointer already reset to null.
    pump_for(1500);
    pending_menu_picture = nullptr;
    return picture.saved;
}

// Moves the channel's window onto the desktop and pictures it with its system menu open. It
// destroys that window at the end, so it must stay the last step that uses the channel.
bool save_desktop_system_menu(const scene& at, CQuillmereView& channel)
{
    chat_target* const target = channel.GetTarget();
    window_settings& record = at.app.GetWindowSettings(*target);
    record.alignment.clear();
    record.display_toolbar = option<bool>(true);
    record.display_statusbar = option<bool>(true);
    at.app.MoveDocumentFrame(channel.GetParentFrame(), true);
    // The view is looked up again through its target, so nothing below depends on the old view
    // surviving the move.
    CQuillmereView* const detached = view_of(at.app, target);
    if (!detached) return false;
    CFrameWnd* const desk = detached->GetParentFrame();
    desk->SetWindowPos(nullptr, 120, 90, 660, 460, SWP_NOZORDER);
    desk->SetForegroundWindow();
    pump_for(300);
    test_support::repaint(desk->GetSafeHwnd());
    const bool saved = save_system_menu(desk->GetSafeHwnd(), at.picture("desktop_system_menu"));
    desk->DestroyWindow();
    return saved;
}

// As the Help menu opens it.
bool save_about_box(const scene& at)
{
    bool saved = false;
    fw::ui_hooks hooks = fw::current_ui_hooks();
    // Stands in for the dialog's modal loop: shows the box, takes its picture and answers as if OK
    // had been pressed. Other dialogs are cancelled unseen. The remaining hooks are copied from
    // those in force and keep working.
    hooks.modal_dialog = [&](CWnd& dialog, UINT template_id) -> INT_PTR {
        if (template_id != IDD_ABOUT) return IDCANCEL;
        dialog.ShowWindow(SW_SHOWNORMAL);
        pump_for(300);
        test_support::repaint(dialog.GetSafeHwnd());
        saved = test_support::save_window_picture(dialog.GetSafeHwnd(), at.picture("about").c_str());
        return IDOK;
    };
    const fw::scoped_ui_hooks answering(std::move(hooks));
    // Returns only after the hook has run, so the result is set by then, and the locals that the
    // hook refers to are still alive.
    at.frame.SendMessage(WM_COMMAND, ID_APP_ABOUT);
    return saved;
}

std::vector<std::string> missing_pictures(const scene& at)
{
    std::vector<std::string> missing;
    for (const char* name : picture_names) {
        std::error_code error;
        // An empty file counts as missing, and so does one whose size cannot be read. The size is
        // asked for first, as that call fills in the error tested after it.
        if (std::filesystem::file_size(at.picture(name), error) == 0 || error) missing.push_back(at.picture(name));
    }
    return missing;
}

}  // namespace

// Returns 2 for a wrong call, 1 when the program could not be set up or a picture is missing, and
// 0 otherwise. The results of the steps are not looked at; the files on disk decide. The order of
// the steps matters, since each starts from the windows and settings that the one before left.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_screenshots FOLDER\\main_tabs.png\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]).parent_path();
    std::filesystem::create_directories(folder);
    // A picture from an earlier run would otherwise pass for one written now.
    for (const char* name : picture_names) std::filesystem::remove(folder / (std::string(name) + ".png"));

    CQuillmereApp app;
    if (!test_support::start_as_first_run(app)) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    auto& frame = dynamic_cast<CMainFrame&>(*app.m_pMainWnd);
    frame.SetWindowPos(nullptr, 10, 8, 1000, 720, SWP_NOZORDER);
    frame.SetForegroundWindow();
    app.settings.DisplayTabs = true;
    app.settings.DisplayExplorer = true;
    app.settings.DisplayMonitor = true;

    temp_folder files;
    // In the list before the connection is made, so that Bob's first message already finds it. The
    // optional lets the entry end before the rest of main's locals.
    std::optional<watched_user> bob_watched(std::in_place, app.core().notify_list());
    test_support::scripted_peer peer;
    opening_script(peer);
    session* const s = test_support::connect_to(app, peer);
    if (!s) {
        std::fprintf(stderr, "cannot connect to the scripted server\n");
        return 1;
    }
    const scene at{app, frame, *s, folder};
    const auto window = [&](const char* name) { return view_of(app, s->find_target(name)); };
    if (!wait_for([&] { return window("#quillmere") && window("bob"); })) {
        std::fprintf(stderr, "the windows did not open\n");
        return 1;
    }
    CQuillmereView& channel = *window("#quillmere");
    CQuillmereView& user = *window("bob");

    save_notify_popup(at);
    // Bob writes again in the steps below, and a popup for each message would get into their
    // pictures.
    bob_watched.reset();
    save_main_tabs(at, channel);
    save_channel_aligned_right(at, channel);
    save_view_effects(at, user, files);
    save_refused_command(at, channel);
    save_waiting_offer(at, channel, user);
    save_desktop_system_menu(at, channel);
    save_about_box(at);

    // The server window closes without asking whether to stay connected.
    app.windows_ending = true;
    frame.DestroyWindow();
    // Uses only the folder of the scene, so it can run after the frame is gone.
    const std::vector<std::string> missing = missing_pictures(at);
    for (const std::string& path : missing) std::fprintf(stderr, "not written: %s\n", path.c_str());
    return missing.empty() ? 0 : 1;
}
