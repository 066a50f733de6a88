#pragma once
// Where the changes of a stored list go: each change, from its start until
// every observer has heard of it, is one step of whatever keeps the list's
// file (the stored files), which writes, or takes back, what the change set off
// only once the change is over.

#include <exception>
#include <string_view>

class list_changes {
public:
    // One change of a list; nothing without a keeper.
    class change {
    public:
        explicit change(list_changes* keeper) : keeper_(keeper), exceptions_at_start_(std::uncaught_exceptions())
        {
            if (keeper_) keeper_->change_begins();
        }
        ~change()
        {
            if (keeper_) keeper_->change_ends(std::uncaught_exceptions() > exceptions_at_start_);
        }
        change(const change&) = delete;
        change& operator=(const change&) = delete;

    private:
        list_changes* keeper_;
        int exceptions_at_start_;
    };

    // The change in progress reaches the list of that file whether or not it
    // changes what memory holds of it: a list read only in part may hold what
    // the change would have changed.
    virtual void involve(std::string_view file_name) = 0;

protected:
    ~list_changes() = default;

private:
    virtual void change_begins() = 0;
    // by_exception: an exception is leaving the change; must not throw.
    virtual void change_ends(bool by_exception) = 0;
};
