// Dialogs bound to a conversation or a connection end with it, against a
// scripted server.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/bound_dialogs.h"
#include "framework/freed_memory_trap.h"
#include "irc/chat_target.h"
#include "irc/irc_message.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "scripted_dialog.h"
#include "support/poll_until.h"
#include "support/scripted_peer.h"
#include "tests/dialogs/dialog_test_resources.h"

namespace {

using namespace dialog_test;
using namespace std::chrono_literals;
using test_support::scripted_peer;

// The tests open a dialog on a conversation or a session, end that conversation or session, and
// check what becomes of the dialog: a modal one returns IDCANCEL, a modeless one is deleted. The
// peer is scripted before the join, and the line "PING :go" releases its closing act, so the end
// comes only after the dialog is open. The test then serves the sockets until the dialog has
// noticed. Counters live in the test body and are passed by reference, because the dialog may be
// gone when they are read.
class target_dialog : public scripted_dialog<CTargetBoundDialog> {
public:
    target_dialog(int& destructions, chat_target& target, CWnd* parent)
        : scripted_dialog<CTargetBoundDialog>(destructions, target, IDD_TEST_FORM, parent)
    {
    }
    using CTargetBoundDialog::gone;
};

// Counts the target_removed calls that reach the dialog, so a test can show that none came once
// its session had ended.
class session_dialog : public scripted_dialog<CSessionBoundDialog> {
public:
    session_dialog(int& destructions, int& removals, session& s, CWnd* parent)
        : scripted_dialog<CSessionBoundDialog>(destructions, s, IDD_TEST_FORM, parent), removals_(removals)
    {
    }
    using CSessionBoundDialog::gone;
    void target_removed(chat_target&) override { ++removals_; }

private:
    // Refers to an int of the test, which has to outlive the dialog: the count is read after the
    // dialog was deleted.
    int& removals_;
};

// A window of a conversation: keeps its target while it is open.
class window_stand_in final : public chat_target_observer {};

class BoundDialogs : public DialogTest {
protected:
    client_core& core = env.shell.core();

    // Serves the core's sockets, not the message queue, until the condition holds; the result is
    // false if it did not come to hold in time.
    bool poll(const std::function<bool()>& condition)
    {
        return test_support::poll_until(core.sockets(), condition);
    }
};

// One way for the target to go: either the peer sends peer_line, or end_session is set and
// peer_line is null.
struct target_end {
    const char* name;
    const char* peer_line;                 // sent when the client says "PING :go"
    bool end_session;                      // the session is closed instead
};

// The PART carries Ann's own prefix and the KICK names Ann as its victim, so both take the client
// itself out of #tea, not some other member.
const target_end target_ends[] = {
    {"own PART", ":Ann!a@h PART #tea :bye", false},
    {"KICK", ":op!o@h KICK #tea Ann :out", false},
    {"session removed", nullptr, true},
};

// A session in #tea whose peer sends the case's line when the client says "PING :go".
session* join_for(client_core& core, scripted_peer& peer, const target_end& how)
{
    return join_tea(core, peer, [&](scripted_peer& p) {
        // With a null line the script gains no step, since end_target then quits the session and
        // never sends the cue the peer would wait for.
        if (how.peer_line) p.expect("PING :go").send_line(how.peer_line);
    });
}

// The peer's script waits for this line before it ends the target.
void send_go(session& s)
{
    irc_message go(0, message_origin::local);
    go.parse_line("PING :go");
    s.send(go);
}

// A caller has to poll afterwards: send_go only sends the cue, and the peer's PART or KICK takes
// effect once the sockets are served.
void end_target(session* s, const target_end& how)
{
    if (how.end_session)
        s->quit(false);
    else
        send_go(*s);
}

TEST_F(BoundDialogs, AModalDialogWhoseTargetGoesReturnsCancelAndNeverCallsItAgain)
{
    for (const target_end& how : target_ends) {
        SCOPED_TRACE(how.name);
        const fw_test::freed_memory_trap trap;   // a target touched after it was freed faults
        scripted_peer peer;
        session* s = join_for(core, peer, how);
        ASSERT_NE(s, nullptr) << peer.failure();

        int destructions = 0;
        {
            // The inner block destroys the dialog before its destructions are counted and before
            // close_sessions runs.
            target_dialog dialog(destructions, *s->find_target("#tea"), &env.main());
            bool noticed = false;
            // The script runs while DoModal is active, so the target goes under an open modal
            // dialog.
            dialog.script = [&](auto& d) {
                end_target(s, how);
                noticed = poll([&] { return static_cast<target_dialog&>(d).gone(); });
                // Without this a dialog that missed the end would keep DoModal waiting; -2 differs
                // from IDCANCEL, so the miss also shows in the result.
                if (!noticed) d.EndDialog(-2);
            };
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
            EXPECT_TRUE(noticed);
        }
        EXPECT_EQ(destructions, 1);
        close_sessions(core);
    }
}

TEST_F(BoundDialogs, AModelessDialogWhoseTargetGoesIsDeletedInTheNotification)
{
    for (const target_end& how : target_ends) {
        SCOPED_TRACE(how.name);
        const fw_test::freed_memory_trap trap;
        scripted_peer peer;
        session* s = join_for(core, peer, how);
        ASSERT_NE(s, nullptr) << peer.failure();

        int destructions = 0;
        // Allocated with new and not deleted here: the dialog deletes itself when its target goes,
        // and the pointer must not be used after that.
        auto* dialog = new target_dialog(destructions, *s->find_target("#tea"), &env.main());
        ASSERT_TRUE(dialog->CreateModeless(IDD_TEST_FORM, &env.main()));
        // The handle is copied now because m_hWnd cannot be read once the dialog is deleted.
        const HWND window = dialog->m_hWnd;
        end_target(s, how);
        // Only the network is served here: no message could end the dialog later.
        EXPECT_TRUE(poll([&] { return destructions == 1; }));
        EXPECT_FALSE(IsWindow(window));
        close_sessions(core);
    }
}

TEST_F(BoundDialogs, AQueryWithADialogOutlivesItsWindowUntilTheDialogCloses)
{
    scripted_peer peer;
    session* s = join_tea(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();
    chat_target* bob = s->get_target("Bob", true, false);
    ASSERT_NE(bob, nullptr);
    window_stand_in window;
    // Two observers now matter to Bob, this window and soon the dialog; the query goes only when
    // both have let go of it.
    bob->add_observer(&window);

    int destructions = 0;
    auto* dialog = new target_dialog(destructions, *bob, &env.main());
    ASSERT_TRUE(dialog->CreateModeless(IDD_TEST_FORM, &env.main()));
    bob->remove_observer(&window);   // the window closes
    EXPECT_EQ(s->find_target("Bob"), bob);

    // Destroying the window deletes the dialog, which gives up the last hold on the query. From
    // here on both dialog and bob dangle, so the test looks Bob up by name.
    dialog->DestroyWindow();
    EXPECT_EQ(destructions, 1);
    EXPECT_EQ(s->find_target("Bob"), nullptr);
    close_sessions(core);
}

TEST_F(BoundDialogs, QuitOrADropEndsASessionDialogAtOnceAndNothingFollowsIt)
{
    struct session_end {
        const char* name;
        const char* closes_after;   // the peer closes the connection after this line
        std::function<void(session&)> act;
    };
    // In the first case the client asks to leave and the peer answers by closing; in the second
    // the peer closes without any QUIT from the client.
    const session_end ends[] = {
        {"QUIT", "QUIT", [](session& s) { s.quit(true); }},
        {"connection dropped", "PING :go", [](session& s) { send_go(s); }},
    };
    for (const session_end& how : ends) {
        SCOPED_TRACE(how.name);
        const fw_test::freed_memory_trap trap;
        scripted_peer peer;
        session* s = join_tea(core, peer, [&](scripted_peer& p) { p.expect(how.closes_after).close(); });
        ASSERT_NE(s, nullptr) << peer.failure();

        int destructions = 0;
        int removals = 0;
        auto* dialog = new session_dialog(destructions, removals, *s, &env.main());
        ASSERT_TRUE(dialog->CreateModeless(IDD_TEST_FORM, &env.main()));
        how.act(*s);
        ASSERT_TRUE(poll([&] { return destructions == 1; }));
        // The session lives on; when it goes it removes its targets.
        close_sessions(core);
        // A dialog still registered with the session would have been told about #tea here, or the
        // trap would have caught the call into freed memory.
        EXPECT_EQ(removals, 0);
    }
}

TEST_F(BoundDialogs, AModalSessionDialogReturnsCancelWhenTheSessionQuits)
{
    scripted_peer peer;
    session* s = join_tea(core, peer);
    ASSERT_NE(s, nullptr) << peer.failure();

    int destructions = 0;
    int removals = 0;
    {
        session_dialog dialog(destructions, removals, *s, &env.main());
        dialog.script = [&](auto& d) {
            s->quit(true);
            // There is no polling between quit and this check, so the dialog has to learn of the
            // end within the quit call itself.
            if (!dialog.gone()) d.EndDialog(-2);
        };
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(dialog.gone());
    }
    EXPECT_EQ(destructions, 1);
    EXPECT_EQ(removals, 0);
    close_sessions(core);
}

}  // namespace
