#pragma once
// slow_step_pacer: the steps of an idle pass that under load each take a good
// part of a second (a window's making or showing, a batch of the connection
// bars' items, the main window's bars drawn) share one pace. Paced each on its
// own they still fell into one pass, back to back, with the sockets waiting
// for all of them: after any slow step the sockets now have three times what
// it took before the next, whichever it is.

#include <algorithm>
#include <cstdint>

class slow_step_pacer {
public:
    static constexpr std::uint64_t cost_share = 3;
    // A step that took less leaves the next one free: on a calm machine
    // nothing waits.
    static constexpr std::uint64_t slow_ms = 50;

    // now, start, end: milliseconds on one clock.
    bool due(std::uint64_t now) const { return now >= next_; }
    void took(std::uint64_t start, std::uint64_t end)
    {
        const std::uint64_t cost = end - start;
        if (cost >= slow_ms) next_ = std::max(next_, end + cost_share * cost);
    }

private:
    std::uint64_t next_ = 0;
};
