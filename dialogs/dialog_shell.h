#pragma once
// What the dialogs need of the application around them, in one interface: the
// application implements it, tests fake it. The dialogs reach the one that is
// registered through get_dialog_shell(); they know nothing else of the shell.

#include <string>

class client_core;
class favourite_list;
class image_lists;
class keyword_list;
class theme_manager;
class window_settings_table;
struct settings;

class dialog_shell {
public:
    virtual client_core& core() = 0;
    // The options in force; the options sheet assigns its edited copy to them.
    virtual settings& live_settings() = 0;
    // The options to the registry.
    virtual void save_settings(const settings& options) = 0;
    // The log folder of an empty LogfileDirectory (UTF-8); empty when the
    // system has no application-data folder.
    virtual std::string default_log_folder() = 0;
    // Every open chat document tells its views, once, that the options changed
    // (hint 1): they apply them again and rebuild their output.
    virtual void update_all_views() = 0;
    virtual theme_manager& themes() = 0;
    // The program's small icons in their lists.
    virtual image_lists& images() = 0;
    // The per-window options, saved in appearances.xml.
    virtual window_settings_table& window_settings() = 0;
    // Writes appearances.xml from them now, by the rule of the stored files.
    virtual void save_window_settings() = 0;
    virtual keyword_list& keywords() = 0;
    virtual favourite_list& favourites() = 0;
    // A warning to show at the next idle pass, with that string as its caption.
    virtual void queue_warning(const std::string& text, unsigned caption_id) = 0;
    // Starts, stops or re-times the flood-prevention timer from the live options.
    virtual void update_flood_timer() = 0;
    // A prompt the user was typing in was ended by the network (its
    // conversation or connection went): the keyboard, wherever it landed, must
    // not pass the rest of what the user types to a chat line.
    virtual void keyboard_left_by_network() = 0;
    // Whether the user may be typing in some window: a chat's input line has
    // had the keyboard since the program started, or any window but the
    // program's main window has it now.
    // A prompt the network opens then waits without the keyboard.
    virtual bool user_may_be_typing() = 0;

protected:
    ~dialog_shell() = default;
};

// The registered shell. Throws std::logic_error when there is none: no dialog
// opens before the application exists.
dialog_shell& get_dialog_shell();

// Registers a shell for its lifetime and puts the previous one back.
class scoped_dialog_shell {
public:
    explicit scoped_dialog_shell(dialog_shell& shell);
    scoped_dialog_shell(const scoped_dialog_shell&) = delete;
    scoped_dialog_shell& operator=(const scoped_dialog_shell&) = delete;
    ~scoped_dialog_shell();

private:
    dialog_shell* previous_;
};
