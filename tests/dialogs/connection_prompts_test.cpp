// The connection prompts: the server password, a new nickname, the channel to
// join, a kick reason and the language, against a scripted server where a
// session is needed.

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/connection_prompts.h"
#include "dialogs/server_password_dialog.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/freed_memory_trap.h"
#include "framework/standard_ids.h"
#include "irc/channel.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "prompt_answers.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "scripted_dialog.h"
#include "support/scripted_peer.h"

namespace {

using namespace dialog_test;
using test_support::scripted_peer;

// Loads expected messages from the program's own string resources, so the tests compare against
// whatever text is shipped, not a copy of it.
std::wstring string_text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.str();
}

// Formats the same size message the dialogs show, with the limit as decimal digits: 128 becomes
// "128" in the text.
std::wstring too_long_text(int limit)
{
    return fw::format_message(AFX_IDP_PARSE_STRING_SIZE, L"", std::to_wstring(limit).c_str()).str();
}

// Counts whole lines equal to the given one, so "LIST" does not count "LIST #tea".
int count_lines(const scripted_peer& peer, const std::string& line)
{
    const std::vector<std::string> lines = peer.received_lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Presses a key in the focused control as the user would: through the
// message loop, where the dialog's keys are translated.
void press(HWND dialog, WPARAM key)
{
    const HWND focus = GetFocus();
    // Posted, not sent: the key waits in the queue until the message loop fetches it, so a script
    // that calls this returns before the key acts. Without a focused child of the dialog, the
    // dialog itself gets the key.
    PostMessageW(focus && IsChild(dialog, focus) ? focus : dialog, WM_KEYDOWN, key, 1);
}

class Prompts : public DialogTest {
protected:
    client_core& core = env.shell.core();

    // Runs before the base fixture's destructor, so sessions are closed while the core they belong
    // to can still be used.
    ~Prompts() override { close_sessions(core); }
};

// ---- Server password

struct mask_look {
    // What an onlooker could tell from the password box: its mask character and its text colour.
    // Two looks are equal only when both match.
    LRESULT character;
    COLORREF colour;
    bool operator==(const mask_look&) const = default;
};

mask_look look_of(HWND dialog)
{
    const HWND edit = GetDlgItem(dialog, IDC_SERVER_PASSWORD);
    const HDC dc = GetDC(edit);
    // A marker colour: if nothing that handles WM_CTLCOLOREDIT sets a text colour, RGB(1, 2, 3)
    // comes back and the later comparison with COLOR_WINDOWTEXT fails.
    SetTextColor(dc, RGB(1, 2, 3));
    SendMessageW(dialog, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit));
    // Read before ReleaseDC, after which the colour set in this device context can no longer be
    // relied on.
    const COLORREF colour = GetTextColor(dc);
    ReleaseDC(edit, dc);
    return {SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), colour};
}

TEST_F(Prompts, ThePasswordPromptComesOnTopWithTheKeyboardAndItsMaskTellsNothing)
{
    scripted_peer peer;
    session* s = join_tea(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();

    int destructions = 0;
    // No parent is passed, yet the prompt must behave as modal and leave the main window enabled
    // afterwards, which the last check confirms.
    scripted_dialog<CServerPasswordDialog> dialog(destructions, *s, nullptr);
    dialog.script = [&](auto& d) {
        EXPECT_EQ(text_of(d), L"Password for Peer");
        EXPECT_EQ(GetWindow(d, GW_OWNER), nullptr);
        EXPECT_NE(GetWindowLongW(d, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        // It answers the user's own connection, even while the user types
        // elsewhere: in front, with the keyboard.
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_EQ(GetActiveWindow(), d.m_hWnd);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_SERVER_PASSWORD));

        // The look of the empty box is the baseline. Texts of different length, of equal length
        // but different characters, and beyond ASCII must all leave it unchanged.
        const mask_look empty = look_of(d);
        EXPECT_NE(empty.character, 0);
        // The escape \x20ac ends before the "s", which is no hex digit, so the last text is p, the
        // euro sign, s, s. It stays in the box and is the password accepted below.
        for (const wchar_t* typed : {L"a", L"b", L"hunter2", L"hunter3", L"p\x20acss"}) {
            type_text(d, IDC_SERVER_PASSWORD, typed);
            EXPECT_EQ(look_of(d), empty) << to_utf8(CString(typed));
        }
        EXPECT_EQ(empty.colour, GetSysColor(COLOR_WINDOWTEXT));
        press(d, VK_RETURN);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.take_password(), "p\xE2\x82\xACss");
    // Taking the password also empties the dialog's copy, so a second call gives an empty string.
    EXPECT_EQ(dialog.take_password(), "");
    EXPECT_TRUE(IsWindowEnabled(env.main()));
}

TEST_F(Prompts, ThePasswordPromptEndsWithEscapeOrItsSession)
{
    struct ending {
        const char* name;
        // Gets the open dialog and its session; either way DoModal must return IDCANCEL although a
        // password has been typed.
        std::function<void(HWND, session&)> act;
    };
    const ending endings[] = {
        {"Escape", [](HWND d, session&) { press(d, VK_ESCAPE); }},
        {"session quits", [](HWND, session& s) { s.quit(true); }},
    };
    for (const ending& how : endings) {
        SCOPED_TRACE(how.name);
        scripted_peer peer;
        session* s = join_tea(core, peer);
        ASSERT_NE(s, nullptr) << peer.failure();
        int destructions = 0;
        {
            // The inner scope destroys the dialog, which was built on a reference to the session,
            // before close_sessions runs.
            scripted_dialog<CServerPasswordDialog> dialog(destructions, *s, nullptr);
            dialog.script = [&](auto& d) {
                type_text(d, IDC_SERVER_PASSWORD, L"secret");
                how.act(d, *s);
            };
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        }
        EXPECT_TRUE(IsWindowEnabled(env.main()));
        close_sessions(core);
    }
}

// ---- Nickname in use

// The server refuses every nick; "PING :close" makes it close the connection.
session* refused_session(client_core& core, scripted_peer& peer)
{
    // The steps run in order: the 433 reply follows the client's USER line, then the peer holds
    // the connection open until a test sends the closing cue.
    peer.expect("USER")
        .send_line(":peer.test 433 * Ann :Nickname is already in use")
        .expect("PING :close")
        .close();
    return connect_to_peer(core, peer);
}

TEST_F(Prompts, TheNicknamePromptRefusesBadNicksAndSendsAGoodOneItself)
{
    // Declared first so that it is destroyed last, and covers the teardown of the peer and the
    // prompt answers too.
    const fw_test::freed_memory_trap trap;
    scripted_peer peer;
    // Must exist before the session connects, since the refusal that opens the prompt can arrive
    // as soon as messages are served.
    prompt_answers answers(core, env.main());
    ASSERT_NE(refused_session(core, peer), nullptr);
    ASSERT_TRUE(serve_until(core, [&] { return !answers.opened.empty(); })) << peer.failure();
    const HWND prompt = answers.opened.front();
    EXPECT_EQ(text_of(prompt), L"Quillmere Prompt - Peer");

    struct refusal {
        const wchar_t* nick;
        std::wstring message;
    };
    // One case for each rule: empty, a leading digit, a space inside, and 33 letters, one or more
    // above the limit. The same prompt stays open through all of them.
    const refusal refusals[] = {
        {L"", string_text(IDS_NICK_EMPTY)},
        {L"1x", string_text(IDS_NICK_FIRST_CHARACTER)},
        {L"a b", string_text(IDS_NICK_CHARACTERS)},
        {L"abcdefghijklmnopqrstuvwxyzabcdefg", too_long_text(CNickInUseDialog::max_nick_length)},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(to_utf8(CString(r.nick)));
        // Cleared each round so that the count of one belongs to this click alone.
        env.boxes.clear();
        type_text(prompt, IDC_NEW_NICK, r.nick);
        click(prompt, IDOK);
        ASSERT_EQ(env.boxes.size(), 1u);
        EXPECT_EQ(env.boxes[0].text, r.message);
        EXPECT_TRUE(IsWindow(prompt));
        EXPECT_EQ(GetFocus(), GetDlgItem(prompt, IDC_NEW_NICK));
    }

    type_text(prompt, IDC_NEW_NICK, L"newnick");
    click(prompt, IDOK);
    EXPECT_FALSE(IsWindow(prompt));
    EXPECT_EQ(answers.destructions, 1);
    ASSERT_TRUE(serve_until(core, [&] { return count_lines(peer, "NICK newnick") > 0; }));
    // The condition is never true, so this just serves messages for 100 ms, giving a wrongly
    // repeated NICK time to arrive before the count.
    serve_until(core, [] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(count_lines(peer, "NICK newnick"), 1);
    // The peer never confirms the change, so the session must take the new nick on sending it.
    EXPECT_EQ(core.sessions().sessions().back()->nick(), "newnick");
}

TEST_F(Prompts, TheNicknamePromptGoesWithItsConnectionSendingNothing)
{
    struct ending {
        const char* name;
        bool server_closes;   // else the session is removed
    };
    for (const ending how : {ending{"server closes", true}, ending{"session removed", false}}) {
        SCOPED_TRACE(how.name);
        const fw_test::freed_memory_trap trap;
        scripted_peer peer;
        prompt_answers answers(core, env.main());
        session* s = refused_session(core, peer);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(serve_until(core, [&] { return !answers.opened.empty(); })) << peer.failure();
        type_text(answers.opened.front(), IDC_NEW_NICK, L"typed");

        // The cue matches the step refused_session left waiting, and the peer then closes the
        // connection.
        if (how.server_closes)
            send_cue(*s, "PING :close");
        else
            close_sessions(core);
        // Waits for destruction, since a close by the server reaches the client only while
        // messages are served.
        EXPECT_TRUE(serve_until(core, [&] { return answers.destructions == 1; }));
        EXPECT_FALSE(IsWindow(answers.opened.front()));
        for (const std::string& line : peer.received_lines()) EXPECT_NE(line, "NICK typed");
        close_sessions(core);
    }
}

// ---- Join channel and kick reason

TEST_F(Prompts, TheJoinPromptGivesTheChannelAsTypedOrAsksForTheListOnce)
{
    scripted_peer peer;
    session* s = join_tea(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();
    server_target& server_window = *s->get_server_target(false);

    int destructions = 0;
    {
        scripted_dialog<CJoinChannelDialog> dialog(destructions, server_window, &env.main());
        dialog.script = [](auto& d) {
            // The leading space and the key after the channel name must both come back: the dialog
            // neither trims nor splits the text.
            type_text(d, IDC_JOIN_CHANNEL_NAME, L" #\x20acuro key");
            click(d, IDOK);
        };
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(to_utf8(dialog.channel()), " #\xE2\x82\xACuro key");
    }
    {
        scripted_dialog<CJoinChannelDialog> dialog(destructions, server_window, &env.main());
        dialog.script = [](auto& d) {
            type_text(d, IDC_JOIN_CHANNEL_NAME, L"#tea");
            click(d, IDC_JOIN_CHANNEL_LIST);
        };
        // The list button ends the dialog as a cancel, so a caller that joins on IDOK does not
        // join the typed "#tea".
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    ASSERT_TRUE(serve_until(core, [&] { return count_lines(peer, "LIST") > 0; }));
    serve_until(core, [] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(count_lines(peer, "LIST"), 1);
    // rfind from position 0 matches only at the start of a line. The check spans the whole
    // conversation, including the setup by join_tea.
    for (const std::string& line : peer.received_lines()) EXPECT_NE(line.rfind("JOIN", 0), 0u) << line;
}

TEST_F(Prompts, TheKickReasonHoldsAtMost128Characters)
{
    scripted_peer peer;
    session* s = join_tea(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();

    int destructions = 0;
    scripted_dialog<CKickReasonDialog> dialog(destructions, *s->find_target("#tea"), &env.main());
    dialog.script = [&](auto& d) {
        // The edit limit restrains typing by the user but not text set by a program, so 129
        // characters can still reach the check made on OK.
        EXPECT_EQ(SendDlgItemMessageW(d, IDC_KICK_REASON, EM_GETLIMITTEXT, 0, 0), 128);
        type_text(d, IDC_KICK_REASON, std::wstring(129, L'x').c_str());
        click(d, IDOK);
        // A failed ASSERT here leaves only the script, not the whole test.
        ASSERT_EQ(env.boxes.size(), 1u);
        EXPECT_EQ(env.boxes[0].text, too_long_text(CKickReasonDialog::max_reason_length));
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_KICK_REASON));
        type_text(d, IDC_KICK_REASON, std::wstring(128, L'y').c_str());
        click(d, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(to_utf8(dialog.reason()), std::string(128, 'y'));
}

// ---- Language

TEST_F(Prompts, TheLanguagePromptOffersTheShippedLanguagesSortedAndInsistsOnAChoice)
{
    int destructions = 0;
    scripted_dialog<CSelectLanguageDialog> dialog(destructions, nullptr);
    dialog.script = [&](auto& d) {
        const HWND box = GetDlgItem(d, IDC_LANGUAGE);
        std::vector<std::wstring> items;
        for (LRESULT i = 0; i < SendMessageW(box, CB_GETCOUNT, 0, 0); ++i) {
            wchar_t item[64] = {};
            // CB_GETLBTEXT takes no buffer size, so each name must fit in 64 characters with its
            // terminator.
            SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            items.emplace_back(item);
        }
        // lang_hu.dll does not lie beside the program.
        EXPECT_EQ(items, (std::vector<std::wstring>{L"English (U.K.)", L"English (U.S.)"}));
        EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 0);

        // Focus is moved away first; otherwise finding it on the box after the refused OK would
        // prove nothing.
        SetFocus(GetDlgItem(d, IDOK));
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        click(d, IDOK);
        EXPECT_TRUE(env.boxes.empty());
        EXPECT_EQ(GetFocus(), box);

        // CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog has to read the choice when OK is
        // clicked. Index 1 is the second sorted name, "English (U.S.)".
        SendMessageW(box, CB_SETCURSEL, 1, 0);
        click(d, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.language(), L"English (U.S.)");
}

}  // namespace
