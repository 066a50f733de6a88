#include "irc/server_rotation.h"

#include <optional>

bool names_same_server(const server_id& a, const server_id& b)
{
    return a.server_group == b.server_group &&
           (a.server_name == b.server_name || a.server_name == "*" || b.server_name == "*");
}

server_rotation server_rotation::build(const server& current, const server* extra, const server_list& servers,
                                       bool any_server_of_group)
{
    server_rotation rotation;
    if (extra) rotation.entries_.push_back({*extra, 0});

    if (!any_server_of_group) {
        rotation.entries_.push_back({current, 1});
        return rotation;
    }

    std::optional<std::size_t> current_at;
    for (const server& entry : servers) {
        if (extra && names_same_server(entry.id(), extra->id())) continue;
        if (entry.server_group != current.server_group) continue;
        const bool is_current = entry.server_name == current.server_name;
        if (is_current && !extra && !current_at) current_at = rotation.entries_.size();
        rotation.entries_.push_back({entry, is_current ? 1 : 0});
    }
    if (rotation.entries_.empty()) {
        rotation.entries_.push_back({current, 0});
        return rotation;
    }
    if (current_at) rotation.cursor_ = *current_at + 1;
    if (rotation.cursor_ >= rotation.entries_.size()) rotation.cursor_ = 0;
    return rotation;
}

rotation_entry& server_rotation::next()
{
    rotation_entry& entry = entries_[cursor_];
    ++taken_;
    if (++cursor_ >= entries_.size()) cursor_ = 0;
    return entry;
}
