/*
 * Keeps waiting targets in two lists, with a map from each target to its list and its position
 * there, so that one can be unlinked without a search. push fills list and map together and
 * subscribes; take_out empties both together, and its callers then unsubscribe.
 */
#include "app/window_queue.h"

#include <iterator>
#include <vector>

window_queue::~window_queue()
{
    // Copied and cleared before unsubscribing, so that a call back into the queue meanwhile would
    // find nothing waiting.
    std::vector<chat_target*> waiting(asked_.begin(), asked_.end());
    waiting.insert(waiting.end(), opened_by_peers_.begin(), opened_by_peers_.end());
    asked_.clear();
    opened_by_peers_.clear();
    places_.clear();
    for (chat_target* target : waiting) target->remove_observer(this);
}

void window_queue::push(chat_target& target, bool opened_by_peer)
{
    if (contains(target)) return;
    line& in = opened_by_peer ? opened_by_peers_ : asked_;
    in.push_back(&target);
    // A list iterator stays valid while other elements come and go, so take_out can erase through
    // it later.
    places_.emplace(&target, place{&in, std::prev(in.end())});
    target.add_observer(this);
}

bool window_queue::opened_by_peer(const chat_target& target) const
{
    const auto found = places_.find(&target);
    return found != places_.end() && found->second.in == &opened_by_peers_;
}

std::vector<chat_target*> window_queue::opened_by_peers() const
{
    return {opened_by_peers_.begin(), opened_by_peers_.end()};
}

chat_target* window_queue::next() const
{
    // A peer-opened target waits until asked_ is empty, even if it was pushed first.
    if (!asked_.empty()) return asked_.front();
    return opened_by_peers_.empty() ? nullptr : opened_by_peers_.front();
}

bool window_queue::take_out(const chat_target* target)
{
    const auto found = places_.find(target);
    if (found == places_.end()) return false;
    found->second.in->erase(found->second.at);
    places_.erase(found);
    return true;
}

void window_queue::remove(chat_target* target)
{
    // Looked up first: a target that does not wait may be gone already.
    if (take_out(target)) target->remove_observer(this);
}

void window_queue::destroying(chat_target& target)
{
    if (take_out(&target)) target.remove_observer(this);
}
