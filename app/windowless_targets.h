#pragma once
// windowless_targets: the conversations that go on without a window, because
// the network opened more than the program gives windows to, or because their
// window could not be made. Each keeps its history and its place in the
// connection explorer, and is kept from release as its window would keep it,
// until its window is made or it goes. When one is activated (the user asks
// for it: /query, /msg), the owner hears of it and makes its window.

#include <cstddef>
#include <functional>
#include <unordered_map>

#include "irc/chat_target.h"

class windowless_targets final : public chat_target_observer {
public:
    explicit windowless_targets(std::function<void(chat_target&)> activated);
    windowless_targets(const windowless_targets&) = delete;
    windowless_targets& operator=(const windowless_targets&) = delete;
    ~windowless_targets();

    // A target held already stays held once.
    void hold(chat_target& target);
    // The target has its window: from now on it goes when that lets go. A
    // target that is not held is not looked at (it may be gone already).
    void let_go(chat_target* target);
    bool holds(const chat_target& target) const { return held_.contains(&target); }
    std::size_t size() const { return held_.size(); }
    bool empty() const { return held_.empty(); }

    void activated(chat_target& target) override;
    void destroying(chat_target& target) override;
    bool can_release(chat_target&) override { return false; }

private:
    std::function<void(chat_target&)> activated_;
    // Looked up by address alone; the value is what is unsubscribed from.
    std::unordered_map<const chat_target*, chat_target*> held_;
};
