/*
 * Drives both message pages from tables of rows. The constructor reads each row's template and
 * Show flag from the options copy into two vectors, the data exchange moves them between the
 * vectors and the controls and, on saving, back into the copy, and hand_over() then passes the
 * templates on by name. Index i means the same row in rows_, texts_ and shows_.
 */
#include "dialogs/messages_pages.h"

#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "model/engine_settings.h"
#include "model/settings.h"
#include "res/dialogs_ids.h"

namespace {

using s = settings;

// The show pointer and check_id go together, both set or, as for ReplyMessage, both empty: one
// guards the stored flag, the other the box.
constexpr message_row page_1_rows[] = {
    {"JoinMessage", IDC_MESSAGES_JOIN, &s::ShowJoinMessage, IDC_MESSAGES_SHOW_JOIN},
    {"KickMessage", IDC_MESSAGES_KICK, &s::ShowKickMessage, IDC_MESSAGES_SHOW_KICK},
    {"NicknameMessage", IDC_MESSAGES_NICKNAME, &s::ShowNicknameMessage, IDC_MESSAGES_SHOW_NICKNAME},
    {"PartMessage", IDC_MESSAGES_PART, &s::ShowPartMessage, IDC_MESSAGES_SHOW_PART},
    {"QuitMessage", IDC_MESSAGES_QUIT, &s::ShowQuitMessage, IDC_MESSAGES_SHOW_QUIT},
    {"ReplyMessage", IDC_MESSAGES_REPLY, nullptr, 0},
    {"SelfJoinMessage", IDC_MESSAGES_SELF_JOIN, &s::ShowSelfJoinMessage, IDC_MESSAGES_SHOW_SELF_JOIN},
    {"SelfKickMessage", IDC_MESSAGES_SELF_KICK, &s::ShowSelfKickMessage, IDC_MESSAGES_SHOW_SELF_KICK},
    {"SelfNicknameMessage", IDC_MESSAGES_SELF_NICKNAME, &s::ShowSelfNicknameMessage, IDC_MESSAGES_SHOW_SELF_NICKNAME},
    {"TopicAuthorMessage", IDC_MESSAGES_TOPIC_AUTHOR, &s::ShowTopicAuthorMessage, IDC_MESSAGES_SHOW_TOPIC_AUTHOR},
    {"TopicChangeMessage", IDC_MESSAGES_TOPIC_CHANGE, &s::ShowTopicChangeMessage, IDC_MESSAGES_SHOW_TOPIC_CHANGE},
    {"TopicMessage", IDC_MESSAGES_TOPIC, &s::ShowTopicMessage, IDC_MESSAGES_SHOW_TOPIC},
};

constexpr message_row page_2_rows[] = {
    {"ActionMessage", IDC_MESSAGES_ACTION, &s::ShowActionMessage, IDC_MESSAGES_SHOW_ACTION},
    {"ModeMessage", IDC_MESSAGES_MODE, &s::ShowModeMessage, IDC_MESSAGES_SHOW_MODE},
    {"CtcpMessage", IDC_MESSAGES_CTCP, &s::ShowCtcpMessage, IDC_MESSAGES_SHOW_CTCP},
    {"NormalMessage", IDC_MESSAGES_NORMAL, &s::ShowNormalMessage, IDC_MESSAGES_SHOW_NORMAL},
    {"NoticeMessage", IDC_MESSAGES_NOTICE, &s::ShowNoticeMessage, IDC_MESSAGES_SHOW_NOTICE},
    {"NoticeOrigin", IDC_MESSAGES_NOTICE_ORIGIN, nullptr, 0},
};

// The result is dereferenced at once, so a row's name has to be one that find_setting() knows.
const setting_field& template_field(const message_row& row)
{
    return *find_setting(row.setting_name);
}

CString default_text(const message_row& row)
{
    CString text;
    text.LoadString(template_field(row).string_id);
    return text;
}

}  // namespace

CMessagesPage::CMessagesPage(UINT template_id, UINT caption_id, std::span<const message_row> rows, settings* copy,
                             bool* changed)
    : COptionsPage(template_id, caption_id, copy, changed), rows_(rows)
{
    // rows_ is only a view, so the rows must outlive the page, as the two static tables do. A row
    // without a box gets a 0 that just keeps the vectors in step.
    for (const message_row& row : rows_) {
        texts_.push_back(to_cstring(copy->*template_field(row).text_member));
        shows_.push_back(row.show && copy->*row.show ? 1 : 0);
    }
}

void CMessagesPage::DoDataExchange(CDataExchange* dx)
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        DDX_Text(dx, rows_[i].edit_id, texts_[i]);
        if (rows_[i].check_id) DDX_Check(dx, rows_[i].check_id, shows_[i]);
    }
    if (!dx->m_bSaveAndValidate) {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].check_id) enable_controls({rows_[i].edit_id}, shows_[i] == 1);
        return;
    }
    settings& options = copy();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const message_row& row = rows_[i];
        // Only a row without a box falls back to its default here: an empty NoticeOrigin becomes
        // its string-table text, while an empty JoinMessage is stored empty.
        if (!row.check_id && texts_[i].IsEmpty()) texts_[i] = default_text(row);
        options.*template_field(row).text_member = to_utf8(texts_[i]);
        if (row.show) options.*row.show = shows_[i] == 1;
    }
}

BOOL CMessagesPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    // Cleared only after the base class has set the dialog up, so that OnCommand() ignores the
    // EN_CHANGE notices sent until then.
    initialising_ = false;
    return TRUE;
}

BOOL CMessagesPage::OnCommand(WPARAM wparam, LPARAM lparam)
{
    const auto code = static_cast<UINT>(HIWORD(wparam));
    const int id = LOWORD(wparam);
    // Filling the edits as the page opens is not a change.
    if (code == EN_CHANGE && !initialising_) SetModified(TRUE);
    // Boxes are matched through the row table, so a new row needs no handler of its own. The
    // check_id test passes over a row without a box, whose 0 names no control.
    if (code == BN_CLICKED)
        for (const message_row& row : rows_)
            if (row.check_id && row.check_id == id) {
                OnShowClicked(row);
                return TRUE;
            }
    return COptionsPage::OnCommand(wparam, lparam);
}

void CMessagesPage::OnShowClicked(const message_row& row)
{
    const bool shown = is_checked(row.check_id);
    // The user's own text is given up here: ticking the box again leaves the default in the edit,
    // not what stood there before.
    if (!shown) SetDlgItemText(row.edit_id, default_text(row));
    enable_controls({row.edit_id}, shown);
    // Needed for ticking, which changes no text and so sends no EN_CHANGE.
    SetModified(TRUE);
}

void CMessagesPage::hand_over()
{
    // Reads the copy, not the vectors, so the saving exchange must have run first.
    for (const message_row& row : rows_) apply_display_setting(copy(), row.setting_name);
}

CMessagesPage1::CMessagesPage1(settings* copy, bool* changed)
    : CMessagesPage(IDD_MESSAGES_PAGE_1, IDS_MESSAGES_PAGE_1, page_1_rows, copy, changed)
{
}

CMessagesPage2::CMessagesPage2(settings* copy, bool* changed)
    : CMessagesPage(IDD_MESSAGES_PAGE_2, IDS_MESSAGES_PAGE_2, page_2_rows, copy, changed)
{
}
