/*
 * Holds each target by one map entry paired with one observer subscription: hold makes both, and
 * let_go, destroying and the destructor end both.
 */
#include "app/windowless_targets.h"

#include <utility>
#include <vector>

windowless_targets::windowless_targets(std::function<void(chat_target&)> activated)
    : activated_(std::move(activated))
{
}

windowless_targets::~windowless_targets()
{
    std::vector<chat_target*> held;
    for (const auto& [key, target] : held_) held.push_back(target);
    held_.clear();
    for (chat_target* target : held) target->remove_observer(this);
}

void windowless_targets::hold(chat_target& target)
{
    // A second subscription would outlive the single remove_observer that let_go makes.
    if (!held_.emplace(&target, &target).second) return;
    target.add_observer(this);
}

void windowless_targets::let_go(chat_target* target)
{
    // Looked up first: a target that is not held may be gone already.
    if (held_.erase(target) != 0) target->remove_observer(this);
}

void windowless_targets::activated(chat_target& target)
{
    // Calling an empty std::function would throw, hence the test of activated_.
    if (holds(target) && activated_) activated_(target);
}

void windowless_targets::destroying(chat_target& target)
{
    if (held_.erase(&target) != 0) target.remove_observer(this);
}
