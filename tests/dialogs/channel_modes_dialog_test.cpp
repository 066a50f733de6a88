// The channel modes dialog: against a real server with an operator and a
// plain member, and against a scripted server for a list still arriving and
// the channel going while the dialog is open.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/channel_modes_dialog.h"
#include "framework/cstring_text.h"
#include "framework/freed_memory_trap.h"
#include "irc/channel.h"
#include "irc/irc_message.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "irc/session_observer.h"
#include "prompt_answers.h"
#include "res/dialogs_ids.h"
#include "scripted_dialog.h"
#include "support/ngircd_server.h"
#include "support/scripted_peer.h"

namespace {

using namespace dialog_test;
using test_support::scripted_peer;
using strings = std::vector<std::string>;

// The lines a session sends, as they go out.
class sent_lines final : public session_observer {
public:
    // Registers its own address with the session, so the session must outlive it and it cannot be
    // copied. Only lines sent from here on are recorded.
    explicit sent_lines(session& s) : session_(s) { session_.add_observer(this); }
    ~sent_lines() { session_.remove_observer(this); }
    sent_lines(const sent_lines&) = delete;
    sent_lines& operator=(const sent_lines&) = delete;

    void message_sent(session&, irc_message& message) override
    {
        // The line end is stripped below, so tests can compare plain commands.
        std::string line = message.serialize();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }

    // Tests clear this before a step, to leave out the queries the dialog sends when it opens.
    strings lines;

private:
    session& session_;
};

// The channel's window: it keeps the channel open while the dialogs come and go.
class channel_window final : public chat_target_observer {
public:
    explicit channel_window(chat_target& target) : target_(&target) { target_->add_observer(this); }
    ~channel_window()
    {
        // Detaches only from a target that still exists; destroying() has set the pointer to null
        // otherwise.
        if (target_) target_->remove_observer(this);
    }
    channel_window(const channel_window&) = delete;
    channel_window& operator=(const channel_window&) = delete;

    void destroying(chat_target&) override { target_ = nullptr; }

private:
    chat_target* target_;
};

using modes_dialog = scripted_dialog<CChannelModesDialog>;

HWND item(HWND dialog, int id)
{
    return GetDlgItem(dialog, id);
}

// The masks come in row order, which the removal test relies on when it predicts the order of its
// commands.
std::vector<std::wstring> masks_of(HWND dialog, int list_id)
{
    const HWND list = item(dialog, list_id);
    std::vector<std::wstring> masks;
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
        wchar_t mask[128] = {};
        ListView_GetItemText(list, row, 0, mask, 128);
        masks.emplace_back(mask);
    }
    return masks;
}

void select_all(HWND dialog, int list_id)
{
    // Index -1 applies the state to every row.
    ListView_SetItemState(item(dialog, list_id), -1, LVIS_SELECTED, LVIS_SELECTED);
}

// Chooses a tab as the user's click does: the selection, then its notification.
void choose_tab(HWND dialog, int tab)
{
    const HWND tabs = item(dialog, IDC_MODES_TABS);
    TabCtrl_SetCurSel(tabs, tab);
    // Changing the selection by message does not make the tab control notify its parent, so the
    // notification is built and sent by hand.
    NMHDR header{tabs, IDC_MODES_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(dialog, WM_NOTIFY, IDC_MODES_TABS, reinterpret_cast<LPARAM>(&header));
}

bool busy_over(HWND dialog, HWND control)
{
    // Starts from a cross, which is neither the busy cursor nor the arrow. A caller can then tell
    // from GetCursor that an arrow was set by the dialog.
    SetCursor(LoadCursorW(nullptr, IDC_CROSS));
    SendMessageW(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor() == LoadCursorW(nullptr, IDC_APPSTARTING);
}

channel& tea_of(session& s)
{
    // Needs #tea to exist, as the lookup is dereferenced unchecked; a target that is no channel
    // would throw std::bad_cast.
    return dynamic_cast<channel&>(*s.find_target("#tea"));
}

bool read_only(HWND edit)
{
    return (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
}

// What a plain member sees: nothing to change.
void expect_nothing_editable(HWND dialog)
{
    // Goes through the dialog's own table of boxes, so a mode added there is covered without a
    // change here.
    for (const CChannelModesDialog::mode_box& box : CChannelModesDialog::mode_boxes)
        EXPECT_FALSE(IsWindowEnabled(item(dialog, box.control))) << box.control;
    EXPECT_FALSE(IsWindowEnabled(item(dialog, IDC_MODES_KEY)));
    EXPECT_FALSE(IsWindowEnabled(item(dialog, IDC_MODES_LIMIT)));
    EXPECT_TRUE(read_only(item(dialog, IDC_MODES_TOPIC)));
    // Callers select the bans first; otherwise the button could be disabled merely for want of a
    // selection.
    EXPECT_FALSE(IsWindowEnabled(item(dialog, IDC_MODES_REMOVE)));
}

class ChannelModes : public DialogTest {
protected:
    client_core& core = env.shell.core();

    // Closes the sessions while the members of this fixture, core among them, still exist.
    ~ChannelModes() override { close_sessions(core); }

    bool serve(const std::function<bool()>& condition) { return serve_until(core, condition); }
};

// ---- A real server: an operator and a member

class ChannelModesOnAServer : public ChannelModes {
protected:
    // A fatal failure in SetUp keeps the test body from running without a server.
    void SetUp() override { ASSERT_TRUE(ngircd.start()) << ngircd.failure(); }

    session& connect(const std::string& nick)
    {
        server entry;
        entry.server_group = "Local";
        entry.server_name = "ngircd";
        entry.host = ngircd.host();
        // A range whose two ends are the same port leaves the client one port to try.
        entry.port_ranges = {{ngircd.port(), ngircd.port()}};
        identity id;
        id.nick = nick;
        id.name = "Tester";
        EXPECT_TRUE(core.sessions().connect(entry, id, ""));
        // The newest session is the last in the list. It may not be registered yet; joined() waits
        // for that.
        return *core.sessions().sessions().back();
    }

    // The session in the channel, with its member list.
    channel* joined(session& s, const std::string& name)
    {
        // Returns null when registration or the join does not complete in time, so callers assert
        // on the result.
        if (!serve([&] { return s.registered(); })) return nullptr;
        s.get_server_target(false)->process_input("JOIN " + name, false);
        // Looked up afresh on each round, because the channel does not exist here until the server
        // has confirmed the JOIN.
        const auto in_channel = [&] { return dynamic_cast<channel*>(s.find_target(name)); };
        // Waiting for the complete member list matters: it is what tells the client whether it is
        // an operator.
        if (!serve([&] { return in_channel() && in_channel()->names_complete() && !in_channel()->members().empty(); }))
            return nullptr;
        return in_channel();
    }

    test_support::ngircd_server ngircd;
};

TEST_F(ChannelModesOnAServer, AnOperatorAsksForEachListRemovesAtOnceAndSendsOnlyWhatChangedOnOk)
{
    session& mine = connect("qmowner");
    channel* owned = joined(mine, "#c");
    ASSERT_NE(owned, nullptr) << ngircd.log();
    for (const char* line : {"MODE #c +ntl 10", "MODE #c +b *!*@one.test", "MODE #c +b *!*@two.test",
                             "TOPIC #c :old topic"})
        owned->process_input(std::string("/raw ") + line, false);
    // The TOPIC was sent last and the server takes the lines in order, so once it shows, the modes
    // and bans before it have been handled too.
    ASSERT_TRUE(serve([&] { return owned->topic() == "old topic"; }));

    const channel_window window(*owned);
    // Created after the setup, so the recorded lines are those of the dialogs alone.
    sent_lines sent(mine);
    int destructions = 0;
    {
        modes_dialog dialog(destructions, *owned, &env.main());
        dialog.script = [&](auto& d) {
            // The enabled limit box shows that the modes have arrived and may be changed; the bans
            // come from a query of their own, so both are waited for.
            ASSERT_TRUE(serve([&] {
                return IsWindowEnabled(item(d, IDC_MODE_LIMIT)) && masks_of(d, IDC_MODES_BANS).size() == 2;
            }));
            // Opening asks for the modes and the list on the first tab; the other lists are not
            // requested until their tabs are chosen.
            EXPECT_EQ(sent.lines, (strings{"MODE #c", "MODE #c +b"}));
            for (const int box : {IDC_MODE_NO_OUTSIDE, IDC_MODE_TOPIC_LOCK, IDC_MODE_LIMIT})
                EXPECT_EQ(IsDlgButtonChecked(d, box), BST_CHECKED) << box;
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_MODE_INVITE_ONLY), BST_UNCHECKED);
            EXPECT_EQ(item_text(d, IDC_MODES_LIMIT), L"10");
            EXPECT_EQ(item_text(d, IDC_MODES_TOPIC), L"old topic");
            EXPECT_FALSE(read_only(item(d, IDC_MODES_TOPIC)));

            sent.lines.clear();
            // The dialog starts on tab 0, so this order makes every step a real change and ends
            // where it began.
            for (const int tab : {1, 2, 0}) {
                choose_tab(d, tab);
                // Relies on the three list controls having consecutive ids in tab order: tab 2
                // gives IDC_MODES_BANS + 2, which is IDC_MODES_INVITES.
                const int shown = IDC_MODES_BANS + tab;
                for (const int list : {IDC_MODES_BANS, IDC_MODES_EXCEPTIONS, IDC_MODES_INVITES})
                    EXPECT_EQ(IsWindowVisible(item(d, list)) != FALSE, list == shown) << tab;
            }
            // Returning to the bans asks for them again, so a list is fetched on each choice of
            // its tab.
            EXPECT_EQ(sent.lines, (strings{"MODE #c e", "MODE #c I", "MODE #c +b"}));

            // A key that would split its command: said, nothing sent, the dialog stays.
            sent.lines.clear();
            click(d, IDC_MODE_KEY);
            type_text(d, IDC_MODES_KEY, L"a b");
            click(d, IDOK);
            ASSERT_EQ(env.boxes.size(), 1u);
            CString refused;
            refused.LoadString(IDS_CHANNEL_KEY_REFUSED);
            EXPECT_EQ(env.boxes[0].text, refused.str());
            // The refusal puts the focus back on the field to correct, and the changes made so far
            // stay in the dialog.
            EXPECT_EQ(GetFocus(), item(d, IDC_MODES_KEY));
            EXPECT_TRUE(IsWindow(d));
            EXPECT_TRUE(sent.lines.empty());

            type_text(d, IDC_MODES_KEY, L"key");
            click(d, IDC_MODE_INVITE_ONLY);
            click(d, IDC_MODE_LIMIT);
            click(d, IDOK);
        };
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    // The three boxes touched give three commands. The untouched n and t modes are not repeated,
    // and the topic is left out because its text is the same.
    EXPECT_EQ(sent.lines, (strings{"MODE #c -l", "MODE #c +k key", "MODE #c +i"})) << "no TOPIC";

    sent.lines.clear();
    {
        modes_dialog dialog(destructions, *owned, &env.main());
        dialog.script = [&](auto& d) {
            ASSERT_TRUE(serve([&] { return masks_of(d, IDC_MODES_BANS).size() == 2; }));
            // Copied before the removal, as the rows are gone by the time the commands are
            // compared.
            const std::vector<std::wstring> bans = masks_of(d, IDC_MODES_BANS);
            sent.lines.clear();
            select_all(d, IDC_MODES_BANS);
            EXPECT_TRUE(IsWindowEnabled(item(d, IDC_MODES_REMOVE)));
            click(d, IDC_MODES_REMOVE);
            EXPECT_TRUE(masks_of(d, IDC_MODES_BANS).empty()) << "gone without waiting for the server";
            // The commands run from the last row to the first, hence bans[1] before bans[0].
            EXPECT_EQ(sent.lines, (strings{"MODE #c -b " + to_utf8(CString(bans[1].c_str())),
                                           "MODE #c -b " + to_utf8(CString(bans[0].c_str()))}));
            sent.lines.clear();
            type_text(d, IDC_MODES_TOPIC, L"");
            click(d, IDOK);
        };
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    // The bare colon carries an empty topic. Without it the command would ask for the topic
    // instead of clearing it.
    EXPECT_EQ(sent.lines, (strings{"TOPIC #c :"}));
    EXPECT_TRUE(serve([&] { return owned->topic().empty(); })) << "the server's topic is cleared";
}

TEST_F(ChannelModesOnAServer, AMemberChangesNothingAndTheDialogEndsWhenTheMemberIsKicked)
{
    const fw_test::freed_memory_trap trap;
    session& mine = connect("qmowner");
    channel* owned = joined(mine, "#c");
    ASSERT_NE(owned, nullptr) << ngircd.log();
    owned->process_input("/raw MODE #c +nb *!*@one.test", false);
    // A second connection from the same core gives a member who is not an operator, as the
    // channel's creator already holds that role.
    session& theirs = connect("qmguest");
    channel* visited = joined(theirs, "#c");
    ASSERT_NE(visited, nullptr) << ngircd.log();

    int destructions = 0;
    modes_dialog dialog(destructions, *visited, &env.main());
    dialog.script = [&](auto& d) {
        ASSERT_TRUE(serve([&] {
            return IsDlgButtonChecked(d, IDC_MODE_NO_OUTSIDE) == BST_CHECKED &&
                   masks_of(d, IDC_MODES_BANS).size() == 1;
        }));
        select_all(d, IDC_MODES_BANS);
        expect_nothing_editable(d);

        owned->process_input("/raw KICK #c qmguest :out", false);
        // The script ends without closing the dialog: the kick has to do that, or DoModal would
        // not return.
        EXPECT_TRUE(serve([&] { return !theirs.find_target("#c"); }));
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// ---- A scripted server: a list still arriving, and the channel going

// #tea where Ann is no operator; the modes query is answered, the ban query
// with two masks whose end comes only after "PING :end"; then `ending`, if
// any, after "PING :go".
session* modes_session(client_core& core, scripted_peer& peer, const char* ending = nullptr)
{
    return join_tea(core, peer, [ending](scripted_peer& p) {
        // Each expect holds back the lines after it, so the client must ask for the modes before
        // the bans. In "+ntk sesame" only k takes a parameter, which makes "sesame" the key.
        p.expect("MODE #tea")
            .send_line(":peer.test 324 Ann #tea +ntk sesame")
            .expect("MODE #tea +b")
            .send_line(":peer.test 367 Ann #tea *!*@one.test op 1")
            .send_line(":peer.test 367 Ann #tea *!*@two.test op 1")
            .expect("PING :end")
            .send_line(":peer.test 368 Ann #tea :End of Channel Ban List");
        if (ending) p.expect("PING :go").send_line(ending);
    });
}

TEST_F(ChannelModes, ABanListStillArrivingShowsTheBusyCursorOverItsList)
{
    scripted_peer peer;
    session* s = modes_session(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();

    int destructions = 0;
    modes_dialog dialog(destructions, tea_of(*s), &env.main());
    dialog.script = [&](auto& d) {
        ASSERT_TRUE(serve([&] { return masks_of(d, IDC_MODES_BANS).size() == 2; })) << peer.failure();
        // The masks show as they arrive, while the end of the list is still held back by the peer.
        EXPECT_EQ(masks_of(d, IDC_MODES_BANS), (std::vector<std::wstring>{L"*!*@one.test", L"*!*@two.test"}));
        EXPECT_EQ(item_text(d, IDC_MODES_KEY), L"sesame");
        select_all(d, IDC_MODES_BANS);
        expect_nothing_editable(d);

        EXPECT_TRUE(busy_over(d, item(d, IDC_MODES_BANS)));
        EXPECT_FALSE(busy_over(d, item(d, IDC_MODES_TOPIC)));
        send_cue(*s, "PING :end");
        ASSERT_TRUE(serve([&] { return !busy_over(d, item(d, IDC_MODES_BANS)); }));
        // The check before it started from a cross, so this arrow was set by the dialog once the
        // list was complete.
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
        click(d, IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(ChannelModes, OkSendsNothingTheUserDidNotChangeAndRemoveNoMaskTheLineWouldCut)
{
    // Built by count, because a literal "\0" converted to a string would be empty and the cases
    // below would lose their NUL.
    const std::string nul(1, '\0');
    struct value_case {
        const char* what;
        std::string topic;
        std::string modes;  // of the modes reply
        std::string ban;
        const wchar_t* shown_topic;
    };
    // Each case has a value whose shown form may differ from what the server sent. The topic
    // "new", NUL, "topic" appears as "new<U+0000>topic"; comparing the field with the raw topic
    // would see a change the user never made.
    const value_case cases[] = {
        {"topic with a NUL", "new" + nul + "topic", "+nt", "*!*@one.test", L"new<U+0000>topic"},
        {"topic in UTF-8", "caf\xC3\xA9", "+nt", "*!*@one.test", L"caf\x00E9"},
        {"key with a NUL", "tea", "+ntk k" + nul + "y", "*!*@one.test", L"tea"},
        {"limit with a NUL", "tea", "+ntl 5" + nul + "0", "*!*@one.test", L"tea"},
        {"ban mask with a NUL", "tea", "+nt", "*!*@a" + nul + "b", L"tea"},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted_peer peer;
        // The names reply marks Ann with "@", so the fields can be edited and only the absence of
        // a change keeps OK from sending.
        session* s = join_tea(core, peer, [&](scripted_peer& p) {
            p.send_line(":peer.test 332 Ann #tea :" + c.topic)
                .send_line(":peer.test 353 Ann = #tea :@Ann")
                .send_line(":peer.test 366 Ann #tea :End")
                .expect("MODE #tea")
                .send_line(":peer.test 324 Ann #tea " + c.modes)
                .expect("MODE #tea +b")
                .send_line(":peer.test 367 Ann #tea " + c.ban + " op 1")
                .send_line(":peer.test 368 Ann #tea :End of Channel Ban List");
        });
        ASSERT_NE(s, nullptr) << peer.failure();
        ASSERT_TRUE(serve([&] { return tea_of(*s).own_is_op() && tea_of(*s).topic() == c.topic; })) << peer.failure();
        {
            // The inner block detaches this observer before close_sessions takes the session away.
            sent_lines sent(*s);
            int destructions = 0;
            modes_dialog dialog(destructions, tea_of(*s), &env.main());
            dialog.script = [&](auto& d) {
                ASSERT_TRUE(serve([&] {
                    return IsWindowEnabled(item(d, IDC_MODE_LIMIT)) && masks_of(d, IDC_MODES_BANS).size() == 1 &&
                           !busy_over(d, item(d, IDC_MODES_BANS));
                })) << peer.failure();
                EXPECT_EQ(item_text(d, IDC_MODES_TOPIC), c.shown_topic);
                sent.lines.clear();
                // A command ends at the NUL, so a removal would name "*!*@a" instead of the real
                // mask. Remove therefore leaves the row in place and sends nothing, which the
                // empty record below confirms.
                if (c.ban.find('\0') != std::string::npos) {
                    select_all(d, IDC_MODES_BANS);
                    click(d, IDC_MODES_REMOVE);
                    EXPECT_EQ(masks_of(d, IDC_MODES_BANS).size(), 1u) << "the ban is still there";
                }
                click(d, IDOK);
            };
            EXPECT_EQ(dialog.DoModal(), IDOK);
            EXPECT_EQ(sent.lines, strings{});
        }
        close_sessions(core);
        // Lets the session go completely before the peer of this case is destroyed and the next
        // one starts.
        serve([&] { return core.sessions().sessions().empty(); });
    }
}

TEST_F(ChannelModes, TheDialogEndsWithItsChannelAndThenDoesNothing)
{
    struct ending {
        const char* name;
        const char* peer_line;  // sent after "PING :go"; else the session is removed
    };
    const ending endings[] = {
        {"kicked", ":op!o@h KICK #tea Ann :out"},
        {"connection dropped", ""},
        {"session removed", nullptr},
    };
    // With reconnecting on, the dropped connection could be tried again in the middle of a case.
    core.sessions().set_reconnect_enabled(false);
    for (const ending& how : endings) {
        SCOPED_TRACE(how.name);
        const fw_test::freed_memory_trap trap;
        scripted_peer peer;
        // The empty string stands for a dropped connection, null for a removed session, and any
        // other text is a line to send.
        const bool drops = how.peer_line && !*how.peer_line;
        session* s = join_tea(core, peer, [&](scripted_peer& p) {
            // Only the modes are answered; the ban query is left open, so the dialog still has a
            // list outstanding when its channel goes.
            p.expect("MODE #tea").send_line(":peer.test 324 Ann #tea +nt");
            if (drops)
                p.expect("PING :go").close();
            else if (how.peer_line)
                p.expect("PING :go").send_line(how.peer_line);
        });
        ASSERT_NE(s, nullptr) << peer.failure();

        int destructions = 0;
        modes_dialog dialog(destructions, tea_of(*s), &env.main());
        dialog.script = [&](auto& d) {
            if (how.peer_line)
                send_cue(*s, "PING :go");
            else
                core.sessions().remove_session(*s);
            // The empty list is tested first because s dangles once the session was removed; the
            // lookup runs only while a session is left.
            ASSERT_TRUE(serve([&] { return core.sessions().sessions().empty() || !s->find_target("#tea"); }))
                << peer.failure();
            // Still on screen until the modal loop sees its end: every way in does nothing.
            choose_tab(d, 1);
            select_all(d, IDC_MODES_BANS);
            click(d, IDC_MODES_REMOVE);
            busy_over(d, item(d, IDC_MODES_BANS));
            // Even OK on a dialog that has already ended must not replace its result, so DoModal
            // still returns IDCANCEL.
            click(d, IDOK);
        };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        close_sessions(core);
        serve_until(core, [&] { return core.sessions().sessions().empty(); });
    }
}

}  // namespace
