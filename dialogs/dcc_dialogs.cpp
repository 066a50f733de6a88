/*
 * Handles incoming file offers and shows running transfers. The download prompt exists once per
 * sender and session, which two parallel lists of open prompts keep track of; OK leads through a
 * save dialog and questions about files in the way before the transfer starts. The progress window
 * observes one transfer, polls its byte count by timer and reacts when it closes: a failure is
 * reported, a finished upload ends the window, a finished download offers to open the file. Nested
 * message loops run during the questions, so the prompt checks after each whether it still exists
 * for its session.
 */
#include "dialogs/dcc_dialogs.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "dialogs/dialog_shell.h"
#include "dialogs/resource_text.h"
#include "foundation/irc_string.h"
#include "foundation/text_conversion.h"
#include "foundation/win32_path.h"
#include "framework/common_dialogs.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "framework/ui_hooks.h"
#include "irc/session.h"
#include "client/client_core.h"
#include "model/ignore_list.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "services/dcc_manager.h"
#include "services/transfer_file.h"

namespace {

constexpr int text_margin = 10;
constexpr int text_top = 10;
constexpr int text_height = 24;
// A word longer than the line stays whole when measured, so that the prompt
// widens for it; drawn, it breaks where the line ends.
constexpr UINT measured_text_format = DT_WORDBREAK | DT_NOPREFIX;
constexpr UINT prompt_text_format = measured_text_format | DT_EDITCONTROL;

// Replaces one occurrence only and leaves a text without the placeholder as it is, so callers may
// offer values that a given text does not use.
void replace_first(std::string& text, std::string_view placeholder, const std::string& value)
{
    if (const std::size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

// The prompts open now, oldest first. Everything runs on the GUI thread.
std::vector<CDownloadPromptDialog*>& open_prompts()
{
    static std::vector<CDownloadPromptDialog*> prompts;
    return prompts;
}

// Compared under the session's mapping when asked: the server may announce
// another while a prompt is open.
struct prompt_key {
    // Compared by address; the session is also asked for its case mapping when a new offer is
    // checked.
    const session* owner;
    std::string nick;
};

prompt_key key_of(const dcc_offer& offer)
{
    return {offer.session, offer.sender.nick};
}

// The nick a prompt was opened for, kept beside the open prompts.
std::vector<prompt_key>& open_prompt_keys()
{
    // Runs parallel to open_prompts(): the key at an index belongs to the prompt at the same
    // index. The constructor adds to both and the destructor erases from both.
    static std::vector<prompt_key> keys;
    return keys;
}

// Shifts a control by dx and dy without resizing it. The rectangle arrives in screen coordinates
// and is mapped to the dialog's client area, because a child window is positioned relative to its
// parent.
void move_control(HWND dialog, int id, int dx, int dy)
{
    const HWND control = ::GetDlgItem(dialog, id);
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    ::SetWindowPos(control, nullptr, place.left + dx, place.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns an empty string when the folder cannot be found or created; the save dialog then opens
// without a folder set.
std::wstring documents_folder()
{
    std::array<wchar_t, MAX_PATH> folder{};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder.data())))
        return {};
    return folder.data();
}

void show_warning(unsigned text_id, const CString& detail)
{
    CString text = resource_text(text_id);
    if (!detail.IsEmpty()) text += L"\n\n" + detail;
    // No owner: the dialog that reports it is gone by now.
    fw::message_box(nullptr, text.GetString(), AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

// A message box about a file: the string's first "%F%" is the path.
int ask_about_file(HWND owner, unsigned text_id, const std::string& path, UINT type)
{
    std::string text = resource_utf8(text_id);
    replace_first(text, "%F%", shown_path(path));
    return fw::message_box(owner, utf8_to_utf16(text).c_str(), AfxGetAppName(), type);
}

}  // namespace

// Rounds down, so 999 of 1000 bytes give 99 and 100 appears only when everything is done. An empty
// file counts as complete, which also avoids dividing by zero. The product is taken in 64 bits:
// 50,000,000 bytes times 100 would already exceed 32. A count above the size is cut to it.
int transfer_percent(std::uint32_t done, std::uint32_t size)
{
    if (size == 0) return 100;
    const std::uint64_t percent = std::uint64_t{std::min(done, size)} * 100 / size;
    return static_cast<int>(percent);
}

// Chooses the text by how the transfer ended and, where the other side is at fault, by who that
// is: the receiver of an upload or the sender of a download. An ending without a text gives an
// empty string, and the warning then shows its headline alone.
CString transfer_failure_reason(const dcc_transfer& t)
{
    const bool sending = t.kind() == dcc_transfer_kind::send;
    unsigned id = 0;
    switch (t.end_reason()) {
    case dcc_transfer_end::peer_left: id = sending ? IDS_RECEIVER_LEFT : IDS_SENDER_LEFT; break;
    case dcc_transfer_end::cannot_read: id = IDS_TRANSFER_CANNOT_READ; break;
    case dcc_transfer_end::cannot_write: id = IDS_TRANSFER_CANNOT_WRITE; break;
    case dcc_transfer_end::cannot_place: id = IDS_TRANSFER_CANNOT_PLACE; break;
    case dcc_transfer_end::cancelled: id = IDS_TRANSFER_CANCELLED; break;
    case dcc_transfer_end::peer_silent: id = sending ? IDS_RECEIVER_SILENT : IDS_SENDER_SILENT; break;
    default: return {};
    }
    std::string text = resource_utf8(id);
    // Milliseconds become seconds rounded up, so 1500 gives 2 and a limit below one second does
    // not read as 0. Widening first keeps the added 999 from overflowing.
    replace_first(text, "%T%", std::to_string((std::uint64_t{t.silence_limit()} + 999) / 1000));
    replace_first(text, "%D%", std::to_string(t.bytes_done()));
    replace_first(text, "%S%", std::to_string(t.size()));
    replace_first(text, "%F%", shown_path(t.path()));
    replace_first(text, "%P%", shown_path(t.partial_path()));
    return to_cstring(text);
}

// Judges by the last extension of the file name alone: "report.pdf.exe" counts as ".exe". Dots in
// folder names are cut off beforehand, and a name without a dot is not reported.
bool is_dangerous_file(const std::string& path)
{
    const std::size_t name_at = path.find_last_of("/\\");
    const std::string name = path.substr(name_at == std::string::npos ? 0 : name_at + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::wstring extension = utf8_to_utf16(name.substr(dot));
    if (AssocIsDangerous(extension.c_str())) return true;
    // The system's list may be missing or short; these run code wherever they are opened.
    static constexpr std::array<std::wstring_view, 28> running_types = {
        L".exe", L".com", L".bat", L".cmd", L".scr", L".pif", L".cpl", L".msi", L".msp", L".msc",
        L".vbs", L".vbe", L".js",  L".jse", L".wsf", L".wsh", L".hta", L".ps1", L".lnk", L".url",
        L".reg", L".inf", L".jar", L".appref-ms", L".gadget", L".application", L".scf", L".chm"};
    // The list above is in lower case, so ".EXE" has to be lowered before it can match.
    std::wstring lower = extension;
    CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    return std::find(running_types.begin(), running_types.end(), lower) != running_types.end();
}

// The download prompt.

constinit const fw::message_entry CDownloadPromptDialog::message_entries[] = {
    fw::on_message<&CDownloadPromptDialog::OnPaint>(WM_PAINT),
    fw::on_control<&CDownloadPromptDialog::OnIgnoreUser>(BN_CLICKED, IDC_IGNORE_USER),
};
constinit const fw::message_map CDownloadPromptDialog::messages{&CSessionBoundDialog::messages,
                                                                 CDownloadPromptDialog::message_entries};

// Returns null when no prompt comes up: the session is missing or quitting, too many prompts are
// open, this sender already has one, or the window could not be created.
CDownloadPromptDialog* CDownloadPromptDialog::open(const dcc_offer& offer)
{
    // An offer that arrives while its session says goodbye (the program quits) is declined.
    if (!offer.session || offer.session->quit_requested()) return nullptr;
    const prompt_key key = key_of(offer);
    const auto& keys = open_prompt_keys();
    if (keys.size() >= most_open_prompts) return nullptr;
    const bool sender_waiting = std::any_of(keys.begin(), keys.end(), [&](const prompt_key& open) {
        // The owners are compared first, so both nicks belong to the same session and its case
        // mapping applies to both.
        return open.owner == key.owner && names_equal(key.owner->casemapping(), open.nick, key.nick);
    });
    if (sender_waiting) return nullptr;
    auto* prompt = new CDownloadPromptDialog(offer, nullptr);
    return prompt->CreateModeless(IDD_DOWNLOAD_PROMPT, nullptr) ? prompt : nullptr;
}

CDownloadPromptDialog::CDownloadPromptDialog(const dcc_offer& offer, CWnd* parent)
    : CSessionBoundDialog(*offer.session, IDD_DOWNLOAD_PROMPT, parent), offer_(offer)
{
    prompt_ = resource_utf8(IDS_DOWNLOAD_PROMPT);
    replace_first(prompt_, "%N%", shown_sender(offer_));
    replace_first(prompt_, "%F%", shown_file_name(offer_));
    // Both lists grow together, which keeps their indexes matching.
    open_prompts().push_back(this);
    open_prompt_keys().push_back(key_of(offer_));
    // An offer arrives while the user may be typing elsewhere: "yes" and Enter
    // meant for the chat must not accept it.
    open_as_prompt(prompt_cause::network);
}

CDownloadPromptDialog::~CDownloadPromptDialog()
{
    auto& prompts = open_prompts();
    const auto at = std::find(prompts.begin(), prompts.end(), this);
    if (at == prompts.end()) return;
    // The key goes first, because its index is worked out from the position in prompts, which the
    // next erase invalidates. For the third prompt the distance is 2, and key 2 is removed.
    open_prompt_keys().erase(open_prompt_keys().begin() + (at - prompts.begin()));
    prompts.erase(at);
}

BOOL CDownloadPromptDialog::OnInitDialog()
{
    CSessionBoundDialog::OnInitDialog();
    return show_prompt();
}

// Worked out from the current client area, so it returns a wider box once the window has been
// widened.
RECT CDownloadPromptDialog::text_box() const
{
    RECT client{};
    GetClientRect(&client);
    return {client.left + text_margin, client.top + text_top, client.right - text_margin, client.top + text_top + text_height};
}

// Fits the window to the text in two steps: it widens for a word too long for the box, then
// measures the wrapped text at the new width and grows in height. Both are limited by the work
// area of the monitor the window is on. The caller must have selected the dialog's font into dc,
// or the measurements are wrong.
void CDownloadPromptDialog::fit_text(HDC dc, const std::wstring& text)
{
    // Set before anything moves: resizing leads to further painting, and that must not fit the
    // text again.
    fitted_ = true;
    const RECT box = text_box();
    RECT measured = box;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, measured_text_format | DT_CALCRECT);

    RECT window{};
    GetWindowRect(&window);
    MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    // How much wider the window can get before it exceeds the work area; 0 if it already does.
    const int room = std::max(0L, (monitor.rcWork.right - monitor.rcWork.left) - (window.right - window.left));
    // A file name 500 pixels wide in a box of 300 asks for 200 more. With room for only 150 it
    // gets 150, and the name breaks over two lines.
    const int widening = std::min<int>(std::max(0L, (measured.right - measured.left) - (box.right - box.left)), room);

    // What is still too wide breaks over more lines: measure again at the width it gets.
    RECT wrapped = box;
    wrapped.right += widening;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &wrapped, prompt_text_format | DT_CALCRECT);
    RECT buttons{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDOK), &buttons);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&buttons), 2);
    // The height between the top of the text and the margin above the buttons. With buttons at 80
    // it is 80 - 10 - 10 = 60, so a text 90 high makes the window 30 taller.
    const int space = buttons.top - text_margin - box.top;
    const int old_height = window.bottom - window.top;
    // The window does not shrink here: the outer maximum holds the old height even where the work
    // area is lower than that.
    const int height = std::max<int>(old_height, std::min<int>(old_height + std::max(0L, (wrapped.bottom - wrapped.top) - space),
                                                               monitor.rcWork.bottom - monitor.rcWork.top));
    const int growth = height - old_height;
    if (widening == 0 && growth == 0) return;

    // Moves the window up just far enough for its lower edge to fit. With a work area ending at
    // 1000 and a height of 200, a top of 900 becomes 800. If it cannot fit, the top edge of the
    // work area wins; left works the same way.
    const int top = std::max(monitor.rcWork.top, std::min<LONG>(window.top, monitor.rcWork.bottom - height));
    const int left = std::max(monitor.rcWork.left, std::min<LONG>(window.left, monitor.rcWork.right - (window.right - window.left + widening)));
    SetWindowPos(nullptr, left, top, window.right - window.left + widening, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // OK and Cancel keep their distance from the right edge and so move both ways, while the
    // ignore button stays at the left and only moves down.
    move_control(m_hWnd, IDOK, widening, growth);
    move_control(m_hWnd, IDCANCEL, widening, growth);
    move_control(m_hWnd, IDC_IGNORE_USER, 0, growth);
    // The whole client area is drawn again, as the text and buttons have new places.
    Invalidate();
}

LRESULT CDownloadPromptDialog::OnPaint(WPARAM, LPARAM)
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(m_hWnd, &paint);
    const HGDIOBJ previous_font = SelectObject(dc, GetFont());
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text = utf8_to_utf16(prompt_);
    // Fitting waits for the first paint because it needs a device context with the dialog's font.
    // The boxes below are read after it, as it may have resized the window and moved the buttons.
    if (!fitted_) fit_text(dc, text);
    RECT box = text_box();
    RECT client{};
    GetClientRect(&client);
    RECT buttons{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDOK), &buttons);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&buttons), 2);
    // Uses all the height down to the buttons, the same space fit_text reckoned with, but no less
    // than the fixed text height.
    box.bottom = std::max(box.bottom, buttons.top - text_margin);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, prompt_text_format);
    // The dialog's font must be out of the device context before EndPaint gives it back.
    SelectObject(dc, previous_font);
    EndPaint(m_hWnd, &paint);
    return 0;
}

// False once the session has ended or the window is destroyed. OnOK asks it after every dialog it
// has shown, since either can happen while one is open.
bool CDownloadPromptDialog::still_asking() const
{
    return !gone() && m_hWnd != nullptr;
}

// Goes round until a path is settled or the user gives up. A refused replacement brings the save
// dialog back with a new proposal; cancelling that dialog declines the offer.
void CDownloadPromptDialog::OnOK()
{
    if (!still_asking()) return;
    std::wstring proposed = utf8_to_utf16(proposed_file_name(offer_));
    for (;;) {
        // A quit that ends the save dialog or a question is no answer: nothing
        // is saved then, whatever the dialog returned.
        const std::optional<std::string> path = ask_save_path(proposed);
        // The session may have ended meanwhile, or the prompt been closed: the
        // prompt has ended with it, and the offer is gone.
        if (!still_asking()) return;
        if (!path) break;
        // New in each round, so that a Yes given for one path does not carry over to the next.
        dcc_replacing replacing;
        const save_answer answer = settle_download_path(*path, replacing, proposed);
        if (!still_asking()) return;
        if (answer == save_answer::decline) break;
        if (answer == save_answer::choose_again) continue;
        // Called before end_now, while the prompt and its offer are still in use.
        get_dialog_shell().core().dcc().receive_file(offer_.address, offer_.port, *path, offer_.size, replacing);
        end_now(IDOK);
        return;
    }
    end_now(IDCANCEL);
}

std::optional<std::string> CDownloadPromptDialog::ask_save_path(const std::wstring& proposed)
{
    const CString filter = resource_text(IDS_ALL_FILES_FILTER);
    // No overwrite prompt: what is in the way is put to the user afterwards, in
    // questions whose answers the prompt sees.
    CFileDialog save(FALSE, nullptr, proposed.c_str(), OFN_HIDEREADONLY, filter.GetString(), this);
    // Has to live until DoModal returns, because lpstrInitialDir only points into it.
    const std::wstring initial_folder = documents_folder();
    if (!initial_folder.empty()) save.m_ofn.lpstrInitialDir = initial_folder.c_str();
    if (save.DoModal() != IDOK) return std::nullopt;
    std::string path = to_utf8(save.GetPathName());
    // Forward slashes are the form the rest of this code expects: the progress window looks for
    // '/' to find the folder.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Finds what stands in the way of path and asks about it, noting each permission in replacing.
// With choose_again it also sets proposed to the name the next save dialog starts with.
CDownloadPromptDialog::save_answer CDownloadPromptDialog::settle_download_path(const std::string& path,
                                                                              dcc_replacing& replacing,
                                                                              std::wstring& proposed)
{
    const dcc_manager& dcc = get_dialog_shell().core().dcc();
    const dcc_download_conflict conflict = dcc.download_conflict(path);
    // Starts as Yes, so a path with nothing in the way passes through to save without a question.
    int answer = IDYES;
    if (conflict == dcc_download_conflict::running) {
        // Two downloads never share a file: this one needs a name of its own.
        const bool seen = ask_about_file(m_hWnd, IDS_DOWNLOAD_ALREADY_RUNNING, path, MB_OK | MB_ICONWARNING) != 0;
        // There is only an OK button, so a real answer is turned into No, which leads back to the
        // save dialog; 0 is left to mean that the box ended unanswered.
        answer = seen ? IDNO : 0;
    } else {
        // Each file in the way is replaced only on the user's own Yes to it.
        const UINT question = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
        if (conflict == dcc_download_conflict::partial_file) {
            // No is the default button, so Enter pressed without thinking replaces nothing.
            answer = ask_about_file(m_hWnd, IDS_REPLACE_PARTIAL_FILE, path + ".part", question);
            replacing.partial_file = answer == IDYES;
        }
        // Reached with Yes only: a No about the partial file spares the user the second question.
        if (answer == IDYES && transfer_file_exists(path)) {
            answer = ask_about_file(m_hWnd, IDS_REPLACE_EXISTING_FILE, path, question);
            replacing.final_file = answer == IDYES;
        }
    }
    if (answer == IDYES) return save_answer::save;
    // A box that a quit ended has no answer.
    if (answer != IDNO) return save_answer::decline;
    // The save dialog again, in the same folder, with a name nothing stands in the way of.
    const std::string free = dcc.free_download_path(path);
    // When no free name is found, the user's own path is proposed again.
    proposed = utf8_to_utf16(shown_path(free.empty() ? path : free));
    return save_answer::choose_again;
}

void CDownloadPromptDialog::OnIgnoreUser()
{
    if (gone()) return;
    // The session is needed for the server's id, so this runs before end_now and only while the
    // prompt is not gone. Ignoring the sender also declines the offer.
    get_dialog_shell().core().ignore_list().add(subject().server().id(), offer_.sender);
    end_now(IDCANCEL);
}

// The progress window.

constinit const fw::message_entry CFileTransferDialog::message_entries[] = {
    fw::on_message<&CFileTransferDialog::OnCreate>(WM_CREATE),
    fw::on_message<&CFileTransferDialog::OnTimer>(WM_TIMER),
    fw::on_message<&CFileTransferDialog::OnDestroy>(WM_DESTROY),
    fw::on_message<&CFileTransferDialog::OnTransferFailed>(transfer_failed_message),
    fw::on_control<&CFileTransferDialog::OnOpen>(BN_CLICKED, IDC_TRANSFER_OPEN),
    fw::on_control<&CFileTransferDialog::OnOpenFolder>(BN_CLICKED, IDC_TRANSFER_OPEN_FOLDER),
};
constinit const fw::message_map CFileTransferDialog::messages{&CDialogBase::messages,
                                                               CFileTransferDialog::message_entries};

// The kind is copied because it is still needed after the transfer has closed and transfer_ is
// null.
CFileTransferDialog::CFileTransferDialog(dcc_transfer& transfer, CWnd* parent)
    : CDialogBase(IDD_FILE_TRANSFER, parent), transfer_(&transfer), kind_(transfer.kind())
{
    transfer_->add_observer(this);
}

CFileTransferDialog::~CFileTransferDialog()
{
    leave_transfer();
}

void CFileTransferDialog::leave_transfer()
{
    // Cleared before the observer is removed, so that closed() and the destructor can both call
    // this. From then on a null transfer_ means that the transfer is over, which the button
    // handlers rely on.
    if (transfer_) std::exchange(transfer_, nullptr)->remove_observer(this);
}

LRESULT CFileTransferDialog::OnCreate(WPARAM wparam, LPARAM lparam)
{
    // A failed creation is passed on before any timer is started.
    if (CDialogBase::OnCreate(wparam, lparam) == -1) return -1;
    timer_ = SetTimer(progress_timer, progress_period_ms);
    return 0;
}

void CFileTransferDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_TRANSFER_FILE, file_);
    DDX_Control(dx, IDC_TRANSFER_PROGRESS, progress_);
}

BOOL CFileTransferDialog::OnInitDialog()
{
    // The base call comes first, since file_ and progress_ are attached in DoDataExchange.
    CDialogBase::OnInitDialog();
    ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, 0);
    // The range matches the percentages transfer_percent returns.
    progress_.SetRange32(0, 100);
    progress_.SetPos(0);
    if (kind_ == dcc_transfer_kind::send) {
        SetWindowText(resource_text(IDS_UPLOAD_FILE));
        ::ShowWindow(GetDlgItem(IDC_TRANSFER_OPEN), SW_HIDE);
        ::ShowWindow(GetDlgItem(IDC_TRANSFER_OPEN_FOLDER), SW_HIDE);
    }
    // A transfer that started before the window existed.
    if (transfer_ && !transfer_->path().empty()) started(*transfer_);
    return TRUE;
}

LRESULT CFileTransferDialog::OnTimer(WPARAM id, LPARAM)
{
    // The bar is polled here rather than moved with each block of data. Once the transfer has
    // closed, a late tick changes nothing.
    if (id == progress_timer && transfer_) progress_.SetPos(transfer_percent(transfer_->bytes_done(), transfer_->size()));
    return 0;
}

LRESULT CFileTransferDialog::OnDestroy(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    // timer_ is zeroed as it is killed, so a timer already stopped by closed() is not killed
    // twice.
    if (timer_) KillTimer(std::exchange(timer_, 0));
    return result;
}

// May run before the window exists. The path and texts are then only stored, and OnInitDialog
// calls it again to show them.
void CFileTransferDialog::started(dcc_transfer& t)
{
    path_ = t.path();
    file_text_ = to_cstring(shown_path(path_));
    std::string size = resource_utf8(IDS_FILE_SIZE_BYTES);
    replace_first(size, "%S%", std::to_string(t.size()));
    size_text_ = to_cstring(size);
    if (!m_hWnd) return;
    show_file();
}

void CFileTransferDialog::show_file()
{
    file_.SetWindowText(file_text_);
    const int end = file_text_.GetLength();
    // With the caret at the end, a path too long for the field shows its last part, the file name.
    file_.SetSel(end, end);
    SetDlgItemText(IDC_TRANSFER_SIZE, size_text_);
}

// Success is judged by the byte count alone: anything but the full size is a failure. An upload
// that is complete ends the window at once; a download keeps it open, with OK in place of Cancel
// and the open buttons enabled.
void CFileTransferDialog::closed(dcc_transfer& t)
{
    leave_transfer();
    if (t.bytes_done() != t.size()) {
        // The text is made now, while t can be read; the posted message carries only the
        // direction. Posting lets this notification return before the message box opens.
        failure_reason_ = transfer_failure_reason(t);
        PostMessage(transfer_failed_message, kind_ == dcc_transfer_kind::send ? 1 : 0);
        return;
    }
    if (kind_ == dcc_transfer_kind::send) {
        end_now(IDOK);
        return;
    }
    // Set by hand, because the timer that moved the bar stops here and may have last shown less.
    progress_.SetPos(100);
    if (timer_) KillTimer(std::exchange(timer_, 0));
    const HWND cancel = GetDlgItem(IDCANCEL);
    // Asked before Cancel is hidden, while the answer still reflects what the user was on.
    const bool cancel_focused = ::GetFocus() == cancel;
    ::ShowWindow(cancel, SW_HIDE);
    ::ShowWindow(GetDlgItem(IDOK), SW_SHOW);
    ::EnableWindow(GetDlgItem(IDC_TRANSFER_OPEN), TRUE);
    ::EnableWindow(GetDlgItem(IDC_TRANSFER_OPEN_FOLDER), TRUE);
    // The button that takes Cancel's place takes its focus too.
    if (cancel_focused) GotoDlgCtrl(GetDlgItem(IDOK));
}

LRESULT CFileTransferDialog::OnTransferFailed(WPARAM sending, LPARAM)
{
    // A local copy, because the warning is shown after end_now, when the dialog's members must no
    // longer be relied on.
    const CString reason = failure_reason_;
    end_now(IDCANCEL);
    show_warning(sending ? IDS_UPLOAD_FAILED : IDS_FILE_TRANSFER, reason);
    return 0;
}

void CFileTransferDialog::OnOK()
{
    // While the transfer runs, Enter must not close its window.
    if (transfer_) return;
    end_now(IDOK);
}

void CFileTransferDialog::OnCancel()
{
    // The transfer's close comes back through closed(), which ends the window.
    if (transfer_) {
        transfer_->close();
        return;
    }
    end_now(IDCANCEL);
}

// Returns false only when the user declines the question about a file that can run code. The
// outcome of the shell call is not looked at, so a failed opening still returns true. Folders are
// opened without a question.
bool CFileTransferDialog::open_with_shell(const std::string& path, bool is_file)
{
    if (is_file && is_dangerous_file(path)) {
        std::string question = resource_utf8(IDS_OPEN_DANGEROUS_FILE);
        const std::size_t name_at = path.rfind('/');
        // The question names the file without its folder.
        replace_first(question, "%F%", path.substr(name_at == std::string::npos ? 0 : name_at + 1));
        const std::wstring text = utf8_to_utf16(question);
        if (fw::message_box(m_hWnd, text.c_str(), AfxGetAppName(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return false;
    }
    const std::wstring target = utf8_to_utf16(path);
    fw::shell_execute(m_hWnd, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
}

void CFileTransferDialog::OnOpen()
{
    if (transfer_) return;
    // After a No the window stays, so the folder can still be opened instead.
    if (open_with_shell(path_, true)) end_now(IDOK);
}

void CFileTransferDialog::OnOpenFolder()
{
    if (transfer_) return;
    const std::string& path = path_;
    const std::size_t slash = path.rfind('/');
    // A path without a folder opens as the file itself, with the same question.
    const bool opens_file = slash == std::string::npos;
    // "C:/Docs/a.zip" opens "C:/Docs", while a bare "a.zip" is passed on whole and treated as a
    // file.
    if (open_with_shell(opens_file ? path : path.substr(0, slash), opens_file)) end_now(IDOK);
}
