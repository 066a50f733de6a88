/*
 * Builds the surroundings in which dialogs run without a user, and the helpers that drive them. An
 * environment installs its message box hook, font substitute, warning sink and shell before it
 * creates the main window, and its destructor takes the window down first, while those are still
 * in place. What dialogs do meanwhile collects in the environment's and the fake shell's public
 * members for tests to compare. The session helpers work on the shell's real client core against a
 * scripted peer, and the remaining ones pump messages, operate controls and read them back.
 */
#include "dialog_harness.h"

#include <utility>

#include <algorithm>

#include "appearance/appearances_file.h"
#include "foundation/net/buffer.h"
#include "framework/registry_key.h"
#include "framework/win_thread.h"
#include "irc/chat_target.h"
#include "irc/irc_message.h"
#include "irc/server_list.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "model/identity_list.h"
#include "support/poll_until.h"
#include "support/scripted_peer.h"

namespace dialog_test {

fake_shell::fake_shell()
{
    // The observer base is private, so the conversion has to be made inside the class.
    core_.add_observer(static_cast<client_core_observer*>(this));
}

fake_shell::~fake_shell()
{
    // Unregisters while the object is still whole; core_ is a member and is destroyed only after
    // this body.
    core_.remove_observer(static_cast<client_core_observer*>(this));
}

void fake_shell::save_failed(const unsaved_file& file)
{
    std::string report = file.name + (file.reason == unsaved_file::reason_type::held ? " held" : " failed");
    std::vector<std::string> kept_back = file.kept_back;
    // Sorted so that the report does not depend on the core's order: "a.xml" held with "c.xml" and
    // "b.xml" kept back reads "a.xml held +b.xml +c.xml".
    std::sort(kept_back.begin(), kept_back.end());
    for (const std::string& name : kept_back) report += " +" + name;
    unsaved.push_back(report);
}

void fake_shell::save_window_settings()
{
    core_.stored_files().save(appearances_file_name,
                              [this](const std::string& folder) { return save_appearances_xml(folder, window_table); });
}

void fake_shell::save_settings(const settings& options)
{
    saves.push_back(options);
    // Runs after the copy is recorded, so the callback already finds these options at the end of
    // saves.
    if (on_save) on_save(options);
}

void fake_shell::queue_warning(const std::string& text, unsigned caption_id)
{
    warnings.push_back(text + " (" + std::to_string(caption_id) + ")");
}

// The hooks capture this during construction, which works because boxes and answer_box are
// declared before hooks_ and so exist already.
environment::environment(std::wstring registry_key, dialog_font_substitution::reader font_reader)
    : registry_key_(std::move(registry_key)), hooks_(answering_hooks()), font_(std::move(font_reader))
{
    // Clears what an interrupted earlier run may have left, so that each run starts from an empty
    // profile.
    delete_profile();
    app_.SetRegistryKey(registry_key_.c_str());
    previous_sink_ = fw::set_warning_sink([this](std::wstring_view text) { warnings.emplace_back(text); });
    shell_registration_.emplace(shell);

    main_ = new CFrameWnd;
    if (main_->Create(nullptr, L"Quillmere")) {
        app_.m_pMainWnd = main_;
        main_->ShowWindow(SW_SHOWNORMAL);
    } else {
        main_ = nullptr;   // it deleted itself
    }
}

environment::~environment()
{
    // The frame deletes itself with its window, so there is no delete here. It goes first because
    // closing it may still need the shell, the hooks and the warning sink.
    if (main_ && main_->GetSafeHwnd()) main_->DestroyWindow();
    app_.m_pMainWnd = nullptr;
    // The end of the main window posted the end of the message loop.
    MSG quit;
    // A WM_QUIT left in the thread's queue would end the pumping of the next environment at once.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    shell_registration_.reset();
    // The sink captures this, so the earlier one is put back before the warnings vector is
    // destroyed.
    fw::set_warning_sink(std::move(previous_sink_));
    delete_profile();
}

fw::ui_hooks environment::answering_hooks()
{
    fw::ui_hooks hooks;
    hooks.message_box = [this](HWND, const wchar_t* text, const wchar_t*, UINT type) {
        // Recorded before it is answered, so an answer function that looks at boxes finds the
        // current box last.
        boxes.push_back({text ? text : L"", type});
        return answer_box ? answer_box(boxes.back()) : IDOK;
    };
    return hooks;
}

void environment::delete_profile() const
{
    const auto software = fw::registry_key::open(HKEY_CURRENT_USER, L"Software", KEY_ALL_ACCESS);
    if (software) software.delete_tree(registry_key_.c_str());
}

session* connect_to_peer(client_core& core, test_support::scripted_peer& peer)
{
    peer.start();
    server entry;
    entry.server_group = "Net";
    entry.server_name = "Peer";
    entry.host = "127.0.0.1";
    entry.port_ranges = {{peer.port(), peer.port()}};
    identity ann;
    ann.nick = "Ann";
    if (!core.sessions().connect(entry, ann, "")) return nullptr;
    return core.sessions().sessions().back().get();
}

session* join_tea(client_core& core, test_support::scripted_peer& peer,
                  const std::function<void(test_support::scripted_peer&)>& more)
{
    // The script is complete before connect_to_peer starts the peer. On a timeout the result is
    // null, but the session stays in the core.
    peer.expect("USER").send_line(":peer.test 001 Ann :Welcome").send_line(":Ann!a@h JOIN #tea");
    if (more) more(peer);
    session* s = connect_to_peer(core, peer);
    if (!s) return nullptr;
    const bool joined = test_support::poll_until(core.sockets(), [&] { return s->find_target("#tea") != nullptr; });
    return joined ? s : nullptr;
}

void send_cue(session& s, const std::string& line)
{
    irc_message cue(0, message_origin::local);
    cue.parse_line(line);
    s.send(cue);
}

void serve_lines(session& s, const std::vector<std::string>& lines)
{
    std::string bytes;
    const auto hand_over = [&] {
        buffer read(bytes);
        s.received(s.server_connection(), &read);
        bytes.clear();
    };
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
        // Lines are never split, so a read can exceed 64 KiB by part of a line: 65,530 bytes plus
        // a 102-byte line go out together as 65,632.
        if (bytes.size() >= 64 * 1024) hand_over();
    }
    if (!bytes.empty()) hand_over();
}

void add_server(client_core& core, const std::string& group, const std::string& name)
{
    server entry;
    entry.server_group = group;
    entry.server_name = name;
    entry.host = "127.0.0.1";
    entry.port_ranges = {{6667, 6667}};
    core.servers().push_back(entry);
}

void add_identity(client_core& core, const std::string& nick, const server_id& last_server, bool make_default)
{
    identity values;
    values.nick = nick;
    values.name = nick;
    values.email = nick + "@example.org";
    values.last_server_used = last_server;
    core.identities().add(values);
    if (make_default) core.set_default_identity(values);
}

void close_sessions(client_core& core)
{
    std::vector<session*> open;
    // Works from a copy of the pointers because quitting changes the core's list. Each pointer is
    // looked up again before use, since an earlier quit may have destroyed that session.
    for (const auto& s : core.sessions().sessions()) open.push_back(s.get());
    for (session* s : open) {
        const auto& left = core.sessions().sessions();
        if (std::any_of(left.begin(), left.end(), [s](const auto& held) { return held.get() == s; })) s->quit(false);
    }
}

bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                const std::function<void()>& each_pass)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    MSG message;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (each_pass) each_pass();
        // The message is only peeked at, because fw::pump_message takes it from the queue itself.
        // The deadline is checked between passes, so a long handler can overrun it.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE))
            if (!fw::pump_message(message)) {
                // Posts the quit again so that an enclosing loop sees it too, then reports whether
                // the condition holds by now.
                PostQuitMessage(static_cast<int>(message.wParam));
                return condition();
            }
        Sleep(1);
    }
    return true;
}

void pump_messages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        // Dispatches directly, without the framework's dialog key handling; use pump_until where
        // Tab, Enter or Escape must work.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::vector<HWND> tab_stops(HWND dialog)
{
    std::vector<HWND> controls;
    const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    for (HWND control = first; control;) {
        controls.push_back(control);
        control = GetNextDlgTabItem(dialog, control, FALSE);
        // GetNextDlgTabItem wraps around, so coming back to the first stop ends the walk; a dialog
        // with a single stop yields just that one.
        if (control == first) break;
    }
    return controls;
}

std::vector<int> tab_order(HWND dialog)
{
    std::vector<int> ids;
    for (const HWND control : tab_stops(dialog)) ids.push_back(GetDlgCtrlID(control));
    return ids;
}

int page_index(const CPropertySheet& sheet, UINT template_id)
{
    for (int index = 0; index < sheet.GetPageCount(); ++index)
        if (sheet.GetPage(index)->m_psp.pszTemplate == MAKEINTRESOURCEW(template_id)) return index;
    return -1;
}

void type_text(HWND dialog, int id, const wchar_t* text)
{
    SetDlgItemTextW(dialog, id, text);
}

void click(HWND dialog, int id)
{
    SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0);
}

std::wstring text_of(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The buffer has one place more than the length for the terminator, and the resize cuts it to
    // what was copied: "abc" needs 4 and ends as 3.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring item_text(HWND dialog, int id)
{
    return text_of(GetDlgItem(dialog, id));
}

}  // namespace dialog_test
