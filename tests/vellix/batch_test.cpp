// VXM_APPENDPARAGRAPHS against the messages it stands for: VXM_SETMARKER and
// VXM_APPENDPARAGRAPH for each paragraph, one after the other.
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vellix_test {
namespace {

// Counts the calls of SetScrollInfo made from this executable, where the
// control is linked in, by taking the place of its import for its life.
class scroll_info_counter {
public:
    // import_slot() runs in the initializer and sets original_ before replace() installs the hook,
    // so counting_set() has a function to forward to from its first call. When no slot is found
    // nothing is replaced and counting() is false, which a test must check before it believes a
    // count.
    scroll_info_counter() : slot_(import_slot())
    {
        if (slot_) replace(reinterpret_cast<void*>(&counting_set));
    }
    scroll_info_counter(const scroll_info_counter&) = delete;
    scroll_info_counter& operator=(const scroll_info_counter&) = delete;
    ~scroll_info_counter()
    {
        if (slot_) replace(original_);
    }

    bool counting() const { return slot_ != nullptr; }
    static int calls() { return calls_; }

private:
    using set_scroll_info = int(WINAPI*)(HWND, int, LPCSCROLLINFO, BOOL);

    // Forwards through the saved address, so the scroll bar behaves as usual while its calls are
    // counted.
    static int WINAPI counting_set(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
    {
        ++calls_;
        return reinterpret_cast<set_scroll_info>(original_)(window, bar, info, redraw);
    }

    // Finds the import by address, not by name. The offsets in the headers are relative to the
    // module's base: the DOS header leads to the NT headers, these to the import descriptors, and
    // each descriptor's FirstThunk to a table that the loader has filled with function addresses.
    // A descriptor without a name ends the outer loop, a null entry the inner one.
    static void** import_slot()
    {
        original_ = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetScrollInfo"));
        auto* const base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (!original_ || imports.VirtualAddress == 0) return nullptr;
        for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             module->Name != 0; ++module) {
            for (auto** slot = reinterpret_cast<void**>(base + module->FirstThunk); *slot; ++slot)
                if (*slot == original_) return slot;
        }
        return nullptr;
    }

    void replace(void* target)
    {
        DWORD protection = 0;
        // The import table may lie in read-only memory, so the page is made writable for the one
        // store and then given its former protection again.
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = target;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
        // Zeroed on installing and on restoring alike, so the count has to be read while the
        // counter is alive.
        calls_ = 0;
    }

    // Static because the hook is a plain function without an object. Hence one counter at a time:
    // a second one would look for original_ in a slot that already holds counting_set() and not
    // find it.
    static inline void* original_ = nullptr;
    static inline int calls_ = 0;
    void** slot_;
};

// The paragraphs of a batch with the records that point into them.
struct paragraph_batch {
    // The records hold raw pointers into texts and runs. Moving a batch keeps the vectors' storage
    // and so the pointers, but the records of a copy would still point into the batch it was
    // copied from.
    std::vector<std::wstring> texts;
    std::vector<std::vector<text_style_run>> runs;
    std::vector<vx_marked_paragraph> records;

    // Line i: "line i", every third one long enough to wrap in a narrow
    // window, every fourth with a bold run, the odd ones after marker i.
    static paragraph_batch lines(int first, int count)
    {
        paragraph_batch batch;
        for (int i = first; i < first + count; ++i) {
            std::wstring text = L"line " + std::to_wstring(i);
            if (i % 3 == 0) text += L" goes on and on across the width of the window";
            batch.texts.push_back(text + L"\r\n");
            batch.runs.push_back({});
            if (i % 4 == 0) batch.runs.back().push_back({0, 4, 1, 1, RGB(200, 0, 0), 0, 0});
        }
        // The records are made only when texts and runs have stopped growing. A vector that
        // reallocates moves its strings, and a short string keeps its characters inside itself, so
        // pointers taken earlier would dangle.
        for (std::size_t i = 0; i < batch.texts.size(); ++i) {
            const int id = first + static_cast<int>(i);
            batch.records.push_back({{batch.texts[i].data(), static_cast<std::int32_t>(batch.texts[i].size()),
                                      batch.runs[i].data(), static_cast<std::int32_t>(batch.runs[i].size())},
                                     static_cast<std::uint8_t>(id % 2),
                                     id});
        }
        return batch;
    }

    LRESULT send(HWND window) const
    {
        return SendMessageW(window, VXM_APPENDPARAGRAPHS, records.size(), reinterpret_cast<LPARAM>(records.data()));
    }

    // The marker message goes out before its paragraph, the order the batch message has to
    // reproduce, and each append must report 1.
    void send_one_by_one(HWND window) const
    {
        for (const vx_marked_paragraph& record : records) {
            if (record.marked) SendMessageW(window, VXM_SETMARKER, static_cast<WPARAM>(record.marker_id), 0);
            EXPECT_EQ(SendMessageW(window, VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&record.paragraph)), 1);
        }
    }
};

// Compares two windows given the same paragraphs, one by single messages and one by a batch. The
// comparison goes from the control's own data through the scroll bar, selection and pending paint
// to the pixels.
class vellix_batch : public view_fixture {
protected:
    static std::wstring text_of(HWND window)
    {
        const auto& text = view_of(window).text;
        return std::wstring(text.begin(), text.end());
    }

    static void expect_same(HWND one_by_one, HWND batched, const char* name)
    {
        const view_type& a = view_of(one_by_one);
        const view_type& b = view_of(batched);
        EXPECT_EQ(text_of(one_by_one), text_of(batched)) << name;
        EXPECT_EQ(a.paragraph_count(), b.paragraph_count()) << name;
        // The loop below indexes both vectors by the size of the first, so unequal sizes must stop
        // here. ASSERT leaves only this helper; the calling test goes on with its next statement.
        ASSERT_EQ(a.lines.size(), b.lines.size()) << name;
        for (std::size_t i = 0; i < a.lines.size(); ++i) {
            const auto& la = a.lines[i];
            const auto& lb = b.lines[i];
            EXPECT_TRUE(la.begin_pos == lb.begin_pos && la.end_pos == lb.end_pos && la.style_index == lb.style_index &&
                        la.width == lb.width && la.pitch() == lb.pitch() && la.wraps == lb.wraps)
                << name << " line " << i;
        }
        EXPECT_EQ(a.lines_height, b.lines_height) << name;
        EXPECT_EQ(a.styles.size(), b.styles.size()) << name;
        ASSERT_EQ(a.markers.size(), b.markers.size()) << name;
        for (std::size_t i = 0; i < a.markers.size(); ++i) {
            EXPECT_EQ(a.markers[i].id, b.markers[i].id) << name;
            EXPECT_EQ(a.markers[i].text_position, b.markers[i].text_position) << name;
        }
        const SCROLLINFO sa = scroll_of(one_by_one);
        const SCROLLINFO sb = scroll_of(batched);
        EXPECT_EQ(sa.nMin, sb.nMin) << name;
        EXPECT_EQ(sa.nMax, sb.nMax) << name;
        EXPECT_EQ(sa.nPage, sb.nPage) << name;
        EXPECT_EQ(sa.nPos, sb.nPos) << name;
        EXPECT_EQ(GetWindowLongW(one_by_one, GWL_STYLE) & WS_VSCROLL, GetWindowLongW(batched, GWL_STYLE) & WS_VSCROLL)
            << name;
        const selection selected_a = selection_of(one_by_one);
        const selection selected_b = selection_of(batched);
        EXPECT_EQ(selected_a.result, selected_b.result) << name;
        EXPECT_EQ(selected_a.start, selected_b.start) << name;
        EXPECT_EQ(selected_a.end, selected_b.end) << name;
        EXPECT_EQ(a.anchor.index, b.anchor.index) << name;
        // Has to be compared before expect_same_pixels(), whose UpdateWindow calls paint the
        // windows and so use up the update regions.
        EXPECT_EQ(GetUpdateRect(one_by_one, nullptr, FALSE), GetUpdateRect(batched, nullptr, FALSE)) << name;
        EXPECT_EQ(a.frame_pending, b.frame_pending) << name;
        expect_same_pixels(one_by_one, batched, name);
    }

    // What the next paint shows.
    static void expect_same_pixels(HWND one_by_one, HWND batched, const char* name)
    {
        UpdateWindow(one_by_one);
        UpdateWindow(batched);
        const pixel_capture a = capture_as_is(one_by_one);
        const pixel_capture b = capture_as_is(batched);
        ASSERT_EQ(a.width(), b.width()) << name;
        ASSERT_EQ(a.height(), b.height()) << name;
        // Counting the differing pixels gives one failure for a row of the table in place of one
        // for each pixel.
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) differing += a.at(x, y) != b.at(x, y);
        EXPECT_EQ(differing, 0) << name;
    }
};

TEST_F(vellix_batch, a_batch_leaves_the_control_as_its_paragraphs_sent_one_by_one)
{
    const int h = height;
    // Before the batch, each window is given `before` lines one by one and
    // then, where given, `prepare`.
    const struct {
        const char* name;
        int before;
        int count;
        std::function<void(HWND)> prepare;
    } rows[] = {
        {"into an empty window, the bar coming", 0, 30, nullptr},
        {"one line, then more", 1, 2, nullptr},
        {"at the bottom: the view follows", 30, 20, nullptr},
        {"scrolled up: the view stays", 30, 20,
         [h](HWND window) { SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3 * h), 0); }},
        {"scrolled to the top", 30, 5,
         [](HWND window) { SendMessageW(window, WM_KEYDOWN, VK_HOME, 0); }},
        {"an empty batch", 30, 0, nullptr},
        {"a selection to the end", 10, 5, [](HWND window) { SendMessageW(window, EM_SETSEL, 3, 100000); }},
        {"a selection inside", 10, 5, [](HWND window) { SendMessageW(window, EM_SETSEL, 3, 12); }},
        // The bar keeps the range of the old text, which the first appends replace.
        {"after a new text, from the old text's range", 30, 20,
         [h](HWND window) {
             SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5 * h), 0);
             SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
         }},
        {"trimmed, then more", 40, 20,
         [](HWND window) { SendMessageW(window, VXM_REMOVEPARAGRAPHS, 0, 25); }},
    };
    for (const auto& r : rows) {
        // Numbering from 1000 keeps the markers of the earlier text apart from those of the batch,
        // which start at 0.
        const paragraph_batch before = paragraph_batch::lines(1000, r.before);
        const paragraph_batch batch = paragraph_batch::lines(0, r.count);
        // Narrow enough that the bar's coming re-wraps the long lines.
        const unique_window one_by_one = create(230, height_for(5), WS_VSCROLL);
        const unique_window batched = create(230, height_for(5), WS_VSCROLL, 300, 0);
        for (HWND window : {one_by_one.get(), batched.get()}) {
            before.send_one_by_one(window);
            if (r.prepare) r.prepare(window);
            // Paints what the preparation left pending, so the update regions compared later come
            // from the appended paragraphs alone.
            UpdateWindow(window);
        }
        batch.send_one_by_one(one_by_one);
        EXPECT_EQ(batch.send(batched), r.count) << r.name;
        expect_same(one_by_one, batched, r.name);

        // The markers lead to the same places.
        for (const int id : {1, 7, 1001, r.count - 1}) {
            // The last id is not always a marker: 30 lines give 29, which is one, but 5 lines give
            // 4, an even number without a marker, and the empty batch gives -1. Both windows must
            // then agree on an unknown marker as well.
            SendMessageW(one_by_one, VXM_SCROLLTOMARKER, static_cast<WPARAM>(id), 0);
            SendMessageW(batched, VXM_SCROLLTOMARKER, static_cast<WPARAM>(id), 0);
            EXPECT_EQ(position_of(one_by_one), position_of(batched)) << r.name << " marker " << id;
        }
    }
}

TEST_F(vellix_batch, a_bad_record_inside_a_batch_is_taken_as_its_own_message_takes_it)
{
    const wchar_t good[] = L"good\r\n";
    const text_style_run run{0, 2, 1, 1, RGB(0, 0, 200), 0, 0};
    // The valid length is 6: four letters, CR and LF, without the terminating null. Each later
    // record spoils one thing about the text or the runs.
    const std::vector<vx_marked_paragraph> records{
        {{good, 6, &run, 1}, 1, 1},
        {{nullptr, 5, nullptr, 0}, 1, 2},  // no text
        {{good, -3, &run, 1}, 0, 3},       // a negative length
        {{good, 6, nullptr, 4}, 1, 4},     // runs counted but missing
        {{good, 6, &run, -2}, 1, 5},       // a negative run count
    };
    const unique_window one_by_one = create(200, height_for(5), WS_VSCROLL);
    const unique_window batched = create(200, height_for(5), WS_VSCROLL, 300, 0);
    for (const vx_marked_paragraph& record : records) {
        if (record.marked) SendMessageW(one_by_one, VXM_SETMARKER, static_cast<WPARAM>(record.marker_id), 0);
        SendMessageW(one_by_one, VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&record.paragraph));
    }
    // All five records are counted, the four malformed ones included, so a bad record neither ends
    // the batch nor lowers its result.
    EXPECT_EQ(SendMessageW(batched, VXM_APPENDPARAGRAPHS, records.size(), reinterpret_cast<LPARAM>(records.data())),
              5);
    expect_same(one_by_one, batched, "bad records");
}

TEST_F(vellix_batch, a_batch_sets_the_scroll_bar_once)
{
    const int h = height;
    const paragraph_batch before = paragraph_batch::lines(1000, 30);
    const paragraph_batch batch = paragraph_batch::lines(0, 50);
    const unique_window at_bottom = create(230, height_for(5), WS_VSCROLL);
    const unique_window scrolled_up = create(230, height_for(5), WS_VSCROLL);
    // Both windows are filled and scrolled before a counter exists, so these calls stay out of the
    // counts.
    before.send_one_by_one(at_bottom);
    before.send_one_by_one(scrolled_up);
    SendMessageW(scrolled_up, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3 * h), 0);
    // Scrolled up, nothing shown changes: the bar alone is drawn, with a call of its own.
    for (const auto& [window, calls] : {std::pair{at_bottom.get(), 1}, std::pair{scrolled_up.get(), 2}}) {
        // Made anew for each window: it starts from zero, and its destructor puts the import back,
        // where the next counter looks for it.
        const scroll_info_counter counter;
        ASSERT_TRUE(counter.counting());
        batch.send(window);
        EXPECT_EQ(counter.calls(), calls);
    }
    // The positions show that the few calls were enough: the first window followed the new text to
    // its end, the second stayed three lines down.
    EXPECT_EQ(position_of(at_bottom), bottom_of(at_bottom));
    EXPECT_EQ(position_of(scrolled_up), 3 * h);

    // The counter sees the control's calls: one per paragraph sent alone.
    const scroll_info_counter counter;
    // The same 50 paragraphs sent singly give 50 calls, which proves that the low counts above do
    // not come from a hook that misses calls.
    batch.send_one_by_one(at_bottom);
    EXPECT_EQ(counter.calls(), 50);
}

} // namespace
} // namespace vellix_test
