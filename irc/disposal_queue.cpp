/*
 * Destroys retired chat targets and sessions from two queues. Retiring appends and then tries to
 * flush, which does nothing while a scope is held or another flush runs.
 */
#include "irc/disposal_queue.h"

#include <utility>

#include "irc/chat_target.h"
#include "irc/session.h"

disposal_queue::~disposal_queue()
{
    flush();
}

void disposal_queue::retire(std::unique_ptr<chat_target> target)
{
    if (!target) return;
    targets_.push_back(std::move(target));
    flush();
}

void disposal_queue::retire(std::unique_ptr<session> s)
{
    if (!s) return;
    sessions_.push_back(std::move(s));
    flush();
}

void disposal_queue::flush()
{
    // Destructors notify observers, which may retire more: the loop below takes
    // those too, instead of a nested flush.
    if (depth_ > 0 || flushing_) return;
    flushing_ = true;
    for (;;) {
        // Targets are looked at again in every round, so one retired by a dying session goes
        // before the next session. Each item leaves its queue before its destructor runs.
        if (!targets_.empty()) {
            std::unique_ptr<chat_target> doomed = std::move(targets_.front());
            targets_.pop_front();
            doomed.reset();
        } else if (!sessions_.empty()) {
            std::unique_ptr<session> doomed = std::move(sessions_.front());
            sessions_.pop_front();
            doomed.reset();
        } else {
            break;
        }
    }
    flushing_ = false;
}
