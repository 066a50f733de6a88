#pragma once
// CQuillmereApp: the program's one application object. It owns the client core,
// the options, the themes, the per-window settings and the keyword list, starts
// the program (InitInstance), serves the network and the timers from the idle
// loop, quits in order (every online session says QUIT, at most 10 seconds) and
// saves the options and the per-window settings at the end (ExitInstance), but
// only after a start-up that finished.
//
// app/main.cpp holds the program's instance; tests make their own. Everything
// reaches the one that exists through get_app().

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/output_batch.h"
#include "app/slow_step_pacer.h"
#include "app/app_dialog_shell.h"
#include "app/waiting_windows.h"
#include "app/windowless_targets.h"
#include "appearance/image_lists.h"
#include "appearance/theme_manager.h"
#include "appearance/window_settings_table.h"
#include "dialogs/dcc_transfer_ui.h"
#include "foundation/desktop.h"
#include "foundation/timer.h"
#include "framework/win_app.h"
#include "irc/flood_timer.h"
#include "irc/server_list.h"
#include "client/client_core.h"
#include "client/client_core_observer.h"
#include "model/notify_monitor.h"
#include "services/favourite_list.h"
#include "services/favourite_opener.h"
#include "services/favourites_menu.h"
#include "model/settings.h"
#include "model/stored_list_content.h"
#include "services/keyword_list.h"

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CMainFrame;
class CWnd;
class CQuillmereApp;
class CQuillmereDoc;
class CCmdUI;
class chat_target;
class session;
class window_observer;

// Fires once, 10 seconds after the first quit request: the sessions that have
// not said goodbye by then are not waited for.
class quit_timer final : public timer {
public:
    quit_timer(timer_list& list, CQuillmereApp& app);
    void on_timer() override;

private:
    CQuillmereApp& app_;
};

class CQuillmereApp : public CWinApp, public client_core_observer, private window_maker {
public:
    CQuillmereApp();
    CQuillmereApp(const CQuillmereApp&) = delete;
    CQuillmereApp& operator=(const CQuillmereApp&) = delete;
    ~CQuillmereApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL PumpMessage() override;
    BOOL OnIdle(LONG count) override;
    BOOL IsIdleMessage(MSG* message) override;
    // The sockets' readiness: the loop runs a network pass as soon as they
    // have something, not at the network timer's next tick.
    HANDLE GetWaitHandle() override;
    void OnWaitHandleSignalled() override;
    // A line a modal dialog sends waits for no network pass of its own: the
    // main frame's timer comes for it.
    void OnWaitBegins() override;
    // Such a loop dispatches the network timer's ticks but never waits on the
    // sockets: the network is served at its pace while bytes come, and a
    // quiet one looked at a few times a second, until the loop ends.
    void OnNestedLoop() override;
    // The network pass of the idle loop: the sockets, the timers, the next
    // waiting chat window, the chat windows' batch, queued warnings and the
    // logs. One that ends on its budget with the network still busy, or leaves
    // windows waiting, posts the main frame a message that runs the next one
    // at once; any other has the main frame's timer run the next when it is
    // due: no sooner than a timer falls due or a log closes, unless something
    // goes on that no socket event will tell of. followed_message: a message,
    // not the network timer's tick, started the pass.
    void serve_network(bool followed_message);
    // Milliseconds until the next network pass is due without a message or
    // socket event to run it; none when nothing is waited for.
    std::optional<std::uint32_t> next_network_pass();
    // The main frame's timer set for that.
    void schedule_network_pass();
    // The main frame got that message.
    void network_continues();

    client_core& core() { return core_; }
    favourite_list& favourites() { return favourites_; }
    ::favourites_menu& favourites_menu() { return favourites_menu_; }
    favourite_opener& favourite_opener() { return favourite_opener_; }

    // The conversations the network opens on its own (someone new writing, a
    // join the user did not ask for) get windows while fewer chat windows than
    // this are open or waiting for theirs; those past it go on without one. A
    // private chat's window takes 14 window-manager objects (5 windows and
    // their menus), a channel's 16, of the 10,000 Windows gives a process by
    // default, and a program that runs out of them ends: 250 windows take at
    // most 4,000, which leaves the rest to the user's own windows and dialogs.
    std::size_t most_network_windows = 250;

    // client_core_observer
    // Opens the target's window in the template its kind and the options
    // choose, or brings an open one forward. A window asked for while the
    // sockets are served waits for the end of the network pass. One the
    // network opens past most_network_windows, or whose window cannot be
    // made, goes on without a window until the user asks for it.
    void show_target(chat_target& target) override;
    void confirm_continue_connecting(session& s, bool& stop) override;
    void is_utf8(chat_target& target, bool& answer) override;
    void collect_windows(session& s, std::vector<chat_target*>& targets) override;
    // A prompt for the offer, unless too many are open already (then the offer is dropped).
    void dcc_offer_received(dcc_offer& offer) override;
    // The password prompt; its answer becomes the session's password.
    void password_needed(session& s) override;
    // The nickname prompt, modeless: it sends the new nick or gives up itself.
    void nickname_rejected(session& s, std::string& new_nick, bool& give_up, bool& deferred) override;
    // A channel list window per LIST sent.
    void channel_list_started(session& s) override;
    // By the entry's action: a notice in the window activated last, the popup
    // (whose handle the monitor keeps), or the entry's sound.
    void notify_matched(notify_match_record& record) override;
    void macro_error(const macro_entry& macro, int line, int code) override;

    // A recent-server entry: connects its identity to its server, or brings the
    // connection's server window forward. Null (after a warning) when it names
    // no identity or server, or the connection cannot start.
    CDocument* OpenDocumentFile(const wchar_t* path) override;
    // The Favourites menu's ids: always enabled; a favourite's id opens it.
    BOOL OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info) override;

    // The connections under that nick that have not ended and that a connection
    // to that server is (session::connects_to): found by the server the user
    // connected to, wherever a reconnection has taken them since.
    std::vector<session*> SessionsFor(const server& entry, const std::string& nick);
    // A session without a working link goes on to entry, in the windows it still
    // has (session::resume); its server window comes forward (opened when it is
    // closed). That window's document, or null.
    CDocument* ResumeSession(session& s, const server& entry);

    // The network error's text (string 156 filled) in a warning box.
    void ShowNetworkError(int code, const std::string& text);
    // The socket layer's last error, as ShowNetworkError shows it.
    void ShowLastNetworkError();

    // A warning to show after the current action (at the next idle pass, or
    // from the main window's queue inside a modal dialog), for code that has no
    // window to show it in; the caption is that string-table entry. A warning
    // that waits already is not queued again.
    void QueueWarning(const std::string& text, UINT caption_id);
    // A line for the warning the last call started, while that one still waits:
    // a thousand windows closing at once make one box, not a thousand.
    void QueueWarningLine(const std::string& line, UINT caption_id);
    // Shows the waiting warnings, each in its box in turn.
    void ShowQueuedWarnings();
    // A stored file was not written: the user is warned once, after the action
    // that changed it.
    void save_failed(const unsaved_file& file) override;

    // Runs the flood-prevention timer while FloodPrevention is set, at
    // FloodPreventionDelay; a running timer keeps its start, so a new delay
    // applies from its next tick.
    void UpdateFloodTimer();
    // The running flood-prevention timer, or null.
    const flood_timer* flood_prevention_timer() const { return flood_timer_ ? &*flood_timer_ : nullptr; }

    // The theme whose looks the windows take; valid once InitInstance made the themes.
    const theme& GetCurrentTheme() const { return theme_manager->current_theme(); }
    // The settings of the target's window, kept under its name and its server's
    // group (made, every option unset, when there are none yet). The reference
    // lasts until the table is cleared.
    window_settings& GetWindowSettings(const chat_target& target);
    // The same settings only read: a conversation without a window (the
    // thousands a crowd opens) gets no record from being asked about.
    const window_settings& ReadWindowSettings(const chat_target& target) const;
    // A renamed window takes along the settings kept under its old name.
    void CopyWindowSettings(const chat_target& target, const std::string& name);
    // Writes appearances.xml from the per-window settings, by the rule of the
    // stored files.
    void SaveWindowSettings(change_origin origin);
    // The end's save of appearances.xml, once, after a start-up that finished;
    // made before the main window goes, so that a warning it raises is seen.
    void SaveAtTheEnd();
    // The user closes the program: every online session says goodbye, the
    // program hides, and it ends when the sessions have gone (within the quit
    // timer's wait).
    void close_program();

    // Every open chat document of every document template, template by
    // template in the order they were added.
    void GetDocuments(std::vector<CDocument*>& documents) const;
    // The open document of the target, or null.
    CQuillmereDoc* FindDocument(const chat_target& target) const;
    // A chat document is made for its target, or goes.
    void DocumentOpened(CQuillmereDoc& document);
    void DocumentClosed(const CQuillmereDoc& document);
    // The main window's tab bar, which hears of the chat windows inside the
    // main window; null while there is no main window.
    window_observer* GetTabBar() const;
    // The template of a window in a child (false) or desktop frame for a
    // target of that type; null for another type.
    CDocTemplate* ChatTemplate(bool desktop, int target_type) const;
    // Shows the frame's document in a new frame of the other kind and closes
    // the old one; later windows of the target open the same way.
    void MoveDocumentFrame(CFrameWnd* frame, bool to_desktop);
    // A window's own look in the appearance editor, modal over parent; false
    // when the user cancels. Tests answer it without a window.
    virtual bool edit_window_appearance(CWnd* parent, appearance& look);

    // Made by InitInstance, before any window.
    std::unique_ptr<::theme_manager> theme_manager;
    // The icons of every tree, list and tab; made after the theme manager, whose
    // current theme they follow.
    std::unique_ptr<::image_lists> image_lists;
    // Every window's own settings, loaded at start-up and saved at exit.
    ::window_settings_table window_settings_table;
    // The options, loaded at start-up and saved at exit.
    ::settings settings;
    // The chat windows' messages of one idle pass, shown together.
    ::output_batch output_batch;
    // The pace of the idle pass's slow steps, on milliseconds_now's clock.
    ::slow_step_pacer slow_steps;
    // Loaded at start-up; the keyword manager saves it after each change.
    ::keyword_list keyword_list;
    // Start-up has not finished: nothing is saved at exit.
    bool starting = true;
    // QUIT went to at least one session; never cleared.
    bool quitting = false;
    // Windows ends the user's session: sessions close without QUIT.
    bool windows_ending = false;
    // Set by the program: once the goodbyes are out and everything the end
    // writes is written, the process ends with its windows open and the system
    // takes them all at once; destroying a thousand chat windows one by one
    // takes seconds. Unset, the windows are torn down in order and the end
    // returns from the message loop.
    std::function<void(UINT exit_code)> end_process;
    // The program is on its way out (close_program or ExitInstance has begun).
    bool program_ending() const { return program_ending_; }
    // The chat windows stay until the process ends: a conversation that goes
    // now closes no window.
    bool ends_with_windows_open() const { return program_ending_ && end_process != nullptr; }
    // The data folder, without a trailing backslash; empty when there is none.
    std::wstring data_folder;
    // The document whose frame and view are being created.
    CDocument* creating_document = nullptr;
    // The chat frame activated last.
    CFrameWnd* active_frame = nullptr;
    // While set, a window opened for a chat target opens on the desktop.
    bool open_on_desktop = false;
    // 1 while a command chosen in a chat view's output menu waits to be handled.
    std::int32_t menu_command_flag = 0;
    // The library that registers the chat windows' text view, loaded by name.
    std::wstring vellix_library = L"Vellix.dll";

protected:
    // The options command: the options sheet, modal over the main window.
    void OnOptions();

    // The user-interface language on first run (Language not set yet), from
    // the language dialog: false when the user cancels.
    virtual bool choose_language(std::wstring& language);

    // Connect (Ctrl+N): makes the first identity and server when there are
    // none, asks which to use when there is a choice, and connects. While
    // starting, the class library issues it for a start without arguments:
    // then it does nothing.
    void OnFileConnect();
    // Join (Ctrl+J): a channel on the session of the window activated last.
    void OnJoinChannel();
    void OnUpdateJoinChannel(CCmdUI* ui);
    void OnUpdateAddToFavourites(CCmdUI* ui);
    // The channel activated last becomes a favourite, in a folder the user picks
    // when there are folders.
    void OnAddToFavourites();
    void OnAppAbout();
    // The managers of the stored lists, each modal over the main window.
    void OnManageIdentities();
    void OnManageServers();
    void OnIgnoreList();
    void OnNotifyList();
    void OnAutoOpList();
    void OnAutoVoiceList();
    void OnAutoBanKickList();
    void OnManageFavourites();
    void OnMacros();
    // The keyword manager, which also writes keywords.xml.
    void OnKeywords();

    // The dialogs the commands ask through; each returns false when the user
    // cancels. Tests answer them without windows.
    virtual bool edit_new_identity(identity& values);
    virtual bool edit_new_server(server& values);
    virtual bool choose_connection(const server_id& preselect, const identity*& chosen_identity,
                                   const server*& chosen_server);
    virtual bool ask_channel_to_join(session& s, std::string& channel);
    // Opens the notify popup on the request; false when it could not be made.
    virtual bool open_notify_popup(const counted_ptr<notify_listener_handle>& request);
    // The sockets' part of a network pass: true when it ended on its budget
    // with the network still busy. Tests make the network as busy as they need.
    virtual bool poll_network();

    static const fw::message_entry message_entries[];

public:
    // GetTickCount64, for the pacing of what a flood brings to the windows and bars.
    virtual std::uint64_t milliseconds_now() const;
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void add_chat_templates();
    // Makes the language's library the resource module; false, after one
    // message, when it does not load (the program's own texts stay).
    bool load_language_library(const std::wstring& language);
    void load_start_up_texts();
    void make_data_folders();
    void copy_first_run_files() const;
    void load_stored_lists();
    // Online sessions send QUIT when say_goodbye is set (and quitting becomes
    // true); every other session closes at once. Their windows close last,
    // after before_windows_close.
    void quit_sessions(bool say_goodbye, const std::function<void()>& before_windows_close = {});
    void start_quit_wait();
    // The end's wait for the chat logs: silent for a moment, then with the
    // finishing window until every line is written.
    void finish_logs();
    void come_back_for_more(bool shown);
    // The main frame's layout, when the pass brought something or followed a
    // message, and the time of the next pass.
    void follow_network_pass(bool brought_something);
    // What a pass may change that the bars show, compared before and after it.
    struct network_state {
        std::uint64_t reads = 0;
        std::size_t connections = 0;
        std::size_t sessions = 0;
        bool operator==(const network_state&) const = default;
    };
    network_state network_now();
    // Makes the target's window now (show_target without the waiting); false,
    // with the target held without a window, when it cannot be made. A
    // window made hidden is shown by show_made_window.
    bool open_target_window(chat_target& target, bool hidden);
    // Shows the target's window made hidden, as a new window is shown, with
    // the window in front and the keyboard left where they are now.
    void show_made_window(chat_target& target);
    // window_maker: the waiting windows' parts, after a network pass.
    void make_window(chat_target& target, bool users_own) override;
    void show_window(chat_target& target) override;
    bool room_for_waiting_window() const override { return chat_documents_.size() < most_network_windows; }
    // Another window the network opens fits below most_network_windows, with
    // those that wait counted.
    bool room_for_network_window() const;
    // The target goes on without a window; the user is told once.
    void hold_windowless(chat_target& target) override;
    std::uint64_t now() const override { return milliseconds_now(); }
    // A window has come, made whole or shown: what came while it waited is
    // marked on its tab, and what it changed on the screen is drawn.
    // front_held: the user's own came to the front with the chat windows'
    // drawing held.
    void window_came(chat_target& target, bool front_held);
    // A window waits for its turn to be made or shown.
    bool windows_waiting() const { return waiting_windows_.any(); }
    // A held target was activated: the user asks for its window.
    void windowless_activated(chat_target& target);
    // Once the network has calmed down, or a second after the first, the
    // window the user works in says how many conversations went on without a
    // window and how to open one.
    void tell_of_windowless(bool network_busy);
    // A line for the user: in the window the user works in, else in the
    // session's server window.
    void tell_in_sight(session& s, const std::string& text);
    // What the passes showed is due to be drawn now.
    bool redraw_allowed() const;
    // Draws what the passes showed in the main window.
    void draw_main_frame(CMainFrame& frame);
    // The main window's area of chat windows, and the one in front when it
    // fills that area.
    HWND mdi_client() const;
    HWND maximised_front() const;
    // The status bar says how many new conversations wait for their windows,
    // or go on without one.
    void show_waiting_windows();

    // Made before the core, so that they outlive its targets, which leave
    // them as they go.
    ::waiting_windows waiting_windows_{slow_steps};
    windowless_targets windowless_{[this](chat_target& target) { windowless_activated(target); }};
    std::unordered_map<const chat_target*, CQuillmereDoc*> chat_documents_;
    client_core core_;
    // The favourites work on the core's identities, sessions and data folder,
    // so they come after it and go before it.
    ::favourite_list favourites_{core_.identities(), core_.stored_files()};
    ::favourites_menu favourites_menu_{favourites_};
    ::favourite_opener favourite_opener_{core_.random_generator(), core_.sessions(), core_.identities(),
                                         core_.servers()};
    // A progress window for every transfer of the core's DCC manager.
    ::dcc_transfer_ui dcc_transfer_ui_{core_.dcc()};
    // What memory holds of keywords.xml, for an action that does not reach it.
    stored_list_content<::keyword_list> keywords_content_{keyword_list, core_.stored_files(), keywords_file_name};
    // What the dialogs reach the application through, for the application's lifetime.
    app_dialog_shell dialog_shell_{*this};
    scoped_dialog_shell dialog_shell_registration_{dialog_shell_};
    ::quit_timer quit_timer_;
    // Held from start-up to the end, so that another copy leaves this one's
    // temporary copies alone.
    std::optional<data_folder_claim> data_folder_claim_;
    std::optional<flood_timer> flood_timer_;
    std::deque<std::pair<std::string, std::string>> warning_queue_;  // {text, caption}
    // The last warning waiting was started by QueueWarningLine.
    bool last_warning_takes_lines_ = false;
    // The per-window settings as they were read at start-up or last written (or tried).
    std::string saved_window_settings_;
    bool saved_at_the_end_ = false;
    bool program_ending_ = false;
    bool command_dispatched_ = false;
    // The window a continuation of the network pass is posted to, until it runs.
    HWND continuation_window_ = nullptr;
    // The waiting and the windowless conversations the status bar last told of.
    std::size_t waiting_windows_shown_ = 0;
    std::size_t windowless_shown_ = 0;
    // Since when conversations the network opened go on without a window the
    // user has not been told of (GetTickCount64); told: the user knows, until
    // none is left without a window.
    std::optional<std::uint64_t> windowless_untold_since_;
    bool windowless_told_ = false;
    // The target whose window could not be made since the last idle pass.
    const chat_target* window_failed_ = nullptr;
    // What a pass showed waits to be drawn while the passes follow each other,
    // not before next_redraw_ (GetTickCount64).
    bool redraw_due_ = false;
    // When a network pass last read bytes (GetTickCount64).
    std::optional<std::uint64_t> last_read_at_;
    std::uint64_t next_redraw_ = 0;
    // While windows wait, the main window's bars are drawn again after the
    // interval, or sooner when the tab bar's height changed (milliseconds_now),
    // in a drawing the pass's slow steps allow.
    struct bars_drawing {
        std::uint64_t interval_until = 0;
        LONG tabs_height = 0;
    };
    bars_drawing waiting_bars_;
};

// The application object; never null while one exists.
CQuillmereApp* get_app();
client_core* get_client_core();

// Whether a new window of a target of that type opens on the desktop: by the
// option for its kind, which the window's own on_desktop overrides, or because
// the opener asks for it (open_on_desktop).
bool opens_on_desktop(int target_type, const settings& options, const window_settings& record, bool open_on_desktop);

// The question every stored-list loader asks about a damaged file: the
// string-table text in a Yes/No box; true for Yes.
bool ask_yes_no(unsigned string_id);
