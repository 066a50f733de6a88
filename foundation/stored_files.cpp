/*
 * Gathers the writers handed to save() while actions are open, and runs them together once the
 * count of open actions is back at zero. change_ends() then calls end_action(), which empties the
 * two waiting lists and hands them to write_pending(), or only the saves to take_back() when an
 * exception left an action. contents_ links a file's name to what memory holds of it: remember()
 * marks that state after a write, and take_back() returns to it when an action fails.
 */
#include "foundation/stored_files.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>

#include "foundation/lib/value_scope.h"
#include "foundation/stored_file.h"

namespace {

// Whoever listens hears how an action ended; what one of them throws cannot
// leave the end of a change, which runs as a scope closes.
template <typename... Parameters, typename... Arguments>
void tell(const std::function<void(Parameters...)>& listener, const Arguments&... arguments)
{
    if (!listener) return;
    try {
        listener(arguments...);
    } catch (...) {
    }
}

}  // namespace

void stored_files::attach(std::string_view name, file_content& content)
{
    // Only the pointer is kept, so the content has to stay alive until detach(); attaching the
    // name again replaces the former pointer.
    contents_.insert_or_assign(std::string(name), &content);
    content.remember_stored();
}

void stored_files::detach(std::string_view name)
{
    if (const auto found = contents_.find(name); found != contents_.end()) contents_.erase(found);
}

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
    // A held file's list goes back to what could be read of it.
    remember(name);
}

void stored_files::remember(std::string_view name)
{
    if (const auto found = contents_.find(name); found != contents_.end()) found->second->remember_stored();
}

stored_files::action::action(stored_files& files, change_origin origin) : change_(&files), origin_(files.origin_, origin)
{
}

void stored_files::change_begins()
{
    ++open_actions_;
}

void stored_files::change_ends(bool by_exception)
{
    // Kept until the outermost end, as an inner action's exception may be caught in between: with
    // two open, the inner one failing takes the count from 2 to 1 and returns, and the outer one,
    // though it closes normally, is still taken back.
    if (by_exception) broken_ = true;
    if (--open_actions_ > 0) return;
    // A change ends as its scope closes, perhaps because of an exception: what
    // settling it throws is the end of settling it, and goes no further.
    try {
        end_action(by_exception);
    } catch (...) {
    }
}

void stored_files::save(std::string_view name, const std::function<bool(const std::string& folder)>& write)
{
    if (restoring_) return;
    // Opening an action serves both cases: with none open, the count goes from 0 to 1 and back as
    // this scope closes, which writes the file at once; within one it goes from 1 to 2 and back,
    // and the save waits.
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

void stored_files::involve(std::string_view name)
{
    // Without an open action the entry would linger and count towards whichever action ended next.
    if (restoring_ || open_actions_ == 0) return;
    const bool by_user = origin_ == change_origin::user;
    const auto same =
        std::find_if(involved_.begin(), involved_.end(), [&](const pending_save& p) { return p.name == name; });
    if (same == involved_.end())
        involved_.push_back({std::string(name), {}, by_user});
    else
        same->by_user = same->by_user || by_user;
}

void stored_files::end_action(bool by_exception)
{
    // What going back sets off opens actions of its own: they settle nothing.
    if (restoring_) return;
    // Both lists are emptied before any writer or listener runs, so a save made by one of them
    // queues afresh instead of altering the vector being walked.
    const std::vector<pending_save> saves = std::exchange(pending_, {});
    const std::vector<pending_save> involved = std::exchange(involved_, {});
    const bool broken = std::exchange(broken_, false) || by_exception;
    // Without a folder the saves just taken out are dropped, while on_settled still hears of the
    // end.
    if (!folder_->empty()) {
        const lib::value_scope<bool> settling(settling_, true);
        if (broken)
            take_back(saves, {});
        else
            write_pending(saves, involved);
    }
    tell(on_settled);
}

bool stored_files::take_back(const std::vector<pending_save>& saves, const std::vector<std::string>& skipped)
{
    const lib::value_scope<bool> restoring(restoring_, true);
    bool all = true;
    for (const pending_save& s : saves) {
        if (std::find(skipped.begin(), skipped.end(), s.name) != skipped.end()) continue;
        const auto found = contents_.find(s.name);
        if (found == contents_.end()) {
            // One content that is absent or throws makes the result false, but the others still go
            // back.
            all = false;
            continue;
        }
        try {
            found->second->restore_stored();
        } catch (...) {
            all = false;
        }
    }
    return all;
}

void stored_files::write_pending(const std::vector<pending_save>& saves, const std::vector<pending_save>& involved)
{
    // The file that keeps the action's files as they are, and why: a held one
    // first, whether the action changed what memory holds of it or not.
    const auto is_held = [this](const pending_save& s) { return held(s.name); };
    const auto held_save = std::find_if(saves.begin(), saves.end(), is_held);
    const auto held_involved = std::find_if(involved.begin(), involved.end(), is_held);
    const pending_save* stopped = held_save != saves.end()         ? &*held_save
                                  : held_involved != involved.end() ? &*held_involved
                                                                    : nullptr;
    if (!stopped && saves.empty()) return;
    unsaved_file::reason_type reason = unsaved_file::reason_type::held;
    std::vector<std::string> not_put_back;
    if (!stopped) {
        reason = unsaved_file::reason_type::failed;
        stored_file_transaction transaction;
        std::vector<std::size_t> save_of_copy;
        for (std::size_t i = 0; i < saves.size() && !stopped; ++i) {
            bool written = false;
            try {
                written = saves[i].write(*folder_);
            } catch (...) {
            }
            if (!written) stopped = &saves[i];
            // The copies that writer i added to the transaction are mapped to i: if save 0 adds
            // one and save 1 adds two, the vector is {0, 1, 1}, and a failure of copy 2 names save
            // 1.
            save_of_copy.resize(transaction.size(), i);
        }
        if (!stopped) {
            const stored_file_transaction::outcome done = transaction.commit();
            if (done.failed == transaction.size()) {
                // Every content is remembered before any listener runs: one that starts a change
                // of its own may cause a restore, which must come back to the state just written.
                for (const pending_save& s : saves) remember(s.name);
                for (const pending_save& s : saves) tell(on_written, s.name);
                return;
            }
            stopped = &saves[save_of_copy[done.failed]];
            for (const std::size_t copy : done.not_put_back) {
                // Memory keeps what the file now holds.
                not_put_back.push_back(saves[save_of_copy[copy]].name);
                remember(not_put_back.back());
            }
        }
    }

    // When the folder was not made, take_back() is not called at all and the report says that the
    // change stays in memory.
    const bool taken_back = folder_made_ && take_back(saves, not_put_back);
    const auto users = [](const pending_save& s) { return s.by_user; };
    if (!on_unsaved || !(std::any_of(saves.begin(), saves.end(), users) ||
                         std::any_of(involved.begin(), involved.end(), users)))
        return;
    unsaved_file report{stopped->name, path(stopped->name), reason, {}, taken_back, not_put_back};
    for (const pending_save& s : saves)
        if (s.name != stopped->name && std::find(not_put_back.begin(), not_put_back.end(), s.name) == not_put_back.end())
            report.kept_back.push_back(s.name);
    tell(on_unsaved, report);
}
