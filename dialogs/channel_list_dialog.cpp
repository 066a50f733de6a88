/*
 * Fills a virtual list view from the session's channel list, filters it by search words and sends
 * a JOIN for each selected row. Arriving entries only start a timer; each tick filters the next
 * batch, merges it into rows_ and shows the result. rows_ and keys_ both refer to entries by their
 * position in the list, so both are emptied when the list is cleared, while a new search empties
 * rows_ alone. list_ becomes null once the server window goes, so it is tested before entries are
 * read.
 */
#include "dialogs/channel_list_dialog.h"

#include <algorithm>
#include <string_view>

#include "appearance/appearance_font.h"
#include "appearance/theme_manager.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/resource_text.h"
#include "dialogs/title_list.h"
#include "dialogs/control_enabling.h"
#include "foundation/irc_string.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/text_conversion.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/drawing_held.h"
#include "framework/module_state.h"
#include "irc/irc_message.h"
#include "irc/name_check.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "res/dialogs_ids.h"

namespace {

// Rows that arrive are shown together, at most this often: each showing
// costs a pass over the whole table, and a long list comes in thousands of
// network reads.
constexpr UINT_PTR show_timer = 1;
constexpr UINT show_interval_ms = 100;
// Between two passes over entries that are there already (a list being
// filtered again): input, painting and the network come in between.
constexpr UINT next_pass_ms = 10;
// The search field stays one line high whatever the theme's size.
constexpr LONG tallest_search_font = -13;
constexpr int users_column_width = 50;

using irc_view = std::basic_string_view<char, irc_char_traits>;

irc_view folding(const std::string& text)
{
    return {text.data(), text.size()};
}

// The order of a sorted list view (the user's locale, letter case ignored) as
// bytes: comparing two keys costs no call into the system.
std::string sort_key(const std::wstring& name)
{
    const int length = static_cast<int>(name.size());
    // Called without a buffer, this returns the size needed; for a sort key that counts bytes, not
    // characters, so a std::string of that size is enough. An empty name yields 0 and an empty
    // key.
    const int size = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, name.c_str(), length, nullptr, 0);
    std::string key(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (size > 0)
        LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, name.c_str(), length,
                     reinterpret_cast<LPWSTR>(key.data()), size);
    // The key ends in a zero byte, which a shorter name's key must sort before.
    while (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
}

}  // namespace

constinit const fw::message_entry CChannelListDialog::message_entries[] = {
    fw::on_control<&CChannelListDialog::OnSearchChanged>(EN_CHANGE, IDC_CHANNEL_SEARCH),
    fw::on_notify<&CChannelListDialog::OnTableItemChanged>(LVN_ITEMCHANGED, IDC_CHANNEL_TABLE),
    fw::on_notify<&CChannelListDialog::OnGetDisplayInfo>(LVN_GETDISPINFOW, IDC_CHANNEL_TABLE),
    fw::on_control<&CChannelListDialog::OnJoin>(BN_CLICKED, IDC_CHANNEL_JOIN),
    fw::on_message<&CChannelListDialog::OnSetCursor>(WM_SETCURSOR),
    fw::on_message<&CChannelListDialog::OnTimer>(WM_TIMER),
};
constinit const fw::message_map CChannelListDialog::messages{&CDialogBase::messages,
                                                              CChannelListDialog::message_entries};

CChannelListDialog::CChannelListDialog(server_target& server_window, CWnd* parent)
    : CTargetBoundDialog(server_window, IDD_CHANNEL_LIST, parent), list_(&server_window.session().channel_list())
{
    // Entries may arrive before there is a window: entry_added ignores them and the first
    // RefillTable picks them up.
    list_->add_observer(this);
    LOGFONTW font = appearance_font(get_dialog_shell().themes().current_theme());
    table_font_.CreateFontIndirect(&font);
    // Heights below zero give the character height, so the larger number is the smaller font: -20
    // becomes -13, while -11 stays.
    font.lfHeight = std::max(font.lfHeight, tallest_search_font);
    search_font_.CreateFontIndirect(&font);
}

CChannelListDialog::~CChannelListDialog()
{
    leave_list();
}

void CChannelListDialog::leave_list()
{
    // list_ is null before the observer is removed, so a second call, from the destructor after
    // destroying, does nothing.
    if (list_) std::exchange(list_, nullptr)->remove_observer(this);
}

void CChannelListDialog::destroying(chat_target& target)
{
    // The session outlives its server window, but this dialog is done with it.
    leave_list();
    CTargetBoundDialog::destroying(target);
}

void CChannelListDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_CHANNEL_SEARCH, search_);
    DDX_Control(dx, IDC_CHANNEL_TABLE, table_);
}

BOOL CChannelListDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    table_.SetFont(table_font_);
    search_.SetFont(search_font_);

    CString titles;
    titles.LoadString(IDS_CHANNEL_LIST_COLUMNS);
    const std::vector<std::wstring> columns = split_title_list(titles.view(), 3);
    RECT client{};
    table_.GetClientRect(&client);
    const int width = client.right - client.left;
    // What the users column leaves is split one to two: a client width of 350 gives 100, 50 and
    // 200. The divisions round down, so 351 gives the same with one pixel unused.
    table_.InsertColumn(0, columns[0].c_str(), LVCFMT_LEFT, (width - users_column_width) / 3);
    table_.InsertColumn(1, columns[1].c_str(), LVCFMT_LEFT, users_column_width);
    table_.InsertColumn(2, columns[2].c_str(), LVCFMT_LEFT, (2 * width - 2 * users_column_width) / 3);

    RefillTable();
    UpdateJoinButton();
    return TRUE;
}

void CChannelListDialog::RefillTable()
{
    if (!table_.m_hWnd) return;
    // Starting again at entry 0 puts the whole list through the current filter. keys_ is kept,
    // because the entries have not moved.
    rows_.clear();
    offered_ = 0;
    const fw::drawing_held held(table_);
    add_arrived();
    show_rows(no_entry);
    if (!caught_up()) schedule(next_pass_ms);
    show_status();
}

bool CChannelListDialog::caught_up() const
{
    return !list_ || offered_ >= list_->entries().size();
}

// An empty string marks a key not made yet. The reference holds only until keys_ grows again, and
// list_ must be set.
const std::string& CChannelListDialog::key_of(std::size_t entry)
{
    if (keys_.size() <= entry) keys_.resize(entry + 1);
    std::string& key = keys_[entry];
    if (key.empty()) key = sort_key(utf8_to_utf16(list_->entries()[entry].channel));
    return key;
}

bool CChannelListDialog::add_arrived()
{
    if (!list_) return false;
    const std::deque<channel_list_entry>& entries = list_->entries();
    // Kept as an index, since push_back may move the vector and leave an iterator dangling.
    const std::size_t before = rows_.size();
    const std::size_t last = std::min(entries.size(), offered_ + entries_per_pass);
    const casemapping_scope mapping(subject().casemapping());
    for (; offered_ < last; ++offered_) {
        ++examined_;
        if (!passes_filter(entries[offered_])) continue;
        // by_name reads keys_ without making anything, so each row's key has to exist before the
        // sort.
        key_of(offered_);
        rows_.push_back(offered_);
    }
    if (rows_.size() == before) return false;
    // The rows of one pass are sorted among themselves, then merged: a long
    // list costs one pass over the table per showing, not one per row.
    const auto by_name = [this](std::size_t a, std::size_t b) { return keys_[a] < keys_[b]; };
    const auto first_new = rows_.begin() + static_cast<std::ptrdiff_t>(before);
    // Rows before first_new are in order already, as the merge requires. Both steps are stable, so
    // channels with equal keys stay in list order.
    std::stable_sort(first_new, rows_.end(), by_name);
    std::inplace_merge(rows_.begin(), first_new, rows_.end(), by_name);
    return true;
}

void CChannelListDialog::schedule(unsigned delay_ms)
{
    if (!m_hWnd) return;
    // Setting a timer with the same id replaces the running one, so at most one pass is pending.
    // If the timer cannot be made, the flag stays false and the next arriving entry tries again.
    pass_pending_ = ::SetTimer(m_hWnd, show_timer, delay_ms, nullptr) != 0;
}

void CChannelListDialog::offer_next()
{
    // Read before add_arrived: the selection is a position, and merging shifts positions. Row 3
    // may be entry 120 now and stand at row 7 afterwards.
    const std::size_t selected = selected_entry();
    if (add_arrived()) show_rows(selected);
    if (!caught_up()) schedule(next_pass_ms);
    show_status();
}

void CChannelListDialog::show_status()
{
    std::wstring text;
    if (list_ && list_->full()) {
        std::string line = resource_utf8(IDS_CHANNEL_LIST_FULL);
        if (const std::size_t at = line.find("%N%"); at != std::string::npos)
            line.replace(at, 3, std::to_string(channel_list::max_entries));
        text = utf8_to_utf16(line);
    }
    if (text == status_) return;
    status_ = text;
    ::SetDlgItemTextW(m_hWnd, IDC_CHANNEL_LIST_STATUS, status_.c_str());
}

void CChannelListDialog::show_rows(std::size_t selected)
{
    // The count goes first, so that the position selected below exists in the table.
    // LVSICF_NOSCROLL keeps the user's scroll position.
    ListView_SetItemCountEx(table_, static_cast<int>(rows_.size()), LVSICF_NOSCROLL);
    // The table keeps its selection by position: it follows its channel.
    ListView_SetItemState(table_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (selected != no_entry) {
        // rows_ is ordered by name, so the entry number needs a linear search. An entry the filter
        // has dropped is not found, and nothing is selected.
        const auto found = std::find(rows_.begin(), rows_.end(), selected);
        if (found != rows_.end()) {
            const int index = static_cast<int>(found - rows_.begin());
            ListView_SetItemState(table_, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    table_.Invalidate();
    UpdateJoinButton();
}

std::size_t CChannelListDialog::selected_entry() const
{
    const int index = table_.GetNextItem(-1, LVNI_SELECTED);
    return index >= 0 && static_cast<std::size_t>(index) < rows_.size() ? rows_[static_cast<std::size_t>(index)]
                                                                         : no_entry;
}

bool CChannelListDialog::passes_filter(const channel_list_entry& entry) const
{
    // Each word has to occur in the name or the topic, not all in the same one: "linux help" finds
    // #linux with the topic "help desk". Without words all_of is true and every entry passes.
    return std::all_of(filter_words_.begin(), filter_words_.end(), [&](const std::string& word) {
        return folding(entry.channel).find(folding(word)) != irc_view::npos ||
               folding(entry.topic).find(folding(word)) != irc_view::npos;
    });
}

void CChannelListDialog::OnGetDisplayInfo(NMHDR* header, LRESULT*)
{
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    if ((item.mask & LVIF_TEXT) == 0 || !item.pszText || item.cchTextMax <= 0) return;
    // Set before the checks, so a row that no longer exists is drawn blank instead of with
    // whatever the buffer held.
    item.pszText[0] = L'\0';
    if (!list_ || item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= rows_.size()) return;
    const channel_list_entry& entry = list_->entries()[rows_[static_cast<std::size_t>(item.iItem)]];
    switch (item.iSubItem) {
    case 0: cell_ = to_cstring(entry.channel).str(); break;
    case 1: cell_ = std::to_wstring(entry.users); break;
    case 2: cell_ = to_cstring(entry.topic).str(); break;
    default: return;
    }
    lstrcpynW(item.pszText, cell_.c_str(), item.cchTextMax);
}

void CChannelListDialog::entry_added(channel_list&, const channel_list_entry&)
{
    // A pending pass picks up where the last one stopped, so a burst of 500 entries within the
    // interval starts one timer. Restarting it for each entry would put the showing off for as
    // long as entries keep coming.
    if (!m_hWnd || pass_pending_) return;
    schedule(show_interval_ms);
}

LRESULT CChannelListDialog::OnTimer(WPARAM timer, LPARAM)
{
    if (timer != show_timer) return Default();
    ::KillTimer(m_hWnd, show_timer);
    // Windows timers repeat, hence the KillTimer above. The flag falls before offer_next, which
    // may set it again through schedule.
    pass_pending_ = false;
    offer_next();
    return 0;
}

void CChannelListDialog::cleared(channel_list&)
{
    offered_ = 0;
    rows_.clear();
    // Entry numbers will mean other channels from now on; an old key would sort a new channel
    // under the wrong name.
    keys_.clear();
    if (!table_.m_hWnd) return;
    show_rows(no_entry);
    show_status();
}

void CChannelListDialog::OnSearchChanged()
{
    CString text;
    search_.GetWindowText(text);
    filter_words_.clear();
    tokenize(to_utf8(text), " ", filter_words_, 0, true, false);
    RefillTable();
}

void CChannelListDialog::UpdateJoinButton()
{
    enable_dialog_control(m_hWnd, GetDlgItem(IDC_CHANNEL_JOIN), table_.GetSelectedCount() > 0, table_.GetSafeHwnd());
}

void CChannelListDialog::OnTableItemChanged(NMHDR*, LRESULT*)
{
    UpdateJoinButton();
}

void CChannelListDialog::OnJoin()
{
    if (gone() || !list_) return;
    chat_target& server_window = subject();
    // The names first: sending may end the dialog.
    std::vector<std::string> channels;
    for (int row = table_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = table_.GetNextItem(row, LVNI_SELECTED)) {
        if (static_cast<std::size_t>(row) >= rows_.size()) break;
        const std::string& channel = list_->entries()[rows_[static_cast<std::size_t>(row)]].channel;
        // The server lists what it likes: "0" or "#help,0" would part every channel.
        if (!is_usable_channel(channel, server_window.session().channel_types())) {
            // One unusable name stops the whole join: nothing has been sent yet, and the dialog
            // stays open.
            AfxMessageBox(to_cstring(unusable_name_line(channel)), MB_ICONEXCLAMATION);
            return;
        }
        channels.push_back(channel);
    }
    // Bottom row first: with rows 2, 5 and 9 selected, row 2 is joined last.
    for (auto channel = channels.rbegin(); channel != channels.rend(); ++channel) {
        irc_message join(static_cast<std::uint32_t>(server_window.next_message_id()), message_origin::local);
        join.kind = message_kinds::join;
        join.params.push_back(*channel);
        server_window.session().send(join);
        // After a send the server window may be gone, and the server_window reference with it; the
        // remaining names are dropped.
        if (gone()) return;
    }
    CDialogBase::OnOK();
}

LRESULT CChannelListDialog::OnSetCursor(WPARAM wparam, LPARAM)
{
    if (list_ && !list_->list_ended() && reinterpret_cast<HWND>(wparam) == table_.m_hWnd) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
    }
    return Default();
}
