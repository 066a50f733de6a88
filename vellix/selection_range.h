#pragma once
// The edit-control selection messages in text indices: what EM_GETSEL reports
// and what EM_SETSEL asks for. No window-system calls.

#include <algorithm>
#include <cstdint>

namespace vellix {

struct selection_report {
    std::uint32_t start = 0; // 0xFFFFFFFF stands for -1
    std::uint32_t end = 0;

    // Both fit in a word: the packed result is meaningful, else it is -1.
    bool fits_in_words() const { return start <= 0xFFFF && end <= 0xFFFF; }
    std::uint32_t packed() const { return (end << 16) | start; }
};

// Everything (the start of the text to its end, also for an empty text) is
// 0 and -1; an empty selection elsewhere is -1 and -1.
constexpr selection_report report_selection(std::uint32_t start, std::uint32_t end, std::uint32_t length)
{
    if (start == 0 && end == length) return {0, 0xFFFFFFFFu};
    if (start == end) return {0xFFFFFFFFu, 0xFFFFFFFFu};
    return {start, end};
}

struct selection_request {
    bool moves_anchor = false;
    std::uint32_t anchor = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// 0 and -1 select everything, -1 and anything selects nothing (at the end of
// the text); other values are ordered and brought into the text.
constexpr selection_request request_selection(std::int32_t a, std::int32_t b, std::uint32_t length)
{
    if (a == 0 && b == -1) return {false, 0, 0, length};
    if (a == -1) return {false, 0, length, length};
    const auto position = [length](std::int32_t v) {
        return v <= 0 ? 0u : std::min(static_cast<std::uint32_t>(v), length);
    };
    return {true, position(a), position(std::min(a, b)), position(std::max(a, b))};
}

} // namespace vellix
