#pragma once
// Where the dialog tests and the dialog gallery run the dialogs: an
// application object whose profile is a registry key of the run's own, a main
// window to own the dialogs, message boxes answered and recorded, the
// framework's warnings recorded (a data exchange that names a control the
// template lacks is one), and a fake of the application shell with a real
// client core and real lists.

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appearance/image_lists.h"
#include "appearance/theme_manager.h"
#include "appearance/window_settings_table.h"
#include "dialogs/dialog_font.h"
#include "dialogs/dialog_shell.h"
#include "framework/frame_wnd.h"
#include "framework/property_sheet.h"
#include "framework/ui_hooks.h"
#include "framework/win_app.h"
#include "irc/server_list.h"
#include "client/client_core.h"
#include "model/settings.h"
#include "services/favourite_list.h"
#include "services/keyword_list.h"

namespace test_support {
class scripted_peer;
}
class session;

namespace dialog_test {

// The shell the dialogs see: what they change is kept, what they ask for is
// counted, and the stored files the core could not write are recorded.
class fake_shell final : public dialog_shell, private client_core_observer {
public:
    fake_shell();
    ~fake_shell();
    fake_shell(const fake_shell&) = delete;
    fake_shell& operator=(const fake_shell&) = delete;

    client_core& core() override { return core_; }
    settings& live_settings() override { return live; }
    void save_settings(const settings& options) override;
    std::string default_log_folder() override { return log_folder_default; }
    void update_all_views() override { ++view_updates; }
    theme_manager& themes() override { return themes_; }
    image_lists& images() override { return images_; }
    window_settings_table& window_settings() override { return window_table; }
    void save_window_settings() override;
    keyword_list& keywords() override { return keywords_; }
    favourite_list& favourites() override { return favourites_; }
    void queue_warning(const std::string& text, unsigned caption_id) override;
    void update_flood_timer() override { ++flood_timer_updates; }
    void keyboard_left_by_network() override { ++keyboard_left; }
    bool user_may_be_typing() override { return typing; }

    settings live;
    std::vector<settings> saves;
    // Also runs at every save (the registry store of a test).
    std::function<void(const settings&)> on_save;
    std::string log_folder_default = "C:\\default logs";
    int view_updates = 0;
    int flood_timer_updates = 0;
    int keyboard_left = 0;  // prompts the user typed in that the network ended
    // What user_may_be_typing answers: the prompts the network opens wait.
    bool typing = true;
    std::vector<std::string> warnings;
    window_settings_table window_table;
    // "<file name> held" or "<file name> failed", one per action whose change did
    // not reach its files, followed by " +<name>" for each other file the action
    // kept back, in name order.
    std::vector<std::string> unsaved;

private:
    void save_failed(const unsaved_file& file) override;

    client_core core_;
    theme_manager themes_;
    image_lists images_{themes_};
    keyword_list keywords_;
    favourite_list favourites_{core_.identities(), core_.stored_files()};
};

struct shown_box {
    std::wstring text;
    UINT type;
};

// The surroundings of one test or one gallery run, for the object's lifetime.
class environment {
public:
    // registry_key: the profile's key under HKCU\Software, deleted before and
    // after. font_reader: the substitute of the dialog font (a test's own; the
    // gallery reads the system's).
    explicit environment(std::wstring registry_key = L"Quillmere Dialog Tests",
                         dialog_font_substitution::reader font_reader = [] { return std::wstring(L"Tahoma"); });
    ~environment();
    environment(const environment&) = delete;
    environment& operator=(const environment&) = delete;

    CWinApp& app() { return app_; }
    CFrameWnd& main() { return *main_; }

    fake_shell shell;
    std::vector<shown_box> boxes;
    // Answers every message box (IDOK when unset).
    std::function<int(const shown_box&)> answer_box;
    std::vector<std::wstring> warnings;

private:
    fw::ui_hooks answering_hooks();
    void delete_profile() const;

    std::wstring registry_key_;
    CWinApp app_;
    fw::scoped_ui_hooks hooks_;
    fw::warning_sink previous_sink_;
    std::optional<scoped_dialog_shell> shell_registration_;
    scoped_dialog_font_substitution font_;
    CFrameWnd* main_ = nullptr;
};

// Ann (server group "Net", server "Peer") connects to the scripted peer,
// which starts playing its script; null when the connection is refused.
session* connect_to_peer(client_core& core, test_support::scripted_peer& peer);

// A session of "Ann" (server group "Net") to the scripted peer, registered
// and in #tea: the peer first welcomes the client and joins it to #tea, then
// plays what `more` adds. Null when #tea did not come.
session* join_tea(client_core& core, test_support::scripted_peer& peer,
                  const std::function<void(test_support::scripted_peer&)>& more = {});
// Sends the line (a PING the peer's script waits for) as the session's own message.
void send_cue(session& s, const std::string& line);
// The lines (without CR LF) as the server's next bytes, handed to the session in
// reads of 64 KiB as the socket layer does.
void serve_lines(session& s, const std::vector<std::string>& lines);
// A server of the server list, at 127.0.0.1:6667.
void add_server(client_core& core, const std::string& group, const std::string& name);
// An identity of the list (its nick and last server); also the default when asked.
void add_identity(client_core& core, const std::string& nick, const server_id& last_server, bool make_default);

// Every session closes at once (a session's quit may end others first).
void close_sessions(client_core& core);

// Pumps the thread's messages until none is waiting.
void pump_messages();
// Pumps through the framework (as the program's loop does: dialog keys reach
// the dialogs), running each_pass first in every pass, until the condition
// holds or the time is up.
bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                const std::function<void()>& each_pass);

// The controls a dialog's Tab key visits, in order, from its first tab stop
// (into child dialogs such as a sheet's page).
std::vector<HWND> tab_stops(HWND dialog);
// Their control ids.
std::vector<int> tab_order(HWND dialog);

// Where the page made from that template stands in the sheet; -1 when none is.
// Tests name pages by template, so a page added in front moves nothing.
int page_index(const CPropertySheet& sheet, UINT template_id);

// Types the text into an edit as a user would: the whole text replaced, one
// change notification.
void type_text(HWND dialog, int id, const wchar_t* text);
// Clicks a check box, radio button or push button as a user would.
void click(HWND dialog, int id);
std::wstring text_of(HWND window);
std::wstring item_text(HWND dialog, int id);

}  // namespace dialog_test
