#pragma once
// outgoing_paragraphs: the paragraphs of one flush of a chat output, each with
// the id of its message as its scroll marker, sent in one VXM_APPENDPARAGRAPHS
// so that the output sets its scroll range and asks for a repaint once. The
// texts and runs of a flush lie end to end in one buffer each, so a line costs
// no allocation of its own, and the buffers are let go after the flush: a
// thousand-line flush kept for the next one would hold them in every quiet
// channel.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/message_paragraph.h"
#include "vellix/vellix.h"

template <typename Char>
class outgoing_paragraphs {
public:
    // Copies the made paragraph, whose buffers stay the caller's for the next.
    void add(std::uint32_t id, const styled_paragraph<Char>& made)
    {
        placed_.push_back({id, texts_.size(), made.text.size(), runs_.size(), made.runs.size()});
        texts_ += made.text;
        runs_.insert(runs_.end(), made.runs.begin(), made.runs.end());
    }

    bool empty() const { return placed_.empty(); }

    // Sends what was added to the output, then forgets it.
    void send(HWND output)
    {
        if (placed_.empty()) return;
        // Taken out first: whatever the output's answer sets off finds the batch empty.
        const std::vector<placement> placed = std::exchange(placed_, {});
        const std::basic_string<Char> texts = std::exchange(texts_, {});
        const style_runs runs = std::exchange(runs_, {});
        std::vector<basic_vx_marked_paragraph<Char>> records;
        records.reserve(placed.size());
        for (const placement& p : placed) {
            records.push_back({{texts.data() + p.text_begin, static_cast<std::int32_t>(p.text_length),
                                runs.data() + p.runs_begin, static_cast<std::int32_t>(p.run_count)},
                               1,
                               static_cast<std::int32_t>(p.id)});
        }
        const auto count = static_cast<WPARAM>(records.size());
        const auto array = reinterpret_cast<LPARAM>(records.data());
        if constexpr (sizeof(Char) == 1)
            SendMessageA(output, VXM_APPENDPARAGRAPHS, count, array);
        else
            SendMessageW(output, VXM_APPENDPARAGRAPHS, count, array);
    }

private:
    struct placement {
        std::uint32_t id = 0;
        std::size_t text_begin = 0;
        std::size_t text_length = 0;
        std::size_t runs_begin = 0;
        std::size_t run_count = 0;
    };

    std::vector<placement> placed_;
    std::basic_string<Char> texts_;
    style_runs runs_;
};
