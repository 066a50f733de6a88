/*
 * Keeps a page of options in step with the options copy and puts them into force on Apply. Most
 * handlers write their control's value into the copy at once and mark the page modified; a new log
 * folder waits for the data exchange, which compares it with the one in the copy before checking
 * it. hand_over() then works from the copy: it makes the log folders, moves and switches the
 * logger, and sets time stamps and flood prevention. The tests for the delay and the folder are
 * free functions that change nothing.
 */
#include "dialogs/miscellaneous_page.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/dialog_shell.h"
#include "foundation/desktop.h"
#include "foundation/text_conversion.h"
#include "foundation/win32_path.h"
#include "foundation/windows_file_name.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "framework/ui_hooks.h"
#include "irc/chat_target.h"
#include "irc/irc_message.h"
#include "irc/message_format.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "model/engine_settings.h"
#include "model/settings.h"
#include "res/dialogs_ids.h"
#include "services/logger.h"

namespace {

// The record holds the delay as a signed 32-bit value: more would turn negative.
const setting_field& flood_delay_field()
{
    return int32_setting(&settings::FloodPreventionDelay);
}

}  // namespace

std::optional<UINT> parse_flood_delay(const CString& text)
{
    // A long long keeps a number above 32 bits whole for the comparison: 4294967297 is refused
    // here, where a UINT would have wrapped it to 1.
    long long value = 0;
    if (!fw::parse_whole_number(text, false, value) || value > flood_delay_field().highest) return std::nullopt;
    return static_cast<UINT>(value);
}

bool usable_log_folder(const CString& folder)
{
    if (folder.IsEmpty()) return true;
    const std::wstring path = folder.str();
    if (!is_full_path(path)) return false;
    // Nothing is made before the options are applied: the nearest part of the
    // path that is there must be a folder, and the names below it makeable.
    std::wstring_view part = path;
    while (!part.empty()) {
        while (part.size() > 3 && is_path_separator(part.back())) part.remove_suffix(1);
        const DWORD attributes = GetFileAttributesW(win32_path(std::wstring(part)).c_str());
        // A failed call counts as not there, whatever its reason; the first part that can be read
        // decides.
        if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const std::size_t cut = part.find_last_of(L"\\/");
        if (cut == std::wstring_view::npos || !is_plain_file_name(part.substr(cut + 1))) return false;
        part = part.substr(0, cut + 1);
    }
    return false;
}

// The log folder's edit only marks the page modified. Were its text put into the copy at once, the
// exchange would find the two equal and skip the folder check.
constinit const fw::message_entry CMiscellaneousPage::message_entries[] = {
    fw::on_control<&CMiscellaneousPage::OnQuitMessageChange>(EN_CHANGE, IDC_MISC_QUIT_MESSAGE),
    fw::on_control<&CMiscellaneousPage::OnLoggingClicked>(BN_CLICKED, IDC_MISC_LOGGING),
    fw::on_control<&CMiscellaneousPage::OnOpenChannelLogs>(BN_CLICKED, IDC_MISC_OPEN_CHANNEL_LOGS),
    fw::on_control<&CMiscellaneousPage::OnOpenUserLogs>(BN_CLICKED, IDC_MISC_OPEN_USER_LOGS),
    fw::on_control<&CMiscellaneousPage::OnModified>(EN_CHANGE, IDC_MISC_LOG_FOLDER),
    fw::on_control<&CMiscellaneousPage::OnBrowseLogFolder>(BN_CLICKED, IDC_MISC_BROWSE_LOG_FOLDER),
    fw::on_control<&CMiscellaneousPage::OnTimestampsClicked>(BN_CLICKED, IDC_MISC_DISPLAY_TIMESTAMPS),
    fw::on_control<&CMiscellaneousPage::OnTimestampFormatChange>(EN_CHANGE, IDC_MISC_TIMESTAMP_FORMAT),
    fw::on_control<&CMiscellaneousPage::OnFloodPreventionClicked>(BN_CLICKED, IDC_MISC_FLOOD_PREVENTION),
    fw::on_control<&CMiscellaneousPage::OnFloodDelayChange>(EN_CHANGE, IDC_MISC_FLOOD_DELAY),
};
constinit const fw::message_map CMiscellaneousPage::messages{&COptionsPage::messages,
                                                             CMiscellaneousPage::message_entries};

CMiscellaneousPage::CMiscellaneousPage(settings* copy, bool* changed)
    : COptionsPage(IDD_MISCELLANEOUS_PAGE, IDS_MISCELLANEOUS_PAGE, copy, changed),
      logging_(copy->Logging ? 1 : 0),
      timestamp_format_(to_cstring(copy->TimestampFormat)),
      display_timestamps_(copy->DisplayTimestamps ? 1 : 0),
      quit_message_(to_cstring(copy->OwnQuitMessage)),
      flood_prevention_(copy->FloodPrevention ? 1 : 0),
      flood_delay_(static_cast<UINT>(copy->FloodPreventionDelay)),
      log_folder_(to_cstring(copy->logfile_directory())),
      folder_in_force_(copy->logfile_directory())
{
}

void CMiscellaneousPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_MISC_LOGGING, logging_);
    DDX_Text(dx, IDC_MISC_TIMESTAMP_FORMAT, timestamp_format_);
    DDX_Check(dx, IDC_MISC_DISPLAY_TIMESTAMPS, display_timestamps_);
    DDX_Text(dx, IDC_MISC_QUIT_MESSAGE, quit_message_);
    // The check is given no control id; as in MFC it belongs to the field exchanged last, so it
    // has to follow that DDX_Text directly.
    DDV_MaxChars(dx, quit_message_, 256);
    DDX_Check(dx, IDC_MISC_FLOOD_PREVENTION, flood_prevention_);
    DDX_Text(dx, IDC_MISC_FLOOD_DELAY, flood_delay_);
    DDV_MinMaxUInt(dx, flood_delay_, static_cast<UINT>(flood_delay_field().lowest),
                   static_cast<UINT>(flood_delay_field().highest));
    DDX_Text(dx, IDC_MISC_LOG_FOLDER, log_folder_);
    if (!dx->m_bSaveAndValidate) {
        enable_controls({IDC_MISC_TIMESTAMP_FORMAT, IDC_MISC_TIMESTAMP_LABEL}, display_timestamps_ == 1);
        return;
    }
    // Only a folder the user typed is checked (and made): one in force that has
    // become unusable since, a removed drive say, must not lock the page.
    if (to_utf8(log_folder_) != copy().logfile_directory() && !usable_log_folder(log_folder_)) {
        AfxMessageBox(IDS_LOG_FOLDER_REFUSED, MB_ICONEXCLAMATION);
        dx->Fail();
    }
    settings& options = copy();
    options.OwnQuitMessage = to_utf8(quit_message_);
    options.Logging = logging_ == 1;
    options.DisplayTimestamps = display_timestamps_ == 1;
    options.TimestampFormat = to_utf8(timestamp_format_);
    options.FloodPrevention = flood_prevention_ == 1;
    // The range check above keeps the value within 32 signed bits, so the cast cannot make it
    // negative.
    options.FloodPreventionDelay = static_cast<std::int32_t>(flood_delay_);
    options.LogfileDirectory = to_utf8(log_folder_);
    // An emptied edit passes the folder check and is replaced here by the default folder.
    if (options.LogfileDirectory.empty()) options.LogfileDirectory = shell().default_log_folder();
}

void CMiscellaneousPage::hand_over()
{
    const settings& options = copy();
    client_core& core = shell().core();
    ::logger& logger = core.logger();

    own_quit_message = options.OwnQuitMessage;
    // Made now, on Apply or OK, and not before: Cancel leaves nothing behind.
    const std::string& folder = options.LogfileDirectory;
    bool folder_changed = false;
    // A folder the logger already uses is left alone, so changing only other options does not move
    // the logs.
    if (!folder.empty() && folder != logger.folder()) {
        create_directories(folder);
        // One that cannot be made after all (no right to, a full disk) leaves the
        // logs where they were; the user hears of it for a folder just typed, not
        // for the one in force that has become unusable since.
        if (is_folder(utf8_to_utf16(folder)))
            folder_changed = logger.set_folder(folder);
        else if (folder != folder_in_force_)
            AfxMessageBox(IDS_LOG_FOLDER_REFUSED, MB_ICONEXCLAMATION);
    }
    // Set even after a failure. With a folder that cannot be made, the first Apply shows the box;
    // later ones try again without it, because the folder still differs from the logger's but no
    // longer from this one.
    folder_in_force_ = folder;
    // Comes after set_folder(), so these are the channel and query folders of the log folder now
    // in use. They are made with logging off too.
    for (const int type : {target_type::channel, target_type::query}) create_directories(logger.kind_folder(type));
    // When the folder moves while logging stays on, switched is false and the date lines are
    // written below; when the same Apply also turns logging on, switched is true and they are not
    // written twice.
    const bool switched = logger.set_enabled(options.Logging);
    // Switching logging on writes the date lines itself.
    if (folder_changed && options.Logging && !switched) logger.write_date_headers();

    message_display.display_timestamps = options.DisplayTimestamps;
    apply_display_setting(options, "TimestampFormat");
    core.sessions().set_flood_prevention(options.FloodPrevention);
    shell().update_flood_timer();
}

// Reads the control and not the member behind it, which keeps its old value until the next
// exchange. Both callers pass a field of the options copy.
void CMiscellaneousPage::take_text(int id, std::string& field)
{
    CString text;
    GetDlgItemText(id, text);
    field = to_utf8(text);
    SetModified(TRUE);
}

void CMiscellaneousPage::OnQuitMessageChange()
{
    take_text(IDC_MISC_QUIT_MESSAGE, copy().OwnQuitMessage);
}

void CMiscellaneousPage::OnLoggingClicked()
{
    copy().Logging = is_checked(IDC_MISC_LOGGING);
    SetModified(TRUE);
}

void CMiscellaneousPage::OnTimestampsClicked()
{
    const bool shown = is_checked(IDC_MISC_DISPLAY_TIMESTAMPS);
    copy().DisplayTimestamps = shown;
    enable_controls({IDC_MISC_TIMESTAMP_FORMAT, IDC_MISC_TIMESTAMP_LABEL}, shown);
    SetModified(TRUE);
}

void CMiscellaneousPage::OnTimestampFormatChange()
{
    take_text(IDC_MISC_TIMESTAMP_FORMAT, copy().TimestampFormat);
}

void CMiscellaneousPage::OnFloodPreventionClicked()
{
    const bool on = is_checked(IDC_MISC_FLOOD_PREVENTION);
    copy().FloodPrevention = on;
    enable_controls({IDC_MISC_FLOOD_DELAY, IDC_MISC_FLOOD_DELAY_LABEL}, on);
    SetModified(TRUE);
}

void CMiscellaneousPage::OnFloodDelayChange()
{
    CString text;
    GetDlgItemText(IDC_MISC_FLOOD_DELAY, text);
    // What the exchange would refuse does not reach the copy.
    if (const std::optional<UINT> delay = parse_flood_delay(text))
        copy().FloodPreventionDelay = static_cast<std::int32_t>(*delay);
    // Marked even when the text is refused: the copy then keeps the last good delay, and the
    // exchange tests the text on saving.
    SetModified(TRUE);
}

void CMiscellaneousPage::OnOpenChannelLogs()
{
    open_log_folder(target_type::channel);
}

void CMiscellaneousPage::OnOpenUserLogs()
{
    open_log_folder(target_type::query);
}

void CMiscellaneousPage::open_log_folder(int target_type) const
{
    // The folder in force, not the text of the edit.
    const std::string folder = shell().core().logger().kind_folder(target_type);
    if (folder.empty()) return;
    fw::shell_execute(m_hWnd, L"open", utf8_to_utf16(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CMiscellaneousPage::OnBrowseLogFolder()
{
    CString title;
    GetDlgItemText(IDC_MISC_LOG_FOLDER_LABEL, title);
    // The label's text serves as the title; an & in it marks the access key and would show as a
    // plain character there.
    title.Remove(L'&');
    std::wstring folder;
    if (!fw::browse_for_folder(m_hWnd, title, folder)) return;
    // The chosen folder goes only into the edit and is treated like a typed one: it is checked and
    // stored on saving.
    SetDlgItemText(IDC_MISC_LOG_FOLDER, folder.c_str());
    SetModified(TRUE);
}
