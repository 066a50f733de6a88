/*
 * Runs the program inside a test, with its profile redirected and its questions answered by the
 * test. A scoped_profile comes first: it clears the program's registry key and points the user's
 * AppData elsewhere until it is destroyed. A test_app then starts the program without entering its
 * message loop, so the test drives it through pump_until and ends it once. Message boxes are
 * recorded and answered through hooks, and with_dialogs swaps the modal dialogs for steps chosen
 * by their template.
 */
#include "app/app_test_support.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "framework/cmd_target.h"
#include "framework/module_state.h"
#include "framework/wnd.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "res/dialogs_ids.h"

namespace app_test {

namespace {

constexpr wchar_t shell_folders_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr wchar_t app_data_value[] = L"AppData";

// The hook keeps a reference to the application, which must outlive its use. A box is recorded
// before it is answered, so answer_box sees the recorded one; without answer_box the answer is
// IDNO. Null texts are recorded as empty.
fw::ui_hooks recording_hooks(test_app& app)
{
    fw::ui_hooks hooks;
    hooks.message_box = [&app](HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
        app.boxes.push_back({text ? text : L"", caption ? caption : L"", type});
        return app.answer_box ? app.answer_box(app.boxes.back()) : IDNO;
    };
    return hooks;
}

}  // namespace

// The old AppData value is read before it is overwritten, and kept only if there was one, which
// tells the destructor whether to write it back or delete it.
scoped_profile::scoped_profile()
{
    delete_program_key();
    const auto folders = fw::registry_key::create(HKEY_CURRENT_USER, shell_folders_key);
    std::array<wchar_t, 1024> value{};
    // The registry counts bytes, not characters: 1024 characters are 2048 bytes. The buffer starts
    // zeroed, so a shorter value stored without its terminator still ends properly.
    DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(folders.get(), app_data_value, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()),
                         &size) == ERROR_SUCCESS)
        saved_app_data_ = value.data();
    point_app_data_at(app_data());
}

void scoped_profile::point_app_data_at(const std::wstring& folder) const
{
    const auto folders = fw::registry_key::create(HKEY_CURRENT_USER, shell_folders_key);
    // The size includes the terminator: a folder of 4 characters is written as (4 + 1) * 2 = 10
    // bytes.
    RegSetValueExW(folders.get(), app_data_value, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
}

scoped_profile::~scoped_profile()
{
    const auto folders = fw::registry_key::create(HKEY_CURRENT_USER, shell_folders_key);
    if (saved_app_data_)
        RegSetValueExW(folders.get(), app_data_value, 0, REG_EXPAND_SZ,
                       reinterpret_cast<const BYTE*>(saved_app_data_->c_str()),
                       static_cast<DWORD>((saved_app_data_->size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(folders.get(), app_data_value);
    delete_program_key();
}

// Removes the whole tree from the current user's registry, including settings that were there
// before the test.
void delete_program_key()
{
    const auto software = fw::registry_key::open(HKEY_CURRENT_USER, L"Software", KEY_ALL_ACCESS);
    software.delete_tree(L"Ombrix Software");
}

// Sorted, because the registry promises no order for its values. Without the key the list is
// empty.
std::vector<std::wstring> settings_values()
{
    std::vector<std::wstring> names;
    const auto key = fw::registry_key::open(HKEY_CURRENT_USER, settings_key);
    if (!key) return names;
    for (DWORD index = 0;; ++index) {
        std::array<wchar_t, 256> name{};
        // Goes in as the room in the buffer and comes back as the name's length without its
        // terminator, so it is set anew for each value.
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumValueW(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name.data(), length);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void write_setting(const wchar_t* name, const wchar_t* text)
{
    fw::registry_key::create(HKEY_CURRENT_USER, settings_key).write_string(name, text);
}

void write_setting(const wchar_t* name, DWORD value)
{
    fw::registry_key::create(HKEY_CURRENT_USER, settings_key).write_dword(name, value);
}

// Binary, so line ends stay as they are in the file. A file that cannot be opened reads as an
// empty string.
std::string read_file(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::wstring& path, const std::string& content)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out << content;
}

// True for a folder as well; folder_exists tells the two apart.
bool file_exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool folder_exists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Keeps the last backslash, so a file name can be appended directly: "C:\bin\app.exe" gives
// "C:\bin\".
std::wstring program_folder()
{
    std::array<wchar_t, MAX_PATH> path{};
    GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::wstring folder = path.data();
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The hooks get a reference to an object still under construction, but use it only when a box
// opens.
test_app::test_app() : hooks_(recording_hooks(*this))
{
    m_hInstance = GetModuleHandleW(nullptr);
    m_lpCmdLine = L"";
}

// Ending here, while this class is still whole, lets its own ExitInstance run and be counted.
test_app::~test_app()
{
    end();
}

BOOL test_app::start(int show)
{
    m_nCmdShow = show;
    return InitInstance();
}

// Only the first call does anything; later ones, such as the destructor's, return 0.
int test_app::end()
{
    if (ended_) return 0;
    ended_ = true;
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->DestroyWindow();
    m_pMainWnd = nullptr;
    MSG quit;
    // A WM_QUIT left in the queue would end a message loop of the next test.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Skipped when ExitInstance has already run, so that it does not run twice.
    const int result = exits == 0 ? ExitInstance() : 0;
    // The next test starts with the program's own resources.
    AfxSetResourceHandle(GetModuleHandleW(nullptr));
    return result;
}

int test_app::ExitInstance()
{
    ++exits;
    return CQuillmereApp::ExitInstance();
}

bool test_app::edit_window_appearance(CWnd*, appearance& look)
{
    return window_appearance && window_appearance(look);
}

bool test_app::poll_network()
{
    return network_pass ? network_pass() : CQuillmereApp::poll_network();
}

std::uint64_t test_app::milliseconds_now() const { return clock ? clock() : CQuillmereApp::milliseconds_now(); }

// With language_dialog set, the program's own question runs and the test answers its dialog.
// Otherwise the preset language is taken, or the question counts as declined and the argument
// stays untouched. Each call is counted.
bool test_app::choose_language(std::wstring& chosen)
{
    ++language_questions;
    if (language_dialog) {
        fw::ui_hooks hooks = fw::current_ui_hooks();
        hooks.modal_dialog = language_dialog;
        const fw::scoped_ui_hooks answering(std::move(hooks));
        return CQuillmereApp::choose_language(chosen);
    }
    if (!language) return false;
    chosen = *language;
    return true;
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0. The real steady clock is used, not the test's own.
bool pump_until(test_app& app, const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        app.OnIdle(0);
        Sleep(1);
    }
    return true;
}

server loopback_server(std::string group, std::string name, std::uint16_t port)
{
    server entry;
    entry.server_group = std::move(group);
    entry.server_name = std::move(name);
    entry.host = "127.0.0.1";
    entry.port_ranges = {{port, port}};
    return entry;
}

// The session belongs to the manager, and the newest is taken to be the last in its list. Null
// when connecting was refused.
session* connect_to(test_app& app, std::uint16_t port)
{
    const server entry = loopback_server("Test", "Peer", port);
    identity id;
    id.nick = "Ann";
    if (!app.core().sessions().connect(entry, id, "")) return nullptr;
    return app.core().sessions().sessions().back().get();
}

// Starts from the given state, so whatever the update handler does not set comes back as it was.
command_state command_update(CCmdTarget& target, UINT id, BOOL disable_if_no_handler, command_state before)
{
    struct probe : CCmdUI {
        void Enable(BOOL on) override { state.enabled = on != FALSE; }
        void SetCheck(int check) override { state.checked = check; }
        command_state state;
    } ui;
    ui.state = before;
    ui.m_nID = id;
    ui.DoUpdate(&target, disable_if_no_handler);
    return ui.state;
}

// Replaces the clipboard's content and the view's selection. The text is copied out before the
// clipboard is closed, as the data belongs to the clipboard.
std::wstring copied_text(HWND text_view)
{
    SendMessageW(text_view, EM_SETSEL, 0, -1);
    SendMessageW(text_view, WM_COPY, 0, 0);
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* copied = static_cast<const wchar_t*>(GlobalLock(data))) text = copied;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// A step may open a further dialog, whose step then runs inside the first. A dialog without a step
// is cancelled at once. SendMessage returns after all of them, so the references to the steps stay
// valid.
void with_dialogs(test_app& app, UINT command, const std::map<UINT, std::function<void(CWnd&)>>& steps)
{
    fw::ui_hooks hooks = fw::current_ui_hooks();
    hooks.modal_dialog = [&steps](CWnd& dialog, UINT template_id) -> INT_PTR {
        const auto step = steps.find(template_id);
        if (step != steps.end()) step->second(dialog);
        return IDCANCEL;
    };
    const fw::scoped_ui_hooks driving(std::move(hooks));
    app.m_pMainWnd->SendMessage(WM_COMMAND, command);
}

// Sends what a clicked button would send to its parent, without checking that the button is
// enabled.
void press(CWnd& dialog, int id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
}

void set_text(CWnd& dialog, int id, const wchar_t* text)
{
    SetDlgItemTextW(dialog.GetSafeHwnd(), id, text);
}

// The editor opens from within the manager's step, when New is pressed there, so both steps must
// be in place before the command is sent.
void new_through(test_app& app, UINT command, UINT manager, UINT editor, const std::function<void(CWnd&)>& fill)
{
    with_dialogs(app, command,
                 {{manager, [](CWnd& dialog) { press(dialog, IDC_NEW); }},
                  {editor, [&fill](CWnd& dialog) {
                       fill(dialog);
                       press(dialog, IDOK);
                   }}});
}

}  // namespace app_test
