#pragma once
// member_rows: the rows of a channel window's member list, the channel's members
// in the channel's order, kept in step with the channel's member events. The
// row of a member and the member of a row are each found in logarithmic time,
// and no member is compared: a new member goes in before the member that
// follows it in the channel's set, which the rows already hold.

#include <cstdint>
#include <memory_resource>
#include <unordered_map>

#include "foundation/lib/ranked_list.h"
#include "irc/channel.h"

class member_rows {
public:
    member_rows() = default;
    member_rows(const member_rows&) = delete;
    member_rows& operator=(const member_rows&) = delete;

    void clear();
    // Every member of the channel, in its order.
    void fill(const channel& room);
    // A member the channel has just inserted at position; its row.
    int add(const channel& room, member_position position);
    // A member the channel is about to erase; the row it had, -1 when it had none.
    int remove(member_position position);

    // The member's row; -1 when the rows do not hold it.
    int row_of(const channel_member& member) const;
    // The member of a row; the channel's end for a row past the last.
    member_position at(int row, const channel& room) const;
    int size() const { return static_cast<int>(rows_.size()); }
    // The nodes the lookups have passed through: what the rows cost.
    std::uint64_t steps() const { return rows_.steps(); }

private:
    using handle = lib::ranked_list<member_position>::handle;

    lib::ranked_list<member_position> rows_;
    // The handles come from a pool: a list of many members goes in one piece.
    std::pmr::unsynchronized_pool_resource pool_;
    std::pmr::unordered_map<const channel_member*, handle> handles_{&pool_};
};
