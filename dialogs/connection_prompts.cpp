/*
 * Runs four small prompts. The nickname prompt enters itself in a shared list of live prompts,
 * through which a session is kept to one prompt and the prompt is found again to bring it forward;
 * it observes its session and ends when that disconnects. The channel and kick prompts gather text
 * for their callers, though the channel list button sends a request itself. The language prompt
 * offers the languages whose library lies beside the program.
 */
#include "dialogs/connection_prompts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dialogs/language_list.h"
#include "dialogs/nickname_rules.h"
#include "foundation/visible_text.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "irc/irc_message.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"

namespace {

// The nickname prompts alive now. Everything runs on the GUI thread.
std::vector<const CNickInUseDialog*>& nick_prompts()
{
    static std::vector<const CNickInUseDialog*> prompts;
    return prompts;
}

}  // namespace

constinit const fw::message_entry CNickInUseDialog::message_entries[] = {
    fw::on_message<&CNickInUseDialog::OnComeForward>(CNickInUseDialog::come_forward_message),
};
constinit const fw::message_map CNickInUseDialog::messages{&CDialogBase::messages, CNickInUseDialog::message_entries};

bool CNickInUseDialog::ask(server_target& server_window, CWnd* parent)
{
    if (is_open_for(server_window.session())) return true;
    auto* const prompt = new CNickInUseDialog(server_window, parent);
    return prompt->CreateModeless(IDD_NICK_IN_USE, parent);
}

// A prompt that is gone but not yet destroyed is still in the list; it does not count, so the
// session can get a new one meanwhile.
bool CNickInUseDialog::is_open_for(const session& s)
{
    const auto& prompts = nick_prompts();
    return std::any_of(prompts.begin(), prompts.end(),
                       [&](const CNickInUseDialog* prompt) { return prompt->session_ == &s && !prompt->gone(); });
}

void CNickInUseDialog::come_forward_for(const session& s)
{
    for (const CNickInUseDialog* prompt : nick_prompts()) {
        // Posted: the activation that led here would take the front back.
        if (prompt->session_ == &s && !prompt->gone() && prompt->GetSafeHwnd())
            ::PostMessageW(prompt->GetSafeHwnd(), come_forward_message, 0, 0);
    }
}

CNickInUseDialog::CNickInUseDialog(server_target& server_window, CWnd* parent)
    : CTargetBoundDialog(server_window, IDD_NICK_IN_USE, parent), session_(&server_window.session())
{
    session_->add_observer(this);
    nick_prompts().push_back(this);
    // The server's refusal comes while the user may be typing in another
    // window: the rest of that line must not become the new nick.
    open_as_prompt(prompt_cause::network);
}

CNickInUseDialog::~CNickInUseDialog()
{
    // Taken out of the list first, so that neither is_open_for nor come_forward_for can reach a
    // prompt being destroyed.
    std::erase(nick_prompts(), this);
    leave_session();
}

void CNickInUseDialog::leave_session()
{
    // session_ is cleared before the observer is removed, so a second call does nothing:
    // disconnected() and the destructor both come here. A cleared session_ also stops is_open_for
    // from matching this prompt.
    if (session_) std::exchange(session_, nullptr)->remove_observer(this);
}

BOOL CNickInUseDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    CString title;
    GetWindowText(title);
    // The server window's name follows the template's caption, which tells the prompts of several
    // sessions apart.
    SetWindowText(title + L" - " + CString(visible_name(subject().name())));
    return show_prompt();
}

void CNickInUseDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NEW_NICK, nick_);
    DDV_MaxChars(dx, nick_, max_nick_length);
    // Loading ends here, and a prompt that is gone sends nothing.
    if (!dx->m_bSaveAndValidate || gone()) return;
    const std::string nick = to_utf8(nick_);
    // The fault is the id of the text to show, and 0 means the nick is acceptable. Failing the
    // exchange keeps the prompt open for another try.
    if (const unsigned fault = nickname_fault(nick)) {
        AfxMessageBox(fault, MB_ICONEXCLAMATION);
        dx->Fail();
    }
    subject().session().set_nick(nick, true);
}

LRESULT CNickInUseDialog::OnComeForward(WPARAM, LPARAM)
{
    // Activated, the dialog gives the keyboard to its field.
    if (!gone()) SetForegroundWindow();
    return 0;
}

void CNickInUseDialog::disconnected(session&)
{
    // The session may reconnect and ask again: this dialog is done with it now.
    leave_session();
    end_for_network(IDCANCEL);
}

constinit const fw::message_entry CJoinChannelDialog::message_entries[] = {
    fw::on_control<&CJoinChannelDialog::OnChannelList>(BN_CLICKED, IDC_JOIN_CHANNEL_LIST),
};
constinit const fw::message_map CJoinChannelDialog::messages{&CDialogBase::messages,
                                                              CJoinChannelDialog::message_entries};

CJoinChannelDialog::CJoinChannelDialog(server_target& server_window, CWnd* parent)
    : CTargetBoundDialog(server_window, IDD_JOIN_CHANNEL, parent)
{
}

void CJoinChannelDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_JOIN_CHANNEL_NAME, channel_);
}

void CJoinChannelDialog::OnChannelList()
{
    if (gone()) return;
    // Taken while the dialog is still bound to its target. After end_now only this reference and
    // locals are used, no member of the dialog.
    chat_target& server_window = subject();
    end_now(IDCANCEL);
    irc_message list(static_cast<std::uint32_t>(server_window.next_message_id()), message_origin::local);
    list.kind = message_kinds::list;
    server_window.session().send(list);
}

CKickReasonDialog::CKickReasonDialog(chat_target& channel_window, CWnd* parent)
    : CTargetBoundDialog(channel_window, IDD_KICK_REASON, parent)
{
}

void CKickReasonDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_KICK_REASON, reason_);
    DDV_MaxChars(dx, reason_, max_reason_length);
}

CSelectLanguageDialog::CSelectLanguageDialog(CWnd* parent) : CDialogBase(IDD_SELECT_LANGUAGE, parent) {}

BOOL CSelectLanguageDialog::OnInitDialog()
{
    const BOOL result = CDialogBase::OnInitDialog();
    languages_.ResetContent();
    CString list;
    list.LoadString(IDS_LANGUAGES);
    // A library is looked for beside the program first: one that is not there
    // would fail to load at start-up.
    const std::wstring folder = fw::program_folder();
    const auto ships = [&folder](const std::wstring& library) {
        // A folder that happens to bear the library's name does not count as the library.
        const DWORD attributes = GetFileAttributesW((folder + L"\\" + library).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    for (const language_entry& entry : shipped_languages(parse_language_list(list.str()), ships))
        languages_.AddString(entry.name.c_str());
    // With no language to offer this selects nothing, and the check in DoDataExchange then refuses
    // OK.
    languages_.SetCurSel(0);
    return result;
}

void CSelectLanguageDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_LANGUAGE, languages_);
    if (!dx->m_bSaveAndValidate) return;
    selected_ = languages_.GetCurSel();
    if (selected_ < 0) {
        dx->PrepareCtrl(IDC_LANGUAGE);
        dx->Fail();
    }
    CString name;
    // The name is read back from the box rather than looked up by index, because the box may order
    // its items differently from the language list.
    languages_.GetLBText(selected_, name);
    language_ = name.str();
}
