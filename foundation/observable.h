#pragma once
// observable<Observer>: the subject half of every observer interface in the program.
// A notification walks a snapshot of the observer list, so callbacks may subscribe,
// unsubscribe (themselves or others, even destroying themselves) and notify again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

// A pointer as a notification argument.
inline std::uintptr_t observer_word(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

template <typename Observer>
class observable {
public:
    observable() = default;
    observable(const observable&) = delete;
    observable& operator=(const observable&) = delete;

    virtual void add_observer(Observer* o) { observers_.push_back(o); }

    virtual void remove_observer(Observer* o)
    {
        std::erase(observers_, o);
        // A snapshot's entries keep their places while it is walked; a removed one is skipped.
        for (auto& snapshot : snapshots_)
            std::replace(snapshot.begin(), snapshot.end(), o, static_cast<Observer*>(nullptr));
    }

    // Calls the operation of `o` that belongs to `event`; the two arguments mean what the
    // subject defines for that event (as a rule, pointers to the records concerned).
    virtual void notify_observer(Observer* o, int event, std::uintptr_t first, std::uintptr_t second) = 0;

    void notify_observers(int event, std::uintptr_t first = 0, std::uintptr_t second = 0)
    {
        // A snapshot that served an earlier notification is used again with its
        // capacity: most notifications then allocate nothing.
        if (spare_.empty())
            snapshots_.emplace_front();
        else
            snapshots_.splice(snapshots_.begin(), spare_, spare_.begin());
        const snapshot_guard guard{snapshots_, spare_, snapshots_.begin()};
        auto& pending = *guard.node;
        pending.assign(observers_.begin(), observers_.end());
        for (std::size_t i = 0; i < pending.size(); ++i)
            if (Observer* o = pending[i]) notify_observer(o, event, first, second);
    }

    const std::vector<Observer*>& observers() const { return observers_; }

protected:
    // Subjects are never deleted through this base.
    ~observable() = default;

private:
    using snapshot = std::vector<Observer*>;

    struct snapshot_guard {
        std::list<snapshot>& list;
        std::list<snapshot>& spare;
        typename std::list<snapshot>::iterator node;
        ~snapshot_guard()
        {
            node->clear();
            spare.splice(spare.begin(), list, node);
        }
    };

    std::vector<Observer*> observers_;
    std::list<snapshot> snapshots_;  // one per notification in progress, newest first
    std::list<snapshot> spare_;      // emptied, for the next notifications
};
