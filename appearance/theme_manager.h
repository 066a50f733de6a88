#pragma once
// The ordered list of themes and the current one. The application owns one for
// the whole run; the Themes page edits a copy and commits it by assignment.
// Themes are found by name: an operation given a theme acts on the first theme
// of that name. Between operations the list holds at least one theme and the
// current one is in it.

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "appearance/theme.h"
#include "foundation/observable.h"

class theme_manager final : public observable<theme_observer> {
public:
    using const_iterator = std::list<theme>::const_iterator;

    // Where the built-in theme's name comes from, asked at every reset: the
    // application points it at its string table (UTF-8). Empty: "Default".
    static std::function<std::string()> built_in_theme_name;

    // Holds the built-in theme, current.
    theme_manager();
    // Copies the list and the current theme; observers stay behind.
    theme_manager(const theme_manager& other);
    // The commit: this list becomes a copy of the other's without events, then
    // the other's current theme (by name) becomes current with one
    // current_theme_changed. Assigning a manager to itself changes nothing.
    theme_manager& operator=(const theme_manager& other);
    ~theme_manager() = default;

    // Registers o and replays the list to it alone: theme_added for every
    // theme in order, then current_theme_changed.
    void add_observer(theme_observer* o) override;
    void notify_observer(theme_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // Only the built-in theme is left, current: current_theme_changed and
    // theme_added for it, then the others go without events.
    void reset();
    // Appends a copy. With make_current the first theme of its name becomes
    // current (current_theme_changed) before theme_added of the new one.
    void add_theme(const theme& t, bool make_current);
    // Gives the target, a theme of this list, every field of source, name
    // included, then theme_changed. A theme that is not in this list is left alone.
    void change_theme(const theme& target, const theme& source);
    // Takes the first theme of t's name out of the list. If it was current, the
    // first remaining theme becomes current, or, when none remains, a new
    // built-in theme; then theme_removed with the theme itself.
    void remove_theme(const theme& t);
    const_iterator find_theme(const theme& t) const { return find_by_name(t.name); }
    // Makes the first theme of t's name current and says so; an unknown name
    // changes nothing.
    void set_current_theme(const theme& t);

    const theme& current_theme() const { return *current_; }
    const std::list<theme>& theme_list() const { return themes_; }
    // The same themes in the same order, and the same one current: what
    // themes.xml holds of both would be alike.
    bool same_themes(const theme_manager& other) const
    {
        return themes_ == other.themes_ && current_theme().name == other.current_theme().name;
    }

    // For the loader: empties the list (no theme is current until the loader
    // makes one so), and appends without events.
    void clear_themes();
    const theme& append_loaded(const theme& t);

private:
    enum event : int { event_added = 0, event_changed, event_removed, event_current_changed };

    using iterator = std::list<theme>::iterator;

    iterator find_by_name(const std::string& name);
    const_iterator find_by_name(const std::string& name) const;
    void notify(event e, const theme& t) { notify_observers(e, observer_word(&t)); }
    bool is_registered(const theme_observer* o) const;

    std::list<theme> themes_;
    iterator current_ = themes_.end();
};
