#pragma once
// output_batch: chat windows show what an idle pass brings as one batch.
// Under Wine every call that reaches the window manager costs tens of
// microseconds and a paint milliseconds, so a message that arrives inside a
// pass waits in its view (formatted only when shown); the views are flushed when the
// pass ends, but while messages keep coming at most every flush_interval_ms:
// the pass that brings nothing new flushes the rest. Outside a pass a view
// shows a message at once.
//
// A burst can bring more than a pass may take to show (thousands of new
// conversations for the connection bars' trees): the network and such
// outputs share the pass's budget. An output that takes part asks
// within_budget() as it goes, keeps what is left, in order, and carries on in
// the next pass, which then follows at once; whatever the network took, each
// flush leaves it least_share to make progress.

#include <chrono>
#include <cstdint>
#include <vector>

class batched_output {
public:
    // Shows everything that waits.
    virtual void flush_output() = 0;

protected:
    ~batched_output() = default;
};

class output_batch {
public:
    using clock = std::chrono::steady_clock;
    static constexpr std::uint64_t flush_interval_ms = 100;
    static constexpr std::chrono::milliseconds pass_budget{10};
    static constexpr std::chrono::milliseconds least_share{2};

    // A pass from its construction to end(). One that ends otherwise (an
    // exception) is left all the same, unflushed: what it brought waits for the
    // next pass's end, and the views show at once again outside a pass.
    class scoped_pass {
    public:
        explicit scoped_pass(output_batch& batch) : batch_(batch) { batch_.begin_pass(); }
        scoped_pass(const scoped_pass&) = delete;
        scoped_pass& operator=(const scoped_pass&) = delete;
        ~scoped_pass()
        {
            if (!ended_) batch_.leave_pass();
        }
        bool end(std::uint64_t now)
        {
            ended_ = true;
            return batch_.end_pass(now);
        }

    private:
        output_batch& batch_;
        bool ended_ = false;
    };

    bool in_pass() const { return depth_ > 0; }
    // A number each pass has apart from the one before it.
    std::uint64_t pass() const { return passes_; }
    void begin_pass();
    // The network's part of the pass is over: what it left of the budget is the outputs'.
    void network_served();
    // now: a millisecond clock. True when the views were flushed.
    bool end_pass(std::uint64_t now);
    // The pass ends without a flush.
    void leave_pass();
    // A view holds a message that waits for the end of the pass.
    void waiting(batched_output& output);
    // The view goes, or has shown what waited.
    void forget(const batched_output& output);
    bool has_waiting() const { return !waiting_.empty(); }
    // Inside flush_output: the output keeps something back for a later flush,
    // which comes at the latest when a pass brings nothing new.
    void hold(batched_output& output);
    // Inside flush_output: this flush comes because the pass brought nothing new.
    bool settling() const { return settling_; }
    // Inside flush_output: the clock the pass ended at, which the outputs'
    // own intervals follow too.
    std::uint64_t flush_time() const { return last_flush_; }
    // Inside flush_output: whether the pass's budget has room for more.
    bool within_budget() const { return clock::now() < deadline_; }
    // Inside flush_output: the output stopped on the budget; it is flushed
    // again after the next pass, which should come at once.
    void carry_on(batched_output& output);
    // An output carries on: the next pass is due at once.
    bool carrying_on() const { return carrying_on_; }

private:
    void flush(std::uint64_t now, bool settling);

    std::vector<batched_output*> waiting_;
    std::vector<batched_output*> held_;
    int depth_ = 0;
    std::uint64_t passes_ = 0;
    bool arrived_ = false;
    bool flushed_ = false;
    bool settling_ = false;
    bool carrying_on_ = false;
    std::uint64_t last_flush_ = 0;
    clock::time_point started_{};
    clock::duration network_time_{};
    clock::time_point deadline_{};
};
