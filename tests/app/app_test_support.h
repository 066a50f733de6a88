#pragma once
// The application tests' surroundings: a profile of their own (the program's
// registry key emptied, the per-user application-data folder pointed at a
// temporary folder) and an application object whose language question and
// message boxes the test answers.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/quillmere_app.h"
#include "framework/registry_key.h"
#include "framework/ui_hooks.h"
#include "irc/server_list.h"
#include "support/temp_folder.h"
#include "support/patience.h"

class CCmdTarget;
class session;

namespace app_test {

inline constexpr wchar_t program_key[] = L"Software\\Ombrix Software\\Quillmere";
inline constexpr wchar_t settings_key[] = L"Software\\Ombrix Software\\Quillmere\\Settings";

// For its lifetime: no program key, and the application-data folder inside a
// temporary folder. Both are put back afterwards.
class scoped_profile {
public:
    scoped_profile();
    ~scoped_profile();
    scoped_profile(const scoped_profile&) = delete;
    scoped_profile& operator=(const scoped_profile&) = delete;

    const std::wstring& root() const { return temp_.path(); }
    std::wstring app_data() const { return temp_.path() + L"AppData"; }
    // The program's data folder, ending with a backslash.
    std::wstring data_folder() const { return app_data() + L"\\Ombrix Software\\Quillmere\\"; }
    // Points the application-data folder elsewhere for the rest of the profile's life.
    void point_app_data_at(const std::wstring& folder) const;

private:
    temp_folder temp_;
    std::optional<std::wstring> saved_app_data_;
};

void delete_program_key();
// The names of the values of the "Settings" section, sorted; empty when there is none.
std::vector<std::wstring> settings_values();
void write_setting(const wchar_t* name, const wchar_t* text);
void write_setting(const wchar_t* name, DWORD value);

std::string read_file(const std::wstring& path);
void write_file(const std::wstring& path, const std::string& content);
bool file_exists(const std::wstring& path);
bool folder_exists(const std::wstring& path);
// The folder of the test program, ending with a backslash.
std::wstring program_folder();

struct shown_box {
    std::wstring text;
    std::wstring caption;
    UINT type;
};

// The application of a test: the language question answers `language`
// (nothing: cancel), and every message box is recorded and answered by
// `answer_box` (IDNO when unset).
class test_app : public CQuillmereApp {
public:
    test_app();
    ~test_app() override;

    // InitInstance with the show command given; the main window stays until end().
    BOOL start(int show = SW_SHOWNORMAL);
    // Destroys what is left of the main window and runs ExitInstance unless
    // the message loop ran it.
    int end();
    int ExitInstance() override;

    std::optional<std::wstring> language = std::wstring(L"English (U.K.)");
    // When set, the language question is the program's own dialog, run by this
    // in place of its modal loop (fw::ui_hooks::modal_dialog); `language` is
    // not used then.
    std::function<INT_PTR(CWnd& dialog, UINT template_id)> language_dialog;
    int language_questions = 0;
    std::vector<shown_box> boxes;
    std::function<int(const shown_box&)> answer_box;
    int exits = 0;
    // Answers the editor of a window's own look in place of its dialog: edits
    // the look and returns true for OK; unset, the editor is cancelled.
    std::function<bool(appearance& look)> window_appearance;
    // When set, the sockets' part of each network pass: what it returns says
    // whether the pass ended on its budget with the network still busy.
    std::function<bool()> network_pass;
    // When set, the clock that paces the windows the network opens.
    std::function<std::uint64_t()> clock;

protected:
    bool choose_language(std::wstring& chosen) override;
    bool edit_window_appearance(CWnd* parent, appearance& look) override;
    bool poll_network() override;
    std::uint64_t milliseconds_now() const override;

private:
    fw::scoped_ui_hooks hooks_;
    bool ended_ = false;
};

// Drives the network and the messages as the program does until the condition
// holds or the time is up.
bool pump_until(test_app& app, const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = test_support::patience);

// A server entry for a peer on this machine's loopback at port.
server loopback_server(std::string group, std::string name, std::uint16_t port);

// A new session of the application's core to 127.0.0.1:port, as "Ann" of the
// server group "Test"; null when no connection started.
session* connect_to(test_app& app, std::uint16_t port);

struct command_state {
    bool enabled = false;
    int checked = 0;
};

// What the update handler of a command says, as a menu item would show it: an
// item that no handler touches keeps what it had before.
command_state command_update(CCmdTarget& target, UINT id, BOOL disable_if_no_handler = FALSE,
                             command_state before = {});

// A text view control's whole text, read as the user would: select all and copy.
std::wstring copied_text(HWND text_view);

// Runs the command with the modal dialogs it opens driven by the steps for
// their templates (the options sheet is template 0); a dialog without a step is
// cancelled.
void with_dialogs(test_app& app, UINT command, const std::map<UINT, std::function<void(CWnd&)>>& steps);
// A button of the dialog pressed, as its click tells the dialog.
void press(CWnd& dialog, int id);
void set_text(CWnd& dialog, int id, const wchar_t* text);
// A manager's New, with the editor filled by `fill` and closed with OK.
void new_through(test_app& app, UINT command, UINT manager, UINT editor, const std::function<void(CWnd&)>& fill);

}  // namespace app_test
