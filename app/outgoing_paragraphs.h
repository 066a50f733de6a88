#pragma once
// outgoing_paragraphs: the paragraphs of one flush of a chat output, each with
// the id of its message as its scroll marker, sent in one VXM_APPENDPARAGRAPHS
// so that the output sets its scroll range and asks for a repaint once. The
// paragraphs keep their buffers from one flush to the next.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/message_paragraph.h"
#include "vellix/vellix.h"

template <typename Char>
class outgoing_paragraphs {
public:
    // Takes the made paragraph; made is left with the buffers of an earlier one.
    void add(std::uint32_t id, styled_paragraph<Char>& made)
    {
        if (count_ == paragraphs_.size()) paragraphs_.emplace_back();
        std::swap(paragraphs_[count_].paragraph, made);
        paragraphs_[count_].id = id;
        ++count_;
    }

    bool empty() const { return count_ == 0; }

    // Sends what was added to the output, then forgets it.
    void send(HWND output)
    {
        records_.clear();
        for (std::size_t i = 0; i < count_; ++i) {
            const styled_paragraph<Char>& p = paragraphs_[i].paragraph;
            records_.push_back({{p.text.data(), static_cast<std::int32_t>(p.text.size()), p.runs.data(),
                                 static_cast<std::int32_t>(p.runs.size())},
                                1,
                                static_cast<std::int32_t>(paragraphs_[i].id)});
        }
        count_ = 0;
        if (records_.empty()) return;
        const auto count = static_cast<WPARAM>(records_.size());
        const auto array = reinterpret_cast<LPARAM>(records_.data());
        if constexpr (sizeof(Char) == 1)
            SendMessageA(output, VXM_APPENDPARAGRAPHS, count, array);
        else
            SendMessageW(output, VXM_APPENDPARAGRAPHS, count, array);
    }

private:
    struct marked {
        std::uint32_t id = 0;
        styled_paragraph<Char> paragraph;
    };

    // The first count_ are this flush's; the rest keep their buffers for later.
    std::vector<marked> paragraphs_;
    std::size_t count_ = 0;
    std::vector<basic_vx_marked_paragraph<Char>> records_;
};
