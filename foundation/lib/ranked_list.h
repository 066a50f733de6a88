#pragma once
// lib::ranked_list<T>: a sequence in which an element is inserted before another
// one, erased, found by its rank (its index from the front) and asked for its
// rank, each in logarithmic time. Elements are named by the handle their
// insertion returned, which stays valid until they are erased; the order is the
// caller's, so nothing is ever compared.
//
// A randomised balanced tree (a treap) whose nodes count their subtree; the
// nodes live in one vector and reuse the slots of erased ones.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace lib {

template <typename T>
class ranked_list {
public:
    using handle = std::uint32_t;
    static constexpr handle none = UINT32_MAX;

    std::size_t size() const { return size_of(root_); }
    bool empty() const { return root_ == none; }

    void clear()
    {
        nodes_.clear();
        free_.clear();
        root_ = none;
    }
    void reserve(std::size_t count) { nodes_.reserve(count); }

    // Where an insertion put its element.
    struct placed {
        handle at;
        std::size_t rank;
    };

    // Inserts value before the element of before (none: at the end).
    handle insert(handle before, T value) { return insert_ranked(before, std::move(value)).at; }
    // As insert, and the new element's rank, counted on the way up that the
    // insertion walks anyway: asking rank() afterwards would walk it again.
    placed insert_ranked(handle before, T value)
    {
        const handle added = allocate(std::move(value));
        if (root_ == none) {
            root_ = added;
            return {added, 0};
        }
        if (before == none) {
            attach(rightmost(root_), added, false);
        } else if (nodes_[before].left == none) {
            attach(before, added, true);
        } else {
            attach(rightmost(nodes_[before].left), added, false);
        }
        // The rotations below keep the order, and so the rank.
        const std::size_t rank = resize_above(added, true);
        while (nodes_[added].parent != none && nodes_[added].priority > nodes_[nodes_[added].parent].priority)
            rotate_up(added);
        return {added, rank};
    }
    handle push_back(T value) { return insert(none, std::move(value)); }

    // Erases the element; the rank it had, counted on the way up that the
    // erasure walks anyway.
    std::size_t erase(handle h)
    {
        // Down to a leaf, always below the child that ranks higher, then cut off.
        for (;;) {
            const node& n = nodes_[h];
            if (n.left == none && n.right == none) break;
            const bool left = n.right == none || (n.left != none && nodes_[n.left].priority > nodes_[n.right].priority);
            rotate_up(left ? n.left : n.right);
        }
        const std::size_t rank = resize_above(h, false);
        const handle parent = nodes_[h].parent;
        if (parent == none)
            root_ = none;
        else
            (nodes_[parent].left == h ? nodes_[parent].left : nodes_[parent].right) = none;
        nodes_[h].value = T();
        free_.push_back(h);
        return rank;
    }

    std::size_t rank(handle h) const
    {
        std::size_t before = size_of(nodes_[h].left);
        for (handle at = h; nodes_[at].parent != none; at = nodes_[at].parent) {
            ++steps_;
            const node& parent = nodes_[nodes_[at].parent];
            if (parent.right == at) before += size_of(parent.left) + 1;
        }
        return before;
    }

    // The element at that rank; rank < size().
    const T& at(std::size_t rank) const
    {
        handle h = root_;
        for (;;) {
            ++steps_;
            const node& n = nodes_[h];
            const std::size_t left = size_of(n.left);
            if (rank < left) {
                h = n.left;
            } else if (rank == left) {
                return n.value;
            } else {
                rank -= left + 1;
                h = n.right;
            }
        }
    }

    const T& value(handle h) const { return nodes_[h].value; }

    // The nodes the operations have passed through so far: their cost.
    std::uint64_t steps() const { return steps_; }

private:
    struct node {
        T value;
        handle parent = none;
        handle left = none;
        handle right = none;
        std::uint32_t size = 1;
        std::uint32_t priority = 0;
    };

    std::size_t size_of(handle h) const { return h == none ? 0 : nodes_[h].size; }

    handle allocate(T value)
    {
        node fresh{std::move(value)};
        fresh.priority = next_priority();
        if (free_.empty()) {
            nodes_.push_back(std::move(fresh));
            return static_cast<handle>(nodes_.size() - 1);
        }
        const handle reused = free_.back();
        free_.pop_back();
        nodes_[reused] = std::move(fresh);
        return reused;
    }

    std::uint32_t next_priority()
    {
        // xorshift32: any well-spread sequence keeps the tree's depth logarithmic.
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 17;
        seed_ ^= seed_ << 5;
        return seed_;
    }

    handle rightmost(handle h) const
    {
        while (nodes_[h].right != none) {
            ++steps_;
            h = nodes_[h].right;
        }
        return h;
    }

    // Counts the leaf h in (grown) or out of the subtree of every node above
    // it; its rank, which that walk passes anyway.
    std::size_t resize_above(handle h, bool grown)
    {
        std::size_t rank = 0;
        for (handle child = h, up = nodes_[h].parent; up != none; child = up, up = nodes_[up].parent) {
            node& n = nodes_[up];
            grown ? ++n.size : --n.size;
            ++steps_;
            if (n.right == child) rank += size_of(n.left) + 1;
        }
        return rank;
    }

    void attach(handle parent, handle child, bool left)
    {
        (left ? nodes_[parent].left : nodes_[parent].right) = child;
        nodes_[child].parent = parent;
    }

    void update_size(handle h) { nodes_[h].size = 1 + static_cast<std::uint32_t>(size_of(nodes_[h].left) + size_of(nodes_[h].right)); }

    // child takes its parent's place; the order stays.
    void rotate_up(handle child)
    {
        ++steps_;
        const handle parent = nodes_[child].parent;
        const handle grandparent = nodes_[parent].parent;
        if (nodes_[parent].left == child) {
            const handle moved = nodes_[child].right;
            nodes_[parent].left = moved;
            if (moved != none) nodes_[moved].parent = parent;
            nodes_[child].right = parent;
        } else {
            const handle moved = nodes_[child].left;
            nodes_[parent].right = moved;
            if (moved != none) nodes_[moved].parent = parent;
            nodes_[child].left = parent;
        }
        nodes_[parent].parent = child;
        nodes_[child].parent = grandparent;
        if (grandparent == none)
            root_ = child;
        else
            (nodes_[grandparent].left == parent ? nodes_[grandparent].left : nodes_[grandparent].right) = child;
        update_size(parent);
        update_size(child);
    }

    std::vector<node> nodes_;
    std::vector<handle> free_;
    handle root_ = none;
    std::uint32_t seed_ = 2463534242u;
    mutable std::uint64_t steps_ = 0;
};

}  // namespace lib
