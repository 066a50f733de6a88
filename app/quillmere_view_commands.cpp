// What the user does with a chat window besides typing: the commands on a
// channel member or the private-chat user, the clipboard commands of the
// output and the input line, and the links and nicks of the output.

#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/message_paragraph.h"
#include "app/quillmere_app.h"
#include "app/quillmere_view.h"
#include "dialogs/channel_modes_dialog.h"
#include "dialogs/connection_prompts.h"
#include "dialogs/resource_text.h"
#include "foundation/ansi_path.h"
#include "foundation/template_text.h"
#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "framework/common_dialogs.h"
#include "framework/cstring_text.h"
#include "framework/frame_wnd.h"
#include "framework/module_state.h"
#include "framework/standard_ids.h"
#include "framework/ui_hooks.h"
#include "irc/ctcp.h"
#include "irc/hostmask.h"
#include "irc/name_check.h"
#include "irc/session.h"
#include "irc/whois_tracker.h"
#include "res/app_ids.h"
#include "services/dcc_manager.h"
#include "vellix/vellix.h"

namespace {

constexpr std::string_view link_start = "http://";

// Units below 256 stand for the byte of the same value; the word ends before
// the first unit above.
std::string narrow_word(std::wstring_view word)
{
    std::string narrow;
    narrow.reserve(word.size());
    for (const wchar_t unit : word) {
        if (unit > 0xFF) break;
        narrow.push_back(static_cast<char>(static_cast<unsigned char>(unit)));
    }
    return narrow;
}

// The control is asked twice about the same point: first for the word's length, with no buffer,
// then for its text into a buffer of that length. Char picks both the request's layout and the
// ANSI or wide send, so it must match the kind of the output window. A null word_chars names no
// character set.
template <typename Char>
std::basic_string<Char> word_at(HWND output, POINT point, const Char* word_chars)
{
    using request_type = basic_vx_word_request<Char>;
    constexpr auto send = sizeof(Char) == 1 ? SendMessageA : SendMessageW;
    request_type request{word_chars, nullptr, 0};
    const auto length = static_cast<std::uint32_t>(
        send(output, VXM_GETWORDLENGTH, reinterpret_cast<WPARAM>(&point), reinterpret_cast<LPARAM>(&request)));
    if (length == 0) return {};
    std::basic_string<Char> word(length, Char{});
    request.buffer = word.data();
    request.buffer_size = length;
    const auto copied = static_cast<std::size_t>(
        send(output, VXM_GETWORDATPOINT, reinterpret_cast<WPARAM>(&point), reinterpret_cast<LPARAM>(&request)));
    // The second answer can only shorten the word: with 5 units measured and 3 copied, 3 remain,
    // and a larger answer is held to 5.
    word.resize(std::min<std::size_t>(copied, length));
    return word;
}

std::wstring last_part(const std::wstring& path)
{
    // A path without a backslash comes back whole; one that ends in a backslash gives an empty
    // name, which OfferedFile refuses.
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring short_path_of(const std::wstring& path)
{
    std::wstring buffer(520, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // GetShortPathNameW returns the length without the terminator on success, 0 on failure, and
    // the size it needs when the buffer is too small. Only a value below 520 is therefore a
    // length; the other cases give an empty string.
    buffer.resize(length < buffer.size() ? length : 0);
    return buffer;
}

std::wstring documents_folder()
{
    wchar_t folder[MAX_PATH] = {};
    // The flag creates the folder when it is missing. On failure the result is empty, and
    // OnSendFile then sets no starting folder.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return folder;
}

// The positions are read through the two pointers because the message's return value has room for
// only 16 bits of each.
DWORD_PTR selection_length(HWND window)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return end > start ? end - start : 0;
}

// The message goes out in the window's own kind, so the system has no length to convert between
// ANSI and wide counts.
LRESULT text_length(HWND window)
{
    return IsWindowUnicode(window) ? SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)
                                   : SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
}

}  // namespace

std::string CQuillmereView::GetWordAtPoint(POINT point, bool url_set) const
{
    if (!output.m_hWnd) return {};
    // The window itself is asked each time, since a change of encoding makes the output anew as
    // the other kind.
    if (IsWindowUnicode(output.m_hWnd))
        return narrow_word(word_at<wchar_t>(output.m_hWnd, point, url_set ? url_characters : nullptr));
    return word_at<char>(output.m_hWnd, point, url_set ? url_characters_a : nullptr);
}

std::string CQuillmereView::LinkAtPoint(POINT point, const std::string& word) const
{
    if (word.find(link_start) == std::string::npos) return {};
    // Only what a link is made of goes to the shell, from its "http://" on.
    const std::string url = GetWordAtPoint(point, true);
    const std::size_t start = url.find(link_start);
    return start == std::string::npos ? std::string() : url.substr(start);
}

bool CQuillmereView::UpdateLinkCursor(POINT screen_point)
{
    if (!output.m_hWnd) return false;
    RECT area{};
    output.GetWindowRect(&area);
    // The point is still in screen coordinates here, as the window rectangle is; the word lookup
    // below needs client coordinates.
    if (!PtInRect(&area, screen_point)) return false;
    POINT point = screen_point;
    output.ScreenToClient(&point);
    const std::string word = GetWordAtPoint(point, false);
    const bool marked = !LinkAtPoint(point, word).empty() || FindMemberInWord(word) != nullptr;
    // A disabled output, that of a view that is not active, shows no hand even over a link or
    // nick.
    if (!marked || !output.IsWindowEnabled()) return false;
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    // The system's hand comes first; the program's own cursor resource stands in when that fails
    // to load.
    if (!hand) hand = LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDC_LINK));
    SetCursor(hand);
    return true;
}

// The first match wins: a link opens in the shell, else a member's nick opens a private chat, else
// the output takes the focus. A word that holds both a link and a nick counts as a link.
void CQuillmereView::OnOutputClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* click = reinterpret_cast<const vx_click*>(header);
    const POINT point{click->x, click->y};
    const std::string word = GetWordAtPoint(point, false);
    if (const std::string link = LinkAtPoint(point, word); !link.empty()) {
        fw::shell_execute(m_hWnd, L"open", utf8_to_utf16(link).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    if (const channel_member* member = FindMemberInWord(word)) {
        OpenPrivateChatWith(*member);
        return;
    }
    // Copying from the keyboard then works on the output.
    output.SetFocus();
}

void CQuillmereView::OnOutputDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // A click on plain text leaves the focus in the output; a double click puts it in the input
    // line.
    if (input.m_hWnd) input.SetFocus();
}

// The gate that the commands below pass before they name a user. It uses target_ as soon as there
// is a user, so GetCommandUser has to return null once the target has gone. The channel's name is
// checked only in channel windows; a private chat needs just a good nick.
const hostmask* CQuillmereView::GetAddressableUser()
{
    const hostmask* user = GetCommandUser();
    if (!user) return nullptr;
    if (kind_ == target_type::channel && !check_channel(*target_, target_->bare_name())) return nullptr;
    return check_nick(*target_, user->nick) ? user : nullptr;
}

bool CQuillmereView::SendMemberMode(const char* mode)
{
    if (kind_ != target_type::channel) return false;
    const hostmask* user = GetAddressableUser();
    if (!user) return false;
    const bool ban = std::string_view(mode) == "+b";
    const std::string subject = ban ? user->ban_mask() : user->nick;
    // The gate above looked at the nick alone, while a ban sends the mask built from the whole
    // address, so the subject gets its own check.
    if (!check_parameter(*target_, subject)) return false;
    irc_message message(static_cast<std::uint32_t>(target_->next_message_id()), message_origin::local);
    message.kind = message_kinds::mode;
    // For "+o" on ann in #tea the parameters are "#tea", "+o", "ann"; for "+b" the last one is her
    // ban mask.
    message.params = {target_->bare_name(), mode, subject};
    target_->deliver(message);
    return true;
}

void CQuillmereView::KickSelectedMember(const std::string& reason)
{
    if (kind_ != target_type::channel) return;
    const hostmask* user = GetAddressableUser();
    if (!user) return;
    irc_message message(static_cast<std::uint32_t>(target_->next_message_id()), message_origin::local);
    message.kind = message_kinds::kick;
    message.params = {target_->bare_name(), user->nick};
    // The reason travels as the message's text, apart from the parameters; it is empty for the
    // commands that ask for none.
    message.text = reason;
    target_->deliver(message);
}

void CQuillmereView::IgnoreUser(bool ignore)
{
    const hostmask* user = GetAddressableUser();
    if (!user) return;
    // The entry is the one "/IGNORE" with the user's address makes, without a
    // line for the typed-input interpreter to read.
    const std::string address = user->to_string();
    if (!check_parameter(*target_, address)) return;
    // Adding and removing build the entry in the same way, from the address text and the target's
    // case mapping, so an unignore names the same entry as the ignore did while the address is
    // unchanged.
    const hostmask entry(address, target_->casemapping());
    const server_id server = target_->session().server().id();
    if (ignore)
        target_->core().ignore_user(server, entry);
    else
        target_->core().unignore_user(server, entry);
}

void CQuillmereView::SendCtcpRequest(UINT id)
{
    static constexpr std::pair<UINT, const char*> commands[] = {
        {ID_CTCP_VERSION, "VERSION"}, {ID_CTCP_PING, "PING"},         {ID_CTCP_TIME, "TIME"},
        {ID_CTCP_FINGER, "FINGER"},   {ID_CTCP_USERINFO, "USERINFO"}, {ID_CTCP_SOURCE, "SOURCE"},
    };
    const auto* command = std::find_if(std::begin(commands), std::end(commands),
                                       [id](const auto& entry) { return entry.first == id; });
    // An id outside the table sends nothing.
    if (command == std::end(commands)) return;
    const hostmask* user = GetAddressableUser();
    if (!user) return;
    irc_message request(static_cast<std::uint32_t>(target_->next_message_id()), message_origin::local);
    request.kind = message_kinds::privmsg;
    // The nick is the only parameter, so the request goes to the user alone, even from a channel
    // window.
    request.params = {user->nick};
    request.text = ctcp_request_text(command->second);
    target_->deliver(request);
}

void CQuillmereView::OpenPrivateChat()
{
    if (kind_ != target_type::channel) return;
    // The plain lookup is enough here, because OpenPrivateChatWith makes its own checks on the
    // nick.
    if (const hostmask* user = GetCommandUser()) OpenPrivateChatWith(*user);
}

void CQuillmereView::OpenPrivateChatWith(const hostmask& user)
{
    if (!target_) return;
    // A query under a name that would not stay one parameter would send what is
    // typed there to someone else, and one the server's channel types make a
    // channel's, to that channel.
    if (!check_parameter(*target_, user.nick)) return;
    if (target_->session().is_channel_name(user.nick)) {
        irc_message notice(static_cast<std::uint32_t>(target_->next_message_id()), message_origin::received);
        notice.text = fill_template(resource_utf8(IDS_NOT_A_NICK), {{"%N%", visible_text(user.nick)}});
        target_->deliver(notice);
        return;
    }
    CQuillmereApp& app = *get_app();
    const option<bool>& on_desktop = GetWindowSettings().on_desktop;
    // An unset option counts as false. The flag is raised only around the opening of this chat and
    // lowered afterwards, also when get_query returns null, so that later windows do not inherit
    // it.
    app.open_on_desktop = !on_desktop.empty() && on_desktop.front();
    // The member's record may go while the window opens.
    const hostmask partner = user;
    if (chat_target* chat = target_->session().get_query(partner, false)) chat->activate();
    app.open_on_desktop = false;
}

void CQuillmereView::SendFile(const std::wstring& path)
{
    const hostmask* user = GetAddressableUser();
    std::string narrow_path;
    std::string name;
    // The tests run from left to right: the file's names are worked out only once there is a user
    // and a target.
    if (!user || !target_ || !OfferedFile(path, narrow_path, name)) return;
    get_app()->core().dcc().send_file(target_->session(), user->nick, narrow_path, name);
}

// For "C:\docs\my notes.txt" the name has a space, so the short form, such as "MYNOTE~1.TXT", is
// offered, while the path becomes "C:/docs/my notes.txt". Both outputs are written only on
// success.
bool CQuillmereView::OfferedFile(const std::wstring& path, std::string& narrow_path, std::string& narrow_name)
{
    // The name travels as one word of the offer: one with a space, or one the
    // code page cannot hold, goes under its short (8.3) form.
    std::wstring name = last_part(path);
    // When the short path cannot be had, as for a file that does not exist, the name becomes empty
    // and the file is refused below.
    if (name.find(L' ') != std::wstring::npos) name = last_part(short_path_of(path));
    std::optional<std::string> held_name = to_ansi_text(name);
    if (!held_name) held_name = to_ansi_text(last_part(short_path_of(path)));
    if (!held_name || held_name->empty() || path.empty()) return false;
    // The path stays the program's own (UTF-8): only the name goes to the peer.
    std::wstring held = path;
    std::replace(held.begin(), held.end(), L'\\', L'/');
    narrow_path = utf16_to_utf8(held);
    narrow_name = *held_name;
    return true;
}

void CQuillmereView::OnMemberMode(UINT id)
{
    switch (id) {
    case ID_OP: SendMemberMode("+o"); break;
    case ID_DEOP: SendMemberMode("-o"); break;
    case ID_VOICE: SendMemberMode("+v"); break;
    case ID_DEVOICE: SendMemberMode("-v"); break;
    case ID_BAN: SendMemberMode("+b"); break;
    default: break;
    }
}

void CQuillmereView::OnKick(UINT id)
{
    // The user is checked before anything is sent or asked, so no reason is typed for a kick that
    // cannot go out.
    if (kind_ != target_type::channel || !GetAddressableUser()) return;
    // No kick without the ban it comes with.
    if ((id == ID_BAN_AND_KICK || id == ID_BAN_AND_KICK_WITH_REASON) && !SendMemberMode("+b")) return;
    if (id == ID_KICK || id == ID_BAN_AND_KICK) {
        KickSelectedMember({});
        return;
    }
    CKickReasonDialog dialog(*target_, GetParentFrame());
    // The ban, if chosen, has gone out before the dialog opens, so cancelling gives up only the
    // kick. KickSelectedMember looks the user up again, as the selection may have changed while
    // the dialog was open, and no pointer is kept across it.
    if (dialog.DoModal() == IDOK) KickSelectedMember(to_utf8(dialog.reason()));
}

void CQuillmereView::OnIgnore(UINT id)
{
    IgnoreUser(id == ID_IGNORE);
}

void CQuillmereView::OnWhois()
{
    if (const hostmask* user = GetAddressableUser()) target_->session().whois().request(user->nick, *target_);
}

void CQuillmereView::OnCtcp(UINT id)
{
    SendCtcpRequest(id);
}

void CQuillmereView::OnPrivateChat()
{
    OpenPrivateChat();
}

void CQuillmereView::OnSendFile()
{
    // Checked before the dialog so that the window says at once why no file can go; SendFile asks
    // again afterwards, since the user may have left meanwhile.
    if (!GetAddressableUser()) return;
    CString filter;
    filter.LoadString(IDS_ALL_FILES_FILTER);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    // The dialog keeps only a pointer to this text, so the string has to live until DoModal
    // returns.
    const std::wstring folder = documents_folder();
    if (!folder.empty()) dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != IDOK) return;
    SendFile(std::wstring(static_cast<const wchar_t*>(dialog.GetPathName())));
}

void CQuillmereView::OnChannelModes()
{
    // The cast gives null both for a target that has gone and for one that is no channel.
    auto* room = dynamic_cast<channel*>(target_);
    if (!room || !check_channel(*room, room->bare_name())) return;
    CChannelModesDialog dialog(*room, GetParentFrame());
    dialog.DoModal();
}

HWND CQuillmereView::edit_command_window(UINT id) const
{
    const HWND focus = ::GetFocus();
    // Only copy and select all can go to the output, and a menu command sends them there even when
    // the input line has the focus. Cut, paste, undo and delete need the focus in the input line.
    if ((id == ID_EDIT_COPY || id == ID_EDIT_SELECT_ALL) && output.m_hWnd &&
        (get_app()->menu_command_flag == 1 || focus == output.m_hWnd))
        return output.m_hWnd;
    return input.m_hWnd && focus == input.m_hWnd ? input.m_hWnd : nullptr;
}

void CQuillmereView::OnEditCommand(UINT id)
{
    const HWND window = edit_command_window(id);
    if (!window) return;
    switch (id) {
    case ID_EDIT_COPY: ::SendMessageW(window, WM_COPY, 0, 0); break;
    case ID_EDIT_SELECT_ALL: ::SendMessageW(window, EM_SETSEL, 0, -1); break;
    case ID_EDIT_CUT: ::SendMessageW(window, WM_CUT, 0, 0); break;
    case ID_EDIT_PASTE: ::SendMessageW(window, WM_PASTE, 0, 0); break;
    case ID_EDIT_UNDO: ::SendMessageW(window, EM_UNDO, 0, 0); break;
    // Sent as a press and release of the Delete key, so the control's own key handling does the
    // work. The low 1 is the repeat count; the two top bits of 0xC0000001 mark a key that was down
    // and is now released.
    case ID_EDIT_DELETE:
        ::SendMessageW(window, WM_KEYDOWN, VK_DELETE, 1);
        ::SendMessageW(window, WM_KEYUP, VK_DELETE, static_cast<LPARAM>(0xC0000001u));
        break;
    default: break;
    }
}

void CQuillmereView::OnUpdateEditCommand(CCmdUI* ui)
{
    // The same lookup as in OnEditCommand, so an item is enabled only when its command has a
    // window to act on.
    const HWND window = edit_command_window(ui->m_nID);
    bool enabled = false;
    if (window) {
        switch (ui->m_nID) {
        case ID_EDIT_SELECT_ALL: enabled = text_length(window) != 0; break;
        // The system also offers CF_TEXT when the clipboard holds only wide text, so this one test
        // covers both.
        case ID_EDIT_PASTE: enabled = IsClipboardFormatAvailable(CF_TEXT) != FALSE; break;
        case ID_EDIT_UNDO: enabled = ::SendMessageW(window, EM_CANUNDO, 0, 0) != 0; break;
        // Copy, cut and delete need a selection.
        default: enabled = selection_length(window) != 0; break;
        }
    }
    ui->Enable(enabled);
}
