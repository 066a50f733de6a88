// Nicks and channel names the network chose, through every command of a chat
// window that carries one: each command goes out as one line, or, for a name
// that would not stay one parameter, not at all, with the window saying why.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/chat_window_fixture.h"
#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "framework/ui_hooks.h"
#include "irc/channel.h"
#include "irc/name_check.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "services/dcc_manager.h"
#include "services/favourite_list.h"
#include "support/hostile_names.h"
#include "support/temp_folder.h"

namespace {

using namespace app_test;

std::vector<std::wstring> row_texts(HWND list)
{
    std::vector<std::wstring> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        wchar_t text[128] = {};
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        rows.emplace_back(text);
    }
    return rows;
}
using test_support::hostile_names;

class NetworkNames : public ChatWindows {
protected:
    void SetUp() override
    {
        ChatWindows::SetUp();
        app.core().sessions().set_flood_prevention(false);
    }

    // What the peer received since the last call, up to a line the session
    // sends last, so that nothing on its way is missed.
    std::vector<std::string> sent_since_last()
    {
        irc_message sync(static_cast<std::uint32_t>(s->next_message_id()), message_origin::local);
        sync.command = "SYNC";
        sync.params = {std::to_string(++syncs_)};
        s->send(sync);
        const std::string mark = "SYNC " + std::to_string(syncs_);
        EXPECT_TRUE(pump_until(app, [&] { return peer_received(mark); }));
        const std::vector<std::string> lines = peer.received_lines();
        std::vector<std::string> since(lines.begin() + static_cast<std::ptrdiff_t>(seen_), lines.end() - 1);
        seen_ = lines.size();
        return since;
    }

    // Selects the member of that nick in the channel window's list.
    bool select(const chat_target& room, const std::string& nick)
    {
        CQuillmereView& view = *view_of(room);
        // The list's rows stand in the channel's order.
        int row = 0;
        for (const channel_member& member : dynamic_cast<const channel&>(room).members()) {
            view.member_list.SetItemState(row, member.nick == nick ? LVIS_SELECTED : 0, LVIS_SELECTED);
            if (member.nick == nick) return true;
            ++row;
        }
        return false;
    }

    chat_target* target_named(const std::string& name) const
    {
        std::vector<chat_target*> targets;
        s->collect_targets(targets);
        const auto found = std::find_if(targets.begin(), targets.end(),
                                        [&](const chat_target* t) { return t->bare_name() == name; });
        return found == targets.end() ? nullptr : *found;
    }

    bool shows(const chat_target& window, const std::string& text) const
    {
        return std::any_of(window.history().begin(), window.history().end(),
                           [&](const irc_message& m) { return m.text == text; });
    }

    void command(const chat_target& window, UINT id) { SendMessageW(view_of(window)->GetSafeHwnd(), WM_COMMAND, id, 0); }

private:
    int syncs_ = 0;
    std::size_t seen_ = 0;
};

TEST_F(NetworkNames, MemberCommandsAndCompletionCarryANickOnlyAsOneParameter)
{
    chat_target& room = join("#c");
    serve(":irc.test 353 Ann = #c :Ann");
    serve(":irc.test 366 Ann #c :End");
    sent_since_last();

    temp_folder folder;
    write_file(folder.path() + L"notes.txt", "data");
    int file_dialogs = 0;
    int reason_dialogs = 0;
    fw::ui_hooks hooks = fw::current_ui_hooks();
    hooks.file_dialog = [&](OPENFILENAMEW& request, fw::file_dialog_kind) {
        ++file_dialogs;
        const std::wstring path = folder.path() + L"notes.txt";
        wcsncpy(request.lpstrFile, path.c_str(), request.nMaxFile - 1);
        return TRUE;
    };
    hooks.modal_dialog = [&](CWnd& dialog, UINT) -> INT_PTR {
        ++reason_dialogs;
        SetDlgItemTextW(dialog.GetSafeHwnd(), IDC_KICK_REASON, L"why");
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    };
    const fw::scoped_ui_hooks answering(std::move(hooks));

    struct command_case {
        UINT id;
        std::vector<std::string> lines;  // "%N%" the nick
    };
    const command_case commands[] = {
        {ID_OP, {"MODE #c +o %N%"}},
        {ID_DEOP, {"MODE #c -o %N%"}},
        {ID_VOICE, {"MODE #c +v %N%"}},
        {ID_DEVOICE, {"MODE #c -v %N%"}},
        {ID_BAN, {"MODE #c +b *!*@host.example"}},
        {ID_KICK, {"KICK #c %N%"}},
        {ID_KICK_WITH_REASON, {"KICK #c %N% :why"}},
        {ID_BAN_AND_KICK, {"MODE #c +b *!*@host.example", "KICK #c %N%"}},
        {ID_WHOIS, {"WHOIS %N%"}},
        {ID_CTCP_VERSION, {"PRIVMSG %N% :\x01VERSION\x01"}},
        {ID_CTCP_TIME, {"PRIVMSG %N% :\x01TIME\x01"}},
        {ID_CTCP_FINGER, {"PRIVMSG %N% :\x01" "FINGER\x01"}},
        {ID_CTCP_USERINFO, {"PRIVMSG %N% :\x01USERINFO\x01"}},
        {ID_CTCP_SOURCE, {"PRIVMSG %N% :\x01SOURCE\x01"}},
        {ID_IGNORE, {}},
        {ID_UNIGNORE, {}},
    };
    int member = 0;
    for (const auto& name : hostile_names()) {
        SCOPED_TRACE(name.what);
        const std::string old_nick = "m" + std::to_string(member++);
        serve(":" + old_nick + "!u@host.example JOIN #c");
        serve(":" + old_nick + "!u@host.example NICK :" + name.nick);
        const auto filled = [&](std::vector<std::string> lines) {
            if (!name.nick_usable) return std::vector<std::string>{};
            for (std::string& line : lines) replace_all(line, "%N%", name.nick);
            return lines;
        };

        for (const command_case& c : commands) {
            SCOPED_TRACE(c.id);
            ASSERT_TRUE(select(room, name.nick));
            command(room, c.id);
            EXPECT_EQ(sent_since_last(), filled(c.lines));
            if (c.id == ID_IGNORE) {
                EXPECT_EQ(app.core().ignore_list().entries().size(), name.nick_usable ? 1u : 0u);
            }
        }
        EXPECT_TRUE(app.core().ignore_list().entries().empty());

        ASSERT_TRUE(select(room, name.nick));
        command(room, ID_CTCP_PING);
        const std::vector<std::string> ping = sent_since_last();
        EXPECT_EQ(ping.size(), name.nick_usable ? 1u : 0u);
        if (!ping.empty()) {
            EXPECT_TRUE(ping.front().starts_with("PRIVMSG " + name.nick + " :\x01PING ")) << ping.front();
        }

        const std::size_t transfers = app.core().dcc().transfers().size();
        const int dialogs_before = file_dialogs;
        ASSERT_TRUE(select(room, name.nick));
        command(room, ID_SEND_FILE);
        EXPECT_EQ(file_dialogs - dialogs_before, name.nick_usable ? 1 : 0);
        const std::vector<std::string> offer = sent_since_last();
        EXPECT_EQ(offer.size(), name.nick_usable ? 1u : 0u);
        if (!offer.empty()) {
            EXPECT_TRUE(offer.front().starts_with("PRIVMSG " + name.nick + " :\x01" "DCC SEND notes.txt "));
        }
        EXPECT_EQ(app.core().dcc().transfers().size(), transfers + (name.nick_usable ? 1 : 0));

        ASSERT_TRUE(select(room, name.nick));
        command(room, ID_PRIVATE_CHAT);
        EXPECT_EQ(target_named(name.nick) != nullptr, !breaks_parameter(name.nick));
        EXPECT_EQ(sent_since_last(), std::vector<std::string>{});

        if (!name.nick_usable) {
            EXPECT_TRUE(shows(room, unusable_name_line(name.nick)));
        }

        // Tab never puts the nick into the input line.
        const HWND input = view_of(room)->input.GetSafeHwnd();
        SetWindowTextW(input, (L"/msg bob hi " + utf8_to_utf16(name.nick.substr(0, 1))).c_str());
        SendMessageW(input, EM_SETSEL, GetWindowTextLengthW(input), GetWindowTextLengthW(input));
        SendMessageW(input, WM_KEYDOWN, VK_TAB, 1);
        SendMessageW(input, WM_KEYDOWN, VK_SHIFT, 1);
        const std::string completed = view_of(room)->GetInputText();
        EXPECT_EQ(completed.find(name.nick) != std::string::npos, name.nick_usable) << completed;
        command(room, IDOK);
        const std::vector<std::string> typed = sent_since_last();
        ASSERT_EQ(typed.size(), 1u);
        EXPECT_TRUE(typed.front().starts_with("PRIVMSG bob :hi ")) << typed.front();
    }
    EXPECT_EQ(reason_dialogs, 1) << "asked only for the usable nick";
}

// A member and a message's sender whose nick begins with a character no nick
// may begin with (one that turns text around, a digit, a byte above ASCII, a
// symbol) beside the real "evil": the member and the sender keep every byte,
// the list shows the name in its visible form, and every member command
// addresses that name, not "evil". A names entry reads an ASCII symbol in front
// as a status, so a member has such a name only by a nick change.
TEST_F(NetworkNames, ANameIsTakenExactlyWhateverItBeginsWith)
{
    struct leading_case {
        const char* what;
        std::string lead;
        bool usable;  // false: no command may carry the name (it names a channel)
    };
    const leading_case cases[] = {
        {"right-to-left override", "\xE2\x80\xAE", true},
        {"left-to-right isolate", "\xE2\x81\xA6", true},
        {"right-to-left isolate", "\xE2\x81\xA7", true},
        {"first strong isolate", "\xE2\x81\xA8", true},
        {"pop directional isolate", "\xE2\x81\xA9", true},
        {"right-to-left mark", "\xE2\x80\x8F", true},
        {"five of them", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xE2\x80\xAE", true},
        {"digit", "5", true},
        {"byte above ASCII", "\xE9", true},
        {"UTF-8 letter", "\xC3\x84", true},
        {"tilde", "~", true},
        {"ampersand", "&", false},
    };
    chat_target& room = join("#c");
    CQuillmereView& view = *view_of(room);
    for (const leading_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string evil = c.lead + "evil";
        const std::string op = c.lead + "op";
        const bool symbol_lead = c.lead == "~" || c.lead == "&";
        serve(":irc.test 353 Ann = #c :Ann evil " + (symbol_lead ? "x1 @x2" : evil + " @" + op));
        serve(":irc.test 366 Ann #c :End");
        if (symbol_lead) {
            serve(":x1!u@host.example NICK :" + evil);
            serve(":x2!u@host.example NICK :" + op);
        }
        const auto& members = dynamic_cast<const channel&>(room);
        ASSERT_NE(members.find_member(evil), members.members().end());
        EXPECT_EQ(members.find_member(evil)->nick, evil);
        EXPECT_EQ(members.find_member(op)->modes, "o");
        EXPECT_EQ(members.members().size(), 4u) << "evil and the other are two";
        const std::vector<std::wstring> rows = row_texts(view.member_list.GetSafeHwnd());
        EXPECT_NE(std::find(rows.begin(), rows.end(), visible_name(evil)), rows.end()) << "listed in its visible form";
        sent_since_last();

        for (const UINT id : {ID_WHOIS, ID_OP, ID_KICK, ID_CTCP_VERSION}) {
            ASSERT_TRUE(select(room, evil));
            command(room, id);
        }
        // A double click opens the private chat with that name, and what is
        // typed there goes to it; a channel's name gets none.
        ASSERT_TRUE(select(room, evil));
        NMITEMACTIVATE activate{};
        activate.hdr = {view.member_list.GetSafeHwnd(), IDC_MEMBER_LIST, static_cast<UINT>(NM_DBLCLK)};
        SendMessageW(view.GetSafeHwnd(), WM_NOTIFY, IDC_MEMBER_LIST, reinterpret_cast<LPARAM>(&activate));
        EXPECT_EQ(target_named("evil"), nullptr);
        chat_target* chat = target_named(evil);
        EXPECT_EQ(chat != nullptr, c.usable);
        if (chat) {
            chat->process_input("hi", false);
            chat->close();
        }

        // As a sender: a private message opens that name's chat, a part takes that member only.
        const std::string iso = c.lead + "iso";
        serve(":" + iso + "!u@host.example PRIVMSG Ann :hello");
        serve(":" + evil + "!u@host.example PART #c");
        chat_target* from = target_named(iso);
        EXPECT_EQ(from != nullptr, c.usable);
        EXPECT_TRUE(shows(from ? *from : *s->get_server_target(false), "hello"));
        EXPECT_EQ(target_named("iso"), nullptr);
        if (from) from->close();
        EXPECT_EQ(members.find_member(evil), members.members().end());
        EXPECT_NE(members.find_member("evil"), members.members().end());

        std::vector<std::string> expected;
        if (c.usable) {
            expected = {"WHOIS %N%", "MODE #c +o %N%", "KICK #c %N%", "PRIVMSG %N% :\x01VERSION\x01",
                        "PRIVMSG %N% :hi"};
            for (std::string& line : expected) replace_all(line, "%N%", evil);
        } else {
            EXPECT_TRUE(shows(room, unusable_name_line(evil)));
        }
        EXPECT_EQ(sent_since_last(), expected);
    }
}

// A member whose name the server's channel types make a channel's gets no
// private chat: what is typed there would reach the channel. One opened
// before the server said so keeps what is typed in its line.
TEST_F(NetworkNames, AMemberNamedAsAChannelGetsNoPrivateChatAndALineForOneIsKept)
{
    chat_target& room = join("#c");
    // A names entry would read '&' as a status symbol: the names come by NICK.
    serve(":irc.test 353 Ann = #c :Ann bob carol");
    serve(":irc.test 366 Ann #c :End");
    serve(":bob!b@host.example NICK :#x");
    serve(":carol!c@host.example NICK :&amp");
    sent_since_last();
    for (const std::string nick : {"#x", "&amp"}) {
        ASSERT_TRUE(select(room, nick));
        command(room, ID_PRIVATE_CHAT);
        EXPECT_EQ(target_named(nick), nullptr) << nick;
        EXPECT_TRUE(shows(room, "No private chat opened: \"" + nick + "\" is a channel name on this server, not a nick."));
    }
    EXPECT_EQ(sent_since_last(), std::vector<std::string>{});

    serve(":irc.test 005 Ann CHANTYPES=# :are supported by this server");
    ASSERT_TRUE(select(room, "&amp"));
    command(room, ID_PRIVATE_CHAT);
    chat_target* query = target_named("&amp");
    ASSERT_NE(query, nullptr);
    ASSERT_EQ(query->type(), target_type::query);
    serve(":irc.test 005 Ann CHANTYPES=#& :are supported by this server");
    type_in(*query);
    type_keys(L"hello there");
    press_enter();
    EXPECT_EQ(sent_since_last(), std::vector<std::string>{});
    EXPECT_TRUE(shows(*query, unusable_name_line("&amp")));
    EXPECT_EQ(view_of(*query)->GetInputText(), "hello there") << "what was typed stays";
}

TEST_F(NetworkNames, AChannelNoCommandCouldNameTakesNoCommandAndNoFavourite)
{
    for (const auto& name : hostile_names()) {
        if (!is_channel_name(name.channel, default_channel_types)) continue;
        SCOPED_TRACE(name.what);
        // Never from the server: the engine opens no such window. Made here to
        // show that the commands check the channel as well.
        chat_target* room = s->get_target(name.channel, true, false);
        ASSERT_NE(room, nullptr);
        serve(":bob!b@host.example JOIN :" + name.channel);
        room->activate();
        sent_since_last();

        ASSERT_TRUE(select(*room, "bob"));
        for (const UINT id : {ID_OP, ID_BAN, ID_KICK, ID_CTCP_VERSION, ID_WHOIS, ID_CHANNEL_MODES})
            command(*room, id);
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_ADD_TO_FAVOURITES);
        room->process_input("hello", false);
        EXPECT_EQ(sent_since_last(), std::vector<std::string>{});
        EXPECT_TRUE(app.favourites().root().children().empty());
        EXPECT_TRUE(shows(*room, unusable_name_line(name.channel)));
    }
}

}  // namespace
