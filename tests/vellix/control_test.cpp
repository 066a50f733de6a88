// The control object and its registry, seen from inside: the classes are
// registered by this executable from the statically linked control.
#include "harness.h"

#include "vellix/offscreen_buffer.h"
#include "vellix/scroll_bar.h"
#include "vellix/window_proc.h"

#include <gtest/gtest.h>

namespace vellix_test {
namespace {

// There is one registry per character type, and a window belongs to the one its procedure was
// instantiated for.
auto& narrow_registry() { return vellix::registry_for<char>(); }
auto& wide_registry() { return vellix::registry_for<wchar_t>(); }

class vellix_control : public ::testing::Test {
protected:
    recording_parent parent;
};

TEST_F(vellix_control, create_destroy_cycles_leave_the_registries_empty)
{
    for (int cycle = 0; cycle < 500; ++cycle) {
        unique_window narrow = create_vellix(parent.hwnd(), "narrow");
        unique_window wide = create_vellix(parent.hwnd(), L"wide");
        SendMessageW(wide, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"more text"));
        // Both windows are alive here, one in each registry. A size of 1 in every cycle also shows
        // that the entries of the cycle before are gone.
        ASSERT_EQ(narrow_registry().size(), 1u);
        ASSERT_EQ(wide_registry().size(), 1u);
        narrow.reset();
        wide.reset();
    }
    EXPECT_EQ(narrow_registry().size(), 0u);
    EXPECT_EQ(wide_registry().size(), 0u);
}

TEST_F(vellix_control, creation_sizes_the_control_and_puts_the_selection_after_its_text)
{
    control_options options;
    options.bounds = {0, 0, 120, 40};
    const unique_window window = create_vellix(parent.hwnd(), L"hello", options);
    const auto* view = wide_registry().find(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->hwnd, window.get());
    EXPECT_EQ(view->client_width, 120);
    EXPECT_EQ(view->client_height, 40);
    EXPECT_EQ(view->text.size(), 5u);
    EXPECT_EQ(*view->text.begin(), L'h');
    EXPECT_EQ(view->selection_start.index, 5u);
    EXPECT_EQ(view->selection_end.index, 5u);
    // The buffer is shared between controls and may already be larger from an earlier one, so only
    // a lower bound holds.
    EXPECT_GE(vellix::shared_offscreen_buffer().width(), 120);
    EXPECT_GE(vellix::shared_offscreen_buffer().height(), 40);
}

TEST_F(vellix_control, new_text_drops_the_markers_and_puts_every_position_at_its_end)
{
    const unique_window window = create_vellix(parent.hwnd(), "hello");
    auto* view = narrow_registry().find(window);
    ASSERT_NE(view, nullptr);
    SendMessageA(window, EM_SETSEL, 1, 3);
    // Selection, anchor and marker are all placed inside the old text, so that a position left
    // over from it would be noticed.
    view->anchor = view->position_at(3);
    view->markers.push_back({2, 7});

    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abcdefgh"));
    EXPECT_TRUE(view->markers.empty());
    for (const auto& position : {view->anchor, view->selection_start, view->selection_end}) {
        // "abcdefgh" has 8 characters, and all three positions must refer to this text and not to
        // the old one.
        EXPECT_EQ(position.index, 8u);
        EXPECT_TRUE(position.is_end());
    }
}

TEST_F(vellix_control, only_handled_messages_reach_the_registry)
{
    // Any window will do: the procedure is called directly.
    const HWND window = parent.hwnd();
    // Neither message is one the control handles, so neither may leave an entry behind for the
    // window.
    vellix::vellix_window_proc<char>(window, VXM_APPENDPARAGRAPHS + 1, 0, 0);
    vellix::vellix_window_proc<char>(window, WM_CONTEXTMENU, 0, 0);
    EXPECT_EQ(narrow_registry().find(window), nullptr);

    // A handled message for a window without an entry creates one.
    EXPECT_EQ(vellix::vellix_window_proc<char>(window, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_NE(narrow_registry().find(window), nullptr);
    // The call went through the narrow procedure, so the wide registry must not know the window.
    EXPECT_EQ(wide_registry().find(window), nullptr);

    // Sent by hand because the window is not a control of this class; without it the entry would
    // stay in the registry for the tests that follow.
    vellix::vellix_window_proc<char>(window, WM_NCDESTROY, 0, 0);
    EXPECT_EQ(narrow_registry().find(window), nullptr);
}

TEST_F(vellix_control, nccreate_starts_a_reused_handle_from_the_defaults)
{
    const HWND window = parent.hwnd();
    // The window has no entry yet, so this message creates one, which then holds the five
    // characters of "stale".
    vellix::vellix_window_proc<wchar_t>(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"stale"));
    ASSERT_EQ(vellix::vellix_window_proc<wchar_t>(window, WM_GETTEXTLENGTH, 0, 0), 5);

    EXPECT_EQ(vellix::vellix_window_proc<wchar_t>(window, WM_NCCREATE, 0, 0), TRUE);
    EXPECT_EQ(vellix::vellix_window_proc<wchar_t>(window, WM_GETTEXTLENGTH, 0, 0), 0);
    const auto* view = wide_registry().find(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->hwnd, window);
    // The entry has been replaced under the same handle, not joined by a second one.
    EXPECT_EQ(wide_registry().size(), 1u);

    vellix::vellix_window_proc<wchar_t>(window, WM_NCDESTROY, 0, 0);
    EXPECT_EQ(wide_registry().size(), 0u);
}

SIZE bitmap_size(HDC dc)
{
    // Asks the bitmap selected into the device context for its size, so that the buffer's width()
    // and height() can be compared with what is really there.
    BITMAP bitmap{};
    GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bitmap, &bitmap);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

TEST_F(vellix_control, offscreen_buffer_is_replaced_by_the_asked_size_when_too_small)
{
    struct step {
        SIZE asked;
        SIZE kept;
    };
    // A request that fits in both directions keeps the buffer, as 100 x 100 does in 300 x 200.
    // Otherwise the new size is exactly the one asked for, not the larger of each side: 400 x 50
    // gives up the height of 200, and 10 x 60 gives up the width of 400.
    const step steps[] = {
        {{300, 200}, {300, 200}},
        {{100, 100}, {300, 200}},
        {{400, 50}, {400, 50}},
        {{400, 50}, {400, 50}},
        {{10, 60}, {10, 60}},
    };
    vellix::offscreen_buffer buffer;
    // There is no device context until a size has been asked for.
    EXPECT_EQ(buffer.dc(), nullptr);
    for (const step& s : steps) {
        buffer.ensure_size(parent.hwnd(), s.asked);
        ASSERT_NE(buffer.dc(), nullptr);
        const SIZE actual = bitmap_size(buffer.dc());
        EXPECT_EQ(actual.cx, s.kept.cx) << "after asking " << s.asked.cx << " x " << s.asked.cy;
        EXPECT_EQ(actual.cy, s.kept.cy) << "after asking " << s.asked.cx << " x " << s.asked.cy;
        EXPECT_EQ(buffer.width(), s.kept.cx);
        EXPECT_EQ(buffer.height(), s.kept.cy);
    }
}

TEST_F(vellix_control, scroll_bar_reads_as_zeros_where_there_is_none)
{
    control_options options;
    // Leaves out WS_VSCROLL, so the window has no vertical bar to read and each field must come
    // back as 0.
    options.style = WS_CHILD | WS_VISIBLE;
    const unique_window without_bar = create_vellix(parent.hwnd(), L"text", options);
    const SCROLLINFO none = vellix::read_vertical_scroll_bar(without_bar);
    EXPECT_EQ(none.nMin, 0);
    EXPECT_EQ(none.nMax, 0);
    EXPECT_EQ(none.nPage, 0u);
    EXPECT_EQ(none.nPos, 0);
    EXPECT_EQ(none.nTrackPos, 0);

    options.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
    const unique_window with_bar = create_vellix(parent.hwnd(), L"text", options);

    SCROLLINFO set{};
    set.cbSize = sizeof set;
    set.fMask = SIF_ALL;
    // The range 0 to 299 with a page of 100 allows positions up to 299 - 100 + 1 = 200, so Windows
    // keeps 150 as it is set.
    set.nMax = 299;
    set.nPage = 100;
    set.nPos = 150;
    SetScrollInfo(with_bar, SB_VERT, &set, FALSE);
    const SCROLLINFO read = vellix::read_vertical_scroll_bar(with_bar);
    EXPECT_EQ(read.nMax, 299);
    EXPECT_EQ(read.nPage, 100u);
    EXPECT_EQ(read.nPos, 150);
}

} // namespace
} // namespace vellix_test
