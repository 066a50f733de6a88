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
    // The rotation after `current` was lost (or left for `extra`, which then comes
    // first). With any_server_of_group the servers of current's group follow in list
    // order, starting after current and counting it as tried once; otherwise only
    // current, tried once.
    static server_rotation build(const server& current, const server* extra, const server_list& servers,
                                 bool any_server_of_group);

    // The entry at the cursor; the cursor moves on, wrapping round.
    rotation_entry& next();
    // The entry next() gives, without moving on.
    const rotation_entry& peek() const { return entries_[cursor_]; }

    // Every entry has been tried once more since the rotation began or since the
    // last pause: the reconnection waits before it goes round again.
    bool round_finished() const { return taken_ >= entries_.size(); }
    void begin_round() { taken_ = 0; }

    const std::vector<rotation_entry>& entries() const { return entries_; }
    std::size_t cursor() const { return cursor_; }

private:
    std::vector<rotation_entry> entries_;
    std::size_t cursor_ = 0;
    std::size_t taken_ = 0;
};
