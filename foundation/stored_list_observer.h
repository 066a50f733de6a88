#pragma once
// The observer interface of a stored list whose events carry just the entry. It
// lives below the lists themselves so that a layer which only watches a list (the
// protocol engine watches the ignore list) needs none of the list's machinery.

template <typename Entry>
class stored_list_observer {
public:
    virtual ~stored_list_observer() = default;
    virtual void added(Entry&) {}
    virtual void changed(Entry&) {}
    virtual void removed(Entry&) {}
};
