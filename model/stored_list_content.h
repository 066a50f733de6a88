#pragma once
// The stored files' view of a stored list kept in them: it remembers what the
// list holds when it agrees with its file and puts that back.

#include <string>
#include <string_view>

#include "foundation/stored_files.h"
#include "model/stored_list.h"

template <typename List>
class stored_list_content final : public file_content {
public:
    stored_list_content(List& list, stored_files& files, std::string_view file_name)
        : list_(list), files_(files), file_name_(file_name)
    {
        list_.keep_in(&files_, file_name_);
        files_.attach(file_name_, *this);
    }
    ~stored_list_content()
    {
        files_.detach(file_name_);
        list_.keep_in(nullptr, {});
    }
    stored_list_content(const stored_list_content&) = delete;
    stored_list_content& operator=(const stored_list_content&) = delete;

    void remember_stored() override { stored_ = list_.take_snapshot(); }
    void restore_stored() override { list_.restore(stored_); }

private:
    List& list_;
    stored_files& files_;
    std::string file_name_;
    typename List::snapshot stored_;
};
