#pragma once
// outgoing_paragraphs: the paragraphs of one flush of a chat output, each with
// the id of its message as its scroll marker, sent in one VXM_APPENDPARAGRAPHS
// so that the output sets its scroll range and asks for a repaint once. The
// paragraphs are let go after the flush: a thousand-line flush kept for the
// next one would hold its buffers in every quiet channel.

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
    // Takes the made paragraph; made is left empty.
    void add(std::uint32_t id, styled_paragraph<Char>& made)
    {
        paragraphs_.push_back({id, std::move(made)});
        made = {};
    }

    bool empty() const { return paragraphs_.empty(); }

    // Sends what was added to the output, then forgets it.
    void send(HWND output)
    {
        std::vector<basic_vx_marked_paragraph<Char>> records;
        records.reserve(paragraphs_.size());
        for (const marked& m : paragraphs_) {
            const styled_paragraph<Char>& p = m.paragraph;
            records.push_back({{p.text.data(), static_cast<std::int32_t>(p.text.size()), p.runs.data(),
                                static_cast<std::int32_t>(p.runs.size())},
                               1,
                               static_cast<std::int32_t>(m.id)});
        }
        if (!records.empty()) {
            const auto count = static_cast<WPARAM>(records.size());
            const auto array = reinterpret_cast<LPARAM>(records.data());
            if constexpr (sizeof(Char) == 1)
                SendMessageA(output, VXM_APPENDPARAGRAPHS, count, array);
            else
                SendMessageW(output, VXM_APPENDPARAGRAPHS, count, array);
        }
        paragraphs_.clear();
        paragraphs_.shrink_to_fit();
    }

private:
    struct marked {
        std::uint32_t id = 0;
        styled_paragraph<Char> paragraph;
    };

    std::vector<marked> paragraphs_;
};
