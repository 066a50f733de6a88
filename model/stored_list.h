#pragma once
// stored_list<Entry, Observer, Element>: the part every stored list shares. The
// entries live in a std::list, so a reference handed to an observer or a dialog
// stays valid until that entry is removed. Observers hear three events, numbered
// by their slot in the observer interface:
//   0 added(entry)    after the entry is in the list      (not while loading)
//   1 changed(entry)  after the entry holds its new values (not while loading);
//                     an observer whose changed takes a second argument also
//                     gets the values from before the change; an interface may
//                     call this operation modified instead
//   2 removed(entry)  after the entry left the list, before it is destroyed
//                     (always, also while loading)
// Element is Entry, or counted_ptr<Entry> for a list whose entries may outlive
// their place in it. A derived list adds its own duplicate rule, matching and
// lookups; loaders fill the list through append_loaded and discard_all.
//
// A list kept in the stored files (keep_in) makes each change one of their
// actions, or part of the one in force, so what its observers set off is
// written, or taken back, only after they have all heard of it; and it can go
// back to a snapshot, telling its observers what that changes.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/counted_ptr.h"
#include "foundation/lib/value_scope.h"
#include "foundation/observable.h"
#include "foundation/list_changes.h"
#include "foundation/stored_list_observer.h"

template <typename Entry, typename Observer, typename Element = Entry>
class stored_list : public observable<Observer> {
    static_assert(std::is_same_v<Element, Entry> || std::is_same_v<Element, counted_ptr<Entry>>,
                  "entries are held by value or through counted_ptr");

public:
    using entry_type = Entry;
    using element_type = Element;
    using entry_list = std::list<Element>;

    enum : int { event_added = 0, event_changed = 1, event_removed = 2 };

    stored_list() = default;
    stored_list(const stored_list&) = delete;
    stored_list& operator=(const stored_list&) = delete;

    // What the list holds at one moment: every entry's serial and values.
    class snapshot {
    public:
        snapshot() = default;

    private:
        friend class stored_list;
        // A shared entry is kept alive to come back as itself; one held by
        // value comes back as a new node.
        using holder = std::conditional_t<std::is_same_v<Element, Entry>, std::nullptr_t, Element>;
        struct kept {
            holder entry;
            std::uint64_t serial;
            Entry values;
        };
        std::vector<kept> entries_;
    };

    static Entry& entry_of(Element& element)
    {
        if constexpr (std::is_same_v<Element, Entry>)
            return element;
        else
            return *element;
    }
    static const Entry& entry_of(const Element& element)
    {
        if constexpr (std::is_same_v<Element, Entry>)
            return element;
        else
            return *element;
    }

    const entry_list& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    bool loading() const { return loading_; }
    // Whether the list is going back to a snapshot: who follows its changes
    // with changes of their own leaves it to their own lists to go back.
    bool restoring() const { return restoring_; }

    // What keeps this list's file (the stored files), and its name there; null
    // for a list kept nowhere.
    void keep_in(list_changes* files, std::string_view file_name)
    {
        files_ = files;
        file_name_ = file_name;
    }
    // The change in progress reaches this list even where it changes nothing
    // the list holds now (list_changes::involve).
    void take_part() const
    {
        if (files_) files_->involve(file_name_);
    }

    snapshot take_snapshot() const
    {
        snapshot taken;
        taken.entries_.reserve(entries_.size());
        for (const Element& element : entries_) {
            const std::uint64_t serial = serials_.at(&entry_of(element));
            if constexpr (std::is_same_v<Element, Entry>)
                taken.entries_.push_back({nullptr, serial, element});
            else
                taken.entries_.push_back({element, serial, *element});
        }
        return taken;
    }

    // Makes the list hold what the snapshot holds, in its order: an entry the
    // snapshot lacks is removed (removed), one it holds comes back (added), one
    // whose values differ takes them back (changed); entries that stayed keep
    // their addresses. Entries are told apart by their serial, not their
    // address: an entry added after the snapshot may sit where a removed one was.
    void restore(const snapshot& to)
    {
        const lib::value_scope<bool> restoring(restoring_, true);
        std::unordered_map<std::uint64_t, const typename snapshot::kept*> wanted;
        for (const auto& k : to.entries_) wanted.emplace(k.serial, &k);

        std::vector<const Entry*> leaving;
        for (const Element& element : entries_)
            if (!wanted.contains(serials_.at(&entry_of(element)))) leaving.push_back(&entry_of(element));
        for (const Entry* gone : leaving) remove_entry(gone);

        std::unordered_map<std::uint64_t, typename entry_list::iterator> present;
        for (auto node = entries_.begin(); node != entries_.end(); ++node)
            present.emplace(serials_.at(&entry_of(*node)), node);
        entry_list ordered;
        std::vector<std::pair<Entry*, Entry>> changed;  // with the values it had
        std::vector<Entry*> returned;
        for (const auto& k : to.entries_) {
            const auto found = present.find(k.serial);
            if (found != present.end()) {
                Entry& stored = entry_of(*found->second);
                if (!(stored == k.values)) {
                    changed.emplace_back(&stored, stored);
                    stored = k.values;
                }
                ordered.splice(ordered.end(), entries_, found->second);
                present.erase(found);
            } else {
                if constexpr (std::is_same_v<Element, Entry>) {
                    ordered.push_back(k.values);
                } else {
                    *k.entry = k.values;
                    ordered.push_back(k.entry);
                }
                Entry& back = entry_of(ordered.back());
                serials_[&back] = k.serial;
                returned.push_back(&back);
            }
        }
        // What an observer added meanwhile stays, last.
        ordered.splice(ordered.end(), entries_);
        entries_.swap(ordered);
        restored();
        for (auto& [stored, before] : changed) announce_changed(*stored, &before);
        for (Entry* back : returned) announce_added(*back);
    }

    // Whether the entry at that address is in this list.
    bool holds(const Entry* stored) const { return find_node(stored) != entries_.end(); }

    // Assigns every field of the stored entry from values and announces changed.
    // An entry that is not in this list is left alone.
    void modify(const Entry& stored, const Entry& values)
    {
        const list_changes::change change(files_);
        const auto node = find_node(&stored);
        if (node == entries_.end()) return;
        Entry& target = entry_of(*node);
        if constexpr (changed_wants_before) {
            const Entry before = target;
            target = values;
            keep_order();
            announce_changed(target, &before);
        } else {
            target = values;
            keep_order();
            announce_changed(target, nullptr);
        }
    }

    // Takes the entry at that address out of the list, announces removed and then
    // destroys it (unless, with counted_ptr elements, someone else still holds it).
    // Any other address changes nothing.
    void remove(const Entry* stored)
    {
        const list_changes::change change(files_);
        remove_entry(stored);
    }
    void remove(const Entry& stored) { remove(&stored); }

    // For loaders: appends without duplicate rule and without event.
    Entry& append_loaded(Entry entry)
    {
        entries_.push_back(make_element(std::move(entry)));
        return registered(entry_of(entries_.back()));
    }

    // For loaders: empties the list without events.
    void discard_all()
    {
        entries_.clear();
        serials_.clear();
    }

    // Suppresses added and changed while a loader fills the list.
    class loading_scope {
    public:
        explicit loading_scope(stored_list& list) : loading_(list.loading_, true) {}

    private:
        lib::value_scope<bool> loading_;
    };

    void notify_observer(Observer* o, int event, std::uintptr_t first, std::uintptr_t second) override
    {
        Entry& entry = *reinterpret_cast<Entry*>(first);
        switch (event) {
        case event_added:
            o->added(entry);
            break;
        case event_changed:
            if constexpr (changed_wants_before)
                o->changed(entry, *reinterpret_cast<const Entry*>(second));
            else if constexpr (requires { o->changed(entry); })
                o->changed(entry);
            else
                o->modified(entry);
            break;
        case event_removed:
            o->removed(entry);
            break;
        default:
            break;
        }
    }

protected:
    ~stored_list() = default;

    // Appends a new entry and announces added; the derived list has applied its
    // duplicate rule already.
    Entry& append(Entry entry)
    {
        const list_changes::change change(files_);
        entries_.push_back(make_element(std::move(entry)));
        Entry& stored = registered(entry_of(entries_.back()));
        keep_order();
        announce_added(stored);
        return stored;
    }

    void announce_added(Entry& stored)
    {
        if (!loading_) this->notify_observers(event_added, address_of(stored));
    }

    void announce_changed(Entry& stored, const Entry* before)
    {
        if (!loading_) this->notify_observers(event_changed, address_of(stored), address_of(before));
    }

    // A list kept in an order of its own rearranges its nodes here, after an
    // entry was appended or modified and before the event goes out.
    virtual void keep_order() {}
    // After restore put the entries back, before it tells anyone: a list with
    // an index of its own rebuilds it here.
    virtual void restored() {}

    list_changes* files() const { return files_; }

    entry_list& mutable_entries() { return entries_; }

private:
    static constexpr bool changed_wants_before =
        requires(Observer& o, Entry& now, const Entry& before) { o.changed(now, before); };

    static Element make_element(Entry&& entry)
    {
        if constexpr (std::is_same_v<Element, Entry>)
            return std::move(entry);
        else
            return Element(new Entry(std::move(entry)));
    }

    Entry& registered(Entry& stored)
    {
        serials_[&stored] = ++last_serial_;
        return stored;
    }

    void remove_entry(const Entry* stored)
    {
        const auto node = find_node(stored);
        if (node == entries_.end()) return;
        entry_list leaving;
        leaving.splice(leaving.end(), entries_, node);
        serials_.erase(stored);
        this->notify_observers(event_removed, address_of(entry_of(leaving.front())));
    }

    static std::uintptr_t address_of(const Entry* entry) { return reinterpret_cast<std::uintptr_t>(entry); }
    static std::uintptr_t address_of(const Entry& entry) { return address_of(&entry); }

    typename entry_list::const_iterator find_node(const Entry* stored) const
    {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (&entry_of(*it) == stored) return it;
        }
        return entries_.end();
    }

    typename entry_list::iterator find_node(const Entry* stored)
    {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (&entry_of(*it) == stored) return it;
        }
        return entries_.end();
    }

    entry_list entries_;
    bool loading_ = false;
    bool restoring_ = false;
    list_changes* files_ = nullptr;
    std::string file_name_;
    // Each entry's serial, by its address: never given twice in a list's life.
    std::unordered_map<const Entry*, std::uint64_t> serials_;
    std::uint64_t last_serial_ = 0;
};
