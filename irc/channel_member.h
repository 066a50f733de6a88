#pragma once
// One user of a channel: the address, and the status letters (o, v, and whatever
// else the server's PREFIX names) that the user holds there. Status questions are
// answered under the PREFIX of the channel's session.

#include <cstdint>
#include <string>

#include "irc/hostmask.h"

class channel;
class session;

class channel_member : public hostmask {
public:
    // A message's sender (a JOIN's prefix), nick!user@host taken whole: no status.
    channel_member(const channel& owner, const std::string& address, int casemapping);
    // An entry of a NAMES reply: the status symbols of the session's PREFIX in
    // front (split_nick_prefix), each becoming its mode letter, then the address.
    static channel_member from_names_entry(const channel& owner, const std::string& entry, int casemapping);

    channel_member(const channel_member&) = default;
    channel_member& operator=(const channel_member&) = default;

    // The status letters in the order they were learned, each at most once.
    std::string modes;

    // The best (smallest) PREFIX index of any letter; the largest value without status.
    std::uint32_t rank() const;
    // Holds 'o' or a letter ranked above it.
    bool is_op() const;
    // Holds 'v' or a letter ranked above it, and is no operator.
    bool is_voice() const;
    // The nick behind the symbol of the best status letter ('?' for one the PREFIX lost).
    std::string display_nick() const override;

    // By rank first, then by nick under this member's case mapping.
    bool operator<(const channel_member& other) const;
    bool name_less(const channel_member& other) const;
    // How many times operator< has run in this process: what keeping members in
    // order costs, counted rather than timed.
    static std::uint64_t comparisons();

    ::session& session() const { return *session_; }

private:
    ::session* session_;
};
