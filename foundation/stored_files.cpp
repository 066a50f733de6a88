#include "foundation/stored_files.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "foundation/stored_file.h"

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

stored_files::action::action(stored_files& files, change_origin origin)
    : files_(files), outer_origin_(std::exchange(files.origin_, origin))
{
    ++files_.open_actions_;
}

stored_files::action::~action()
{
    files_.origin_ = outer_origin_;
    if (--files_.open_actions_ == 0) files_.write_pending();
}

void stored_files::save(std::string_view name, const std::function<bool(const std::string& folder)>& write)
{
    const action this_save(*this, origin_);
    const bool by_user = origin_ == change_origin::user;
    const auto same = std::find_if(pending_.begin(), pending_.end(), [&](const pending_save& p) { return p.name == name; });
    if (same == pending_.end()) {
        pending_.push_back({std::string(name), write, by_user});
    } else {
        // The later writer writes the list as it stands then, like the first would.
        same->write = write;
        same->by_user = same->by_user || by_user;
    }
}

void stored_files::write_pending()
{
    const std::vector<pending_save> saves = std::exchange(pending_, {});
    if (folder_->empty() || saves.empty()) return;

    // The save that keeps the action's files as they are, and why.
    const auto held_save =
        std::find_if(saves.begin(), saves.end(), [this](const pending_save& s) { return held(s.name); });
    const pending_save* stopped = held_save == saves.end() ? nullptr : &*held_save;
    unsaved_file::reason_type reason = unsaved_file::reason_type::held;
    if (!stopped) {
        reason = unsaved_file::reason_type::failed;
        stored_file_transaction transaction;
        std::vector<std::size_t> save_of_copy;
        for (std::size_t i = 0; i < saves.size() && !stopped; ++i) {
            if (!saves[i].write(*folder_)) stopped = &saves[i];
            save_of_copy.resize(transaction.size(), i);
        }
        if (!stopped) {
            const std::size_t failed = transaction.commit();
            if (failed == transaction.size()) {
                if (on_written)
                    for (const pending_save& s : saves) on_written(s.name);
                return;
            }
            stopped = &saves[save_of_copy[failed]];
        }
    }

    const bool by_user = std::any_of(saves.begin(), saves.end(), [](const pending_save& s) { return s.by_user; });
    if (!on_unsaved || !by_user) return;
    unsaved_file report{stopped->name, path(stopped->name), reason, {}};
    for (const pending_save& s : saves)
        if (&s != stopped) report.kept_back.push_back(s.name);
    on_unsaved(report);
}
