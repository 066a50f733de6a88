#include "appearance/theme_manager.h"

#include <algorithm>
#include <iterator>
#include <vector>

std::function<std::string()> theme_manager::built_in_theme_name;

theme_manager::theme_manager()
{
    reset();
}

theme_manager::theme_manager(const theme_manager& other) : observable()
{
    *this = other;
}

theme_manager& theme_manager::operator=(const theme_manager& other)
{
    if (this == &other) return *this;
    themes_ = other.themes_;
    // The old current node may be gone: point at a live one before anyone hears of it.
    current_ = themes_.begin();
    if (other.current_ != other.themes_.end()) set_current_theme(*other.current_);
    return *this;
}

void theme_manager::add_observer(theme_observer* o)
{
    observable::add_observer(o);
    // The replay may make the newcomer change the list or leave: each theme is
    // offered only while it is still in the list, and nothing more once o left.
    std::vector<const theme*> replay;
    for (const theme& t : themes_) replay.push_back(&t);
    for (const theme* t : replay) {
        if (!is_registered(o)) return;
        const bool still_listed =
            std::any_of(themes_.begin(), themes_.end(), [t](const theme& listed) { return &listed == t; });
        if (still_listed) o->theme_added(*t);
    }
    if (is_registered(o) && current_ != themes_.end()) o->current_theme_changed(*current_);
}

void theme_manager::notify_observer(theme_observer* o, int event, std::uintptr_t first, std::uintptr_t)
{
    const theme& t = *reinterpret_cast<const theme*>(first);
    switch (event) {
    case event_added: o->theme_added(t); break;
    case event_changed: o->theme_changed(t); break;
    case event_removed: o->theme_removed(t); break;
    case event_current_changed: o->current_theme_changed(t); break;
    default: break;
    }
}

void theme_manager::reset()
{
    theme built_in;
    built_in.name = built_in_theme_name ? built_in_theme_name() : "Default";
    themes_.push_back(built_in);
    // The new node itself becomes current: a lookup by name would find an older
    // theme of the built-in name, which is about to go.
    const iterator fresh = std::prev(themes_.end());
    current_ = fresh;
    notify(event_current_changed, *fresh);
    notify(event_added, *fresh);

    // Everything else goes, also what an observer added meanwhile.
    for (iterator it = themes_.begin(); it != themes_.end();) {
        if (it == fresh) {
            ++it;
            continue;
        }
        if (it == current_) current_ = fresh;
        it = themes_.erase(it);
    }
}

void theme_manager::add_theme(const theme& t, bool make_current)
{
    themes_.push_back(t);
    const theme& added = themes_.back();
    if (make_current) set_current_theme(added);
    notify(event_added, added);
}

void theme_manager::change_theme(const theme& target, const theme& source)
{
    const auto node = std::find_if(themes_.begin(), themes_.end(), [&](const theme& t) { return &t == &target; });
    if (node == themes_.end()) return;
    *node = source;
    notify(event_changed, *node);
}

void theme_manager::remove_theme(const theme& t)
{
    const iterator node = find_by_name(t.name);
    if (node == themes_.end()) return;
    if (node == current_) current_ = themes_.end();

    // Out of the list but alive, at the same address, until every observer has heard.
    std::list<theme> leaving;
    leaving.splice(leaving.end(), themes_, node);
    if (themes_.empty())
        reset();
    else if (current_ == themes_.end())
        set_current_theme(themes_.front());
    notify(event_removed, leaving.front());
}

void theme_manager::set_current_theme(const theme& t)
{
    const iterator found = find_by_name(t.name);
    if (found == themes_.end()) return;
    current_ = found;
    notify(event_current_changed, *found);
}

void theme_manager::clear_themes()
{
    themes_.clear();
    current_ = themes_.end();
}

const theme& theme_manager::append_loaded(const theme& t)
{
    themes_.push_back(t);
    return themes_.back();
}

theme_manager::iterator theme_manager::find_by_name(const std::string& name)
{
    return std::find_if(themes_.begin(), themes_.end(), [&](const theme& t) { return t.name == name; });
}

theme_manager::const_iterator theme_manager::find_by_name(const std::string& name) const
{
    return std::find_if(themes_.begin(), themes_.end(), [&](const theme& t) { return t.name == name; });
}

bool theme_manager::is_registered(const theme_observer* o) const
{
    return std::find(observers().begin(), observers().end(), o) != observers().end();
}
