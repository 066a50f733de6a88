/*
 * Edits one identity through members that hold copies of its values. The constructor fills them,
 * DoDataExchange moves them to the controls and back, and on the way back check_entries refuses
 * bad entries, so that GetIdentity can convert the members for the caller. The alternative
 * nicknames take a shorter path: the Add and Delete handlers change alt_nicks_ and the combo box
 * together at each click, and UpdateAltNickButtons decides from the box's text which button
 * applies. After construction edited_ serves only for its address and the null test.
 */
#include "dialogs/edit_identity_dialog.h"

#include <algorithm>

#include "dialogs/dialog_messages.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/identity_fields.h"
#include "dialogs/nickname_rules.h"
#include "dialogs/control_enabling.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace {

client_core& core()
{
    return get_dialog_shell().core();
}

// The default box cannot be cleared while this would be the only identity.
bool default_is_forced(const identity* edited)
{
    // With no identities stored, the one being made will be the first; with one, editing it leaves
    // no other to be the default. Making a second one (count 1, edited null) gives false and
    // leaves the box free.
    const std::size_t count = core().identities().size();
    return count == 0 || (count == 1 && edited);
}

}  // namespace

constinit const fw::message_entry CEditIdentityDialog::message_entries[] = {
    fw::on_control<&CEditIdentityDialog::OnAddAltNick>(BN_CLICKED, IDC_ADD_ALT_NICK),
    fw::on_control<&CEditIdentityDialog::OnDeleteAltNick>(BN_CLICKED, IDC_DELETE_ALT_NICK),
    fw::on_control<&CEditIdentityDialog::OnAltNickEditChange>(CBN_EDITCHANGE, IDC_ALT_NICK),
    fw::on_control<&CEditIdentityDialog::OnAltNickSelChange>(CBN_SELCHANGE, IDC_ALT_NICK),
};
constinit const fw::message_map CEditIdentityDialog::messages{&CDialogBase::messages,
                                                              CEditIdentityDialog::message_entries};

CEditIdentityDialog::CEditIdentityDialog(const identity* edited, CWnd* parent)
    : CDialogBase(IDD_EDIT_IDENTITY, parent), edited_(edited)
{
    if (default_is_forced(edited_))
        default_ = 1;
    else
        default_ = edited_ && edited_->nick == core().default_identity().nick ? 1 : 0;
    if (edited_) {
        email_ = to_cstring(edited_->email);
        name_ = to_cstring(edited_->name);
        nick_ = to_cstring(edited_->nick);
        invisible_ = edited_->invisible ? 1 : 0;
        alt_nicks_ = edited_->alternate_nicks;
    }
}

void CEditIdentityDialog::GetIdentity(identity& out, bool& make_default) const
{
    out.nick = to_utf8(nick_);
    out.name = to_utf8(name_);
    out.email = to_utf8(email_);
    out.invisible = invisible_ == 1;
    out.alternate_nicks = alt_nicks_;
    make_default = default_ == 1;
}

BOOL CEditIdentityDialog::OnInitDialog()
{
    // Comes first, because the lines below use the control members that DoDataExchange binds.
    CDialogBase::OnInitDialog();
    enable_dialog_control(m_hWnd, add_button_.GetSafeHwnd(), FALSE, alt_nick_box_.GetSafeHwnd());
    enable_dialog_control(m_hWnd, delete_button_.GetSafeHwnd(), FALSE, alt_nick_box_.GetSafeHwnd());
    if (!edited_) {
        CString title;
        title.LoadString(IDS_NEW_IDENTITY);
        SetWindowText(title);
    }
    if (default_is_forced(edited_)) ::EnableWindow(GetDlgItem(IDC_DEFAULT_IDENTITY), FALSE);
    return TRUE;
}

void CEditIdentityDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_DELETE_ALT_NICK, delete_button_);
    DDX_Control(dx, IDC_ADD_ALT_NICK, add_button_);
    DDX_Control(dx, IDC_ALT_NICK, alt_nick_box_);
    DDX_Check(dx, IDC_DEFAULT_IDENTITY, default_);
    DDX_Text(dx, IDC_EMAIL, email_);
    DDV_MaxChars(dx, email_, 70);
    DDX_Text(dx, IDC_FULL_NAME, name_);
    DDV_MaxChars(dx, name_, 128);
    DDX_Check(dx, IDC_INVISIBLE, invisible_);
    DDX_Text(dx, IDC_NICK, nick_);
    DDV_MaxChars(dx, nick_, 32);

    // By now the fields have been read into their members, so the checks see the whole entry.
    if (dx->m_bSaveAndValidate) {
        check_entries(dx);
        return;
    }
    // Emptied first so that a further exchange towards the controls does not list the nicknames
    // twice. The save direction skips this, since alt_nicks_ is kept current by the Add and Delete
    // handlers.
    alt_nick_box_.ResetContent();
    for (const std::string& nick : alt_nicks_) alt_nick_box_.AddString(to_cstring(nick));
}

void CEditIdentityDialog::check_entries(CDataExchange* dx) const
{
    const std::string nick = to_utf8(nick_);
    if (const UINT refusal = nickname_fault(nick)) refuse(dx, IDC_NICK, refusal);
    for (const identity& other : core().identity_entries()) {
        // Compares addresses, so an identity may keep its own nickname while that of another is
        // refused. This needs edited_ to point at the entry in the core's list, not at a copy;
        // when it is null, each stored identity is compared.
        if (&other != edited_ && other.nick == nick) refuse(dx, IDC_NICK, IDS_NICK_EXISTS);
    }
    if (name_.IsEmpty()) refuse(dx, IDC_FULL_NAME, IDS_FULL_NAME_EMPTY);
    if (email_.IsEmpty()) refuse(dx, IDC_EMAIL, IDS_EMAIL_EMPTY);
    if (!is_usable_email(to_utf8(email_))) refuse(dx, IDC_EMAIL, IDS_EMAIL_CHARACTERS);
}

// With "ann_" listed and "ann" as the nickname, "ann_" enables Delete, "ann" neither button and
// "bob" Add. The search in the list is exact, so "ANN_" counts as not listed.
void CEditIdentityDialog::UpdateAltNickButtons(const CString& text)
{
    if (text.IsEmpty()) {
        enable_dialog_control(m_hWnd, add_button_.GetSafeHwnd(), FALSE, alt_nick_box_.GetSafeHwnd());
        enable_dialog_control(m_hWnd, delete_button_.GetSafeHwnd(), FALSE, alt_nick_box_.GetSafeHwnd());
        return;
    }
    const std::string nick = to_utf8(text);
    if (std::find(alt_nicks_.begin(), alt_nicks_.end(), nick) != alt_nicks_.end()) {
        enable_dialog_control(m_hWnd, add_button_.GetSafeHwnd(), FALSE, alt_nick_box_.GetSafeHwnd());
        enable_dialog_control(m_hWnd, delete_button_.GetSafeHwnd(), TRUE, alt_nick_box_.GetSafeHwnd());
        return;
    }
    CString own_nick;
    // Read from the control, because nick_ is not updated until the next exchange and the user may
    // have changed the nickname since.
    GetDlgItemText(IDC_NICK, own_nick);
    enable_dialog_control(m_hWnd, delete_button_.GetSafeHwnd(), FALSE, alt_nick_box_.GetSafeHwnd());
    enable_dialog_control(m_hWnd, add_button_.GetSafeHwnd(), text != own_nick, alt_nick_box_.GetSafeHwnd());
}

void CEditIdentityDialog::OnAltNickEditChange()
{
    CString text;
    alt_nick_box_.GetWindowText(text);
    UpdateAltNickButtons(text);
}

void CEditIdentityDialog::OnAltNickSelChange()
{
    // The edit field still shows the previous text: the choice is in the list.
    const int chosen = alt_nick_box_.GetCurSel();
    if (chosen == CB_ERR) return;
    CString text;
    alt_nick_box_.GetLBText(chosen, text);
    UpdateAltNickButtons(text);
}

void CEditIdentityDialog::OnAddAltNick()
{
    CString text;
    alt_nick_box_.GetWindowText(text);
    const std::string nick = to_utf8(text);
    // The button state says nothing about the nickname's form, so that is tested here; zero means
    // no objection. A refused text stays in the box to be corrected.
    if (const UINT refusal = nickname_fault(nick)) {
        AfxMessageBox(refusal, MB_OK);
        return;
    }
    alt_nick_box_.SetWindowText(L"");
    // The vector and the box each take the nickname once, which keeps their indexes equal for
    // OnDeleteAltNick.
    alt_nicks_.push_back(nick);
    alt_nick_box_.ShowDropDown(TRUE);
    alt_nick_box_.AddString(text);
    enable_dialog_control(m_hWnd, delete_button_.GetSafeHwnd(), FALSE, alt_nick_box_.GetSafeHwnd());
}

void CEditIdentityDialog::OnDeleteAltNick()
{
    CString text;
    alt_nick_box_.GetWindowText(text);
    alt_nick_box_.SetWindowText(L"");
    const auto listed = std::find(alt_nicks_.begin(), alt_nicks_.end(), to_utf8(text));
    if (listed != alt_nicks_.end()) {
        // The box holds the vector's nicks in its order: the same index goes from both.
        alt_nick_box_.DeleteString(static_cast<UINT>(listed - alt_nicks_.begin()));
        // Erased last: this invalidates the iterator from which the box's index is computed. With
        // "a", "b", "c" listed, deleting "b" removes index 1 from both and leaves "a", "c".
        alt_nicks_.erase(listed);
    }
    enable_dialog_control(m_hWnd, delete_button_.GetSafeHwnd(), FALSE, alt_nick_box_.GetSafeHwnd());
}
