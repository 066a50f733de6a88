// Chat windows as the program opens, titles, activates, moves and closes them:
// the document, the two frames and the application's window operations.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/chat_window_fixture.h"
#include "app/child_frame.h"
#include "app/desktop_frame.h"
#include "foundation/text_conversion.h"
#include "framework/mdi.h"
#include "framework/ui_hooks.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"

namespace {

using namespace app_test;
using namespace std::chrono_literals;

// A null frame gives false instead of crashing, so a check on a window that never opened fails
// with an ordinary test message.
template <class Frame>
bool is_a(const CFrameWnd* frame)
{
    return dynamic_cast<const Frame*>(frame) != nullptr;
}

std::wstring window_text(HWND window)
{
    // GetWindowTextW writes a terminating null and counts it in the size it is given, hence the
    // extra character. The resize to the returned count drops it again: for "#chat" the buffer
    // holds 6 characters, the call returns 5, and the string ends up with 5. The length call may
    // also report more than is copied, which the same resize corrects.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Counts documents and not windows: a channel shown in two frames still counts once. The tests
// compare the count before and after a step.
std::size_t open_documents(const test_app& app)
{
    std::vector<CDocument*> documents;
    app.GetDocuments(documents);
    return documents.size();
}

TEST_F(ChatWindows, EachTargetOpensInTheTemplateOfItsKindAndFrameAndASecondRequestOnlyActivates)
{
    chat_target* server = s->get_server_target(false);
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(is_a<CChildFrame>(frame_of(*server)));
    EXPECT_EQ(document_of(*server)->GetDocTemplate(), app.ChatTemplate(false, target_type::server));

    // Has to be set before join(), since the choice of frame is made while the channel's window
    // opens. The server window is already open and keeps its child frame.
    app.settings.OpenNewWindowOnDesktop = true;
    chat_target& channel = join("#desk");
    EXPECT_TRUE(is_a<CDesktopFrame>(frame_of(channel)));
    EXPECT_EQ(document_of(channel)->GetDocTemplate(), app.ChatTemplate(true, target_type::channel));

    // The window's own setting wins over the option.
    app.window_settings_table.lookup(window_key("Test", "bob")).on_desktop = option<bool>(false);
    // The desktop option is still on here, so a child frame for bob can only come from the record
    // stored above, which was written under the network and nick before any target of that name
    // existed.
    serve(":bob!b@h PRIVMSG Ann :hi");
    chat_target* bob = s->find_target("bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_TRUE(is_a<CChildFrame>(frame_of(*bob)));
    EXPECT_EQ(document_of(*bob)->GetDocTemplate(), app.ChatTemplate(false, target_type::query));

    // An opener may ask for the desktop.
    app.settings.OpenNewWindowOnDesktop = false;
    // This flag belongs to the whole application, not to one request, so it is raised just for the
    // one get_target call and lowered again before anything else can open a window.
    app.open_on_desktop = true;
    chat_target* carol = s->get_target("carol", true, false);
    app.open_on_desktop = false;
    ASSERT_NE(carol, nullptr);
    EXPECT_TRUE(is_a<CDesktopFrame>(frame_of(*carol)));
    EXPECT_EQ(document_of(*carol)->GetDocTemplate(), app.ChatTemplate(true, target_type::query));

    const std::size_t documents = open_documents(app);
    // Cleared first so that the last check means something: the channel can be the last activated
    // target again only if show_target_window activated it. The unchanged document count shows
    // that it did so without opening a second window.
    s->manager().set_last_activated(nullptr);
    app.core().show_target_window(channel);
    EXPECT_EQ(open_documents(app), documents);
    EXPECT_EQ(s->manager().last_activated(), &channel);
}

TEST_F(ChatWindows, APrivateChatSomeoneNewOpensTakesNeitherTheActiveWindowNorTheFocus)
{
    chat_target& channel = join("#chat");
    CFrameWnd* frame = frame_of(channel);
    // Keeps the handle of the window that has the focus while typing, so the focus can be compared
    // with it after the other window has opened.
    const HWND typing = type_in(channel);

    serve(":newbie!n@h PRIVMSG Ann :hello there");
    chat_target* newbie = s->find_target("newbie");
    ASSERT_NE(newbie, nullptr);
    ASSERT_NE(frame_of(*newbie), nullptr);
    // The new window is not held back or hidden: it opens visibly, but behind the active one.
    EXPECT_TRUE(frame_of(*newbie)->IsWindowVisible());
    EXPECT_EQ(main_frame().MDIGetActive(), frame);
    EXPECT_EQ(GetFocus(), typing);

    // One the user opens is brought forward.
    chat_target* own = s->get_target("friend", true, false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(*own));
}

TEST_F(ChatWindows, AJoinTheServerMadeWhileTheUserTypesOpensBehindAndTheLineGoesWhereItWasTyped)
{
    chat_target& channel = join("#chat");
    CFrameWnd* frame = frame_of(channel);
    const HWND typing = type_in(channel);

    // The sentence is cut in the middle of a word on purpose. The join arrives between "o" and
    // "nly", so a window that took the focus would receive "nly" as a line of its own, which is
    // what the check on #trap looks for.
    type_keys(L"this is for c o");
    serve(":Ann!a@h JOIN #trap");
    chat_target* trap = s->find_target("#trap");
    ASSERT_NE(trap, nullptr);
    ASSERT_NE(frame_of(*trap), nullptr);
    EXPECT_TRUE(frame_of(*trap)->IsWindowVisible());
    EXPECT_EQ(main_frame().MDIGetActive(), frame);
    EXPECT_EQ(GetFocus(), typing);
    type_keys(L"nly");
    press_enter();
    // Waiting for the right line comes first. Once it has reached the peer, the Enter has been
    // dealt with, and only then does the absence of a line to #trap say anything.
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("PRIVMSG #chat :this is for c only"); }));
    EXPECT_FALSE(peer_received("PRIVMSG #trap :nly"));

    // One the user asks for comes to the front.
    chat_target& asked = join("#asked");
    EXPECT_EQ(main_frame().MDIGetActive(), frame_of(asked));
}

// The network closes the window the user types in. What they go on typing
// reaches no other window (in the server window a line is a command: "then I
// quit" would be sent as QUIT): it is shown, not sent, as what they had typed is.
enum class network_close { kick, forced_part, lost_session, session_ends };

// Runs the test body once for each way the network can take the window away, each time with a new
// fixture.
class NetworkClosesTheWindowTypedIn : public ChatWindows, public testing::WithParamInterface<network_close> {};

TEST_P(NetworkClosesTheWindowTypedIn, NothingTypedAfterItGoesOutAndWhatWasTypedIsShown)
{
    chat_target& channel = join("#chat");
    type_in(channel);
    type_keys(L"secret for chan o");
    // Guards the later uses of s. When the session ends, the rest of the test reads only the
    // application's message boxes and the lines the peer received, and returns before the part
    // that needs a server window.
    const bool session_stays = GetParam() != network_close::session_ends;
    switch (GetParam()) {
    case network_close::kick: serve(":op!o@h KICK #chat Ann :out"); break;
    case network_close::forced_part: serve(":Ann!a@h PART #chat"); break;
    case network_close::lost_session:
        // Turned off before the connection is reported closed, so that the loss is final and no
        // reconnect follows it.
        app.core().sessions().set_reconnect_enabled(false);
        s->closed(s->server_connection());
        break;
    case network_close::session_ends: serve(":Ann!a@h QUIT :gone"); break;
    }
    pump();
    if (session_stays) {
        EXPECT_EQ(s->find_target("#chat"), nullptr);
    }

    if (session_stays) {
        // Completes the "o" typed before the close. The letters "nly" mark everything typed after
        // it, and the searches below look for them in the queue, at the peer and in the history.
        type_keys(L"nly, then I quit");
        press_enter();
    } else {
        // With no chat window left the main window keeps the keys, and Enter
        // comes to it as a character.
        for (const wchar_t c : std::wstring(L"nly, then I quit\r")) user_input(GetFocus(), WM_CHAR, c, 1);
    }
    if (session_stays) {
        // The queue is examined before time is allowed to pass, because a line waiting there would
        // not have reached the peer yet.
        for (const irc_message& queued : s->send_queue())
            EXPECT_EQ(queued.serialize().find("nly"), std::string::npos) << queued.serialize();
    }
    // Past a flood-prevention tick: what was queued would have gone out.
    pump_until(app, [] { return false; }, 1500ms);
    for (const std::string& line : peer.received_lines()) {
        EXPECT_EQ(line.find("nly"), std::string::npos) << line;
        EXPECT_FALSE(line.starts_with("QUIT")) << line;
    }
    // Looks for the channel's name and the typed text separately, so the wording between them is
    // left open. It takes wide text because it serves both the message boxes and, after
    // conversion, the server window's history.
    const auto shows_draft = [](const std::wstring& text) {
        return text.find(L"#chat") != std::wstring::npos && text.find(L": secret for chan o") != std::wstring::npos;
    };
    if (!session_stays) {
        // One box holds the draft from before the close and one the text typed after it, in that
        // order. The count is asserted because the next lines index both.
        ASSERT_EQ(app.boxes.size(), 2u) << "no window is left to show them in";
        EXPECT_TRUE(shows_draft(app.boxes[0].text));
        EXPECT_EQ(app.boxes[1].text, L"#chat closed while you were typing in it; not sent: nly, then I quit");
        return;
    }
    chat_target* server = s->get_server_target(false);
    ASSERT_NE(server, nullptr);
    const auto& history = server->history();
    EXPECT_TRUE(std::any_of(history.begin(), history.end(),
                            [&](const irc_message& m) { return shows_draft(utf8_to_utf16(m.text)); }));
    // Gathers every history line that holds the later text and compares the whole list, so a
    // missing line, a second copy or one line per keystroke would all fail.
    std::vector<std::string> rest;
    for (const irc_message& m : history)
        if (m.text.find("nly") != std::string::npos) rest.push_back(m.text);
    EXPECT_EQ(rest, std::vector<std::string>{"#chat closed while you were typing in it; not sent: nly, then I quit"});

    // Once the user moves the keyboard (a click in a line), typing works again.
    CQuillmereView* server_view = view_of(*server);
    ASSERT_NE(server_view, nullptr);
    // SendMessage returns only after the control has handled the click, so the focus can be
    // checked at once without pumping.
    SendMessageW(server_view->input.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(GetFocus(), server_view->input.GetSafeHwnd());
    type_keys(L"JOIN #back");
    press_enter();
    // With the connection lost the command cannot reach the peer, so the last line of the server
    // window must mention it instead.
    if (GetParam() != network_close::lost_session) {
        EXPECT_TRUE(pump_until(app, [&] { return peer_received("JOIN #back"); }));
    } else {
        EXPECT_NE(server->history().back().text.find("JOIN #back"), std::string::npos) << "told as not sent";
    }
}

// The default branch names session_ends. The names become the ends of the test names, as in
// ".../Kick", and must therefore differ from each other and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(How, NetworkClosesTheWindowTypedIn,
                         testing::Values(network_close::kick, network_close::forced_part, network_close::lost_session,
                                         network_close::session_ends),
                         [](const auto& info) {
                             switch (info.param) {
                             case network_close::kick: return std::string("Kick");
                             case network_close::forced_part: return std::string("ForcedPart");
                             case network_close::lost_session: return std::string("LostSession");
                             default: return std::string("SessionEnds");
                             }
                         });

// The network closes windows the user had typed a line in but is not typing in
// now: each such line is shown (one line a window, a password hidden), never
// sent; a window that goes at the user's own word (a part naming it, a quit)
// takes its line along, as a window the user closes does.
enum class closed_by { session_gives_up, kick, forced_part, server_ends_session, own_part, own_join_zero, own_quit };

// One way of closing, with or without text in the input lines. The runs without text are the
// control: the same close must then show nothing.
struct left_line_case {
    closed_by how;
    bool typed;
};

class NetworkClosesAWindowWithALineInIt : public ChatWindows, public testing::WithParamInterface<left_line_case> {};

// Four windows are set up: #left, bob and NickServ may hold an unfinished line, while #front is
// the one being typed in. The test then closes one or more of them and collects what was shown,
// from the server window's history or from message boxes, to compare it with the expected list.
TEST_P(NetworkClosesAWindowWithALineInIt, TheLineIsShownOnceUnlessTheUserClosedIt)
{
    const auto [how, typed] = GetParam();
    chat_target& left = join("#left");
    chat_target* bob = s->get_target("bob", true, false);
    ASSERT_NE(bob, nullptr);
    chat_target* nickserv = s->get_target("NickServ", true, false);
    ASSERT_NE(nickserv, nullptr);
    chat_target& front = join("#front");
    // Sets the control's text directly instead of sending keys, so the focus does not have to move
    // from window to window. In an untyped case it writes an empty string.
    const auto leave_line = [&](const chat_target& target, const wchar_t* line) {
        SetWindowTextW(view_of(target)->input.GetSafeHwnd(), typed ? line : L"");
    };
    leave_line(left, L"half a thought for #left");
    // The password is here an argument of a command, while in the NickServ window below the bare
    // text is enough to give it away. Both must be shown with asterisks in its place.
    leave_line(*bob, L"/msg NickServ IDENTIFY hunter2");
    // Text in a service's query: the message it would have been gives the password.
    leave_line(*nickserv, L"identify hunter2");
    type_in(front);

    // In these cases the windows of bob and NickServ go as well as #left, so their lines are
    // expected too. For the user's own quit this makes no difference, because that case expects no
    // lines at all.
    const bool whole_session = how == closed_by::session_gives_up || how == closed_by::server_ends_session ||
                               how == closed_by::own_quit;
    switch (how) {
    case closed_by::session_gives_up:
        app.core().sessions().set_reconnect_enabled(false);
        s->closed(s->server_connection());
        break;
    case closed_by::kick: serve(":op!o@h KICK #left Ann :out"); break;
    case closed_by::forced_part: serve(":Ann!a@h PART #left"); break;
    case closed_by::server_ends_session: serve(":Ann!a@h QUIT :gone"); break;
    case closed_by::own_part:
        // The server answers in its own case, for each channel the line named.
        type_keys(L"/part #LEFT,#elsewhere");
        press_enter();
        // The reply is served only after the command has reached the peer, so the program has
        // already taken note of the user's part when the server confirms it. "#LEFT" was typed and
        // "#left" comes back, so the two must match regardless of case.
        ASSERT_TRUE(pump_until(app, [&] { return peer_received("PART #LEFT,#elsewhere"); }));
        serve(":Ann!a@h PART #left");
        break;
    case closed_by::own_join_zero:
        // Leaves every channel: the server parts each.
        type_keys(L"/join 0");
        press_enter();
        ASSERT_TRUE(pump_until(app, [&] { return peer_received("JOIN 0"); }));
        serve(":Ann!a@h PART #left");
        // #front closes too but adds nothing to the expected list, since its line was sent with
        // Enter. The private chats stay open, because JOIN 0 leaves channels only.
        serve(":Ann!a@h PART #front");
        break;
    case closed_by::own_quit:
        type_keys(L"/quit");
        press_enter();
        ASSERT_TRUE(pump_until(app, [&] { return peer_received("QUIT"); }));
        // The quit may already have removed the session, and s must not be used then. The list of
        // sessions is asked first for that reason.
        if (!app.core().sessions().sessions().empty()) s->closed(s->server_connection());
        break;
    }
    // The condition is never true, so this simply keeps messages flowing for 300 ms, giving late
    // notices and boxes time to appear.
    pump_until(app, [] { return false; }, std::chrono::milliseconds(300));

    std::vector<std::wstring> shown;
    // Decides whether s may still be used. If no session is left, the conditional below yields
    // null without touching s, and only the message boxes are searched.
    const bool session_left = app.core().sessions().sessions().size() == 1;
    if (chat_target* server = session_left ? s->get_server_target(false) : nullptr) {
        for (const irc_message& m : server->history())
            if (m.text.find("closed with a line you had typed in it") != std::string::npos)
                shown.push_back(utf8_to_utf16(m.text));
    }
    for (const shown_box& box : app.boxes) {
        std::size_t from = 0;
        // One box may report several windows, one on each line. Every match is traced back to the
        // start of its line; on the first line rfind finds no newline and returns npos, and npos +
        // 1 wraps to 0, the start of the text. Stepping from forward by one keeps the same match
        // from being found again.
        while ((from = box.text.find(L"closed with a line you had typed in it", from)) != std::wstring::npos) {
            shown.push_back(box.text.substr(box.text.rfind(L'\n', from) + 1));
            ++from;
        }
    }
    // Holds for every case: neither the unfinished line nor the password may reach the peer,
    // whoever closed the window.
    for (const std::string& line : peer.received_lines()) {
        EXPECT_EQ(line.find("half a thought"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }

    // "JOIN 0" names no window: those it closes keep their lines.
    const bool kept = how != closed_by::own_part && how != closed_by::own_quit;
    std::vector<std::wstring> expected;
    if (typed && kept) {
        expected.push_back(L"#left closed with a line you had typed in it; not sent: half a thought for #left");
        if (whole_session) {
            expected.push_back(
                L"bob closed with a line you had typed in it; not sent: /msg NickServ IDENTIFY ********");
            expected.push_back(L"NickServ closed with a line you had typed in it; not sent: identify ********");
        }
    }
    // The order in which windows close is not part of the test, so both lists are sorted.
    // Comparison goes by character code, which puts "#left" before "NickServ" and "NickServ"
    // before "bob".
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    // An entry taken from a box still runs on to the end of the box's text, so it is cut at its
    // first newline. Cutting after the sort is harmless, because the entries already differ in the
    // window name they begin with.
    for (std::wstring& line : shown) line = line.substr(0, line.find(L'\n'));
    EXPECT_EQ(shown, expected);
    // However many windows go, there is at most one box.
    EXPECT_LE(app.boxes.size(), 1u);
    if (how == closed_by::server_ends_session && typed) {
        EXPECT_EQ(app.boxes.size(), 1u) << "no server window is left";
    }
}

// Pairs each of the seven ways of closing with both states of the line, 14 cases in all.
std::vector<left_line_case> left_line_cases()
{
    std::vector<left_line_case> cases;
    for (const closed_by how : {closed_by::session_gives_up, closed_by::kick, closed_by::forced_part,
                                closed_by::server_ends_session, closed_by::own_part, closed_by::own_join_zero,
                                closed_by::own_quit})
        for (const bool typed : {true, false}) cases.push_back({how, typed});
    return cases;
}

std::string left_line_case_name(const testing::TestParamInfo<left_line_case>& info)
{
    // Indexed by the numeric value of closed_by, so the order must be that of the enumeration:
    // own_part has the value 4 and gives "OwnPart". A new enumerator needs its name at the same
    // position, or the index picks a wrong name or runs past the end.
    static const char* const names[] = {"SessionGivesUp", "Kick",        "ForcedPart", "ServerEndsSession",
                                        "OwnPart",        "OwnJoinZero", "OwnQuit"};
    return std::string(names[static_cast<int>(info.param.how)]) + (info.param.typed ? "Typed" : "Empty");
}

INSTANTIATE_TEST_SUITE_P(How, NetworkClosesAWindowWithALineInIt, testing::ValuesIn(left_line_cases()),
                         left_line_case_name);

// The counterpart to a close by the network: after the user's own close the focus moves straight
// into the next window's input line.
TEST_F(ChatWindows, TheUsersOwnCloseLeavesTheKeyboardToTheNextWindow)
{
    chat_target& channel = join("#chat");
    // The handle is taken before the close, because the frame object cannot be asked for it
    // afterwards, while IsWindow accepts a handle whose window is gone.
    const HWND frame = frame_of(channel)->GetSafeHwnd();
    type_in(channel);
    SendMessageW(frame, WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(IsWindow(frame));
    CQuillmereView* server_view = view_of(*s->get_server_target(false));
    ASSERT_NE(server_view, nullptr);
    EXPECT_EQ(GetFocus(), server_view->input.GetSafeHwnd());
}

TEST_F(ChatWindows, ClosingAChannelOrPrivateChatWindowClosesItsTargetAndTheWindowGoesWithTheTarget)
{
    chat_target& channel = join("#chat");
    chat_target* query = s->get_target("bob", true, false);
    ASSERT_NE(query, nullptr);

    for (chat_target* target : {&channel, query}) {
        // A copy made while the target exists; it is needed after the close, when the target can
        // no longer be read.
        const std::string name = target->bare_name();
        SCOPED_TRACE(name);
        const std::size_t documents = open_documents(app);
        const HWND frame = frame_of(*target)->GetSafeHwnd();
        {
            // While the engine is busy the target is only retired: the window waits for it.
            const disposal_queue::scope busy(s->manager().disposal());
            // With the scope alive the close only marks the target as closing. Leaving the inner
            // block ends the scope and lets the disposal run, which is why the window is expected
            // to be gone right after the brace, without pumping in between.
            SendMessageW(frame, WM_CLOSE, 0, 0);
            EXPECT_TRUE(target->closing());
            EXPECT_TRUE(IsWindow(frame));
            EXPECT_NE(document_of(*target), nullptr);
        }
        EXPECT_FALSE(IsWindow(frame));
        EXPECT_EQ(s->find_target(name), nullptr);
        EXPECT_EQ(open_documents(app), documents - 1);
    }
    EXPECT_TRUE(pump_until(app, [&] { return peer_received("PART #chat"); })) << "the channel was left";
}

// The parameter is the button with which the question box is answered, IDYES or IDNO.
class ServerWindowClose : public ChatWindows, public testing::WithParamInterface<int> {};

TEST_P(ServerWindowClose, ClosesAtOnceAndAsksWhetherToStayConnected)
{
    const int answer = GetParam();
    app.answer_box = [&](const shown_box&) { return answer; };
    chat_target* server = s->get_server_target(false);
    const HWND frame = frame_of(*server)->GetSafeHwnd();

    SendMessageW(frame, WM_CLOSE, 0, 0);
    // Checked before any pumping: the window has gone and the question has been asked by the time
    // WM_CLOSE returns. What the answer does to the session is looked at only after the pump.
    EXPECT_FALSE(IsWindow(frame));
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_NE(app.boxes[0].text.find(L"Peer"), std::wstring::npos);
    EXPECT_EQ(app.boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

    pump();
    const auto& sessions = app.core().sessions().sessions();
    // A server window differs from a channel window here: closing it does not end its target.
    // After Yes the session still returns the same target pointer, and after No the session is
    // gone, so s is not used in that branch.
    if (answer == IDYES) {
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(s->get_server_target(false), server) << "the target stays in its session";
    } else {
        EXPECT_TRUE(sessions.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Answer, ServerWindowClose, testing::Values(IDYES, IDNO),
                         [](const auto& info) { return std::string(info.param == IDYES ? "Yes" : "No"); });

TEST_F(ChatWindows, EveryWindowOfASessionClosesWithTheSession)
{
    join("#chat");
    s->get_target("bob", true, false);
    // The three are the server window, #chat and bob.
    ASSERT_EQ(open_documents(app), 3u);
    s->quit(false);
    pump();
    EXPECT_EQ(open_documents(app), 0u);
    EXPECT_EQ(main_frame().MDIGetActive(), nullptr);
}

struct played_sound {
    std::wstring file;
    DWORD flags;
};

// Builds an enabled-for-sound entry; an empty sound name leaves it without a file to play.
keyword_entry keyword(const std::string& text, bool whole_word, const std::string& sound)
{
    keyword_entry entry;
    entry.keyword = text;
    entry.whole_word = whole_word;
    entry.play_sound = true;
    entry.sound_file = sound;
    return entry;
}

TEST_F(ChatWindows, AReceivedMessagePlaysTheSoundOfTheFirstKeywordItHolds)
{
    chat_target& channel = join("#chat");
    std::vector<played_sound> played;
    // Takes the place of the real sound call and reports success. The file name is copied into a
    // string, since the hook receives only a pointer.
    fw::current_ui_hooks().play_sound = [&](const wchar_t* file, HMODULE, DWORD flags) {
        played.push_back({file, flags});
        return TRUE;
    };

    // Three entries that match "hello" but cannot play, each for its own reason: switched off,
    // sound switched off, no file. The last row puts them before a usable entry to show that the
    // search goes on past them.
    keyword_entry disabled = keyword("hello", false, "off.wav");
    disabled.enabled = false;
    keyword_entry silent = keyword("hello", false, "silent.wav");
    silent.play_sound = false;
    const keyword_entry no_file = keyword("hello", false, "");

    struct sound_case {
        const char* name;
        std::vector<keyword_entry> keywords;
        message_kind kind;
        int origin;
        std::string text;
        std::wstring sound;  // empty: none
    };
    const std::vector<sound_case> cases = {
        {"whole word", {keyword("bob", true, "bob.wav")}, message_kinds::privmsg, message_origin::received,
         "hello Bob!", L"bob.wav"},
        {"whole word, part of a word", {keyword("bo", true, "bo.wav")}, message_kinds::privmsg,
         message_origin::received, "hello Bob!", L""},
        {"anywhere", {keyword("bo", false, "bo.wav")}, message_kinds::privmsg, message_origin::received, "hello Bob!",
         L"bo.wav"},
        {"only in the sender's nick", {keyword("carl", false, "carl.wav")}, message_kinds::privmsg,
         message_origin::received, "nothing here", L"carl.wav"},
        {"a notice", {keyword("bob", true, "bob.wav")}, message_kinds::notice, message_origin::received, "hey bob",
         L"bob.wav"},
        {"own message", {keyword("bob", true, "bob.wav")}, message_kinds::privmsg, message_origin::local,
         "hello bob", L""},
        {"a topic", {keyword("bob", true, "bob.wav")}, message_kinds::topic, message_origin::received, "bob", L""},
        {"two keywords: the first", {keyword("hello", false, "a.wav"), keyword("bob", true, "b.wav")},
         message_kinds::privmsg, message_origin::received, "hello bob", L"a.wav"},
        {"unusable entries pass", {disabled, silent, no_file, keyword("BOB", true, "bob.wav")},
         message_kinds::privmsg, message_origin::received, "hello bob", L"bob.wav"},
    };
    for (const sound_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with its own keywords only; entries left from the row before could match
        // first.
        app.keyword_list.discard_all();
        for (const keyword_entry& entry : c.keywords) app.keyword_list.add(entry);
        played.clear();
        // The message is handed to the channel directly instead of being served as a line, so that
        // a row can choose its kind and its origin, including one written locally.
        irc_message message(static_cast<std::uint32_t>(s->next_message_id()), c.origin);
        message.kind = c.kind;
        message.command = message_kind_word(c.kind);
        // The nick is part of what is searched. In the row with the text "nothing here" the
        // keyword "carl" matches only through this prefix, and without regard to case.
        message.prefix = "Carl!c@h";
        message.params = {"#chat"};
        message.text = c.text;
        channel.deliver(message);
        if (c.sound.empty()) {
            EXPECT_TRUE(played.empty());
        } else {
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0].file, c.sound);
            // SND_ASYNC returns without waiting for the sound to end, and SND_NOSTOP leaves a
            // sound that is already playing undisturbed.
            EXPECT_EQ(played[0].flags, static_cast<DWORD>(SND_FILENAME | SND_NOSTOP | SND_ASYNC));
        }
    }
    played.clear();
    serve(":carl!c@h JOIN #chat");
    EXPECT_TRUE(played.empty()) << "a join plays nothing";
}

TEST_F(ChatWindows, TheTitleIsTheTargetsCaptionWithoutIrcCodesAndFollowsTopicModesAndRenames)
{
    chat_target& channel = join("#chat");
    const HWND frame = frame_of(channel)->GetSafeHwnd();
    EXPECT_EQ(document_of(channel)->GetTitle().str(), L"#chat");

    struct title_case {
        const char* line;
        const wchar_t* title;
    };
    // The rows build on each other: the modes set by the second are still in the title of the
    // third. The literals are split after \x02 and \x03 because a hex escape takes in every hex
    // digit that follows, so "\x02bold" would swallow the "b". The colour numbers "4,1" must
    // vanish from the title along with their code.
    const title_case cases[] = {
        {":irc.test 332 Ann #chat :\x02" "bold\x02 and \x03" "4,1red\x03 \x1Ftopic", L"#chat - bold and red topic"},
        {":irc.test 324 Ann #chat +nt", L"#chat (+nt) - bold and red topic"},
        {":bob!b@h TOPIC #chat :\x16new\x0F one", L"#chat (+nt) - new one"},
    };
    for (const title_case& c : cases) {
        SCOPED_TRACE(c.line);
        serve(c.line);
        EXPECT_EQ(document_of(channel)->GetTitle().str(), c.title);
        EXPECT_EQ(window_text(frame), c.title);
    }

    serve(":bob!b@h PRIVMSG Ann :hi");
    chat_target* bob = s->find_target("bob");
    ASSERT_NE(bob, nullptr);
    // Serves as a mark on the record: the same value must be found after the rename, when the
    // record is looked up under "rob".
    app.GetWindowSettings(*bob).alignment = option<alignment_mode>(2);
    serve(":bob!b@h NICK rob");
    EXPECT_EQ(document_of(*bob)->GetTitle().str(), L"rob");
    ASSERT_FALSE(app.GetWindowSettings(*bob).alignment.empty()) << "the window's options follow the new name";
    EXPECT_EQ(app.GetWindowSettings(*bob).alignment.front(), 2);
    EXPECT_EQ(document_of(*s->get_server_target(false))->GetTitle().str(), L"Peer");
}

// Counts the rebuilds of an output control: each begins by emptying it.
LRESULT CALLBACK count_emptying(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data)
{
    // The subclass data points to the test's counter. The message is passed on in any case, so the
    // control behaves as usual.
    if (message == WM_SETTEXT) ++*reinterpret_cast<int*>(data);
    return DefSubclassProc(window, message, wparam, lparam);
}

TEST_F(ChatWindows, KeywordChangesRebuildTheViewsOnceTwoSecondsAfterTheLastChange)
{
    chat_target& channel = join("#chat");
    const HWND output = view_of(channel)->output.GetSafeHwnd();
    int rebuilds = 0;
    // Installed after the window has opened, so filling it for the first time is not counted.
    SetWindowSubclass(output, count_emptying, 1, reinterpret_cast<DWORD_PTR>(&rebuilds));

    app.keyword_list.add(keyword("one", true, ""));
    pump_until(app, [] { return false; }, 300ms);
    app.keyword_list.add(keyword("two", true, ""));
    pump_until(app, [] { return false; }, 300ms);
    app.keyword_list.add(keyword("three", true, ""));
    const auto last_change = std::chrono::steady_clock::now();
    // The changes lie about 300 ms apart. A delay counted from the first change would end some
    // 1400 ms after the last one, and one counted from the second some 1700 ms after it. No
    // rebuild at 1800 ms therefore shows that every change starts the two seconds again.
    pump_until(app, [&] { return std::chrono::steady_clock::now() - last_change > 1800ms; }, 3s);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_TRUE(pump_until(app, [&] { return rebuilds > 0; }));
    // The bound is 100 ms below two seconds to allow for the coarseness of window timers.
    EXPECT_GE(std::chrono::steady_clock::now() - last_change, 1900ms);
    // Waits on after the first rebuild, so that a second one caused by the earlier changes would
    // be counted.
    pump_until(app, [] { return false; }, 500ms);
    EXPECT_EQ(rebuilds, 1);
    // The counter is a local variable while the control lives on, so the subclass has to go before
    // the test returns. The procedure and the id 1 must be those it was installed with.
    RemoveWindowSubclass(output, count_emptying, 1);
}

TEST_F(ChatWindows, NewWindowShowsTheDocumentTwiceNumberedAndTheNumbersGoWithTheSecondWindow)
{
    chat_target& channel = join("#chat");
    CFrameWnd* first = frame_of(channel);
    // The New Window command acts on the active child window, so the channel must be made active
    // first.
    main_frame().MDIActivate(first->GetSafeHwnd());
    main_frame().SendMessage(WM_COMMAND, ID_WINDOW_NEW);

    // The views come in the order in which they were added: the original at 0, the one just opened
    // at 1.
    const std::vector<CView*> views = document_of(channel)->GetViews();
    ASSERT_EQ(views.size(), 2u);
    CFrameWnd* second = views[1]->GetParentFrame();
    ASSERT_NE(second, first);
    EXPECT_TRUE(is_a<CChildFrame>(second));
    EXPECT_EQ(window_text(first->GetSafeHwnd()), L"#chat:1");
    EXPECT_EQ(window_text(second->GetSafeHwnd()), L"#chat:2");

    second->SendMessage(WM_CLOSE);
    EXPECT_EQ(window_text(first->GetSafeHwnd()), L"#chat");
    EXPECT_EQ(s->find_target("#chat"), &channel) << "a window that is not the last closes alone";
}

TEST_F(ChatWindows, AChildWindowOpensWhereItWasLeftAndItsRecordKeepsTheNormalRectangle)
{
    // Out of tab mode: the server window opened maximised.
    frame_of(*s->get_server_target(false))->ShowWindow(SW_RESTORE);
    app.settings.DisplayTabs = false;
    app.settings.RememberWindowPos = true;
    app.settings.RememberWindowIconized = false;
    // Matches the placement below: 30 + 500 gives the right edge 530, and 40 + 300 the bottom edge
    // 340.
    const RECT wanted{30, 40, 530, 340};
    const auto placed = [&](CFrameWnd* frame) {
        RECT rect{};
        frame->GetWindowRect(&rect);
        // GetWindowRect answers in screen coordinates, while a child window is placed relative to
        // its parent. The rectangle is converted as two points, its top left and bottom right
        // corners.
        MapWindowPoints(nullptr, frame->GetParent(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };

    chat_target* channel = &join("#chat");
    frame_of(*channel)->SetWindowPos(nullptr, wanted.left, wanted.top, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    // This reference is used again after the window has been closed and reopened, so the record
    // has to outlive both the window and its target.
    window_settings& record = app.GetWindowSettings(*channel);
    ASSERT_FALSE(record.placement.empty());

    frame_of(*channel)->ShowWindow(SW_MINIMIZE);
    // Minimising sets only the flag; the recorded position stays that of the normal window, not
    // that of the icon.
    EXPECT_TRUE(record.placement.front().iconic);
    EXPECT_EQ(record.placement.front().position.front(), (window_point{30, 40}));
    frame_of(*channel)->ShowWindow(SW_RESTORE);
    EXPECT_FALSE(record.placement.front().iconic);

    // Twice: a window put back where it was recorded records the same place.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        frame_of(*channel)->SendMessage(WM_CLOSE);
        ASSERT_EQ(s->find_target("#chat"), nullptr);
        // The close destroyed the old target, so the pointer must be replaced before it is used
        // again.
        channel = &join("#chat");
        const RECT got = placed(frame_of(*channel));
        EXPECT_EQ(got.left, wanted.left);
        EXPECT_EQ(got.top, wanted.top);
        EXPECT_EQ(got.right, wanted.right);
        EXPECT_EQ(got.bottom, wanted.bottom);
    }

    // A record that says the window belongs on the desktop keeps its rectangle.
    record.on_desktop = option<bool>(true);
    // The window is moved while its record says desktop, and the recorded 30, 40 must not be
    // overwritten with 5, 6.
    frame_of(*channel)->SetWindowPos(nullptr, 5, 6, 450, 250, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(record.placement.front().position.front(), (window_point{30, 40}));
}

TEST_F(ChatWindows, ADesktopFrameStandsInForTheMainWindowWhileItIsInFront)
{
    app.settings.OpenNewWindowOnDesktop = true;
    chat_target& channel = join("#desk");
    CFrameWnd* desk = frame_of(channel);
    ASSERT_TRUE(is_a<CDesktopFrame>(desk));

    desk->SetForegroundWindow();
    // Lets the activation messages arrive before the state they change is read.
    pump();
    EXPECT_EQ(app.m_pActiveWnd, desk);
    EXPECT_EQ(app.active_frame, desk);
    EXPECT_EQ(CQuillmereView::GetActiveView(), view_of(channel));
    EXPECT_TRUE(view_of(channel)->output.IsWindowEnabled());
    EXPECT_EQ(s->manager().last_activated(), &channel);

    app.m_pMainWnd->SetForegroundWindow();
    pump();
    EXPECT_NE(app.m_pActiveWnd, desk);
    EXPECT_NE(app.active_frame, desk);
    EXPECT_NE(CQuillmereView::GetActiveView(), view_of(channel));
    // The view's output is enabled only while its frame is in front; the matching check above saw
    // it enabled.
    EXPECT_FALSE(view_of(channel)->output.IsWindowEnabled());
    EXPECT_EQ(desk->GetActiveDocument(), document_of(channel)) << "remembered while no view is active";
}

TEST_F(ChatWindows, ADesktopFrameOpensWithTheBarsItsTargetsLastDesktopWindowShowed)
{
    app.settings.OpenNewWindowOnDesktop = true;
    // Reads the bar's own style bit. IsWindowVisible would also depend on whether every parent
    // window is visible.
    const auto shown = [](const CWnd& bar) { return (bar.GetStyle() & WS_VISIBLE) != 0; };
    auto* desk = dynamic_cast<CDesktopFrame*>(frame_of(join("#desk")));
    ASSERT_NE(desk, nullptr);
    EXPECT_FALSE(shown(desk->tool_bar)) << "no bars were ever stored";
    EXPECT_FALSE(shown(desk->status_bar));

    desk->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    desk->SendMessage(WM_CLOSE);
    ASSERT_EQ(s->find_target("#desk"), nullptr);
    // The target is gone after the close, so the record is looked up by network and name. Both
    // bars must have been stored, although only the status bar was switched.
    const window_settings& record = app.window_settings_table.lookup(window_key("Test", "#desk"));
    ASSERT_FALSE(record.display_toolbar.empty());
    ASSERT_FALSE(record.display_statusbar.empty());
    EXPECT_FALSE(record.display_toolbar.front());
    EXPECT_TRUE(record.display_statusbar.front());

    desk = dynamic_cast<CDesktopFrame*>(frame_of(join("#desk")));
    ASSERT_NE(desk, nullptr);
    EXPECT_FALSE(shown(desk->tool_bar));
    EXPECT_TRUE(shown(desk->status_bar));
}

TEST_F(ChatWindows, MovingAWindowToTheDesktopAndBackKeepsItsDocumentAndRecordsWhereItBelongs)
{
    app.settings.DisplayTabs = true;
    chat_target& channel = join("#chat");
    CQuillmereDoc* document = document_of(channel);
    // The move destroys this frame, so its handle is kept to check that afterwards.
    const HWND child = frame_of(channel)->GetSafeHwnd();
    const std::size_t documents = open_documents(app);

    app.MoveDocumentFrame(frame_of(channel), true);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(document_of(channel), document);
    EXPECT_EQ(open_documents(app), documents);
    // A single view shows that the old one was taken away and not joined by a second, as the New
    // Window command would do.
    ASSERT_EQ(document->GetViews().size(), 1u);
    CFrameWnd* desk = frame_of(channel);
    EXPECT_TRUE(is_a<CDesktopFrame>(desk));
    EXPECT_TRUE(desk->IsWindowVisible());
    EXPECT_TRUE(app.m_pMainWnd->IsIconic());
    ASSERT_FALSE(app.GetWindowSettings(channel).on_desktop.empty());
    EXPECT_TRUE(app.GetWindowSettings(channel).on_desktop.front());

    const HWND desk_window = desk->GetSafeHwnd();
    // The way back undoes each effect of the move out: the desktop frame goes, the main window is
    // no longer minimised, and the record says child window again. The child comes back maximised
    // because tab mode was switched on at the start.
    app.MoveDocumentFrame(desk, false);
    EXPECT_FALSE(IsWindow(desk_window));
    EXPECT_EQ(document_of(channel), document);
    CFrameWnd* back = frame_of(channel);
    EXPECT_TRUE(is_a<CChildFrame>(back));
    EXPECT_FALSE(app.m_pMainWnd->IsIconic());
    EXPECT_TRUE(back->IsZoomed()) << "tab mode";
    EXPECT_EQ(main_frame().MDIGetActive(), back);
    EXPECT_FALSE(app.GetWindowSettings(channel).on_desktop.front());
    // Closing a channel's last window ends its target, but a move must not: the old frame is
    // destroyed both ways and the same target object is still there.
    EXPECT_EQ(s->find_target("#chat"), &channel);
}

}  // namespace
