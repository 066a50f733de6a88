/*
 * Shows one channel's topic, modes and three mask lists, and turns the user's changes into TOPIC
 * and MODE commands. model_ reports the channel's modes and masks through the observer methods,
 * which keep the controls and row_masks_ in step. Two routes lead out: the tabs and Remove send at
 * once, while OnOK first moves the controls into the members, has the model check them and then
 * sends topic and modes. model_ doubles as the sign that the channel is still there, so it is
 * tested before channel_ is used, and again after a send when more follows.
 */
#include "dialogs/channel_modes_dialog.h"

#include <iterator>
#include <utility>
#include <vector>

#include "dialogs/title_list.h"
#include "dialogs/control_enabling.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "irc/channel.h"
#include "irc/name_check.h"
#include "irc/session.h"
#include "res/dialogs_ids.h"

namespace {

struct mask_list_kind {
    int control;
    // The query differs: the ban list is asked for with its sign.
    const char* query;
    const char* removal;
};

// Indexed by list_index, like lists_ and row_masks_, so the order here must stay bans, exceptions,
// invitations.
constexpr std::array<mask_list_kind, 3> mask_lists{{
    {IDC_MODES_BANS, "+b", "-b"},
    {IDC_MODES_EXCEPTIONS, "e", "-e"},
    {IDC_MODES_INVITES, "I", "-I"},
}};

constexpr int mode_edits[] = {IDC_MODES_KEY, IDC_MODES_LIMIT};

void enable_control(HWND dialog, int id, bool enable)
{
    enable_dialog_control(dialog, GetDlgItem(dialog, id), enable);
}

}  // namespace

// checks_ runs parallel to this table: element i holds the state of box i. A new mode needs both
// arrays to grow.
const std::array<CChannelModesDialog::mode_box, 11> CChannelModesDialog::mode_boxes{{
    {IDC_MODE_LIMIT, channel_flags::limit},
    {IDC_MODE_TOPIC_LOCK, channel_flags::topic_lock},
    {IDC_MODE_SERVER_REOP, channel_flags::server_reop},
    {IDC_MODE_SECRET, channel_flags::secret},
    {IDC_MODE_QUIET, channel_flags::quiet},
    {IDC_MODE_PRIVATE, channel_flags::private_channel},
    {IDC_MODE_NO_OUTSIDE, channel_flags::no_outside},
    {IDC_MODE_MODERATED, channel_flags::moderated},
    {IDC_MODE_INVITE_ONLY, channel_flags::invite_only},
    {IDC_MODE_KEY, channel_flags::key},
    {IDC_MODE_ANONYMOUS, channel_flags::anonymous},
}};

// The list notifications are mapped by an id range, so the exceptions control must have an id
// between those of the bans and the invitations.
constinit const fw::message_entry CChannelModesDialog::message_entries[] = {
    fw::on_notify<&CChannelModesDialog::OnTabChanged>(TCN_SELCHANGE, IDC_MODES_TABS),
    fw::on_notify_range<&CChannelModesDialog::OnListItemChanged>(LVN_ITEMCHANGED, IDC_MODES_BANS, IDC_MODES_INVITES),
    fw::on_control<&CChannelModesDialog::OnRemove>(BN_CLICKED, IDC_MODES_REMOVE),
    fw::on_message<&CChannelModesDialog::OnSetCursor>(WM_SETCURSOR),
};
constinit const fw::message_map CChannelModesDialog::messages{&CDialogBase::messages,
                                                               CChannelModesDialog::message_entries};

// The topic is kept twice: topic_ fills the edit and takes the user's text back, while
// opening_topic_ stays as it was, so that OnOK can tell whether the user changed it.
CChannelModesDialog::CChannelModesDialog(channel& target, CWnd* parent)
    : CTargetBoundDialog(target, IDD_CHANNEL_MODES, parent),
      channel_(&target),
      opening_topic_(target.topic()),
      topic_(to_cstring(target.topic()))
{
    model_ = std::make_unique<channel_properties>(target);
    model_->add_observer(this);
}

CChannelModesDialog::~CChannelModesDialog()
{
    leave_model();
}

void CChannelModesDialog::leave_model()
{
    // The model reaches its session through the channel: it goes first.
    if (!model_) return;
    // Removed first, so that nothing the model might report while it is destroyed reaches the
    // dialog.
    model_->remove_observer(this);
    model_.reset();
}

void CChannelModesDialog::destroying(chat_target& target)
{
    leave_model();
    CTargetBoundDialog::destroying(target);
}

void CChannelModesDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_MODES_TOPIC, topic_edit_);
    DDX_Control(dx, IDC_MODES_TABS, tabs_);
    for (std::size_t i = 0; i < mask_lists.size(); ++i) DDX_Control(dx, mask_lists[i].control, lists_[i]);
    DDX_Text(dx, IDC_MODES_TOPIC, topic_);
    DDX_Text(dx, IDC_MODES_KEY, key_);
    DDX_Text(dx, IDC_MODES_LIMIT, limit_);
    for (std::size_t i = 0; i < mode_boxes.size(); ++i) DDX_Check(dx, mode_boxes[i].control, checks_[i]);
    if (!dx->m_bSaveAndValidate || !model_) return;

    // A key or limit that would not stay one word of its MODE command is
    // refused before anything goes out.
    switch (model_->check(checked_flags(), edited_key(), edited_limit())) {
    case channel_properties::apply_result::key_refused:
        AfxMessageBox(IDS_CHANNEL_KEY_REFUSED, MB_ICONEXCLAMATION);
        dx->PrepareEditCtrl(IDC_MODES_KEY);
        // Fail is relied on to leave by an exception, so that UpdateData returns false and the
        // dialog stays open; were it to return, the key case would run on into the limit case.
        dx->Fail();
    case channel_properties::apply_result::limit_refused:
        AfxMessageBox(IDS_CHANNEL_LIMIT_REFUSED, MB_ICONEXCLAMATION);
        dx->PrepareEditCtrl(IDC_MODES_LIMIT);
        dx->Fail();
    case channel_properties::apply_result::applied:
        break;
    }
}

BOOL CChannelModesDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();

    CString titles;
    titles.LoadString(IDS_CHANNEL_MODE_LISTS);
    const std::vector<std::wstring> tab_titles = split_title_list(titles.view(), mask_lists.size());
    for (std::size_t i = 0; i < tab_titles.size(); ++i) tabs_.InsertItem(static_cast<int>(i), tab_titles[i].c_str());

    RECT area{};
    // The window rectangle is in screen coordinates; AdjustRect cuts it down to the display area
    // of the tabs, and ScreenToClient turns it into dialog coordinates, which MoveWindow needs.
    // The three lists get the same rectangle, and OnTabChanged shows one at a time.
    tabs_.GetWindowRect(&area);
    tabs_.AdjustRect(FALSE, &area);
    ScreenToClient(&area);
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        CListCtrl& list = lists_[i];
        list.MoveWindow(area);
        RECT client{};
        list.GetClientRect(&client);
        list.InsertColumn(0, tab_titles[i].c_str(), LVCFMT_LEFT, client.right - client.left);
    }

    RefillLists();
    UpdateControls();
    // Inserting the tabs sends no tab change, so the first tab's list is asked for here; the
    // others wait for OnTabChanged.
    if (model_) {
        irc_message query = channel_command(message_kinds::mode);
        query.params.push_back(mask_lists[bans].query);
        send(query);
    }
    return TRUE;
}

void CChannelModesDialog::OnOK()
{
    if (!model_ || !UpdateData(TRUE)) return;

    // Only a topic the user changed goes out: one somebody else set
    // meanwhile is not put back. Both are compared as the edit shows them.
    if (topic_ != to_cstring(opening_topic_) && topic_ != to_cstring(channel_->topic())) {
        irc_message change = channel_command(message_kinds::topic);
        change.text = to_utf8(topic_);
        // A topic the user has emptied must still go out with an empty text, which clears it: a
        // TOPIC without text only asks for the current one.
        change.empty_text_sent = true;
        send(change);
    }
    // Sending the topic may have ended the channel and taken the model along.
    if (model_) model_->apply(checked_flags(), edited_key(), edited_limit());
    EndDialog(IDOK);
}

void CChannelModesDialog::RefillLists()
{
    if (!model_) return;
    const std::array<const std::vector<irc_string>*, 3> masks{&model_->bans(), &model_->exceptions(),
                                                              &model_->invites()};
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        lists_[i].DeleteAllItems();
        row_masks_[i].clear();
        for (const irc_string& mask : *masks[i]) append_mask(static_cast<int>(i), mask);
    }
}

void CChannelModesDialog::UpdateControls()
{
    if (!model_ || !m_hWnd) return;
    const bool op = channel_->own_is_op();
    const CListCtrl& list = lists_[static_cast<std::size_t>(current_list())];
    enable_control(m_hWnd, IDC_MODES_REMOVE, op && list.GetSelectedCount() > 0);
    // Read-only, not disabled: without operator rights the topic can still be selected and copied.
    topic_edit_.SetReadOnly(!op);
    // Until the modes are known the boxes do not show the channel's state, and modes_changed would
    // overwrite what the user set.
    const bool editable = op && model_->modes_known();
    for (const mode_box& box : mode_boxes) enable_control(m_hWnd, box.control, editable);
    for (const int edit : mode_edits) enable_control(m_hWnd, edit, editable);
}

bool CChannelModesDialog::UpdateListCursor(HWND under)
{
    if (!model_ || !under) return false;
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        const HWND list = lists_[i].m_hWnd;
        if (!list || (under != list && !::IsChild(list, under))) continue;
        SetCursor(LoadCursorW(nullptr, list_complete(static_cast<int>(i)) ? IDC_ARROW : IDC_APPSTARTING));
        return true;
    }
    return false;
}

void CChannelModesDialog::update_cursor_at_pointer()
{
    POINT pointer{};
    // Windows asks for a cursor when the mouse moves; a list that finishes under a resting pointer
    // would otherwise keep the busy cursor.
    if (GetCursorPos(&pointer)) UpdateListCursor(WindowFromPoint(pointer));
}

bool CChannelModesDialog::list_complete(int list) const
{
    switch (list) {
    case bans: return model_->bans_complete();
    case exceptions: return model_->exceptions_complete();
    default: return model_->invites_complete();
    }
}

LRESULT CChannelModesDialog::OnSetCursor(WPARAM wparam, LPARAM)
{
    return UpdateListCursor(reinterpret_cast<HWND>(wparam)) ? TRUE : Default();
}

int CChannelModesDialog::current_list() const
{
    const int tab = tabs_.m_hWnd ? tabs_.GetCurSel() : 0;
    // No selected tab gives -1, which counts as the first tab, the bans.
    return tab >= 0 && tab < static_cast<int>(lists_.size()) ? tab : 0;
}

std::string CChannelModesDialog::edited_key() const
{
    return edited_utf8(key_, model_->key());
}

std::string CChannelModesDialog::edited_limit() const
{
    return edited_utf8(limit_, model_->limit());
}

std::uint32_t CChannelModesDialog::checked_flags() const
{
    std::uint32_t flags = 0;
    // Reads checks_, the state at the last UpdateData, not the boxes themselves. With only limit
    // and key ticked, the result is those two bits joined.
    for (std::size_t i = 0; i < mode_boxes.size(); ++i)
        if (checks_[i] == BST_CHECKED) flags |= mode_boxes[i].bit;
    return flags;
}

irc_message CChannelModesDialog::channel_command(message_kind kind) const
{
    irc_message command(static_cast<std::uint32_t>(channel_->next_message_id()), message_origin::local);
    command.kind = kind;
    // The channel is the first parameter; callers append the rest, so a ban query becomes MODE
    // #help +b.
    command.params.push_back(channel_->bare_name());
    return command;
}

void CChannelModesDialog::send(irc_message& message)
{
    if (model_) channel_->session().send(message);
}

void CChannelModesDialog::OnTabChanged(NMHDR*, LRESULT*)
{
    if (!model_) return;
    const int chosen = current_list();
    for (std::size_t i = 0; i < lists_.size(); ++i)
        lists_[i].ShowWindow(static_cast<int>(i) == chosen ? SW_SHOW : SW_HIDE);
    UpdateControls();
    irc_message query = channel_command(message_kinds::mode);
    query.params.push_back(mask_lists[static_cast<std::size_t>(chosen)].query);
    send(query);
}

void CChannelModesDialog::OnListItemChanged(UINT, NMHDR*, LRESULT*)
{
    UpdateControls();
}

void CChannelModesDialog::OnRemove()
{
    if (!model_) return;
    const auto chosen = static_cast<std::size_t>(current_list());
    CListCtrl& list = lists_[chosen];
    std::vector<std::string>& masks = row_masks_[chosen];
    // From the last row up, because a deletion moves only the rows below it: with rows 1 and 3
    // selected, 3 goes first and 1 keeps its number. Each mask gets a MODE of its own, and the
    // loop ends if a send takes the model away.
    for (int row = list.GetItemCount() - 1; row >= 0 && model_; --row) {
        if ((list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) == 0) continue;
        const auto at = masks.begin() + row;
        // A mask the line would cut short names another ban: it stays.
        if (!check_parameter(*channel_, *at)) continue;
        irc_message removal = channel_command(message_kinds::mode);
        removal.params.push_back(mask_lists[chosen].removal);
        removal.params.push_back(*at);
        // The message has its copy of the mask by now, since the erase makes the iterator invalid.
        // Mask and row go together and before the send, so that the numbering is whole again
        // whatever the send sets off.
        masks.erase(at);
        list.DeleteItem(row);
        send(removal);
    }
    UpdateControls();
}

void CChannelModesDialog::append_mask(int list, const irc_string& mask)
{
    CListCtrl& view = lists_[static_cast<std::size_t>(list)];
    if (!view.m_hWnd) return;
    // A mask is recorded only when its row was made, which keeps a row's number equal to the index
    // of its mask.
    if (view.InsertItem(view.GetItemCount(), to_cstring(mask.str())) >= 0)
        row_masks_[static_cast<std::size_t>(list)].push_back(mask.str());
}

void CChannelModesDialog::remove_mask(int list, const irc_string& mask)
{
    CListCtrl& view = lists_[static_cast<std::size_t>(list)];
    if (!view.m_hWnd) return;
    const CString text = to_cstring(mask.str());
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    // Points into text, which has to live until FindItem returns. LVFI_STRING alone compares whole
    // texts: a row that merely begins with the mask is passed over.
    find.psz = text.GetString();
    if (const int row = view.FindItem(&find); row >= 0) {
        std::vector<std::string>& masks = row_masks_[static_cast<std::size_t>(list)];
        masks.erase(masks.begin() + row);
        view.DeleteItem(row);
    }
}

void CChannelModesDialog::clear_masks(int list)
{
    CListCtrl& view = lists_[static_cast<std::size_t>(list)];
    if (view.m_hWnd) view.DeleteAllItems();
    row_masks_[static_cast<std::size_t>(list)].clear();
    // The model may now count the list as incomplete, so a pointer resting on it may need the busy
    // cursor.
    update_cursor_at_pointer();
}

void CChannelModesDialog::ban_added(channel_properties&, const irc_string& mask) { append_mask(bans, mask); }
void CChannelModesDialog::ban_removed(channel_properties&, const irc_string& mask) { remove_mask(bans, mask); }
void CChannelModesDialog::bans_cleared(channel_properties&) { clear_masks(bans); }
void CChannelModesDialog::exception_added(channel_properties&, const irc_string& mask)
{
    append_mask(exceptions, mask);
}
void CChannelModesDialog::exception_removed(channel_properties&, const irc_string& mask)
{
    remove_mask(exceptions, mask);
}
void CChannelModesDialog::exceptions_cleared(channel_properties&) { clear_masks(exceptions); }
void CChannelModesDialog::invite_added(channel_properties&, const irc_string& mask) { append_mask(invites, mask); }
void CChannelModesDialog::invite_removed(channel_properties&, const irc_string& mask)
{
    remove_mask(invites, mask);
}
void CChannelModesDialog::invites_cleared(channel_properties&) { clear_masks(invites); }
void CChannelModesDialog::list_finished(channel_properties&) { update_cursor_at_pointer(); }

void CChannelModesDialog::modes_changed(channel_properties& model)
{
    if (!m_hWnd) return;
    const std::uint32_t flags = model.flags();
    for (const mode_box& box : mode_boxes)
        CheckDlgButton(box.control, (flags & box.bit) != 0 ? BST_CHECKED : BST_UNCHECKED);
    // Limit and key show their value only while their flag is set; a mode taken off empties its
    // edit.
    SetDlgItemText(IDC_MODES_LIMIT, (flags & channel_flags::limit) != 0 ? to_cstring(model.limit()) : CString());
    SetDlgItemText(IDC_MODES_KEY, (flags & channel_flags::key) != 0 ? to_cstring(model.key()) : CString());
    UpdateControls();
}
