// The editors of entries named by a user mask (ignore, notify, auto-mode):
// the one mask rule, the question before a mask that matches everyone, and
// the editor that ends when the network changes its entry.

#include <windows.h>

#include <functional>
#include <string>

#include "dialogs/auto_mode_dialogs.h"
#include "dialogs/ignore_dialogs.h"
#include "dialogs/notify_dialogs.h"
#include "dialogs/stored_list_managers.h"
#include "foundation/text_conversion.h"
#include "irc/chat_target.h"
#include "irc/irc_message.h"
#include "irc/session.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"
#include "stored_list_fixture.h"
#include "support/poll_until.h"
#include "support/scripted_peer.h"

namespace {

using namespace dialog_test;
using test_support::scripted_peer;

// What one run of an editor gave: the value DoModal returned and the mask read back afterwards.
// The mask says something about the user's input only when the result is IDOK.
struct stored_mask {
    INT_PTR result;
    hostmask mask{0};
};

// One kind of editor, opened for a new entry.
struct editor_kind {
    const char* name;
    UINT template_id;
    // Whether this editor asks before it takes a mask that matches everyone.
    bool asks_for_everyone;
    // The mask a new entry's editor shows before anything is typed.
    const wchar_t* initial_mask;
    // Blocks until the editor ends, so an answer for template_id has to be registered first.
    std::function<stored_mask(client_core&, CWnd*)> run_new;
};

// Each dialog has its own entry type, so each function reads the entry with GetEntry after DoModal
// and hands back just its user mask. The nullptr stands for the entry to edit: there is none,
// which makes it a new one.
const editor_kind editor_kinds[] = {
    {"ignore", IDD_EDIT_IGNORE, true, L"",
     [](client_core& core, CWnd* parent) {
         CEditIgnoreDialog editor(core.ignore_list(), nullptr, parent);
         stored_mask stored{editor.DoModal()};
         ignore_entry out;
         editor.GetEntry(out);
         stored.mask = out.user;
         return stored;
     }},
    {"notify", IDD_EDIT_NOTIFY, false, L"!*@*",
     [](client_core& core, CWnd* parent) {
         CEditNotifyDialog editor(core.notify_list(), nullptr, parent);
         stored_mask stored{editor.DoModal()};
         notify_entry out;
         editor.GetEntry(out);
         stored.mask = out.user;
         return stored;
     }},
    {"auto-op", IDD_EDIT_AUTO_MODE, true, L"!*@*",
     [](client_core& core, CWnd* parent) {
         CEditAutoModeDialog editor(core.auto_mode_list(), auto_mode_type::op, nullptr, parent);
         stored_mask stored{editor.DoModal()};
         auto_mode_entry out;
         editor.GetEntry(out);
         stored.mask = out.user;
         return stored;
     }},
};

class MaskEditors : public StoredListTest {};

TEST_F(MaskEditors, EveryEditorBuildsTheMaskByOneRule)
{
    struct mask_case {
        const wchar_t* user;
        const wchar_t* mask;
        const char* nick;
        const char* user_part;
        const char* host;
        bool everyone;
    };
    // The mask is cut at "!" and "@" alike into nick, user and host; an empty or absent part
    // becomes "*", and a typed user name replaces the nick. So "a@b" gives user b and not host b,
    // "a!!c" gives a, *, c, and "a!b@c@d" loses the d. The last row shows that a part made of
    // several stars counts as matching everyone too.
    const mask_case cases[] = {
        {L"bob", L"!*@*", "bob", "*", "*", false},
        {L"bob", L"", "bob", "*", "*", false},
        {L"bob", L"*!~b@somehost", "bob", "~b", "somehost", false},
        {L"bob", L"nick!user@host", "bob", "user", "host", false},
        {L"", L"carl!*@*", "carl", "*", "*", false},
        {L"", L"carl", "carl", "*", "*", false},
        {L"", L"a@b", "a", "b", "*", false},
        {L"", L"a!b@c@d", "a", "b", "c", false},
        {L"", L"a!!c", "a", "*", "c", false},
        {L"", L"!*@*", "*", "*", "*", true},
        {L"", L"", "*", "*", "*", true},
        {L"**", L"*!*@**", "**", "*", "**", true},
    };
    // Yes lets the masks that match everyone be stored, so their parts can be compared like the
    // others.
    env.answer_box = [](const shown_box&) { return IDYES; };
    for (const editor_kind& kind : editor_kinds) {
        for (const mask_case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": \"" + utf16_to_utf8(c.user) + "\" + \"" +
                         utf16_to_utf8(c.mask) + "\"");
            env.boxes.clear();
            std::wstring initial_mask;
            answers.on(kind.template_id, [&](HWND editor) {
                // Has to be read before the typing below replaces it.
                initial_mask = item_text(editor, IDC_MASK);
                type_text(editor, IDC_USER_NAME, c.user);
                type_text(editor, IDC_MASK, c.mask);
                click(editor, IDOK);
                return still_open;
            });
            const stored_mask stored = kind.run_new(core, &env.main());
            EXPECT_EQ(initial_mask, kind.initial_mask);
            EXPECT_EQ(stored.result, IDOK);
            EXPECT_EQ(stored.mask.nick, c.nick);
            EXPECT_EQ(stored.mask.user, c.user_part);
            EXPECT_EQ(stored.mask.host, c.host);
            EXPECT_EQ(stored.mask.casemapping, casemapping_rfc1459);
            // One question for a mask like "*!*@*" in the ignore and auto-op editors, none in the
            // notify editor, and none for a mask that names somebody.
            EXPECT_EQ(env.boxes.size(), c.everyone && kind.asks_for_everyone ? 1U : 0U);
        }
    }
}

TEST_F(MaskEditors, NoToTheEveryoneQuestionKeepsTheEditorOpenOnTheMask)
{
    env.answer_box = [](const shown_box&) { return IDNO; };
    for (const editor_kind& kind : editor_kinds) {
        // The notify editor does not ask, so there is no No to answer.
        if (!kind.asks_for_everyone) continue;
        SCOPED_TRACE(kind.name);
        env.boxes.clear();
        int focus = 0;
        answers.on(kind.template_id, [&](HWND editor) {
            type_text(editor, IDC_MASK, L"*!*@*");
            click(editor, IDOK);
            // Read inside the answer, while the editor's window still exists.
            focus = focused_control(editor);
            return still_open;
        });
        // The click on OK did not end the dialog, so the answer's own still_open comes back. In
        // the test above the same answer yields IDOK.
        EXPECT_EQ(kind.run_new(core, &env.main()).result, still_open);
        EXPECT_EQ(focus, IDC_MASK);
        ASSERT_EQ(env.boxes.size(), 1U);
        // MB_DEFBUTTON2 makes No the default button, so pressing Enter without reading does not
        // accept the mask.
        EXPECT_EQ(env.boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    }
}

// A manager with one entry for a nick on the peer's server, and how to read it back.
struct manager_kind {
    const char* name;
    UINT list_template;
    UINT editor_template;
    // Each kind has a nick of its own, so the peer's line for one leaves the entries of the others
    // alone.
    const char* nick;
    std::function<void(client_core&, const std::string& nick)> add_entry;
    std::function<void(CWnd*)> show;
    // Reads the first entry of the list, so the list must hold the one entry that add_entry put
    // there.
    std::function<std::string(client_core&)> stored_mask;
};

// Gives a mask such as bob!*@*, in which the address is still unknown and can be learned from the
// network.
hostmask nick_only(const std::string& nick)
{
    hostmask mask(casemapping_rfc1459);
    mask.nick = nick;
    mask.user = "*";
    mask.host = "*";
    return mask;
}

const manager_kind manager_kinds[] = {
    {"ignore", IDD_IGNORE_LIST, IDD_EDIT_IGNORE, "bob",
     [](client_core& core, const std::string& nick) { core.ignore_list().add({"Net", "Peer"}, nick_only(nick)); },
     [](CWnd* parent) { show_ignore_list(parent); },
     [](client_core& core) { return core.ignore_list().entries().front().user.mask_text(); }},
    {"notify", IDD_NOTIFY_LIST, IDD_EDIT_NOTIFY, "carl",
     [](client_core& core, const std::string& nick) {
         notify_entry entry;
         entry.server = {"Net", "Peer"};
         entry.user = nick_only(nick);
         core.notify_list().add_entry(entry);
     },
     [](CWnd* parent) { show_notify_list(parent); },
     [](client_core& core) { return core.notify_list().entries().front()->user.mask_text(); }},
    {"auto-op", IDD_AUTO_MODE_LIST, IDD_EDIT_AUTO_MODE, "dave",
     [](client_core& core, const std::string& nick) {
         core.auto_mode_list().add({"Net", "Peer"}, nick_only(nick), "*", auto_mode_type::op, "");
     },
     [](CWnd* parent) { show_auto_mode_list(auto_mode_type::op, parent); },
     [](client_core& core) { return core.auto_mode_list().entries().front().user.mask_text(); }},
};

TEST_F(MaskEditors, AnEditorWhoseEntryLearnsAnAddressEndsCancelledAndWritesNothing)
{
    scripted_peer peer;
    // One cue for each row of manager_kinds, in the table's order. The peer waits for the PING and
    // then sends a nick change, whose prefix carries the user's address. A new kind needs its line
    // here.
    session* s = join_tea(core, peer, [](scripted_peer& p) {
        p.expect("PING :bob").send_line(":bob!b@bob.host NICK :bob2");
        p.expect("PING :carl").send_line(":carl!c@carl.host NICK :carl2");
        p.expect("PING :dave").send_line(":dave!d@dave.host NICK :dave2");
    });
    ASSERT_NE(s, nullptr) << peer.failure();

    for (const manager_kind& kind : manager_kinds) {
        SCOPED_TRACE(kind.name);
        kind.add_entry(core, kind.nick);
        const std::string nick = kind.nick;
        const std::string learned = "*!" + nick.substr(0, 1) + "@" + nick + ".host";
        std::vector<std::wstring> row_after;
        answers.on(kind.editor_template, [&](HWND editor) {
            // The cue is sent from inside the editor's answer, so the address arrives while the
            // editor is open on that entry.
            irc_message cue(0, message_origin::local);
            cue.parse_line("PING :" + nick);
            s->send(cue);
            // Serves the sockets until the list has taken over the address. A timeout is not
            // tested here but shows up as a wrong mask after the manager has closed.
            test_support::poll_until(core.sockets(), [&] { return kind.stored_mask(core) == learned; });
            // What the user does after the dialog ended reaches nothing.
            type_text(editor, IDC_USER_NAME, L"mallory");
            // Had this OK been accepted, "mallory" would be part of the stored mask, which is
            // compared with the learned one below.
            click(editor, IDOK);
            return still_open;
        });
        answers.on(kind.list_template, [&](HWND manager) {
            select_rows(manager, IDC_ENTRY_LIST, {0});
            click(manager, IDC_PROPERTIES);
            // Runs once the editor has ended, with the manager still open, so it reads the row as
            // the user would see it.
            row_after = list_rows(manager, IDC_ENTRY_LIST).at(0);
            return IDOK;
        });
        kind.show(&env.main());
        EXPECT_EQ(kind.stored_mask(core), learned);
        ASSERT_GE(row_after.size(), 2U);
        // The name column keeps bob although the peer renamed him to bob2; just the mask beside it
        // has changed.
        EXPECT_EQ(row_after[0], utf8_to_utf16(nick));
        EXPECT_EQ(row_after[1], utf8_to_utf16(learned));
    }
    // The peer is a local object that goes away at the end of the test, so the session connected
    // to it is closed first.
    close_sessions(core);
}

}  // namespace
