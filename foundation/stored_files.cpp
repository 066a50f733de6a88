#include "foundation/stored_files.h"

void stored_files::loaded(std::string_view name, list_load_result result)
{
    switch (result) {
    case list_load_result::unreadable:
    case list_load_result::damaged_kept:
    case list_load_result::reset_failed: held_.emplace(name); break;
    case list_load_result::loaded:
    case list_load_result::missing:
    case list_load_result::damaged_reset: held_.erase(std::string(name)); break;
    }
}

bool stored_files::save(std::string_view name, const std::function<bool(const std::string& folder)>& write) const
{
    if (folder_->empty()) return false;
    unsaved_file::reason_type reason = unsaved_file::reason_type::held;
    if (!held(name)) {
        if (write(*folder_)) return true;
        reason = unsaved_file::reason_type::failed;
    }
    if (on_unsaved) on_unsaved({std::string(name), path(name), reason});
    return false;
}
