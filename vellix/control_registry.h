#pragma once
// control_registry<Key, Control>: the control objects of one window class, one
// per window, held by value in an ordered map and built in place (a control is
// never copied or moved: it keeps iterators into its own containers).
//
// A handler may call out (a notification to the parent) and the parent may
// destroy the very window whose handler is running. So a lease marks the
// registry busy while a handler runs; an entry erased meanwhile leaves the map
// at once but its control lives on until the last lease is closed.

#include <cstddef>
#include <map>
#include <vector>

namespace vellix {

template <typename Key, typename Control>
class control_registry {
    using map_type = std::map<Key, Control>;

public:
    class lease {
    public:
        lease(const lease&) = delete;
        lease& operator=(const lease&) = delete;

        ~lease()
        {
            if (--registry_->open_leases_ == 0) registry_->retired_.clear();
        }

        Control& operator*() const { return *control_; }
        Control* operator->() const { return control_; }

    private:
        friend class control_registry;

        lease(control_registry& registry, Control& control) : registry_(&registry), control_(&control)
        {
            ++registry_->open_leases_;
        }

        control_registry* registry_;
        Control* control_;
    };

    control_registry() = default;
    control_registry(const control_registry&) = delete;
    control_registry& operator=(const control_registry&) = delete;

    // The key's control, default-constructed first when there is none.
    lease find_or_create(const Key& key) { return lease(*this, entries_.try_emplace(key).first->second); }

    // A default-constructed control for the key, replacing any stale one.
    lease create_fresh(const Key& key)
    {
        erase(key);
        return find_or_create(key);
    }

    void erase(const Key& key)
    {
        const auto found = entries_.find(key);
        if (found == entries_.end()) return;
        if (open_leases_ == 0) {
            entries_.erase(found);
            return;
        }
        retired_.reserve(retired_.size() + 1);
        retired_.push_back(entries_.extract(found));
    }

    Control* find(const Key& key)
    {
        const auto found = entries_.find(key);
        return found == entries_.end() ? nullptr : &found->second;
    }

    // Entries reachable by key; retired controls still in use are not counted.
    std::size_t size() const { return entries_.size(); }

private:
    map_type entries_;
    std::vector<typename map_type::node_type> retired_;
    int open_leases_ = 0;
};

} // namespace vellix
