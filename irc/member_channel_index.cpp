/*
 * Counts members per key and channel. An entry keeps one channel inline until a second, different
 * one arrives; from then on its map holds them all, even when removals leave just one, until the
 * entry is erased.
 */
#include "irc/member_channel_index.h"

void member_channel_index::add(const std::string& key, channel& c)
{
    entry& found = entries_[key];
    if (found.more) {
        ++(*found.more)[&c];
    } else if (!found.first || found.first == &c) {
        found.first = &c;
        ++found.first_count;
    } else {
        found.more = std::make_unique<channel_counts>(entries_.get_allocator().resource());
        // The inline count moves along: with A counted twice, adding B gives A 2 and B 1.
        found.more->emplace(found.first, found.first_count);
        found.more->emplace(&c, 1);
        found.first = nullptr;
        found.first_count = 0;
    }
}

void member_channel_index::remove(const std::string& key, channel& c)
{
    const auto found = entries_.find(key);
    if (found == entries_.end()) return;
    entry& e = found->second;
    if (e.more) {
        const auto held = e.more->find(&c);
        if (held == e.more->end()) return;
        if (--held->second == 0) e.more->erase(held);
        // An entry goes with its last channel, because contains tests only for the key.
        if (e.more->empty()) entries_.erase(found);
        return;
    }
    if (e.first != &c) return;
    if (--e.first_count == 0) entries_.erase(found);
}

std::vector<channel*> member_channel_index::channels(const std::string& key) const
{
    std::vector<channel*> found;
    const auto held = entries_.find(key);
    if (held == entries_.end()) return found;
    const entry& e = held->second;
    if (!e.more) {
        // Not null: an entry without a map is erased when its count reaches zero.
        found.push_back(e.first);
        return found;
    }
    found.reserve(e.more->size());
    for (const auto& [c, count] : *e.more) found.push_back(c);
    return found;
}
