/*
 * Edits single notify entries and shows the list of them. The editor works on its own record: the
 * action buttons and event boxes change it as they are clicked, the base class sees to its server
 * and mask, and the channel and sound file join it on saving. The list dialog opens the editor
 * and, on IDOK, takes the record and changes the list itself. It observes the list for as long as
 * it lives, while the editor watches the entry being edited and ends as cancelled when that
 * changes or goes.
 */
#include "dialogs/notify_dialogs.h"

#include <string>

#include "dialogs/dialog_shell.h"
#include "dialogs/sound_file_browse.h"
#include "dialogs/control_enabling.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

constinit const fw::message_entry CEditNotifyDialog::message_entries[] = {
    fw::on_control<&CEditNotifyDialog::OnActionNotice>(BN_CLICKED, IDC_ACTION_NOTICE),
    fw::on_control<&CEditNotifyDialog::OnActionPopup>(BN_CLICKED, IDC_ACTION_POPUP),
    fw::on_control<&CEditNotifyDialog::OnActionSound>(BN_CLICKED, IDC_ACTION_SOUND),
    fw::on_control<&CEditNotifyDialog::OnEventMessage>(BN_CLICKED, IDC_EVENT_MESSAGE),
    fw::on_control<&CEditNotifyDialog::OnEventJoin>(BN_CLICKED, IDC_EVENT_JOIN),
    fw::on_control<&CEditNotifyDialog::OnEventPart>(BN_CLICKED, IDC_EVENT_PART),
    fw::on_control<&CEditNotifyDialog::OnBrowseSound>(BN_CLICKED, IDC_BROWSE_SOUND),
};
constinit const fw::message_map CEditNotifyDialog::messages{&CMaskEntryDialog::messages,
                                                            CEditNotifyDialog::message_entries};

namespace {

bool names_sound(std::int32_t action)
{
    return (action & notify_action_sound) != 0;
}

}  // namespace

// edited is null for a new entry, which starts with the server from new_entry_start() and gets its
// own title. The 0 for the base class lets a mask that matches everyone be stored without a
// question.
CEditNotifyDialog::CEditNotifyDialog(notify_list& list, const notify_entry* edited, CWnd* parent)
    : CMaskEntryDialog(IDD_EDIT_NOTIFY, parent, 0),
      is_new_(edited == nullptr),
      watch_(list, edited, [this] { entry_gone(); })
{
    if (edited)
        record_ = *edited;
    else
        record_.server = new_entry_start(get_dialog_shell().core()).server;
    user_name_ = to_cstring(record_.user.nick);
    mask_text_ = to_cstring(record_.user.display_mask());
    channel_ = to_cstring(record_.channel);
    // data is shown as a sound file only for an action with sound; otherwise the edit starts
    // empty.
    if (names_sound(record_.action)) sound_file_ = to_cstring(record_.data);
}

UINT CEditNotifyDialog::title_id() const
{
    return is_new_ ? IDS_NEW_NOTIFY_ENTRY : 0;
}

void CEditNotifyDialog::DoDataExchange(CDataExchange* dx)
{
    CMaskEntryDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_CHANNEL, channel_);
    DDX_Text(dx, IDC_SOUND_FILE, sound_file_);
    if (!dx->m_bSaveAndValidate) {
        ShowActionAndEvents();
        return;
    }
    record_.channel = channel_.IsEmpty() ? "*" : to_utf8(channel_);
    // The action decides, not the edit: a file name left in the greyed edit after a change to
    // another action is not stored.
    record_.data = names_sound(record_.action) ? to_utf8(sound_file_) : std::string();
}

void CEditNotifyDialog::ShowActionAndEvents()
{
    static constexpr int radios[] = {IDC_ACTION_NOTICE, IDC_ACTION_POPUP, IDC_ACTION_SOUND};
    // A button's position in radios is compared with the action's value, so their order must
    // follow the notify_action constants. An action outside the range changes no button here and
    // stays in the record until the user picks one.
    if (record_.action >= notify_action_tray && record_.action <= notify_action_sound) {
        for (int action = 0; action < 3; ++action) {
            CheckDlgButton(radios[action], action == record_.action ? BST_CHECKED : BST_UNCHECKED);
        }
        const bool sound = record_.action == notify_action_sound;
        enable_dialog_controls(m_hWnd, {IDC_SOUND_FILE, IDC_BROWSE_SOUND}, sound);
    }
    CheckDlgButton(IDC_EVENT_MESSAGE, (record_.event & notify_event_message) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_EVENT_JOIN, (record_.event & notify_event_join) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_EVENT_PART, (record_.event & notify_event_part) ? BST_CHECKED : BST_UNCHECKED);
}

// The record is changed first and the buttons are set from it, so saving needs no look at the
// buttons.
void CEditNotifyDialog::choose_action(std::int32_t action)
{
    record_.action = action;
    ShowActionAndEvents();
}

// Only the bit of this box is touched: unticking the join box clears notify_event_join and leaves
// the message and part bits as they were.
void CEditNotifyDialog::toggle_event(int box, std::int32_t bit)
{
    if (IsDlgButtonChecked(box) == BST_CHECKED)
        record_.event |= bit;
    else
        record_.event &= ~bit;
}

void CEditNotifyDialog::OnActionNotice() { choose_action(notify_action_tray); }
void CEditNotifyDialog::OnActionPopup() { choose_action(notify_action_popup); }
void CEditNotifyDialog::OnActionSound() { choose_action(notify_action_sound); }
void CEditNotifyDialog::OnEventMessage() { toggle_event(IDC_EVENT_MESSAGE, notify_event_message); }
void CEditNotifyDialog::OnEventJoin() { toggle_event(IDC_EVENT_JOIN, notify_event_join); }
void CEditNotifyDialog::OnEventPart() { toggle_event(IDC_EVENT_PART, notify_event_part); }

void CEditNotifyDialog::OnBrowseSound()
{
    browse_sound_file(*this, IDC_SOUND_FILE);
}

CNotifyListDialog::CNotifyListDialog(notify_list& list, CWnd* parent)
    : CEntryListDialog<notify_entry>(IDD_NOTIFY_LIST, IDC_ENTRY_LIST, parent), list_(list)
{
    // The destructor calls the list again to take the observer out, so the list must outlive the
    // dialog.
    list_.add_observer(this);
}

CNotifyListDialog::~CNotifyListDialog()
{
    list_.remove_observer(this);
}

void CNotifyListDialog::fill()
{
    // The 5 must match the number of texts that row_texts() returns, and the string's columns
    // their order.
    insert_even_columns(IDS_NOTIFY_COLUMNS, 5);
    for (const auto& element : list_.entries()) add_row(notify_list::entry_of(element));
}

std::vector<std::string> CNotifyListDialog::row_texts(const notify_entry& entry) const
{
    return {entry.user.nick, entry.user.display_mask(), entry.server.server_group, entry.server.server_name,
            entry.channel};
}

void CNotifyListDialog::OnNew()
{
    CEditNotifyDialog editor(list_, nullptr, this);
    if (editor.DoModal() != IDOK) return;
    notify_entry record;
    editor.GetEntry(record);
    // The editor is closed by now, so an entry the list refuses is dropped after the warning and
    // has to be typed again.
    if (!list_.add_entry(record)) AfxMessageBox(IDS_NOTIFY_ENTRY_EXISTS, MB_OK | MB_ICONWARNING);
}

void CNotifyListDialog::EditEntry(const notify_entry& entry)
{
    CEditNotifyDialog editor(list_, &entry, this);
    if (editor.DoModal() != IDOK) return;
    notify_entry record;
    editor.GetEntry(record);
    // After IDOK the old entry still stands in the list, since the editor would have ended as
    // cancelled had it changed or gone; entry tells modify() which one is meant.
    list_.modify(entry, record);
}
