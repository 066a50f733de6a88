// A chat window that is fed and trimmed for a long time holds as much as it
// held early on: heap, fonts, markers, lines and chunks stay flat. The long
// run drives the control's content operations directly (the window system
// calls of each message would make it minutes long); a shorter one goes
// through the messages as the program sends them.
#include "view_fixture.h"

#include "support/heap_usage.h"

#include "vellix/font_cache.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vellix_test {
namespace {

using test_support::live_heap_bytes;

// Chat-like paragraphs of a few shapes, with runs.
class chat_lines {
public:
    struct line {
        std::wstring text;
        std::vector<text_style_run> runs;
    };

    chat_lines()
    {
        const wchar_t* const bodies[] = {
            L"<nick> hello there, how is everyone doing today?",
            L"* someone has joined #channel",
            L"<other> a longer line that goes on and on so that the window has to wrap it over more than one "
            L"line of text, with http://example.org/a/path in it and some more words after the address",
            L"",
            L"<nick> ok",
        };
        for (const wchar_t* body : bodies) {
            line l;
            l.text = std::wstring(body) + L"\r\n";
            const auto length = static_cast<std::uint32_t>(l.text.size());
            if (length > 8) {
                l.runs.push_back({0, 6, 0, 1, RGB(200, 0, 0), 0, 0});
                l.runs.push_back({7, length - 2, 1, 2, RGB(0, 0, 200), 1, RGB(255, 255, 200)});
            }
            lines_.push_back(std::move(l));
        }
    }

    const line& at(std::size_t i) const { return lines_[i % lines_.size()]; }

private:
    std::vector<line> lines_;
};

class vellix_soak : public view_fixture {
protected:
    struct counts {
        std::uint64_t heap;
        std::uint32_t text_chunks;
        std::uint32_t style_chunks;
        std::size_t lines;
        std::size_t markers;
        std::uint32_t paragraphs;
        std::size_t font_keys;
        std::int32_t font_references;
    };

    counts count(view_type& view) const
    {
        auto& cache = vellix::shared_font_cache<wchar_t>();
        const auto* regular = cache.find(view.current_font_key(), 0);
        return {live_heap_bytes(),
                view.text.chunk_count(),
                view.styles.chunk_count(),
                view.lines.size(),
                view.markers.size(),
                view.paragraph_count(),
                cache.key_count(),
                regular ? regular->ref_count() : -1};
    }

    static void expect_flat(const counts& early, const counts& late, std::uint32_t maximum)
    {
        EXPECT_EQ(late.paragraphs, maximum);
        EXPECT_EQ(late.markers, early.markers);
        EXPECT_LE(late.markers, maximum + 1u);
        EXPECT_EQ(late.font_keys, early.font_keys);
        EXPECT_EQ(late.font_references, early.font_references);
        // Chunks and lines vary a little with where the window stands in the
        // cycle of line shapes; they must not grow.
        EXPECT_LE(late.text_chunks, early.text_chunks + 2);
        EXPECT_LE(late.style_chunks, early.style_chunks + 2);
        EXPECT_LE(late.lines, early.lines + 10);
        // A leak of even a few bytes per line would show over the run.
        EXPECT_LT(late.heap, early.heap + 256 * 1024) << "heap " << early.heap << " -> " << late.heap;
    }
};

TEST_F(vellix_soak, a_hundred_thousand_lines_trimmed_at_a_thousand_leave_everything_flat)
{
    constexpr std::uint32_t maximum = 1000;
    constexpr int total = 100000;
    const unique_window window = create(1000, 600, WS_VSCROLL | ES_READONLY | VXS_BOTTOM);
    view_type& view = view_of(window);
    const chat_lines chat;

    counts early{};
    for (int i = 0; i < total; ++i) {
        const chat_lines::line& line = chat.at(static_cast<std::size_t>(i));
        const vx_paragraph paragraph{line.text.data(), static_cast<std::int32_t>(line.text.size()),
                                     line.runs.empty() ? nullptr : line.runs.data(),
                                     static_cast<std::int32_t>(line.runs.size())};
        view.set_marker(i);
        view.store_paragraph(paragraph);
        const std::uint32_t held = view.paragraph_count();
        if (held > maximum) view.remove_paragraph_text(0, held - maximum);
        if (i == 20000 - 1) early = count(view);
    }
    const counts late = count(view);
    expect_flat(early, late, maximum);
    EXPECT_EQ(view.paragraph_count(), vellix::paragraph_count(view.lines));
    EXPECT_EQ(view.markers.front().text_position, 0u);
    EXPECT_EQ(view.markers.front().id, total - static_cast<int>(maximum));
}

TEST_F(vellix_soak, lines_sent_as_the_program_sends_them_leave_everything_flat)
{
    constexpr LRESULT maximum = 200;
    const unique_window window = create(1000, 600, WS_VSCROLL | ES_READONLY | VXS_BOTTOM);
    view_type& view = view_of(window);
    const chat_lines chat;
    const auto send_lines = [&](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            const chat_lines::line& line = chat.at(static_cast<std::size_t>(i));
            SendMessageW(window, VXM_SETMARKER, static_cast<WPARAM>(i), 0);
            append_paragraph(window, std::wstring_view(line.text), line.runs);
            const LRESULT held = SendMessageW(window, VXM_GETPARAGRAPHCOUNT, 0, 0);
            if (held > maximum) SendMessageW(window, VXM_REMOVEPARAGRAPHS, 0, held - maximum);
            if (i % 100 == 0) UpdateWindow(window);
        }
    };
    send_lines(0, 1000);
    const counts early = count(view);
    send_lines(1000, 2000);
    const counts late = count(view);
    expect_flat(early, late, maximum);
    EXPECT_EQ(position_of(window), bottom_of(window));
}

} // namespace
} // namespace vellix_test
