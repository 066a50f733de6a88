#pragma once
// An entry editor's watch on the stored entry it edits. The client keeps
// serving the network while a modal editor is open, and the network changes
// lists (addresses learnt from NICK, typed commands): when the entry changes
// or leaves its list meanwhile, the editor is told once, and ends as
// cancelled, so that its caller never writes over the entry or touches one
// that is gone.

#include <functional>
#include <utility>

template <class List, class Observer, class Entry>
class edited_entry_watch final : public Observer {
public:
    // edited: the stored entry, or null for a new one (nothing to watch).
    edited_entry_watch(List& list, const Entry* edited, std::function<void()> gone)
        : list_(list), edited_(edited), gone_(std::move(gone))
    {
        list_.add_observer(this);
    }
    ~edited_entry_watch() override { list_.remove_observer(this); }
    edited_entry_watch(const edited_entry_watch&) = delete;
    edited_entry_watch& operator=(const edited_entry_watch&) = delete;

    void changed(Entry& entry) override { check(entry); }
    void removed(Entry& entry) override { check(entry); }

private:
    void check(const Entry& entry)
    {
        if (!edited_ || &entry != edited_) return;
        edited_ = nullptr;
        gone_();
    }

    List& list_;
    const Entry* edited_;
    std::function<void()> gone_;
};
