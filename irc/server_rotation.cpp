/*
 * Builds the order in which a reconnecting session tries servers and counts the attempts. build()
 * fills the entries and sets the cursor; each next() then charges one attempt to the entry there
 * and moves on in a circle. The limits are worked out from the entries and the two counters on
 * request, so the retry setting may change between calls.
 */
#include "irc/server_rotation.h"

#include <algorithm>
#include <optional>

namespace {

std::int64_t at_least_one(std::int64_t retries)
{
    return std::max<std::int64_t>(1, retries);
}

}  // namespace

bool names_same_server(const server_id& a, const server_id& b)
{
    return a.server_group == b.server_group &&
           (a.server_name == b.server_name || a.server_name == "*" || b.server_name == "*");
}

server_rotation server_rotation::build(const server& current, const server* extra, const server_list& servers,
                                       bool any_server_of_group, bool current_tried)
{
    const std::int32_t current_attempts = current_tried ? 1 : 0;
    server_rotation rotation;
    if (extra) rotation.entries_.push_back({*extra, 0});

    if (!any_server_of_group) {
        if (!extra || !names_same_server(current.id(), extra->id()))
            rotation.entries_.push_back({current, current_attempts});
    } else {
        std::optional<std::size_t> current_at;
        for (const server& entry : servers) {
            // The wildcard applies here: an extra named "*" leaves out every listed server of its
            // group, as extra already stands for them.
            if (extra && names_same_server(entry.id(), extra->id())) continue;
            if (entry.server_group != current.server_group) continue;
            const bool is_current = entry.server_name == current.server_name;
            if (is_current && !extra && !current_at) current_at = rotation.entries_.size();
            rotation.entries_.push_back({entry, is_current ? current_attempts : 0});
        }
        if (rotation.entries_.empty()) rotation.entries_.push_back({current, current_attempts});
        // Starting after current makes it the last to be retried: in A, B, C with B current, the
        // order is C, A, B. If current is the last entry, the next line wraps the cursor to 0.
        if (current_at) rotation.cursor_ = *current_at + 1;
        if (rotation.cursor_ >= rotation.entries_.size()) rotation.cursor_ = 0;
    }
    for (const rotation_entry& entry : rotation.entries_) rotation.counted_before_ += entry.attempts;
    return rotation;
}

rotation_entry& server_rotation::next()
{
    // Needs a rotation made by build(), which always leaves at least one entry; a default one has
    // none.
    rotation_entry& entry = entries_[cursor_];
    ++entry.attempts;
    ++made_;
    if (++cursor_ >= entries_.size()) cursor_ = 0;
    return entry;
}

rotation_entry& server_rotation::next_asked()
{
    rotation_entry& entry = next();
    // Moves the attempt next() just numbered to the other counter, so it still uses up one of the
    // allowed attempts.
    --made_;
    ++counted_before_;
    return entry;
}

bool server_rotation::exhausted(std::int64_t retries) const
{
    return peek().attempts >= at_least_one(retries);
}

std::int64_t server_rotation::attempts_allowed(std::int64_t retries) const
{
    // Three servers with 2 retries and one failed attempt on current leave 3 * 2 - 1 = 5. A retry
    // setting of 0 or less counts as 1.
    return static_cast<std::int64_t>(entries_.size()) * at_least_one(retries) - counted_before_;
}
