#pragma once
// lib::chunked_sequence<T>: a doubly linked list of chunks of at most 1024
// elements, with iterators that carry the element's absolute index.
//
// Appending never moves an existing element and trimming from the front frees
// whole chunks, which is what a scroll-back text store needs. Chunks are never
// merged or rebalanced: a chunk stays partly filled until an insert into it or
// an erase of all of it. Iterators are plain values the sequence does not track;
// positions compare by index alone, and whoever keeps an iterator across a
// change that moves elements re-derives it from its index.
//
// Elements are expected to be cheap, non-throwing copies (characters and style
// records). The only failure an insert can meet is a chunk allocation, and the
// chunks are allocated before anything changes, so an insert is all or nothing.

#include "foundation/lib/vecarray.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace lib {

template <typename T>
class chunked_sequence {
public:
    static constexpr std::uint32_t chunk_capacity = 1024;

    using value_type = T;
    using size_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using items_type = vecarray<T, chunk_capacity>;

    // The list head is a bare node; every other node is a chunk.
    struct node {
        node* next = nullptr;
        node* prev = nullptr;
    };

    struct chunk : node {
        items_type items;
    };

    template <bool Const>
    struct basic_iterator {
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;
        using node_pointer = std::conditional_t<Const, const node*, node*>;
        using chunk_pointer = std::conditional_t<Const, const chunked_sequence::chunk*, chunked_sequence::chunk*>;

        // Absolute position; the element count for end().
        size_type index = 0;
        // The chunk holding the element, or the list head for end().
        node_pointer chunk = nullptr;
        // The element inside the chunk; null for end().
        pointer item = nullptr;
        // The sequence's list head: the iterator is end() when chunk equals it.
        node_pointer list_end = nullptr;

        basic_iterator() = default;

        basic_iterator(size_type index_, node_pointer chunk_, size_type offset, node_pointer list_end_)
            : index(index_), chunk(chunk_), list_end(list_end_)
        {
            if (chunk != list_end) item = items_of(chunk).begin() + offset;
        }

        operator basic_iterator<true>() const
            requires(!Const)
        {
            basic_iterator<true> result;
            result.index = index;
            result.chunk = chunk;
            result.item = item;
            result.list_end = list_end;
            return result;
        }

        bool is_end() const { return chunk == list_end; }

        reference operator*() const { return *item; }
        pointer operator->() const { return item; }

        basic_iterator& operator++()
        {
            ++index;
            if (is_end()) return *this;
            ++item;
            if (item == items_of(chunk).end()) next_chunk();
            return *this;
        }

        basic_iterator operator++(int)
        {
            basic_iterator old = *this;
            ++*this;
            return old;
        }

        basic_iterator& operator--()
        {
            --index;
            if (is_end() || item == items_of(chunk).begin())
                prev_chunk_last();
            else
                --item;
            return *this;
        }

        basic_iterator operator--(int)
        {
            basic_iterator old = *this;
            --*this;
            return old;
        }

        basic_iterator& operator+=(difference_type n)
        {
            if (n <= 0 || is_end()) return *this;
            const difference_type after = items_of(chunk).end() - item - 1;
            if (after >= n) {
                index += static_cast<size_type>(n);
                item += n;
                return *this;
            }
            // Walk whole chunks, counting their elements; the head ends the walk
            // with index equal to the element count.
            index += static_cast<size_type>(after + 1);
            n -= after + 1;
            for (chunk = chunk->next; chunk != list_end; chunk = chunk->next) {
                const difference_type count = items_of(chunk).size();
                if (n < count) {
                    item = items_of(chunk).begin() + n;
                    index += static_cast<size_type>(n);
                    return *this;
                }
                n -= count;
                index += static_cast<size_type>(count);
            }
            item = nullptr;
            return *this;
        }

        basic_iterator& operator-=(difference_type n)
        {
            if (n <= 0) return *this;
            if (is_end()) {
                prev_chunk_last();
                --index;
                --n;
            }
            while (n > 0) {
                const difference_type before = item - items_of(chunk).begin();
                if (n <= before) {
                    item -= n;
                    index -= static_cast<size_type>(n);
                    return *this;
                }
                index -= static_cast<size_type>(before + 1);
                n -= before + 1;
                prev_chunk_last();
            }
            return *this;
        }

        friend basic_iterator operator+(basic_iterator it, difference_type n) { return it += n; }
        friend basic_iterator operator-(basic_iterator it, difference_type n) { return it -= n; }

        friend difference_type operator-(const basic_iterator& a, const basic_iterator& b)
        {
            return static_cast<difference_type>(a.index) - static_cast<difference_type>(b.index);
        }

        friend bool operator==(const basic_iterator& a, const basic_iterator& b) { return a.index == b.index; }

        friend std::strong_ordering operator<=>(const basic_iterator& a, const basic_iterator& b)
        {
            return a.index <=> b.index;
        }

        // For walkers that step inline: called once item has passed the last
        // element of its chunk; index already counts the step.
        void next_chunk()
        {
            chunk = chunk->next;
            item = is_end() ? nullptr : items_of(chunk).begin();
        }

        // Moves to the last element of the previous chunk; index is unchanged.
        void prev_chunk_last()
        {
            chunk = chunk->prev;
            item = items_of(chunk).end() - 1;
        }

        // The end of the current chunk's elements, for walkers that step inline.
        pointer chunk_end() const { return items_of(chunk).end(); }

    private:
        static auto& items_of(node_pointer n) { return static_cast<chunk_pointer>(n)->items; }
    };

    using iterator = basic_iterator<false>;
    using const_iterator = basic_iterator<true>;

    chunked_sequence() noexcept { head_.next = head_.prev = &head_; }

    // A copy appends every element anew, so its chunks are full but the last.
    chunked_sequence(const chunked_sequence& other) : chunked_sequence()
    {
        other.for_each_chunk([this](const items_type& items) { insert(end(), items.begin(), items.end()); });
    }

    chunked_sequence& operator=(const chunked_sequence& other)
    {
        if (this != &other) {
            chunked_sequence copy(other);
            swap(copy);
        }
        return *this;
    }

    ~chunked_sequence() { release_all(); }

    iterator begin() { return {0, head_.next, 0, &head_}; }
    const_iterator begin() const { return {0, head_.next, 0, &head_}; }
    iterator end() { return {size_, &head_, 0, &head_}; }
    const_iterator end() const { return {size_, &head_, 0, &head_}; }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The position with the given index, or end() past the last element;
    // walked from the nearer end, where a long scroll-back is mostly asked.
    iterator at(size_type index)
    {
        if (index >= size_) return end();
        if (index < size_ / 2) return begin() + static_cast<difference_type>(index);
        return end() - static_cast<difference_type>(size_ - index);
    }
    size_type chunk_count() const { return chunk_count_; }

    // Inserts one element before pos (which may be end()); returns its position.
    iterator insert(iterator pos, const T& value)
    {
        if (pos.index == 0) {
            insert(pos, &value, &value + 1);
            return begin();
        }
        // The predecessor never moves, so one step from it finds the new element
        // wherever the insert put it.
        iterator before = pos;
        --before;
        insert(pos, &value, &value + 1);
        return ++before;
    }

    // Inserts the elements of [first, last) in order before pos.
    void insert(iterator pos, const T* first, const T* last)
    {
        const auto n = static_cast<size_type>(last - first);
        if (n == 0) return;

        if (pos.is_end()) {
            chunk* const tail = head_.prev == &head_ ? nullptr : as_chunk(head_.prev);
            const size_type k = tail ? std::min(n, room(tail)) : 0;
            const size_type rest = n - k;
            spare_chunks spare((rest + chunk_capacity - 1) / chunk_capacity);
            if (k > 0) {
                tail->items.insert(tail->items.end(), first, first + k);
                size_ += k;
                first += k;
            }
            if (rest == 0) return;
            chunk* const fresh = link_before(&head_, spare.take());
            insert_into(fresh, 0, first, last, spare);
            return;
        }

        chunk* const c = as_chunk(pos.chunk);
        const auto offset = static_cast<size_type>(pos.item - c->items.begin());
        spare_chunks spare(chunks_needed(c, n));
        insert_into(c, offset, first, last, spare);
    }

    // Appends one element, straight into the last chunk while it has room.
    void push_back(const T& value)
    {
        if (head_.prev != &head_ && room(as_chunk(head_.prev)) > 0) {
            as_chunk(head_.prev)->items.push_back(value);
            ++size_;
        } else {
            insert(end(), &value, &value + 1);
        }
    }

    // Removes the element at pos (not end()); returns the position of the
    // element that followed it.
    iterator erase(iterator pos)
    {
        iterator next = pos;
        ++next;
        next.index = pos.index;
        chunk* const c = as_chunk(pos.chunk);
        c->items.erase(pos.item, pos.item + 1);
        --size_;
        if (c->items.empty()) {
            erase_chunk(c);
            return next;
        }
        return next.chunk == pos.chunk ? pos : next;
    }

    // Removes [first, last).
    void erase(iterator first, iterator last)
    {
        if (first.index == last.index) return;
        chunk* const first_chunk = as_chunk(first.chunk);
        if (first.chunk == last.chunk) {
            size_ -= static_cast<size_type>(last.item - first.item);
            first_chunk->items.erase(first.item, last.item);
            if (first_chunk->items.empty()) erase_chunk(first_chunk);
            return;
        }
        for (node* n = first_chunk->next; n != last.chunk;) {
            node* const following = n->next;
            size_ -= as_chunk(n)->items.size();
            erase_chunk(n);
            n = following;
        }
        size_ -= static_cast<size_type>(first_chunk->items.end() - first.item);
        first_chunk->items.erase(first.item, first_chunk->items.end());
        if (first_chunk->items.empty()) erase_chunk(first_chunk);
        if (!last.is_end()) {
            chunk* const last_chunk = as_chunk(last.chunk);
            size_ -= static_cast<size_type>(last.item - last_chunk->items.begin());
            last_chunk->items.erase(last_chunk->items.begin(), last.item);
        }
    }

    void clear() { release_all(); }

    // Exchanges the contents; iterators into either sequence are stale afterwards.
    void swap(chunked_sequence& other) noexcept
    {
        std::swap(head_.next, other.head_.next);
        std::swap(head_.prev, other.head_.prev);
        std::swap(chunk_count_, other.chunk_count_);
        std::swap(size_, other.size_);
        relink_head(other.head_);
        other.relink_head(head_);
    }

    // Calls visit(const items_type&) for every chunk, first to last.
    template <typename Visit>
    void for_each_chunk(Visit&& visit) const
    {
        for (const node* n = head_.next; n != &head_; n = n->next) visit(static_cast<const chunk*>(n)->items);
    }

private:
    // Chunks allocated before an insert changes anything; the insert takes
    // exactly as many as it links.
    class spare_chunks {
    public:
        explicit spare_chunks(size_type count)
        {
            chunks_.reserve(count);
            for (size_type i = 0; i < count; ++i) chunks_.push_back(std::make_unique<chunk>());
        }

        std::unique_ptr<chunk> take()
        {
            std::unique_ptr<chunk> c = std::move(chunks_.back());
            chunks_.pop_back();
            return c;
        }

    private:
        std::vector<std::unique_ptr<chunk>> chunks_;
    };

    static chunk* as_chunk(node* n) { return static_cast<chunk*>(n); }

    size_type room(const node* n) const
    {
        return n == &head_ ? 0 : chunk_capacity - static_cast<const chunk*>(n)->items.size();
    }

    // New chunks that inserting n elements into chunk c will link.
    size_type chunks_needed(const chunk* c, size_type n) const
    {
        const size_type room_c = room(c);
        if (n <= room_c + room(c->next)) return 0;
        return (n - room_c + chunk_capacity - 1) / chunk_capacity;
    }

    chunk* link_before(node* before, std::unique_ptr<chunk> c)
    {
        chunk* const raw = c.release();
        raw->prev = before->prev;
        raw->next = before;
        before->prev->next = raw;
        before->prev = raw;
        ++chunk_count_;
        return raw;
    }

    void erase_chunk(node* n)
    {
        n->prev->next = n->next;
        n->next->prev = n->prev;
        delete as_chunk(n);
        --chunk_count_;
    }

    void release_all()
    {
        while (head_.prev != &head_) erase_chunk(head_.prev);
        size_ = 0;
    }

    // After a swap: the head's neighbours point back at the head, or the head
    // links to itself when it came from an empty sequence.
    void relink_head(const node& foreign_head)
    {
        if (head_.next == &foreign_head) {
            head_.next = head_.prev = &head_;
        } else {
            head_.next->prev = &head_;
            head_.prev->next = &head_;
        }
    }

    // Inserts [first, last) at offset in chunk c: into c alone when it has room,
    // spilling into the next chunk when that absorbs the overflow, else into new
    // chunks linked after c.
    void insert_into(chunk* c, size_type offset, const T* first, const T* last, spare_chunks& spare)
    {
        const auto n = static_cast<size_type>(last - first);
        items_type& items = c->items;
        const size_type tail = items.size() - offset;
        const size_type room_c = room(c);
        node* const next = c->next;

        if (n <= room_c) {
            items.insert(items.begin() + offset, first, last);
        } else if (n <= room_c + room(next)) {
            items_type& next_items = as_chunk(next)->items;
            const size_type overflow = n - room_c;
            const size_type moved = std::min(overflow, tail);
            const size_type direct = overflow - moved;
            next_items.insert(next_items.begin(), last - direct, last);
            next_items.insert(next_items.begin() + direct, items.end() - moved, items.end());
            items.erase(items.end() - moved, items.end());
            items.insert(items.begin() + offset, first, first + (n - direct));
        } else {
            const size_type overflow = n - room_c;
            chunk* const first_new = link_before(next, spare.take());
            for (size_type linked = chunk_capacity; linked < overflow; linked += chunk_capacity)
                link_before(next, spare.take());

            const size_type moved = std::min(overflow, tail);
            size_type direct = overflow - moved;
            const T* source = first + room_c + moved;
            chunk* target = first_new;
            while (direct + moved > chunk_capacity && direct > 0) {
                const size_type batch = std::min(direct, chunk_capacity);
                target->items.insert(target->items.begin(), source, source + batch);
                target = as_chunk(target->next);
                source += batch;
                direct -= batch;
            }
            target->items.insert(target->items.begin(), source, source + direct);
            target->items.insert(target->items.begin() + direct, items.end() - moved, items.end());
            items.erase(items.end() - moved, items.end());
            items.insert(items.begin() + offset, first, first + room_c + moved);
        }
        size_ += n;
    }

    node head_;
    size_type chunk_count_ = 0;
    size_type size_ = 0;
};

} // namespace lib
