/*
 * Counts nested passes and gathers the outputs with something to show. When a pass ends, end_pass
 * chooses between flushing and waiting, and flush empties the list through each output's
 * flush_output. Outputs held during that go back on the list for a later pass.
 */
#include "app/output_batch.h"

#include <algorithm>

void output_batch::begin_pass()
{
    if (depth_++ > 0) return;
    arrived_ = false;
    ++passes_;
    started_ = clock::now();
    network_time_ = {};
}

void output_batch::network_served()
{
    // Only at depth 1, since started_ belongs to the outermost pass.
    if (depth_ == 1) network_time_ = clock::now() - started_;
}

bool output_batch::end_pass(std::uint64_t now)
{
    leave_pass();
    if (waiting_.empty()) return false;
    // After a flush at 1000, a pass ending at 1060 that brought a message waits; one ending at
    // 1100 flushes.
    const bool due = !flushed_ || now - last_flush_ >= flush_interval_ms;
    const bool flushing = !arrived_ || due;
    if (flushing) flush(now, !arrived_);
    arrived_ = false;
    return flushing;
}

void output_batch::leave_pass()
{
    if (depth_ > 0) --depth_;
}

void output_batch::waiting(batched_output& output)
{
    arrived_ = true;
    if (std::find(waiting_.begin(), waiting_.end(), &output) == waiting_.end()) waiting_.push_back(&output);
}

void output_batch::forget(const batched_output& output)
{
    std::erase(waiting_, &output);
    std::erase(held_, &output);
}

void output_batch::hold(batched_output& output)
{
    // Kept apart from waiting_, where the loop in flush would take the output up again at once.
    if (std::find(held_.begin(), held_.end(), &output) == held_.end()) held_.push_back(&output);
}

void output_batch::carry_on(batched_output& output)
{
    hold(output);
    carrying_on_ = true;
}

void output_batch::flush(std::uint64_t now, bool settling)
{
    flushed_ = true;
    settling_ = settling;
    last_flush_ = now;
    carrying_on_ = false;
    // What the network left of the budget, and never less than a share of it.
    const clock::duration left = pass_budget - network_time_;
    // A network time of 9 ms leaves 1, raised to 2; 3 ms leaves 7.
    deadline_ = clock::now() + std::max<clock::duration>(left, least_share);
    // One at a time off the list, so that a view going away meanwhile is forgotten.
    while (!waiting_.empty()) {
        batched_output* const output = waiting_.front();
        waiting_.erase(waiting_.begin());
        output->flush_output();
    }
    settling_ = false;
    for (batched_output* output : held_)
        if (std::find(waiting_.begin(), waiting_.end(), output) == waiting_.end()) waiting_.push_back(output);
    held_.clear();
}
