// The gallery's pictures of the connection prompts, the channel list and the
// channel modes, on a session of a scripted server: Ann in #tea as its
// operator, a channel list of a few rows, and for every channel modes dialog
// its modes and lists.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_gallery.h"
#include "dialogs/channel_list_dialog.h"
#include "dialogs/channel_modes_dialog.h"
#include "dialogs/connection_prompts.h"
#include "dialogs/server_password_dialog.h"
#include "irc/channel_list.h"
#include "irc/channel.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "prompt_answers.h"
#include "res/dialogs_ids.h"
#include "support/scripted_peer.h"

namespace dialog_gallery {

namespace {

// Runs a scripted server conversation and opens the connection prompts, channel list and channel
// modes dialogs on the session that results. Most entries go through one shared session, whose
// script sends names, topic and a short list up front and then answers a ban query for each modes
// picture. A second session with its own peer carries an overfull channel list, so the short list
// stays as it is. Both are made on first use and kept in statics; a failed join is remembered as
// null and leads to empty shots. This constant must match the number of modes entries, since each
// of their dialogs uses up one scripted answer.
constexpr int modes_pictures = 3;

// The channel's window, as the program has one: without it the channel is
// released when the first dialog on it closes.
class channel_window final : public chat_target_observer {
public:
    // Nothing to do when the target goes; being registered as an observer is what counts.
    void destroying(chat_target&) override {}
};

// One session for every picture of this family; the peer serves it until the
// program ends.
session* gallery_session(dialog_test::environment& env)
{
    static std::unique_ptr<test_support::scripted_peer> peer;
    static session* joined = nullptr;
    // Later pictures get the first result, null included, and the script is not started again.
    if (peer) return joined;
    peer = std::make_unique<test_support::scripted_peer>();
    joined = dialog_test::join_tea(env.shell.core(), *peer, [](test_support::scripted_peer& p) {
        p.send_line(":peer.test 353 Ann = #tea :@Ann Bob")
            .send_line(":peer.test 366 Ann #tea :End of NAMES list")
            .send_line(":peer.test 332 Ann #tea :Tea, cakes and the odd biscuit")
            .send_line(":peer.test 321 Ann Channel :Users  Name")
            .send_line(":peer.test 322 Ann #tea 2 :Tea, cakes and the odd biscuit")
            .send_line(":peer.test 322 Ann #coffee 48 :Beans from everywhere | no decaf talk")
            .send_line(":peer.test 322 Ann #quillmere 17 :Help and news: https://quillmere.test/")
            .send_line(":peer.test 322 Ann #gardening 5 :Tomatoes are fruit")
            .send_line(":peer.test 323 Ann :End of LIST");
        // One round for each modes dialog opened: the script waits for the ban query, then sends
        // the modes, with key "sesame" and limit 25, two bans, one exception and one invitation. A
        // dialog beyond the last round would get no answer and its ban rows would not arrive.
        for (int i = 0; i < modes_pictures; ++i)
            p.expect("MODE #tea +b")
                .send_line(":peer.test 324 Ann #tea +ntkl sesame 25")
                .send_line(":peer.test 367 Ann #tea *!*@spam.example Ann 1700000000")
                .send_line(":peer.test 367 Ann #tea Troll!*@* Ann 1700000100")
                .send_line(":peer.test 368 Ann #tea :End of Channel Ban List")
                .send_line(":peer.test 348 Ann #tea *!*@friends.example")
                .send_line(":peer.test 349 Ann #tea :End of Channel Exception List")
                .send_line(":peer.test 346 Ann #tea *!*@guests.example")
                .send_line(":peer.test 347 Ann #tea :End of Channel Invite List");
    });
    if (!joined) return nullptr;
    // Static because the channel keeps a pointer to it after this function has returned.
    static channel_window window;
    joined->find_target("#tea")->add_observer(&window);
    // The list counts as ended before it begins: wait for its rows.
    dialog_test::serve_until(env.shell.core(), [] {
        // Four rows for the four 322 lines above: #tea, #coffee, #quillmere and #gardening. Both
        // conditions are needed, since list_ended() alone already holds before the first row.
        return joined->channel_list().entries().size() == 4 && joined->channel_list().list_ended();
    });
    return joined;
}

channel* tea(dialog_test::environment& env)
{
    session* s = gallery_session(env);
    // The cast gives null if the target of that name is not a channel, and callers treat that like
    // a missing session.
    return s ? dynamic_cast<channel*>(s->find_target("#tea")) : nullptr;
}

server_target* server_window(dialog_test::environment& env)
{
    session* s = gallery_session(env);
    return s ? s->get_server_target(true) : nullptr;
}

// Opens the modes dialog and brings one of its tabs forward: 0 bans, 1 exceptions, 2 invitations.
shot open_modes(dialog_test::environment& env, int tab)
{
    channel* target = tea(env);
    if (!target) return {};
    shot opened = open_modeless<CChannelModesDialog>(IDD_CHANNEL_MODES, env, *target, &env.main());
    if (!opened.window) return opened;
    const HWND dialog = opened.window;
    const HWND bans = GetDlgItem(dialog, IDC_MODES_BANS);
    // Two rows for the two 367 lines of the script. The dialog fills from the server's answer, so
    // selecting a row before this could find an empty list.
    dialog_test::serve_until(env.shell.core(), [&] { return ListView_GetItemCount(bans) == 2; });
    if (tab != 0) {
        const HWND tabs = GetDlgItem(dialog, IDC_MODES_TABS);
        TabCtrl_SetCurSel(tabs, tab);
        // TabCtrl_SetCurSel moves the tab without telling the parent. The notification a click
        // would cause is therefore sent by hand; without it the dialog would go on showing the
        // bans page.
        NMHDR header{tabs, IDC_MODES_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(dialog, WM_NOTIFY, IDC_MODES_TABS, reinterpret_cast<LPARAM>(&header));
    }
    // The three list controls need consecutive ids in tab order: tab 2 selects in IDC_MODES_BANS +
    // 2.
    ListView_SetItemState(GetDlgItem(dialog, IDC_MODES_BANS + tab), 0, LVIS_SELECTED, LVIS_SELECTED);
    return opened;
}

// A session of its own whose server listed one channel more than the channel
// list keeps.
session* crowded_session(dialog_test::environment& env)
{
    static std::unique_ptr<test_support::scripted_peer> peer;
    static session* joined = nullptr;
    if (peer) return joined;
    peer = std::make_unique<test_support::scripted_peer>();
    joined = dialog_test::join_tea(env.shell.core(), *peer);
    if (!joined) return nullptr;
    std::vector<std::string> lines;
    // The bound is inclusive, so max_entries + 1 channels are listed. Starting the names at 100000
    // keeps them distinct and the early ones equally long; user counts run from 0 to 96 and start
    // over, so channel 100 has 3.
    for (std::size_t i = 0; i <= channel_list::max_entries; ++i)
        lines.push_back(":peer.test 322 Ann #channel" + std::to_string(100'000 + i) + " " + std::to_string(i % 97) +
                        " :Topic number " + std::to_string(i));
    lines.push_back(":peer.test 323 Ann :End of LIST");
    // The lines are given straight to the session as a batch instead of being part of the peer's
    // script.
    dialog_test::serve_lines(*joined, lines);
    return joined;
}

}  // namespace

std::vector<entry> prompt_entries()
{
    using dialog_test::environment;
    // Each entry fetches its target when its picture is taken, so no server is started just by
    // building this list. A null target ends the entry with an empty shot before a dialog is made.
    return {
        {IDD_SERVER_PASSWORD, "typed",
         [](environment& env) -> shot {
             session* s = gallery_session(env);
             if (!s) return {};
             shot opened = open_modeless<CServerPasswordDialog>(IDD_SERVER_PASSWORD, env, *s, &env.main());
             // Text goes in only after the window exists; the same holds for the other typed
             // prompts.
             if (opened.window) SetDlgItemTextW(opened.window, IDC_SERVER_PASSWORD, L"hunter2");
             return opened;
         }},
        {IDD_NICK_IN_USE, "typed",
         [](environment& env) -> shot {
             server_target* target = server_window(env);
             if (!target) return {};
             shot opened = open_modeless<CNickInUseDialog>(IDD_NICK_IN_USE, env, *target, &env.main());
             if (opened.window) SetDlgItemTextW(opened.window, IDC_NEW_NICK, L"Ann_");
             return opened;
         }},
        {IDD_KICK_REASON, "typed",
         [](environment& env) -> shot {
             channel* target = tea(env);
             if (!target) return {};
             shot opened = open_modeless<CKickReasonDialog>(IDD_KICK_REASON, env, *target, &env.main());
             if (opened.window) SetDlgItemTextW(opened.window, IDC_KICK_REASON, L"Flooding the channel");
             return opened;
         }},
        {IDD_JOIN_CHANNEL, "typed",
         [](environment& env) -> shot {
             server_target* target = server_window(env);
             if (!target) return {};
             shot opened = open_modeless<CJoinChannelDialog>(IDD_JOIN_CHANNEL, env, *target, &env.main());
             if (opened.window) SetDlgItemTextW(opened.window, IDC_JOIN_CHANNEL_NAME, L"#quillmere");
             return opened;
         }},
        {IDD_CHANNEL_LIST, "rows",
         [](environment& env) -> shot {
             server_target* target = server_window(env);
             if (!target) return {};
             shot opened = open_modeless<CChannelListDialog>(IDD_CHANNEL_LIST, env, *target, &env.main());
             // Selects the second row, which is there because gallery_session waited for all four.
             if (opened.window)
                 ListView_SetItemState(GetDlgItem(opened.window, IDC_CHANNEL_TABLE), 1, LVIS_SELECTED | LVIS_FOCUSED,
                                       LVIS_SELECTED | LVIS_FOCUSED);
             return opened;
         }},
        {IDD_CHANNEL_LIST, "full",
         [](environment& env) -> shot {
             session* crowded = crowded_session(env);
             server_target* target = crowded ? crowded->get_server_target(false) : nullptr;
             if (!target) return {};
             shot opened = open_modeless<CChannelListDialog>(IDD_CHANNEL_LIST, env, *target, &env.main());
             // FromHandlePermanent finds only an existing MFC object for the handle and makes no
             // temporary wrapper, so the cast can reach the dialog's real class.
             auto* list = opened.window ? dynamic_cast<CChannelListDialog*>(CWnd::FromHandlePermanent(opened.window))
                                        : nullptr;
             // The shot is handed over once the dialog reports that it has caught up with the long
             // list, not as soon as its window exists.
             if (list) dialog_test::serve_until(env.shell.core(), [&] { return list->caught_up(); });
             return opened;
         }},
        {IDD_CHANNEL_MODES, "bans", [](environment& env) { return open_modes(env, 0); }},
        {IDD_CHANNEL_MODES, "exceptions", [](environment& env) { return open_modes(env, 1); }},
        {IDD_CHANNEL_MODES, "invitations", [](environment& env) { return open_modes(env, 2); }},
        {IDD_SELECT_LANGUAGE, "first-run",
         [](environment& env) { return open_modeless<CSelectLanguageDialog>(IDD_SELECT_LANGUAGE, env, nullptr); }},
    };
}

}  // namespace dialog_gallery
