#pragma once
// Which channels of a session hold each member, by the member's folded nick.
// Most members are in one channel, held in their entry; a member in many (the
// user is in every channel, and a server may force tens of thousands of joins)
// has them in a table of their own, so that a member leaving a channel costs
// that member, not a walk past every other channel it is in. A channel may
// hold two members of one key (a case the casemapping folds); each counts.

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

class channel;

class member_channel_index {
public:
    explicit member_channel_index(std::pmr::memory_resource& memory) : entries_(&memory) {}
    member_channel_index(const member_channel_index&) = delete;
    member_channel_index& operator=(const member_channel_index&) = delete;

    void add(const std::string& key, channel& c);
    // One member of that key leaves the channel; nothing when it was not there.
    void remove(const std::string& key, channel& c);
    bool contains(const std::string& key) const { return entries_.contains(key); }
    // Each channel holding the key once, in no particular order.
    std::vector<channel*> channels(const std::string& key) const;

private:
    using channel_counts = std::pmr::unordered_map<channel*, std::size_t>;
    struct entry {
        channel* first = nullptr;  // null once the channels moved into `more`
        std::size_t first_count = 0;
        std::unique_ptr<channel_counts> more;
    };

    std::pmr::unordered_map<std::string, entry> entries_;
};
