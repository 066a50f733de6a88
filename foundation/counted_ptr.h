#pragma once
// counted_ptr<T>: the program's shared pointer. The count lives in its own small
// allocation and is a plain int: counted pointers stay on the GUI thread.

#include <utility>

template <typename T>
class counted_ptr {
public:
    counted_ptr() = default;

    // Takes ownership of a newly created object.
    explicit counted_ptr(T* p) : object_(p)
    {
        if (!object_) return;
        try {
            count_ = new int(1);
        } catch (...) {
            delete p;
            throw;
        }
    }

    counted_ptr(const counted_ptr& other) : object_(other.object_), count_(other.count_)
    {
        if (count_) ++*count_;
    }

    counted_ptr(counted_ptr&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)), count_(std::exchange(other.count_, nullptr))
    {
    }

    ~counted_ptr() { release(); }

    counted_ptr& operator=(const counted_ptr& rhs)
    {
        counted_ptr copy(rhs);
        swap(copy);
        return *this;
    }

    counted_ptr& operator=(counted_ptr&& rhs) noexcept
    {
        counted_ptr taken(std::move(rhs));
        swap(taken);
        return *this;
    }

    void swap(counted_ptr& other) noexcept
    {
        std::swap(object_, other.object_);
        std::swap(count_, other.count_);
    }

    // Lets go of the object and leaves this pointer empty; the last holder's reset
    // deletes it, and by then this pointer already reads empty, so the object's
    // destructor may look at its holder.
    void reset() noexcept
    {
        counted_ptr empty;
        swap(empty);
    }

    // Adds a holder the caller accounts for itself; 0 for an empty pointer.
    int add_ref() { return count_ ? ++*count_ : 0; }

    // Number of holders sharing the object; 0 for an empty pointer.
    int use_count() const { return count_ ? *count_ : 0; }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const counted_ptr& a, const counted_ptr& b) { return a.object_ == b.object_; }

private:
    void release()
    {
        if (!object_) return;
        if (--*count_ == 0) {
            delete object_;
            delete count_;
        }
    }

    T* object_ = nullptr;
    int* count_ = nullptr;
};
