/*
 * Maps rows to members and back through two structures changed together: a ranked list of channel
 * positions, and a hash from a member's address to its handle in that list. The hash works only
 * while the channel keeps its members at fixed addresses.
 */
#include "app/member_rows.h"

#include <iterator>

void member_rows::clear()
{
    rows_.clear();
    handles_.clear();
}

void member_rows::fill(const channel& room)
{
    clear();
    rows_.reserve(room.members().size());
    handles_.reserve(room.members().size());
    for (auto position = room.members().begin(); position != room.members().end(); ++position)
        handles_.emplace(&*position, rows_.push_back(position));
}

int member_rows::add(const channel& room, member_position position)
{
    const member_position next = std::next(position);
    handle before = lib::ranked_list<member_position>::none;
    if (next != room.members().end()) {
        const auto found = handles_.find(&*next);
        if (found == handles_.end()) {
            // The rows missed a change of the channel: they take its order afresh.
            fill(room);
            return row_of(*position);
        }
        before = found->second;
    }
    // The member must not be held yet: a second add would insert another row, while emplace would
    // keep the old handle.
    const auto added = rows_.insert_ranked(before, position);
    handles_.emplace(&*position, added.at);
    return static_cast<int>(added.rank);
}

// Must run before the channel erases the member, because position is dereferenced for the address
// that serves as key.
int member_rows::remove(member_position position)
{
    const auto found = handles_.find(&*position);
    if (found == handles_.end()) return -1;
    const int row = static_cast<int>(rows_.erase(found->second));
    handles_.erase(found);
    return row;
}

int member_rows::row_of(const channel_member& member) const
{
    const auto found = handles_.find(&member);
    return found == handles_.end() ? -1 : static_cast<int>(rows_.rank(found->second));
}

member_position member_rows::at(int row, const channel& room) const
{
    if (row < 0 || row >= size()) return room.members().end();
    return rows_.at(static_cast<std::size_t>(row));
}
