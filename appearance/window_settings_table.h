#pragma once
// Which window a window_settings record belongs to, across runs: its server
// group and the name of its chat target. Server groups compare byte for byte;
// window names ignore the case of A-Z only.

#include <map>
#include <string>
#include <utility>

#include "appearance/window_settings.h"
#include "foundation/ci_string.h"

struct window_key {
    std::string server_group;
    ci_string window_name;

    window_key(std::string group, const std::string& name)
        : server_group(std::move(group)), window_name(name.data(), name.size())
    {
    }

    // Groups as unsigned bytes first; then names folded to lower case and
    // compared as signed bytes, so 0x80-0xFF order before ASCII there.
    bool operator<(const window_key& other) const
    {
        if (server_group != other.server_group) return server_group < other.server_group;
        return window_name < other.window_name;
    }
};

// The per-window records of the whole run, in key order.
class window_settings_table {
public:
    using map_type = std::map<window_key, window_settings>;
    using const_iterator = map_type::const_iterator;

    // The record of the key; a key the table lacks gets one with every option unset.
    window_settings& lookup(const window_key& key) { return records_[key]; }
    // The record of the key, or null: reading makes no record.
    const window_settings* find(const window_key& key) const
    {
        const auto found = records_.find(key);
        return found == records_.end() ? nullptr : &found->second;
    }

    bool empty() const { return records_.empty(); }
    std::size_t size() const { return records_.size(); }
    void clear() { records_.clear(); }

    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.end(); }

private:
    map_type records_;
};
