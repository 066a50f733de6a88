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
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "appearance/image_lists.h"
#include "appearance/theme_manager.h"
#include "appearance/window_settings_table.h"
#include "foundation/timer.h"
#include "framework/win_app.h"
#include "irc/flood_timer.h"
#include "model/client_core.h"
#include "model/client_core_observer.h"
#include "services/favourite_list.h"
#include "services/favourite_opener.h"
#include "services/favourites_menu.h"
#include "model/settings.h"
#include "services/keyword_list.h"

class CDocument;
class CFrameWnd;
class CQuillmereApp;
class chat_target;

// Fires once, 10 seconds after the first quit request: the sessions that have
// not said goodbye by then are not waited for.
class quit_timer final : public timer {
public:
    quit_timer(timer_list& list, CQuillmereApp& app);
    void on_timer() override;

private:
    CQuillmereApp& app_;
};

class CQuillmereApp : public CWinApp, public client_core_observer {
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

    client_core& core() { return core_; }
    favourite_list& favourites() { return favourites_; }
    ::favourites_menu& favourites_menu() { return favourites_menu_; }
    favourite_opener& favourite_opener() { return favourite_opener_; }

    // A warning to show at the next idle pass, for code that has no window to
    // show it in; the caption is that string-table entry.
    void QueueWarning(const std::string& text, UINT caption_id);
    // A stored list's file could not be written: the user is warned at the next
    // idle pass.
    void save_failed(const std::string& file_name) override;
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
    // A renamed window takes along the settings kept under its old name.
    void CopyWindowSettings(const chat_target& target, const std::string& name);

    // Made by InitInstance, before any window.
    std::unique_ptr<::theme_manager> theme_manager;
    // The icons of every tree, list and tab; made after the theme manager, whose
    // current theme they follow.
    std::unique_ptr<::image_lists> image_lists;
    // Every window's own settings, loaded at start-up and saved at exit.
    ::window_settings_table window_settings_table;
    // The options, loaded at start-up and saved at exit.
    ::settings settings;
    // Loaded at start-up; the keyword manager saves it after each change.
    ::keyword_list keyword_list;
    // Start-up has not finished: nothing is saved at exit.
    bool starting = true;
    // QUIT went to at least one session; never cleared.
    bool quitting = false;
    // Windows ends the user's session: sessions close without QUIT.
    bool windows_ending = false;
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
    // The user-interface language on first run (Language not set yet): false
    // when the user cancels. Until the language dialog exists the first
    // language of the list (the program's own) is taken.
    virtual bool choose_language(std::wstring& language);

private:
    bool load_language_library(const std::wstring& language);
    void load_start_up_texts();
    void make_data_folders();
    void copy_first_run_files() const;
    void load_stored_lists();
    // Online sessions send QUIT when say_goodbye is set (and quitting becomes
    // true); every other session closes at once.
    void quit_sessions(bool say_goodbye);
    void show_queued_warnings();

    client_core core_;
    // The favourites work on the core's identities, sessions and data folder,
    // so they come after it and go before it.
    ::favourite_list favourites_{core_.identities(), core_.data_folder};
    ::favourites_menu favourites_menu_{favourites_};
    ::favourite_opener favourite_opener_{core_.random_generator(), core_.sessions(), core_.identities(),
                                         core_.servers()};
    ::quit_timer quit_timer_;
    // appearances.xml was read whole, or not there at all: saving over a file
    // that could not be read, or was read only up to its damage, would lose it.
    bool save_appearances_at_exit_ = false;
    std::optional<flood_timer> flood_timer_;
    std::deque<std::pair<std::string, std::string>> warning_queue_;  // {text, caption}
    bool command_dispatched_ = false;
};

// The application object; never null while one exists.
CQuillmereApp* get_app();
client_core* get_client_core();

// The question every stored-list loader asks about a damaged file: the
// string-table text in a Yes/No box; true for Yes.
bool ask_yes_no(unsigned string_id);
