#pragma once
// The servers a reconnecting session tries, each a bounded number of times.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "irc/server_list.h"

// Whether two names denote the same server: the same group, and the same name or
// "*" as either name.
bool names_same_server(const server_id& a, const server_id& b);

struct rotation_entry {
    server entry;
    std::int32_t attempts = 0;  // connection attempts in the current reconnection
};

class server_rotation {
public:
    // The rotation after the connection to `current` ended (or was left for
    // `extra`, which then comes first). With any_server_of_group the servers of
    // current's group follow in list order, starting after current; otherwise only
    // current. current_tried: that connection was itself a failed attempt, and
    // counts as one on current. A server that extra names is not tried twice.
    static server_rotation build(const server& current, const server* extra, const server_list& servers,
                                 bool any_server_of_group, bool current_tried);

    // The entry at the cursor, with one more attempt on it; the cursor moves on,
    // wrapping round.
    rotation_entry& next();
    // As next(), for an attempt the user started: it counts against the entry's
    // retries, but is none of the automatic attempts that attempts_made() numbers.
    rotation_entry& next_asked();
    // The entry next() gives, without moving on.
    const rotation_entry& peek() const { return entries_[cursor_]; }
    // The entry next() gives has had every attempt `retries` allows it (at least one).
    bool exhausted(std::int64_t retries) const;

    // The automatic attempts next() has started so far, and how many more
    // `retries` allows the whole rotation besides those counted otherwise.
    std::int64_t attempts_made() const { return made_; }
    std::int64_t attempts_allowed(std::int64_t retries) const;

    const std::vector<rotation_entry>& entries() const { return entries_; }
    std::size_t cursor() const { return cursor_; }

private:
    std::vector<rotation_entry> entries_;
    std::size_t cursor_ = 0;
    std::int64_t made_ = 0;
    // Attempts counted but not numbered: those before the rotation was built and the user's.
    std::int64_t counted_before_ = 0;
};
