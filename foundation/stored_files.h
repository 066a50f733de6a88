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
// identity does). An action that writes none is taken back in memory too: the
// lists it changed go back to what their files hold, so that no later save
// writes part of it.

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/lib/value_scope.h"
#include "foundation/list_changes.h"
#include "foundation/xml/list_file_loader.h"

// A change that did not reach its files.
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
    // Whether the change was taken back in memory; otherwise it stays there
    // until the program ends (a file whose content cannot go back).
    bool taken_back = false;
    // Files of the action that were replaced and could not be given their old
    // bytes back: they hold the change (and so does memory) while the others do not.
    std::vector<std::string> not_put_back;
};

// Who made a change: the user's own changes are reported when they do not
// reach their files; what the program records by itself (the server an
// identity used last, a user's address, a fix-up at start-up) is taken back
// without a word.
enum class change_origin { user, program };

// What the program holds in memory of one stored file (a list, a tree),
// able to go back to what agrees with the file.
class file_content {
public:
    // What memory holds agrees with the file now: it was just read or written.
    virtual void remember_stored() = 0;
    // Back to what agreed with the file last, told to whoever watches it; the
    // saves this sets off are not made.
    virtual void restore_stored() = 0;

protected:
    ~file_content() = default;
};

class stored_files final : public list_changes {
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
    // The data folder could not be made: nothing can be written this run, so
    // no later save can write part of a change, and changes stay in memory
    // until the program ends instead of being taken back.
    void folder_not_made() { folder_made_ = false; }
    std::string path(std::string_view name) const { return *folder_ + std::string(name); }

    // What memory holds of the file, until detach: it is remembered as agreeing
    // with the file now, at loaded() and after every write, and goes back to
    // that when an action that changed it writes nothing.
    void attach(std::string_view name, file_content& content);
    void detach(std::string_view name);

    // What start-up found when it read the file.
    void loaded(std::string_view name, list_load_result result);
    bool held(std::string_view name) const { return held_.count(name) != 0; }

    // One action, from construction to destruction: the saves made meanwhile
    // are written when it ends, each file once (with what its list holds then).
    // When one of the files is held, or one cannot be written, none of them is
    // written, what memory holds of them goes back, and the listener hears
    // once, of a user's change. So does an action that an exception leaves
    // (without a word). Actions nest: the outermost one writes, and a save
    // counts as the user's when it was made under a user's action (saves
    // outside any action are the user's).
    // A list's change (list_changes::change) is part of the action in force,
    // of its origin, or an action of its own.
    class action {
    public:
        explicit action(stored_files& files, change_origin origin = change_origin::user);
        action(const action&) = delete;
        action& operator=(const action&) = delete;

    private:
        list_changes::change change_;
        // Put back before the change ends, as the action's scope closes.
        lib::value_scope<change_origin> origin_;
    };

    // Whether an action is open, or ending: what it changes is settled then.
    bool in_action() const { return open_actions_ > 0 || settling_; }

    // Saves the file with write (given the data folder), by the rule: at once
    // when no action is open, else at the end of the action. Without a data
    // folder nothing is written and nobody told. A held file is not written, a
    // write that fails leaves the old file as it was (the writers replace a file
    // only by a whole new one), and either way the listener hears of it.
    void save(std::string_view name, const std::function<bool(const std::string& folder)>& write);

    // The action in force reaches the list of that file whether or not it
    // changed what memory holds of it (a held list may hold what it would have
    // changed): a held file then stops the whole action.
    void involve(std::string_view name) override;

    // Hears of every user's change that did not reach its file, once per action.
    std::function<void(const unsaved_file&)> on_unsaved;
    // Hears of every file written, after it was replaced.
    std::function<void(std::string_view name)> on_written;
    // Hears when an outermost action has ended, its files written or its change
    // taken back: what watched its changes may show what came of them.
    std::function<void()> on_settled;

private:
    struct pending_save {
        std::string name;
        std::function<bool(const std::string& folder)> write;
        bool by_user;
    };

    void change_begins() override;
    void change_ends(bool by_exception) override;
    void end_action(bool by_exception);
    void write_pending(const std::vector<pending_save>& saves, const std::vector<pending_save>& involved);
    // Every attached content of those saves but the skipped ones goes back.
    bool take_back(const std::vector<pending_save>& saves, const std::vector<std::string>& skipped);
    void remember(std::string_view name);

    const std::string* folder_;
    std::set<std::string, std::less<>> held_;
    std::map<std::string, file_content*, std::less<>> contents_;
    std::vector<pending_save> pending_;
    std::vector<pending_save> involved_;  // without writers
    int open_actions_ = 0;
    change_origin origin_ = change_origin::user;
    bool broken_ = false;     // an exception left an action of the one open
    bool restoring_ = false;  // what memory holds goes back: its saves are not made
    bool settling_ = false;   // the outermost action writes, or takes back, what it changed
    bool folder_made_ = true;
};
