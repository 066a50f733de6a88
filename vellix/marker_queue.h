#pragma once
// A control's scroll markers, oldest first. Positions are stored counted from
// a base that a removal of the oldest text moves, so a trim drops the markers
// it covers from the front and touches no other.
//
// A Marker has a uint32 text_position and an int32 id; the queue hands them
// out with the position in the text held.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace vellix {

template <typename Marker>
class marker_queue {
public:
    std::size_t size() const { return stored_.size(); }
    bool empty() const { return stored_.empty(); }
    void clear() { stored_.clear(); }

    Marker front() const { return held(stored_.front()); }
    Marker operator[](std::size_t i) const { return held(stored_[i]); }

    void push_back(Marker marker)
    {
        marker.text_position += base_;
        stored_.push_back(marker);
    }

    // Drops the markers inside [start, end) and moves the later ones down by
    // its length.
    void remove(std::uint32_t start, std::uint32_t end)
    {
        if (start == 0) {
            while (!stored_.empty() && held(stored_.front()).text_position < end) stored_.pop_front();
            base_ += end;
            if (base_ >= rebase_threshold) rebase();
            return;
        }
        std::erase_if(stored_, [&](const Marker& m) {
            const std::uint32_t p = m.text_position - base_;
            return p >= start && p < end;
        });
        for (Marker& m : stored_)
            if (m.text_position - base_ >= end) m.text_position -= end - start;
    }

private:
    static constexpr std::uint32_t rebase_threshold = 0x80000000u;

    Marker held(Marker marker) const
    {
        marker.text_position -= base_;
        return marker;
    }

    void rebase()
    {
        for (Marker& m : stored_) m.text_position -= base_;
        base_ = 0;
    }

    std::deque<Marker> stored_;
    std::uint32_t base_ = 0;
};

} // namespace vellix
