/*
 * Keeps the first `count_` slots of a raw byte array constructed and the rest as bare memory.
 * Copying, filling, assigning and resizing come down to the range `insert`, and removal comes down
 * to `erase`; both construct in raw slots, assign in live ones and change `count_` last. The range
 * `insert` checks the capacity before it moves an element. Since the slots are part of the object,
 * a swap has to copy elements, and pointers stay tied to the slot, not to the value.
 */
#pragma once
// lib::vecarray<T, N>: a sequence whose N slots live inside the object. It never
// allocates; an insertion past N throws lib::vecarray_overflow. With N = 1 it is
// the program's optional value.
//
// Elements are moved about only by copy construction, copy assignment and
// destruction, one element at a time: element types such as std::string or
// self-registering timers are not bitwise-movable.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

namespace lib {

struct vecarray_overflow : std::exception {};

template <typename T, unsigned N>
class vecarray {
    static_assert(N > 0, "a vecarray needs at least one slot");

public:
    using value_type = T;
    using size_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    vecarray() = default;

    vecarray(const vecarray& other) { insert(begin(), other.begin(), other.end()); }

    explicit vecarray(const T& value) : vecarray(1, value) {}

    vecarray(size_type n, const T& value)
    {
        try {
            insert(begin(), n, value);
        } catch (...) {
            // No object comes of a throwing constructor, so no destructor will run.
            clear();
            throw;
        }
    }

    ~vecarray() { erase(begin(), end()); }

    vecarray& operator=(const vecarray& rhs)
    {
        if (this != &rhs) assign(rhs.begin(), rhs.end());
        return *this;
    }

    void swap(vecarray& other)
    {
        vecarray temporary(other);
        // For a swap with itself this step is skipped, and the temporary puts equal values back.
        if (&other != this) other.assign(begin(), end());
        assign(temporary.begin(), temporary.end());
    }

    friend void swap(vecarray& a, vecarray& b) { a.swap(b); }

    void assign(const T* first, const T* last)
    {
        // The range must not point into this vecarray, whose elements are destroyed before it is
        // read.
        erase(begin(), end());
        insert(begin(), first, last);
    }

    T* begin() { return slot(0); }
    const T* begin() const { return slot(0); }
    T* end() { return slot(count_); }
    const T* end() const { return slot(count_); }

    size_type size() const { return static_cast<size_type>(count_); }
    static constexpr size_type capacity() { return N; }
    bool empty() const { return count_ == 0; }

    T& operator[](size_type i) { return *slot(static_cast<int>(i)); }
    const T& operator[](size_type i) const { return *slot(static_cast<int>(i)); }
    T& front() { return *begin(); }
    const T& front() const { return *begin(); }
    T& back() { return *(end() - 1); }
    const T& back() const { return *(end() - 1); }

    void push_back(const T& value)
    {
        if (!fits(1)) throw vecarray_overflow();
        ::new (static_cast<void*>(end())) T(value);
        ++count_;
    }

    void insert(T* pos, const T* first, const T* last)
    {
        const auto m = static_cast<int>(last - first);
        if (!fits(static_cast<size_type>(m))) throw vecarray_overflow();
        if (m == 0) return;
        // The k elements from pos on must move up by m slots; comparing k with m tells which
        // targets are raw and which already hold an element.
        const auto k = static_cast<int>(end() - pos);
        T* const old_end = end();

        // Objects made in raw slots so far; destroyed again if a later copy throws.
        raw_run upper{old_end};
        raw_run lower{old_end};
        if (k <= 0) {
            for (const T* p = first; p != last; ++p) lower.construct(*p);
        } else if (k > m) {
            // Example: x before B in A B C D. D is constructed in slot 4, C and B are assigned to
            // slots 3 and 2 from the back, so neither is overwritten before it is read, and x
            // takes slot 1.
            for (T* p = old_end - m; p != old_end; ++p) lower.construct(*p);
            for (T* p = old_end - m; p != pos;) {
                --p;
                *(p + m) = *p;
            }
            for (int i = 0; i < m; ++i) pos[i] = first[i];
        } else {
            // Example: x y z before C in A B C D (k = 2, m = 3). C and D are constructed in slots
            // 5 and 6, z in slot 4, then x and y are assigned over slots 2 and 3.
            upper.at = pos + m;
            for (T* p = pos; p != old_end; ++p) upper.construct(*p);
            for (const T* p = first + k; p != last; ++p) lower.construct(*p);
            for (int i = 0; i < k; ++i) pos[i] = first[i];
        }
        // The copies are done, so the runs let go and count_ takes over the new slots.
        upper.keep();
        lower.keep();
        count_ += m;
    }

    void insert(T* pos, size_type n, const T& value)
    {
        // Goes one at a time, so an overflow partway leaves the copies that fitted.
        for (size_type i = 0; i < n; ++i, ++pos) insert(pos, &value, &value + 1);
    }

    T* erase(T* first, T* last)
    {
        const auto n = static_cast<int>(last - first);
        if (n == 0) return first;
        T* const old_end = end();
        T* to = first;
        // Closes the gap by assignment, then destroys the n slots left over at the end: erasing B
        // from A B C D assigns C and D to slots 1 and 2 and destroys slot 3.
        for (T* from = last; from != old_end; ++from, ++to) *to = *from;
        for (T* p = old_end - n; p != old_end; ++p) p->~T();
        count_ -= n;
        return first;
    }

    void clear() { erase(begin(), end()); }

    void resize(size_type n, const T& value = T())
    {
        if (size() > n)
            erase(begin() + n, end());
        else if (size() < n)
            insert(end(), n - size(), value);
    }

private:
    // A run of consecutive raw slots being filled by copy construction.
    struct raw_run {
        T* at;
        int made = 0;

        void construct(const T& value)
        {
            ::new (static_cast<void*>(at + made)) T(value);
            ++made;
        }
        void keep() { made = 0; }
        ~raw_run()
        {
            for (int i = 0; i < made; ++i) at[i].~T();
        }
    };

    bool fits(size_type extra) const
    {
        return static_cast<size_type>(static_cast<size_type>(count_) + extra) <= N;
    }

    T* slot(int i) { return reinterpret_cast<T*>(storage_) + i; }
    const T* slot(int i) const { return reinterpret_cast<const T*>(storage_) + i; }

    // Raw bytes, so creating a vecarray constructs no T; aligner_ raises the alignment to at least
    // that of max_align_t.
    union {
        alignas(T) unsigned char storage_[sizeof(T) * N];
        std::max_align_t aligner_;
    };
    int count_ = 0;
};

} // namespace lib
