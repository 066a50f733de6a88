// The application's answers to the client core: prompts for the password, a
// rejected nick and the channel list, notify matches (notice, popup, sound),
// macro errors; the Favourites menu's commands and the About box.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/about_dialog.h"
#include "app/chat_window_fixture.h"
#include "app/notify_popup.h"
#include "dialogs/channel_list_dialog.h"
#include "dialogs/connection_prompts.h"
#include "framework/cmd_target.h"
#include "framework/cstring_text.h"
#include "framework/ui_hooks.h"
#include "irc/ctcp.h"
#include "irc/session_manager.h"
#include "model/notify_list.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "services/macro_list.h"
#include "support/scripted_peer.h"

namespace {

using namespace app_test;
using namespace std::chrono_literals;
using test_support::scripted_peer;

// Drives an application object through the callbacks its client core makes, then checks what
// reaches the user: windows found by caption or wrapper class, message boxes, settings, chat
// history and the lines a scripted peer receives. Most tests share the CoreAnswers fixture, whose
// popup() hands a prepared match to notify_matched and finds the new window by comparing the
// thread's windows before and after. Modal dialogs, sounds and flashing are intercepted through
// fw::ui_hooks, which a scoped object installs until its block ends. Tests that need another
// application class or their own peer script build the app themselves, calling start before use
// and end when done.
std::wstring window_text(HWND window)
{
    // The buffer starts zeroed, so a null or vanished window yields an empty string. Text beyond
    // 511 characters is cut off.
    wchar_t text[512]{};
    GetWindowTextW(window, text, 512);
    return text;
}

// The top-level windows of this thread with that caption.
std::vector<HWND> windows_titled(const std::wstring& caption)
{
    // The callback has no captures, as it must convert to a plain function pointer, so the caption
    // looked for and the results travel together through the one LPARAM. EnumThreadWindows returns
    // only after the last call, so a local object lives long enough.
    struct search {
        std::wstring caption;
        std::vector<HWND> found;
    } s{caption, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<search*>(data);
            // Hidden windows are left out, so a window that was created but never shown does not
            // count as open.
            if (IsWindowVisible(window) && window_text(window) == s.caption) s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Reads the expected text from the string table. A test that uses it checks which string was
// chosen and how it was filled in, not its wording.
std::wstring loaded(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

class CoreAnswers : public ChatWindows {
protected:
    // Popups are top-level windows without an owner and the remembered position is static, so both
    // would carry over into the next test and upset its window counts and placement.
    void TearDown() override
    {
        for (HWND popup : windows_titled(L"User activity")) DestroyWindow(popup);
        CNotifyPopupDialog::remembered_position.reset();
    }

    // A notify match of Bob's for an entry of that action.
    struct match {
        notify_entry entry;
        notify_match about;
        notify_match_record record;
        // Takes the action as a plain number so that a test can also pass one outside the named
        // constants.
        match(std::int32_t action, message_kind kind, std::string data = {})
        {
            entry.action = action;
            entry.data = std::move(data);
            about = {"Bob", kind};
            // The record points at this object's own members. A copied or moved match would still
            // refer to the old object, so keep it as a local that outlives the notify_matched
            // call.
            record.entry = &entry;
            record.match = &about;
            record.kind = kind;
            // Left over from an earlier answer: the application sets it every time.
            record.handle = counted_ptr<notify_listener_handle>(new notify_listener_handle(nullptr, {}, "x", 0));
        }
    };
    // Sends a popup match and returns the window that was not there before, or null if none
    // appeared. The comparison lets a test open a second popup while the first is still up, as
    // both have the same caption.
    HWND popup(message_kind kind = message_kinds::join)
    {
        const std::vector<HWND> before = windows_titled(L"User activity");
        match m(notify_action_popup, kind);
        app.notify_matched(m.record);
        // Takes a reference of its own, since the match and its record end with this function.
        handle = m.record.handle;
        for (const HWND window : windows_titled(L"User activity"))
            if (std::find(before.begin(), before.end(), window) == before.end()) return window;
        return nullptr;
    }
    std::wstring popup_text(HWND window) { return window_text(GetDlgItem(window, IDC_NOTIFY_TEXT)); }

    // The handle from the latest popup() call. It counts as a reference, and the next popup() call
    // replaces it, so a test that counts references must reset it first.
    counted_ptr<notify_listener_handle> handle;
};

TEST_F(CoreAnswers, NotifyNoticeGoesToTheWindowActivatedLast)
{
    chat_target& channel = join("#c");
    // Speaking covers both privmsg and notice, leaving covers both quit and part. A kind without a
    // string, such as topic, has 0 here and is expected to show a notice with empty text.
    const struct {
        message_kind kind;
        UINT text;
    } cases[] = {
        {message_kinds::privmsg, IDS_NOTIFY_SPOKE}, {message_kinds::notice, IDS_NOTIFY_SPOKE},
        {message_kinds::quit, IDS_NOTIFY_LEFT},     {message_kinds::part, IDS_NOTIFY_LEFT},
        {message_kinds::join, IDS_NOTIFY_ARRIVED},  {message_kinds::topic, 0},
    };
    app.core().sessions().set_last_activated(&channel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        match m(notify_action_tray, c.kind);
        app.notify_matched(m.record);
        // The match started with a leftover handle, so an empty one here proves that the
        // application cleared it and did not merely leave it alone.
        EXPECT_FALSE(m.record.handle);
        const irc_message& shown = channel.history().back();
        EXPECT_EQ(shown.kind, message_kinds::notice);
        std::wstring expected = c.text ? loaded(c.text) : L"";
        // Fills the three characters of %N% with the nick, as the application should. Strings
        // without the placeholder, including the empty one, are compared as they are.
        if (const std::size_t at = expected.find(L"%N%"); at != std::wstring::npos) expected.replace(at, 3, L"Bob");
        EXPECT_EQ(utf8_to_utf16(shown.text), expected);
    }

    const std::size_t shown = channel.history().size();
    app.core().sessions().set_last_activated(nullptr);
    // The leftover handle must be cleared even when there is no window to show the notice in.
    match none(notify_action_tray, message_kinds::join);
    app.notify_matched(none.record);
    EXPECT_EQ(channel.history().size(), shown) << "no window activated: nothing";
    EXPECT_FALSE(none.record.handle);
}

TEST_F(CoreAnswers, NotifySoundPlaysTheEntrysFileWithoutWaitingOrInterrupting)
{
    std::vector<std::pair<std::wstring, DWORD>> played;
    fw::ui_hooks hooks = fw::current_ui_hooks();
    hooks.play_sound = [&](const wchar_t* sound, HMODULE, DWORD flags) {
        // Copies the path into a string of its own, because the pointer need not stay valid after
        // the hook returns.
        played.emplace_back(sound, flags);
        return TRUE;
    };
    const fw::scoped_ui_hooks recording(std::move(hooks));
    match sound(notify_action_sound, message_kinds::join, "C:\\sounds\\bob.wav");
    app.notify_matched(sound.record);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, L"C:\\sounds\\bob.wav");
    // SND_ASYNC returns at once instead of blocking until the sound ends, and SND_NOSTOP gives up
    // rather than cutting off a sound already playing. SND_FILENAME keeps the text from being
    // looked up as a system sound's alias.
    EXPECT_EQ(played[0].second, static_cast<DWORD>(SND_FILENAME | SND_NOSTOP | SND_ASYNC));
    EXPECT_FALSE(sound.record.handle);

    match other(7, message_kinds::join);
    // Action 7 must cause neither a sound nor a popup, yet the leftover handle still has to go.
    // The count of played sounds stays at the one from above.
    app.notify_matched(other.record);
    EXPECT_FALSE(other.record.handle);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_TRUE(windows_titled(L"User activity").empty());
}

TEST_F(CoreAnswers, NotifyPopupIsTopMostUnactivatedAndWidenedToItsText)
{
    // Taken before the popup opens, so that the later comparison shows the activation did not move
    // at all, not just that it missed the popup.
    const HWND active = GetActiveWindow();
    const HWND window = popup();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(handle);
    EXPECT_EQ(popup_text(window), L"Bob has arrived");
    EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(GetActiveWindow(), window);
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    RECT normal{};
    GetWindowRect(window, &normal);
    // The normal size is measured by now. The popup has to go so that the search below finds the
    // wide one alone.
    DestroyWindow(window);

    // W is among the widest letters, so 120 of them cannot fit the width that was enough for Bob.
    const std::string nick(120, 'W');
    match m(notify_action_popup, message_kinds::privmsg);
    m.about.nick = nick;
    app.notify_matched(m.record);
    const std::vector<HWND> found = windows_titled(L"User activity");
    ASSERT_EQ(found.size(), 1u);
    RECT wide{};
    GetWindowRect(found[0], &wide);
    RECT label{};
    GetWindowRect(GetDlgItem(found[0], IDC_NOTIFY_TEXT), &label);
    EXPECT_GT(wide.right - wide.left, normal.right - normal.left);
    // Halving whole pixel coordinates rounds, hence the tolerance of 2 here and in the next check.
    EXPECT_NEAR((label.left + label.right) / 2, (wide.left + wide.right) / 2, 2) << "the text stays centred";
    EXPECT_NEAR((wide.left + wide.right) / 2, (normal.left + normal.right) / 2, 2) << "widened on both sides";
}

TEST_F(CoreAnswers, NotifyPopupOpensAtTheRememberedPlace)
{
    HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(primary, &monitor));
    // The work area leaves out the taskbar, so it can be smaller than the monitor and need not
    // start at 0,0.
    const RECT work = monitor.rcWork;
    // Only a full pair of numbers counts as a place: "30,40" puts the left edge at 30 and the top
    // at 40, while "1" lacks its second half and falls back to the centre like text that is no
    // number.
    const struct {
        const char* stored;
        std::optional<POINT> expected;  // nothing: centred on the screen
    } cases[] = {
        {"", std::nullopt},
        {"abc,def", std::nullopt},
        {"1", std::nullopt},
        {"30,40", POINT{30, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Cleared in each round so that the stored setting alone decides the place.
        CNotifyPopupDialog::remembered_position.reset();
        app.settings.NotifyPopupPosition = c.stored;
        const HWND window = popup();
        ASSERT_NE(window, nullptr);
        RECT at{};
        GetWindowRect(window, &at);
        if (c.expected) {
            EXPECT_EQ(at.left, c.expected->x);
            EXPECT_EQ(at.top, c.expected->y);
        } else {
            // The dialog manager centres on the screen or its work area.
            EXPECT_NEAR((at.left + at.right) / 2, (work.left + work.right) / 2, 40);
            EXPECT_NEAR((at.top + at.bottom) / 2, (work.top + work.bottom) / 2, 40);
        }
        // Opening a window at a place also moves it. If that were saved, the unreadable and empty
        // settings would be overwritten with the centre position.
        EXPECT_EQ(app.settings.NotifyPopupPosition, c.stored) << "placing it is no move of the user's";
        DestroyWindow(window);
    }

    CNotifyPopupDialog::remembered_position.reset();
    // A place far off any usual screen, as can be left behind by a monitor since removed. The
    // popup's right and bottom edges must be pulled back into the work area.
    app.settings.NotifyPopupPosition = "99999,99999";
    const HWND far_away = popup();
    ASSERT_NE(far_away, nullptr);
    RECT at{};
    GetWindowRect(far_away, &at);
    EXPECT_LE(at.right, work.right) << "kept on the screen";
    EXPECT_LE(at.bottom, work.bottom);
}

TEST_F(CoreAnswers, AMovedPopupIsRememberedAndStillClosesAfterFiveSeconds)
{
    // Taken before the popup exists, so the measured life can only be longer than the real one and
    // the lower bound below stays fair.
    const auto opened = std::chrono::steady_clock::now();
    const HWND first = popup();
    ASSERT_NE(first, nullptr);
    counted_ptr<notify_listener_handle> kept = handle;
    // Dropped before the references are counted. The second popup() call would otherwise replace
    // this reference and lower the count for a reason unrelated to the closing.
    handle.reset();
    kept->monitor = &app.core().notify_monitor();  // as the monitor would have it
    const int references = kept.use_count();

    // With SWP_NOSIZE the two zeros for the size are ignored, so this is a pure move. The setting
    // must be written by the time the call returns, as nothing is pumped before the check.
    SetWindowPos(first, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(app.settings.NotifyPopupPosition, "50,60");
    const HWND second = popup();
    ASSERT_NE(second, nullptr);
    RECT at{};
    GetWindowRect(second, &at);
    EXPECT_EQ(at.left, 50);
    EXPECT_EQ(at.top, 60);
    DestroyWindow(second);

    // Neither the move nor the second popup's coming and going may stop the first one's timer.
    ASSERT_TRUE(pump_until(app, [&] { return !IsWindow(first); }));
    const auto lived = std::chrono::steady_clock::now() - opened;
    // Allows 100 ms below the five seconds for timer inaccuracy.
    EXPECT_GE(lived, 4900ms);
    EXPECT_EQ(kept->monitor, nullptr) << "let go of at the monitor";
    EXPECT_EQ(kept.use_count(), references - 1) << "the popup's reference released";
}

// Stands in for a popup window that cannot be created, by overriding the step that notify_matched
// uses to open it.
class failing_popup_app : public test_app {
protected:
    bool open_notify_popup(const counted_ptr<notify_listener_handle>&) override { return false; }
};

TEST(CoreAnswersPopup, APopupThatCannotBeMadeLeavesNoHandle)
{
    scoped_profile profile;
    failing_popup_app app;
    ASSERT_TRUE(app.start());
    notify_entry entry;
    entry.action = notify_action_popup;
    const notify_match about{"Bob", message_kinds::join};
    notify_match_record record;
    // Filled in by hand, because the match helper is a protected member of the fixture and this
    // test needs an application class of its own.
    record.entry = &entry;
    record.match = &about;
    record.kind = about.kind;
    app.notify_matched(record);
    EXPECT_FALSE(record.handle);
    app.end();
}

TEST_F(CoreAnswers, MacroErrorsFillNameAndLineOnce)
{
    macro_entry macro;
    // The name itself contains the line placeholder. If the name were put in first and the result
    // searched again, "/x%L%" would turn into "/x7"; the expected texts show that each placeholder
    // of the message is filled just once.
    macro.name = "/x%L%";
    const struct {
        int code;
        std::wstring expected;
    } cases[] = {
        {1, L"Syntax error in macro /x%L%, line 7."},
        {2, L"Too few arguments for macro /x%L%, line 7."},
        {3, L"Parameter not found in macro /x%L%, line 7."},
        {4, loaded(IDS_MACRO_TOO_DEEP)},
        {5, L"A name in macro /x%L%, line 7, holds a line break, a blank, a comma or a NUL; the line was not sent."},
        {6, L"Macro /x%L%, line 7, expands to more than one command may send; the macro was stopped."},
    };
    for (const auto& c : cases) {
        // Each round starts with no boxes, so the count of one below belongs to this code alone.
        app.boxes.clear();
        app.macro_error(macro, 7, c.code);
        EXPECT_TRUE(app.boxes.empty()) << "queued for the idle pass";
        // Runs the idle pass by hand, which is where the queued error turns into a box.
        app.OnIdle(0);
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_EQ(app.boxes[0].text, c.expected);
        EXPECT_NE(app.boxes[0].type & MB_ICONWARNING, 0u);
    }
}

// A connection script's macro fails inside the network's poll: its box shows
// after the poll, and the connections go on while it is open.
TEST(CoreAnswersOnServer, AMacroErrorBoxWaitsForThePollAndThePingIsAnsweredWhileItIsOpen)
{
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());
    app.core().macros().add("/broken", "", "say 100% sure", true);
    app.core().connection_scripts().add(server_id{"Test", "*"}, "Ann", "/broken", true);
    scripted_peer peer;
    // The order of this script is the proof. The peer sends its PING only after BOX OPEN, a line
    // that the box's answer callback alone sends, so a PONG can come only from a connection served
    // after the box opened.
    peer.expect("USER")
        .send_line(":irc.test 001 Ann :Welcome")
        .expect("BOX OPEN")
        .send_line("PING :while-open")
        .expect("PONG :while-open");
    peer.start();
    session* s = connect_to(app, peer.port());
    ASSERT_NE(s, nullptr);

    bool answered_while_open = false;
    // Called in place of the user's answer to the box. Until it returns, the box counts as open.
    app.answer_box = [&](const shown_box&) {
        irc_message open(static_cast<std::uint32_t>(s->next_message_id()), message_origin::local);
        open.command = "BOX";
        open.params = {"OPEN"};
        s->send(open);
        // The box's own message loop, as long as the network needs.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!peer.done() && std::chrono::steady_clock::now() < deadline) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            Sleep(1);
        }
        // Recorded before the box is answered, so a PONG that came only after closing it would not
        // count.
        answered_while_open = peer.done();
        return IDOK;
    };
    ASSERT_TRUE(pump_until(app, [&] { return !app.boxes.empty(); })) << peer.failure();
    EXPECT_TRUE(answered_while_open) << peer.failure();
    EXPECT_EQ(app.boxes.front().text, L"Syntax error in macro /broken, line 1.");
    app.end();
}

TEST(CoreAnswersOnServer, ABurstOfRefusedNicksOpensOnePrompt)
{
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());
    scripted_peer peer;
    peer.expect("USER");
    for (int i = 0; i < 200; ++i) peer.send_line(":irc.test 433 * Ann :Nickname is already in use");
    // The client handles lines in order, so its PONG means that all 200 refusals before the PING
    // have been dealt with and no further prompt is on its way.
    peer.send_line("PING :sync").expect("PONG :sync");
    peer.start();
    session* s = connect_to(app, peer.port());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(pump_until(app, [&] { return peer.done(); })) << peer.failure();

    std::vector<HWND> prompts;
    // Walks all top-level windows and recognises the prompt by its C++ class rather than its
    // caption. Windows without a wrapper give a null pointer, which the cast passes on as null, so
    // other programs' windows are skipped.
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT))
        if (dynamic_cast<CNickInUseDialog*>(CWnd::FromHandlePermanent(window))) prompts.push_back(window);
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(CNickInUseDialog::is_open_for(*s));
    for (const HWND prompt : prompts) DestroyWindow(prompt);
    // Closing the prompt must also end its mark for the session, or a later refusal could not open
    // a new one.
    EXPECT_FALSE(CNickInUseDialog::is_open_for(*s));
    app.end();
}

TEST_F(CoreAnswers, AJoinBurstOfWatchedUsersOpensAtMostTheCapOfPopups)
{
    notify_entry watched;
    watched.server = server_id{"Test", "*"};
    // Matches every user, so each join below is a match of its own.
    watched.user = hostmask("*!*@*", casemapping_rfc1459);
    watched.action = notify_action_popup;
    watched.event = notify_event_join;
    app.core().notify_list().add_entry(watched);
    join("#watched");
    join("#elsewhere");  // the window the user looks at
    // A hundred different nicks, u0 to u99, so the limit cannot be met merely by folding repeats
    // of one user together.
    for (int i = 0; i < 100; ++i) serve(":u" + std::to_string(i) + "!u@h JOIN #watched");
    EXPECT_EQ(windows_titled(L"User activity").size(), static_cast<std::size_t>(CNotifyPopupDialog::most_open));
    // The class's own count must agree with the windows really visible. If it drifted upwards,
    // popups would stop opening for good.
    EXPECT_EQ(CNotifyPopupDialog::open_count(), CNotifyPopupDialog::most_open);

    // Once one goes, the next match opens one again.
    DestroyWindow(windows_titled(L"User activity").front());
    serve(":late!u@h JOIN #watched");
    EXPECT_EQ(windows_titled(L"User activity").size(), static_cast<std::size_t>(CNotifyPopupDialog::most_open));
}

TEST_F(CoreAnswers, ThePasswordTypedBecomesTheSessions)
{
    fw::ui_hooks hooks = fw::current_ui_hooks();
    UINT asked = 0;
    // Runs in place of the modal loop, with the dialog's window already made, so the test can fill
    // in its controls and press its buttons as a user would.
    hooks.modal_dialog = [&](CWnd& dialog, UINT template_id) -> INT_PTR {
        asked = template_id;
        SetDlgItemTextW(dialog.GetSafeHwnd(), IDC_SERVER_PASSWORD, L"s3cret");
        // Sending IDOK runs the dialog's own OK handling, which must pick up the typed text.
        // Returning IDOK alone would skip that.
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    };
    {
        // Passed as a copy, since the same hooks are changed and installed again below. The block
        // ends this installation before the next begins.
        const fw::scoped_ui_hooks answering(hooks);
        app.password_needed(*s);
    }
    EXPECT_EQ(asked, static_cast<UINT>(IDD_SERVER_PASSWORD));
    EXPECT_EQ(s->password(), "s3cret");

    hooks.modal_dialog = [](CWnd&, UINT) -> INT_PTR { return IDCANCEL; };
    const fw::scoped_ui_hooks cancelling(std::move(hooks));
    app.password_needed(*s);
    EXPECT_EQ(s->password(), "s3cret") << "cancel keeps it";
}

TEST_F(CoreAnswers, RejectedNickAndChannelListOpenTheirWindows)
{
    std::string nick;
    bool give_up = false;
    bool deferred = false;
    // The last three arguments are for the answer. Here deferred is set and the others stay
    // untouched: the callback returns without waiting for the user, and the open prompt supplies
    // the nick later.
    app.nickname_rejected(*s, nick, give_up, deferred);
    EXPECT_TRUE(deferred);
    EXPECT_FALSE(give_up);
    EXPECT_TRUE(nick.empty());

    const auto channel_lists = [&] {
        std::size_t count = 0;
        for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT)) {
            const CWnd* wrapper = CWnd::FromHandlePermanent(window);
            // The wrapper is tested first because most windows on the desktop have none.
            if (wrapper && dynamic_cast<const CChannelListDialog*>(wrapper)) ++count;
        }
        return count;
    };
    app.channel_list_started(*s);
    app.channel_list_started(*s);
    EXPECT_EQ(channel_lists(), 2u) << "a window per LIST";
}

// The nickname prompt waits without the keyboard; the user reaches it from the
// keyboard by going to its server window (Ctrl+F6, a tab, the explorer), or
// by its own taskbar button.
TEST_F(CoreAnswers, TheNicknamePromptComesForwardWithTheKeyboardWhenTheUserGoesToItsServerWindow)
{
    chat_target& channel = join("#chat");
    const HWND typing = type_in(channel);
    std::string nick;
    bool give_up = false;
    bool deferred = false;
    app.nickname_rejected(*s, nick, give_up, deferred);
    const std::vector<HWND> prompts = windows_titled(L"Quillmere Prompt - Peer");
    ASSERT_EQ(prompts.size(), 1u);
    const HWND prompt = prompts.front();
    EXPECT_EQ(GetWindow(prompt, GW_OWNER), nullptr) << "a window of its own";
    // Lets waiting messages run first, so that an activation still queued would show up in the
    // focus check.
    pump();
    EXPECT_EQ(GetFocus(), typing);

    CFrameWnd* server_frame = frame_of(*s->get_server_target(false));
    ASSERT_NE(server_frame, nullptr);
    // Brings the session's server window to the front, as the ways named above do. The prompt then
    // follows while messages are pumped, hence the wait in the next line.
    main_frame().MDIActivate(server_frame->GetSafeHwnd());
    EXPECT_TRUE(pump_until(app, [&] { return GetActiveWindow() == prompt; }));
    EXPECT_EQ(GetFocus(), GetDlgItem(prompt, IDC_NEW_NICK));

    // Back in the main window, the server window in front stays where the user put the keyboard.
    app.m_pMainWnd->SetForegroundWindow();
    // The server window is already in front, so this is no new visit to it. The pump that follows
    // must not hand the keyboard to the prompt again.
    view_of(*s->get_server_target(false))->input.SetFocus();
    pump();
    EXPECT_EQ(GetFocus(), view_of(*s->get_server_target(false))->input.GetSafeHwnd());
    SendMessageW(prompt, WM_COMMAND, IDCANCEL, 0);
}

// The user types a nick into the prompt and the connection ends: the prompt
// goes, and the rest of the nick does not become a line of the chat in front.
TEST_F(CoreAnswers, APromptTheNetworkEndsWhileTheUserTypesInItPassesNothingOnToTheChat)
{
    type_in(join("#chat"));
    std::string nick;
    bool give_up = false;
    bool deferred = false;
    app.nickname_rejected(*s, nick, give_up, deferred);
    const HWND prompt = windows_titled(L"Quillmere Prompt - Peer").front();
    SetActiveWindow(prompt);
    ASSERT_EQ(GetFocus(), GetDlgItem(prompt, IDC_NEW_NICK));
    type_keys(L"Ann");

    app.core().sessions().set_reconnect_enabled(true);
    // Ends the connection directly on this thread, so the prompt has to be gone when the call
    // returns; nothing is pumped before the check.
    s->closed(s->server_connection());
    EXPECT_FALSE(IsWindow(prompt));
    // The rest of "Ann_2", typed by a user who has not yet noticed that the prompt is gone. The
    // focus has moved on by now, and Enter would otherwise send "_2" to the channel.
    type_keys(L"_2");
    press_enter();
    pump();
    for (const std::string& line : peer.received_lines()) EXPECT_EQ(line.find("_2"), std::string::npos) << line;
    const chat_target* channel = s->find_target("#chat");
    ASSERT_NE(channel, nullptr);
    // Shown as not sent, where the user looks.
    std::vector<std::string> shown;
    for (const irc_message& m : channel->history())
        if (m.text.find("_2") != std::string::npos) shown.push_back(m.text);
    // Comparing the whole list also proves that the text appears in exactly one line of the
    // channel.
    EXPECT_EQ(shown, std::vector<std::string>{"Not sent, as the window you were typing in had closed: _2"});
}

TEST_F(CoreAnswers, PromptsTheNetworkOpensFlashAndLeaveTheKeyboardWhereTheUserTypesThoseOfTheUserTakeIt)
{
    const HWND typing = type_in(join("#chat"));

    std::vector<HWND> flashed;
    fw::ui_hooks hooks = fw::current_ui_hooks();
    hooks.flash_window = [&](const FLASHWINFO& request) {
        flashed.push_back(request.hwnd);
        return TRUE;
    };
    // The server password answers the user's own connection: it comes in
    // front with the keyboard, and the keyboard goes back where it was.
    hooks.modal_dialog = [&](CWnd& dialog, UINT) -> INT_PTR {
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(GetActiveWindow(), dialog.GetSafeHwnd());
        EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_SERVER_PASSWORD));
        // A dialog that takes the keyboard is in plain sight, so it must not flash as well.
        EXPECT_TRUE(flashed.empty());
        return IDCANCEL;
    };
    const fw::scoped_ui_hooks watching(std::move(hooks));
    app.password_needed(*s);
    EXPECT_EQ(GetFocus(), typing);

    // A refused nick: "er" and Enter typed after it stay the chat's.
    std::string nick;
    bool give_up = false;
    bool deferred = false;
    // Typed before the prompt opens, with "er" following after it. The chat must end up with "per"
    // in one piece; a prompt that took the keyboard would leave "p" in the chat and "er" in the
    // nick field.
    type_keys(L"p");
    app.nickname_rejected(*s, nick, give_up, deferred);
    const std::vector<HWND> prompts = windows_titled(L"Quillmere Prompt - Peer");
    ASSERT_EQ(prompts.size(), 1u);
    const HWND prompt = prompts.front();
    // Exactly one flash, and of the prompt itself.
    EXPECT_EQ(flashed, std::vector<HWND>{prompt});
    EXPECT_NE(GetWindowLongW(prompt, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "not covered by the window typed in";
    EXPECT_EQ(GetActiveWindow(), app.m_pMainWnd->GetSafeHwnd());
    EXPECT_EQ(GetFocus(), typing);
    type_keys(L"er");
    press_enter();
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("PRIVMSG #chat :per"); }));
    // An empty field shows that not even one keystroke went astray.
    EXPECT_EQ(GetWindowTextLengthW(GetDlgItem(prompt, IDC_NEW_NICK)), 0);

    // Going to the prompt gives it the keyboard.
    SetActiveWindow(prompt);
    EXPECT_EQ(GetFocus(), GetDlgItem(prompt, IDC_NEW_NICK));
    SendMessageW(prompt, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(prompt));
    EXPECT_FALSE(peer_received("NICK er"));
    EXPECT_FALSE(peer_received("NICK per"));
}

TEST_F(CoreAnswers, FavouritesIdsStayEnabledAndAKnownOneOpens)
{
    const auto enabled = [&](UINT id) { return command_update(app, id, TRUE, command_state{true, 0}).enabled; };
    // The two ids checked are the ends of the range, and both count as enabled although no
    // favourite has been added yet.
    EXPECT_TRUE(enabled(10000));
    EXPECT_TRUE(enabled(20000));
    EXPECT_FALSE(app.OnCmdMsg(19999, CN_COMMAND, nullptr, nullptr)) << "an id the menu does not know";

    favourite_entry& favourite =
        app.favourites().add_favourite(app.favourites().root(), server_id{"Test", "*"}, "Ann", "#fav", 0);
    std::uint32_t id = 0;
    // The menu hands out the ids itself, so the entry's id is found by the address of its node. It
    // stays 0 if the menu has not taken the entry up.
    for (const auto& [item, node] : app.favourites_menu().items())
        if (node == &favourite) id = item;
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(app.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
    // The JOIN arrives at the fixture's own peer, so the favourite was opened over the connection
    // already there.
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("JOIN #fav"); }));
}

TEST_F(CoreAnswers, AddToFavouritesAsksForAFolderOnlyWhenThereAreFolders)
{
    chat_target& channel = join("#here");
    channel.activate();
    std::vector<UINT> asked;
    // The hook below refers to this variable, so giving it a new function later changes the user's
    // answer without installing the hooks again.
    std::function<INT_PTR(CWnd&)> answer = [](CWnd&) -> INT_PTR { return IDCANCEL; };
    fw::ui_hooks hooks = fw::current_ui_hooks();
    hooks.modal_dialog = [&](CWnd& dialog, UINT template_id) -> INT_PTR {
        asked.push_back(template_id);
        return answer(dialog);
    };
    const fw::scoped_ui_hooks answering(std::move(hooks));
    favourite_folder& root = app.favourites().root();

    // Without folders there is nothing to choose, so the entry goes straight under the root and no
    // dialog opens.
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_ADD_TO_FAVOURITES);
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(root.children().size(), 1u);
    const auto* added = dynamic_cast<const favourite_entry*>(root.children().front().get());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->server_group, "Test");
    EXPECT_EQ(added->server_name, "*");
    EXPECT_EQ(added->nick_name, "Ann");
    EXPECT_EQ(added->channel, "#here");

    favourite_folder& folder = app.favourites().add_folder(root, "Folder");
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_ADD_TO_FAVOURITES);
    EXPECT_EQ(asked, (std::vector<UINT>{IDD_SELECT_FOLDER}));
    // The two children are the first entry and the new folder. A third would mean that cancelling
    // still added the favourite.
    EXPECT_EQ(root.children().size(), 2u) << "cancelled";

    answer = [](CWnd& dialog) -> INT_PTR {
        const HWND tree = GetDlgItem(dialog.GetSafeHwnd(), IDC_FOLDER_TREE);
        // Selects the first item below the tree's root. That has to be Folder, although the root's
        // first child is the entry added before it.
        TreeView_SelectItem(tree, TreeView_GetChild(tree, TreeView_GetRoot(tree)));
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    };
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_ADD_TO_FAVOURITES);
    EXPECT_EQ(folder.children().size(), 1u) << "into the folder chosen";
}

TEST_F(CoreAnswers, AboutShowsTheVersionAndEnterClosesIt)
{
    std::wstring line;
    fw::ui_hooks hooks = fw::current_ui_hooks();
    hooks.modal_dialog = [&](CWnd& dialog, UINT template_id) -> INT_PTR {
        EXPECT_EQ(template_id, static_cast<UINT>(IDD_ABOUT));
        // Read while the dialog is still open, as its controls are gone once the command returns.
        line = window_text(GetDlgItem(dialog.GetSafeHwnd(), IDC_ABOUT_VERSION));
        // Enter presses the button with the focus: OK, not the home page.
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog.GetSafeHwnd(), IDOK));
        return IDOK;
    };
    const fw::scoped_ui_hooks answering(std::move(hooks));
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    // The placeholder must have been replaced, and by the version the client itself reports, not
    // by some other text.
    EXPECT_EQ(line.find(L"%V%"), std::wstring::npos);
    EXPECT_NE(line.find(utf8_to_utf16(client_version)), std::wstring::npos) << line;
    EXPECT_NE(CAboutDialog::feedback_mail().find(L".example?subject="), std::wstring::npos);
}

}  // namespace
