#pragma once
// The files the program keeps in its data folder, and the one rule by which any
// of them is written: a file that was there at start-up but could not be read
// whole (another program held it, or it was damaged and the user kept it) is
// never written by this run, as that would replace the user's entries with the
// few the program holds. Every save of a stored file goes through save(), which
// also tells whoever listens when a change did not reach its file.
//
// The saves of one action go together: an action writes each file it changed
// once, at its end, and writes all of them or none, so that no file disagrees
// with another after a restart (an identity's favourites stay while the
// identity does).

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/xml/list_file_loader.h"

// A change that stays in memory only.
struct unsaved_file {
    enum class reason_type {
        held,    // the file could not be read whole at start-up, so this run leaves it alone
        failed,  // the write failed; the old file is still there
    };

    std::string name;  // as in stored_files::names
    std::string path;  // the whole path, in the program's narrow encoding
    reason_type reason;
    // The other files the same action changed (their names, in the same
    // folder): none of them is written either, so that they still agree.
    std::vector<std::string> kept_back;
};

// Who made a change: the user's own changes are reported when they do not
// reach their files; what the program records by itself (the server an
// identity used last, a user's address, a fix-up at start-up) stays in memory
// without a word.
enum class change_origin { user, program };

class stored_files {
public:
    // Every file the program writes into its data folder.
    static constexpr std::array<std::string_view, 12> names{
        "identities.xml",     "servers.dat",         "auto_join_list.xml", "auto_mode_list.xml",
        "ignore_list.xml",    "notify_list.xml",     "connection_scripts.xml", "macros.xml",
        "keywords.xml",       "favorites.xml",       "appearances.xml",    "themes.xml"};

    // folder is the data folder (the client core's): a path in the program's
    // narrow encoding ending in a separator, empty while there is none.
    explicit stored_files(const std::string& folder) : folder_(&folder) {}
    stored_files(const stored_files&) = delete;
    stored_files& operator=(const stored_files&) = delete;

    const std::string& folder() const { return *folder_; }
    std::string path(std::string_view name) const { return *folder_ + std::string(name); }

    // What start-up found when it read the file.
    void loaded(std::string_view name, list_load_result result);
    bool held(std::string_view name) const { return held_.count(name) != 0; }

    // One action, from construction to destruction: the saves made meanwhile
    // are written when it ends, each file once (with what its list holds then).
    // When one of the files is held, or one cannot be written, none of them is
    // written and the listener hears once, of a user's change. Actions nest:
    // the outermost one writes, and a save counts as the user's when it was
    // made under a user's action (saves outside any action are the user's).
    class action {
    public:
        explicit action(stored_files& files, change_origin origin = change_origin::user);
        ~action();
        action(const action&) = delete;
        action& operator=(const action&) = delete;

    private:
        stored_files& files_;
        change_origin outer_origin_;
    };

    // Saves the file with write (given the data folder), by the rule: at once
    // when no action is open, else at the end of the action. Without a data
    // folder nothing is written and nobody told. A held file is not written, a
    // write that fails leaves the old file as it was (the writers replace a file
    // only by a whole new one), and either way the listener hears of it.
    void save(std::string_view name, const std::function<bool(const std::string& folder)>& write);

    // Hears of every user's change that did not reach its file, once per action.
    std::function<void(const unsaved_file&)> on_unsaved;
    // Hears of every file written, after it was replaced.
    std::function<void(std::string_view name)> on_written;

private:
    struct pending_save {
        std::string name;
        std::function<bool(const std::string& folder)> write;
        bool by_user;
    };

    void write_pending();

    const std::string* folder_;
    std::set<std::string, std::less<>> held_;
    std::vector<pending_save> pending_;
    int open_actions_ = 0;
    change_origin origin_ = change_origin::user;
};
