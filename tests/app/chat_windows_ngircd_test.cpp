// A channel window on a real IRC server: joining opens it, closing it leaves
// the channel, and the member commands reach the other users.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/quillmere_doc.h"
#include "framework/frame_wnd.h"
#include "framework/view.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "irc/session_observer.h"
#include "framework/ui_hooks.h"
#include "app/quillmere_view.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "support/ngircd_server.h"

namespace {

using namespace app_test;

// Only starts the connection: callers still have to pump until the session is registered. The
// result is the last entry in the manager's list, so it must be fetched right after connecting.
// The manager keeps ownership, and null means the connection was not started.
session* connect_as(test_app& app, std::uint16_t port, const std::string& nick)
{
    const server entry = loopback_server("Test", "ngircd", port);
    identity id;
    id.nick = nick;
    if (!app.core().sessions().connect(entry, id, "")) return nullptr;
    return app.core().sessions().sessions().back().get();
}

bool saw_part_of(const chat_target& target, const std::string& nick)
{
    const auto& history = target.history();
    return std::any_of(history.begin(), history.end(), [&](const irc_message& m) {
        // Searching backwards from position 0 can match only at the start of the prefix. The "!"
        // ends the nick, so "Ann" does not also match a user called "Annie".
        return m.kind == message_kinds::part && m.prefix.rfind(nick + "!", 0) == 0;
    });
}

// Both users are sessions of the same application, so pumping it moves both ends of the
// conversation. Bob has to be in the channel before Ann leaves, since his history is the evidence
// that the PART went through the server.
TEST(ChatWindowsOnServer, AJoinOpensTheChannelWindowAndClosingItLeavesTheChannel)
{
    test_support::ngircd_server ngircd;
    ASSERT_TRUE(ngircd.start()) << ngircd.failure();
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());

    // Bob waits in the channel to see Ann leave.
    session* bob = connect_as(app, ngircd.port(), "Bob");
    session* ann = connect_as(app, ngircd.port(), "Ann");
    ASSERT_TRUE(bob && ann);
    ASSERT_TRUE(pump_until(app, [&] { return bob->registered() && ann->registered(); })) << ngircd.log();
    bob->get_server_target(false)->process_input("/join #qm", false);
    ASSERT_TRUE(pump_until(app, [&] { return bob->find_target("#qm") != nullptr; }));

    ann->get_server_target(false)->process_input("/join #qm", false);
    // The channel's window follows its JOIN in a later pass.
    ASSERT_TRUE(pump_until(app, [&] {
        const chat_target* joined = ann->find_target("#qm");
        return joined && app.FindDocument(*joined) != nullptr;
    }));
    CQuillmereDoc* document = app.FindDocument(*ann->find_target("#qm"));
    // The plain window handle is kept because it can still be tested with IsWindow once closing
    // has destroyed the frame.
    const HWND frame = document->GetFirstView()->GetParentFrame()->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(frame));

    SendMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(pump_until(app, [&] { return !IsWindow(frame) && ann->find_target("#qm") == nullptr; }));
    EXPECT_TRUE(pump_until(app, [&] { return saw_part_of(*bob->find_target("#qm"), "Ann"); })) << ngircd.log();
}

// What one user's session receives and sends, as protocol lines.
class session_lines final : public session_observer {
public:
    // Observes the session from construction to destruction, so the session has to outlive this
    // object. In the test below it does, because locals are destroyed in reverse order and the
    // application was created first.
    explicit session_lines(session& s) : session_(s) { session_.add_observer(this); }
    ~session_lines() { session_.remove_observer(this); }
    // Received and sent messages go into one list, so a match alone does not tell whether the line
    // was sent or came back from the server.
    void message_received(session&, irc_message& message) override { lines.push_back(message.serialize()); }
    void message_sent(session&, irc_message& message) override { lines.push_back(message.serialize()); }
    // Looks for a part of a line, so expectations can leave out the sender's prefix and any
    // parameters that vary.
    bool saw(const std::string& part) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    std::vector<std::string> lines;

private:
    session& session_;
};

// Selects members in Ann's list and sends the window the menu commands, then looks for the
// resulting protocol lines in what Ann's and Carl's sessions recorded.
TEST(ChatWindowsOnServer, TheMemberCommandsReachTheSelectedMember)
{
    test_support::ngircd_server ngircd;
    ASSERT_TRUE(ngircd.start()) << ngircd.failure();
    scoped_profile profile;
    test_app app;
    ASSERT_TRUE(app.start());

    // Carl opens the channel; Bob is there before Ann, whose list learns his
    // nick only; Dave comes after her, with his address.
    session* carl = connect_as(app, ngircd.port(), "Carl");
    session* bob = connect_as(app, ngircd.port(), "Bob");
    session* ann = connect_as(app, ngircd.port(), "Ann");
    session* dave = connect_as(app, ngircd.port(), "Dave");
    ASSERT_TRUE(carl && bob && ann && dave);
    ASSERT_TRUE(pump_until(app, [&] { return carl->registered() && bob->registered() && ann->registered() && dave->registered(); }));
    const auto join = [&](session* who) {
        who->get_server_target(false)->process_input("/join #qm", false);
        return pump_until(app, [&] { return who->find_target("#qm") != nullptr; });
    };
    // The calls run from left to right and each waits for its own join, so Carl is the first in
    // the channel and becomes its operator. He can then give Ann the operator status her MODE and
    // KICK commands need.
    ASSERT_TRUE(join(carl) && join(bob) && join(ann));
    carl->find_target("#qm")->process_input("/mode #qm +o Ann", false);
    chat_target& room = *ann->find_target("#qm");
    ASSERT_TRUE(pump_until(app, [&] { return static_cast<channel&>(room).own_is_op(); }));
    ASSERT_TRUE(join(dave));
    ASSERT_TRUE(pump_until(app, [&] { return room.has_member("Dave"); }));

    // Recording starts only after the setup. Otherwise the "MODE #qm +o Ann" that Carl just caused
    // would be among Ann's lines and would break the later check that no such line was seen.
    session_lines at_carl(*carl);
    session_lines at_ann(*ann);
    CQuillmereView& view = *dynamic_cast<CQuillmereView*>(app.FindDocument(room)->GetFirstView());
    CQuillmereView& server_view = *dynamic_cast<CQuillmereView*>(app.FindDocument(*ann->get_server_target(false))->GetFirstView());
    const HWND form = view.GetSafeHwnd();
    // Waits for the row: the server's answer to the last command may still be on its way.
    const auto select = [&](const wchar_t* nick) {
        LVFINDINFOW find{};
        find.flags = LVFI_STRING;
        find.psz = nick;
        if (!pump_until(app, [&] { return view.member_list.FindItem(&find) >= 0; }))
            return false;
        view.member_list.SetItemState(view.member_list.FindItem(&find), LVIS_SELECTED, LVIS_SELECTED);
        return true;
    };
    const UINT commands[] = {ID_OP, ID_DEOP, ID_VOICE, ID_DEVOICE, ID_BAN, ID_KICK, ID_IGNORE, ID_WHOIS, ID_CTCP_VERSION};

    // Nothing without a selection, and nothing from a server window.
    for (const UINT id : commands) {
        SendMessageW(form, WM_COMMAND, id, 0);
        SendMessageW(server_view.GetSafeHwnd(), WM_COMMAND, id, 0);
    }
    // This command serves as a marker: it is sent after the ones that should do nothing, and the
    // wait lasts until Carl sees its effect. By then, anything they had sent would have been
    // recorded.
    ASSERT_TRUE(select(L"@Carl"));
    SendMessageW(form, WM_COMMAND, ID_VOICE, 0);
    ASSERT_TRUE(pump_until(app, [&] { return at_carl.saw("MODE #qm +v Carl"); })) << ngircd.log();
    EXPECT_FALSE(at_ann.saw("MODE #qm +o")) << "a command without a selection went out";
    EXPECT_FALSE(at_ann.saw("KICK"));
    EXPECT_FALSE(at_ann.saw("WHOIS"));
    EXPECT_FALSE(at_ann.saw("PRIVMSG"));
    EXPECT_TRUE(app.core().ignore_list().entries().empty());

    struct command_case {
        const wchar_t* member;
        UINT id;
        const char* seen;  // sent by Ann
    };
    // The order of the rows matters. Each mode change alters the text of Bob's row, so the next
    // entry looks for "@Bob", then "Bob", then "+Bob", and the kick comes last because it removes
    // him. Bob's ban names his nick since his address is unknown, while Dave's is by host. The
    // FINGER text is split in two because "F" would otherwise be read as another hex digit of
    // \x01.
    const command_case cases[] = {
        {L"Bob", ID_OP, "MODE #qm +o Bob"},
        {L"@Bob", ID_DEOP, "MODE #qm -o Bob"},
        {L"Bob", ID_VOICE, "MODE #qm +v Bob"},
        {L"+Bob", ID_DEVOICE, "MODE #qm -v Bob"},
        {L"Bob", ID_BAN, "MODE #qm +b Bob!*@*"},
        {L"Dave", ID_BAN, "MODE #qm +b *!*@"},
        {L"Bob", ID_CTCP_VERSION, "\x01VERSION\x01"},
        {L"Bob", ID_CTCP_PING, "\x01PING"},
        {L"Bob", ID_CTCP_TIME, "\x01TIME\x01"},
        {L"Bob", ID_CTCP_FINGER, "\x01" "FINGER\x01"},
        {L"Bob", ID_CTCP_USERINFO, "\x01USERINFO\x01"},
        {L"Bob", ID_CTCP_SOURCE, "\x01SOURCE\x01"},
        {L"Bob", ID_KICK, "KICK #qm Bob"},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.seen);
        ASSERT_TRUE(select(c.member));
        SendMessageW(form, WM_COMMAND, c.id, 0);
        EXPECT_TRUE(pump_until(app, [&] { return at_ann.saw(c.seen); })) << ngircd.log();
    }

    // The server carried out the ban and the kick.
    EXPECT_TRUE(pump_until(app, [&] { return at_carl.saw("MODE #qm +b Bob!*@*") && at_carl.saw("KICK #qm Bob"); }));

    // The reason comes from the dialog, owned by the window's frame.
    ASSERT_TRUE(pump_until(app, [&] { return !room.has_member("Bob"); }));
    ASSERT_TRUE(select(L"Dave"));
    HWND owner = nullptr;
    fw::ui_hooks hooks;
    // Takes the place of the modal loop: it notes the owner, fills in the reason and sends IDOK,
    // so the dialog's own handling of OK picks up the text.
    hooks.modal_dialog = [&](CWnd& dialog, UINT) -> INT_PTR {
        owner = GetWindow(dialog.GetSafeHwnd(), GW_OWNER);
        SetDlgItemTextW(dialog.GetSafeHwnd(), IDC_KICK_REASON, L"enough & more");
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    };
    {
        fw::scoped_ui_hooks scope(std::move(hooks));
        SendMessageW(form, WM_COMMAND, ID_KICK_WITH_REASON, 0);
    }
    // Windows makes the top-level ancestor the owner even if a child frame is given as the parent,
    // so the comparison is with the root window.
    EXPECT_EQ(owner, GetAncestor(view.GetParentFrame()->GetSafeHwnd(), GA_ROOT));
    EXPECT_TRUE(pump_until(app, [&] { return at_carl.saw("KICK #qm Dave :enough & more"); })) << ngircd.log();

    // Ignore and unignore by the member's whole address; WHOIS answers in the window.
    ASSERT_TRUE(select(L"@Carl"));
    SendMessageW(form, WM_COMMAND, ID_IGNORE, 0);
    // Ignoring is done locally, so the entry is expected at once, without pumping. The size is
    // asserted because the next line reads the first entry.
    ASSERT_EQ(app.core().ignore_list().entries().size(), 1u);
    EXPECT_EQ(app.core().ignore_list().entries().front().user.nick, "Carl");
    SendMessageW(form, WM_COMMAND, ID_UNIGNORE, 0);
    EXPECT_TRUE(app.core().ignore_list().entries().empty());
    SendMessageW(form, WM_COMMAND, ID_WHOIS, 0);
    // 311 is the reply that carries the user's name and host. It has to be in the channel's own
    // history, which shows that the answer went to the window the command came from.
    EXPECT_TRUE(pump_until(app, [&] {
        return std::any_of(room.history().begin(), room.history().end(),
                           [](const irc_message& m) { return m.kind == numeric_kind(311); });
    })) << ngircd.log();
}

}  // namespace
