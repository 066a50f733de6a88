#pragma once
// keyed_list<Entry, Observer, Key>: a stored list whose entries are named by one
// text field that no two entries share, compared without regard to letter case
// (only A-Z fold). An index from the folded name finds an entry without a walk.
// A derived list chooses what adding a taken name does; both rename by removing
// the entry and appending the new values, so a renamed entry moves to the end.
// Loaders fill the list through its add, under a loading scope.

#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/ci_string.h"
#include "foundation/xml/xml_document.h"
#include "model/list_format.h"
#include "model/stored_list.h"

template <typename Entry, typename Observer, std::string Entry::*Key>
class keyed_list : public stored_list<Entry, Observer> {
    using base = stored_list<Entry, Observer>;

public:
    using observer_type = Observer;

    static const std::string& key_of(const Entry& entry) { return entry.*Key; }

    bool contains(const std::string& key) const { return index_.contains(fold(key)); }

    // The entry of that name, ignoring case; null when there is none.
    const Entry* find(const std::string& key) const
    {
        const auto found = index_.find(fold(key));
        return found == index_.end() ? nullptr : found->second;
    }

    // Takes the entry of that name out of the list and the index, announces
    // removed and destroys it; nothing when no entry has that name.
    void remove(const std::string& key)
    {
        const auto found = index_.find(fold(key));
        if (found == index_.end()) return;
        const Entry* leaving = found->second;
        index_.erase(found);
        base::remove(leaving);
    }

    // For loaders: empties the list without events.
    void discard_all()
    {
        index_.clear();
        base::discard_all();
    }

protected:
    ~keyed_list() = default;

    // Appends an entry whose name is free, indexes it and announces added
    // (unless loading).
    Entry& append_new(Entry entry)
    {
        const list_changes::change change(base::files());
        const ci_string key = fold(key_of(entry));
        Entry& stored = base::append_loaded(std::move(entry));
        index_.emplace(key, &stored);
        base::announce_added(stored);
        return stored;
    }

    // The stored entry takes every field of values; the names are the same
    // byte for byte, so the index stands. Announces modified (unless loading).
    void assign(const Entry& stored, const Entry& values) { base::modify(stored, values); }

    void restored() override
    {
        index_.clear();
        for (Entry& entry : base::mutable_entries()) index_.emplace(fold(key_of(entry)), &entry);
    }

private:
    // Each would bypass the index.
    using base::append_loaded;
    using base::modify;

    static ci_string fold(const std::string& key) { return ci_string(key.data(), key.size()); }

    std::map<ci_string, Entry*> index_;
};

// Adds one entry per entry element below root (the root's own name does not
// matter) through the list's add, so its rule for a taken name applies; no
// added or modified event goes out. The reader of load_stored_list for these
// lists.
inline constexpr auto read_keyed_list = [](const xml_element& root, auto& list, const auto& format) {
    const typename std::remove_reference_t<decltype(list)>::loading_scope loading(list);
    for (const auto& child : root.children) {
        if (child->name == format.entry_name) list.add(read_entry(*child, format));
    }
};
