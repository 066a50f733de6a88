#pragma once
// The files the program keeps in its data folder, and the one rule by which any
// of them is written: a file that was there at start-up but could not be read
// whole (another program held it, or it was damaged and the user kept it) is
// never written by this run, as that would replace the user's entries with the
// few the program holds. Every save of a stored file goes through save(), which
// also tells whoever listens when a change did not reach its file.

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>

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
};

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

    // Writes the file with write (given the data folder) unless the rule forbids
    // it. Without a data folder nothing is written and nobody told. A held file
    // is not written, and a write that fails leaves the old file as it was (the
    // writers replace a file only by a whole new one): either way the listener
    // hears of it and the result is false.
    bool save(std::string_view name, const std::function<bool(const std::string& folder)>& write) const;

    // Hears of every change that did not reach its file.
    std::function<void(const unsaved_file&)> on_unsaved;

private:
    const std::string* folder_;
    std::set<std::string, std::less<>> held_;
};
