// The control draws its vertical scroll bar itself: the pixels must be the
// ones the window system draws for a window of the same style and values.
#include "harness.h"

#include "vellix/scroll_bar_painter.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

namespace vellix_test {
namespace {

// unique_ptr skips the deleter for a null handle, so a failed CreateFontW leads to no DeleteObject
// call.
struct font_deleter {
    void operator()(HFONT font) const noexcept { DeleteObject(font); }
};
using unique_font = std::unique_ptr<std::remove_pointer_t<HFONT>, font_deleter>;

// Both windows of a comparison get these bits, so that their frames are laid out alike; the plain
// window gives ES_READONLY no meaning of its own.
constexpr DWORD base_style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY;

// The range 0 to max holds max + 1 units, and the system limits the position to max - page + 1:
// with 999 and 100 the last position is 900. Passing FALSE leaves the drawing to a later painting.
void set_values(HWND window, int max, int page, int position)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = max;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    SetScrollInfo(window, SB_VERT, &info, FALSE);
}

// The bar's rectangle in window coordinates.
RECT bar_of(HWND window)
{
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    GetScrollBarInfo(window, OBJID_VSCROLL, &info);
    // GetScrollBarInfo answers in screen coordinates, so the window's own corner is taken off to
    // match the coordinates of a capture.
    RECT frame{};
    GetWindowRect(window, &frame);
    OffsetRect(&info.rcScrollBar, -frame.left, -frame.top);
    return info.rcScrollBar;
}

bool in_client_area(const pixel_capture& pixels, HWND window, int x, int y)
{
    RECT client{};
    GetClientRect(window, &client);
    const POINT origin = pixels.client_origin();
    // The client rectangle starts at 0, 0, so its right and bottom are a width and a height. Both
    // far edges are exclusive.
    return x >= origin.x && x < origin.x + client.right && y >= origin.y && y < origin.y + client.bottom;
}

// Where the two captures differ in the rectangle, or an empty string.
std::string differences(const pixel_capture& ours, const pixel_capture& system, const RECT& area)
{
    std::ostringstream found;
    // The && reaches count++ only for a pixel that differs, so the total is complete while just
    // the first eight are written out. An empty rectangle compares as equal.
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (ours.at(x, y) != system.at(x, y) && count++ < 8)
                found << " (" << x << ", " << y << ") " << std::hex << ours.at(x, y) << " not " << system.at(x, y)
                      << std::dec;
    if (count) found << " — " << count << " pixels differ";
    return found.str();
}

// The non-client pixels outside the bar, less as many outer rings.
std::string frame_differences(const pixel_capture& ours, const pixel_capture& system, HWND window, int rings)
{
    // One window's bar serves for both captures, which holds only while the two windows have the
    // same size, style and bar values.
    const RECT bar = bar_of(window);
    std::ostringstream found;
    int count = 0;
    // With rings at 2, a window of 160 by 120 is compared from column 2 to 157 and from row 2 to
    // 117.
    for (int y = rings; y < ours.height() - rings; ++y)
        for (int x = rings; x < ours.width() - rings; ++x) {
            const POINT p{x, y};
            // The client area is left out because the two windows paint different contents there,
            // and the bar because it has a check of its own.
            if (in_client_area(ours, window, x, y) || PtInRect(&bar, p)) continue;
            if (ours.at(x, y) != system.at(x, y) && count++ < 8)
                found << " (" << x << ", " << y << ") " << std::hex << ours.at(x, y) << " not " << system.at(x, y)
                      << std::dec;
        }
    if (count) found << " — " << count << " pixels differ";
    return found.str();
}

struct bar_case {
    const char* name;
    // A border takes one pixel at the top and one at the bottom. A height of 36 therefore leaves
    // 34, exactly two arrows of 17, and a height of 30 leaves 28, two arrows of 14.
    int height; // of the window
    DWORD style; // beside base_style
    DWORD ex_style;
    int max;
    int page;
    int position;
};

// Arrow buttons 17 pixels long on the test prefix's metrics: bars shorter
// than two of them shrink their arrows, and the thumb needs room of its own.
const bar_case bar_cases[] = {
    {"thumb at the top", 120, WS_BORDER, 0, 999, 100, 0},
    {"thumb in the middle", 120, WS_BORDER, 0, 999, 100, 450},
    {"thumb at the bottom", 120, WS_BORDER, 0, 999, 100, 900},
    {"half the track", 120, WS_BORDER, 0, 199, 100, 50},
    {"thumb at its minimum length", 120, WS_BORDER, 0, 99999, 1, 50000},
    {"minimum thumb at the bottom", 120, WS_BORDER, 0, 99999, 1, 99999},
    {"tall bar", 600, WS_BORDER, 0, 9999, 500, 3000},
    {"room for a short thumb", 52, WS_BORDER, 0, 999, 100, 300},
    {"no room for a thumb", 40, WS_BORDER, 0, 999, 100, 300},
    {"arrows of the full length, nothing between", 36, WS_BORDER, 0, 999, 100, 300},
    {"shrunk arrows", 30, WS_BORDER, 0, 999, 100, 300},
    {"arrows of odd length", 21, WS_BORDER, 0, 999, 100, 300},
    {"no border", 120, 0, 0, 999, 100, 450},
    {"client edge", 120, WS_BORDER, WS_EX_CLIENTEDGE, 999, 100, 450},
    {"client edge, short", 36, WS_BORDER, WS_EX_CLIENTEDGE, 999, 100, 300},
    {"client edge without a border", 120, 0, WS_EX_CLIENTEDGE, 999, 100, 900},
    {"bar on the left", 120, WS_BORDER, WS_EX_LEFTSCROLLBAR, 999, 100, 450},
    {"bar on the left with client edge", 120, WS_BORDER, WS_EX_LEFTSCROLLBAR | WS_EX_CLIENTEDGE, 999, 100, 0},
};

class vellix_scroll_bar_drawing : public ::testing::Test {
protected:
    struct pair {
        unique_window ours;
        unique_window system;
    };

    // Makes the control and a plain window of the same size and styles side by side, 160 pixels
    // wide each, so that their captures can be compared pixel by pixel.
    pair create(const bar_case& c)
    {
        control_options options;
        options.style = base_style | c.style;
        options.ex_style = c.ex_style;
        options.bounds = {10, 10, 170, 10 + c.height};
        pair windows{create_vellix(parent.hwnd(), L"", options),
                     default_procedure_window(parent.hwnd(), base_style | c.style, c.ex_style, {200, 10, 360, 10 + c.height})};
        // The values come after creation because the control hides its bar while its text is
        // empty. Setting a range larger than the page brings the bar back.
        set_values(windows.ours, c.max, c.page, c.position);
        set_values(windows.system, c.max, c.page, c.position);
        return windows;
    }

    // The bar and the rest of the frame, but for the two outer rings the
    // control paints over a client edge in the colours of the theme.
    void expect_same_frame(const bar_case& c, const pixel_capture& ours, const pixel_capture& system, HWND window)
    {
        // The comparisons below read both captures at the same coordinates, so sizes must agree
        // first. A failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(ours.width(), system.width());
        ASSERT_EQ(ours.height(), system.height());
        EXPECT_EQ(differences(ours, system, bar_of(window)), "") << c.name;
        // The rings are left out of the frame comparison only; the bar is compared in full in
        // either case.
        const int themed_rings = c.ex_style & WS_EX_CLIENTEDGE ? 2 : 0;
        EXPECT_EQ(frame_differences(ours, system, window, themed_rings), "") << c.name;
    }

    // As a member of the fixture it outlives the child windows that a test body creates. They
    // reach x 360 and, for the tall bar, y 610.
    recording_parent parent{400, 700};
};

// Equal pixels alone would also be found if the control handed the bar to the system, so each case
// first asks prepare whether the control draws it itself.
TEST_F(vellix_scroll_bar_drawing, a_whole_frame_painting_draws_the_systems_bar)
{
    for (const bar_case& c : bar_cases) {
        const pair windows = create(c);
        // Not one case left to the system.
        EXPECT_TRUE(vellix::vertical_bar_drawing::prepare(windows.ours).has_value()) << c.name;
        const pixel_capture ours = capture(windows.ours);
        const pixel_capture system = capture(windows.system);
        expect_same_frame(c, ours, system, windows.ours);
    }
}

TEST_F(vellix_scroll_bar_drawing, a_partial_frame_painting_keeps_to_its_region)
{
    // Position 450 is halfway between 0 and 900, which centres the thumb, so the edge of the
    // region at half the height cuts through it.
    const bar_case& c = bar_cases[1];
    const pair windows = create(c);
    capture(windows.ours);
    // Black over the whole window, then the upper half of the frame is due.
    {
        // A window DC starts at the window's corner and includes the frame, so the black covers
        // the bar and the border too.
        const HDC dc = GetWindowDC(windows.ours);
        RECT all{0, 0, 160, c.height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(windows.ours, dc);
    }
    // RedrawWindow takes the region in client coordinates.
    const POINT origin = capture_as_is(windows.ours).client_origin();
    // Subtracting the client origin turns window coordinates into client ones. With a one-pixel
    // border the origin is 1, 1, and the region runs from -1, -1 to 159, 59, which is rows 0 to 59
    // of the window.
    const HRGN upper = CreateRectRgn(-origin.x, -origin.y, 160 - origin.x, c.height / 2 - origin.y);
    // RDW_FRAME includes the non-client area, and RDW_UPDATENOW paints before the call returns, so
    // the pixels can be read straight away.
    RedrawWindow(windows.ours, nullptr, upper, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    // RedrawWindow does not take over the region, so the caller still has to delete it.
    DeleteObject(upper);
    // The control's window is read as it stands, because a fresh painting of the whole frame would
    // cover the black that the loop below looks for.
    const pixel_capture ours = capture_as_is(windows.ours);
    const pixel_capture system = capture(windows.system);
    const RECT bar = bar_of(windows.ours);
    EXPECT_EQ(differences(ours, system, RECT{bar.left, bar.top, bar.right, c.height / 2}), "");
    for (int y = c.height / 2; y < c.height; ++y)
        for (int x = 0; x < 160; ++x)
            if (!in_client_area(ours, windows.ours, x, y)) {
                // ASSERT ends the test at the first wrong pixel, where EXPECT would report
                // thousands.
                ASSERT_EQ(ours.at(x, y), RGB(0, 0, 0)) << "outside the region at " << x << ", " << y;
            }
}

TEST_F(vellix_scroll_bar_drawing, a_new_font_without_redrawing_draws_the_systems_bar)
{
    // WM_SETFONT without redrawing draws only the bar, at its new values.
    for (const DWORD ex_style : {DWORD{0}, DWORD{WS_EX_LEFTSCROLLBAR}}) {
        control_options options;
        options.style = base_style | WS_BORDER;
        options.ex_style = ex_style;
        options.bounds = {10, 10, 170, 130};
        const unique_window ours = create_vellix(parent.hwnd(), L"", options);
        for (int i = 0; i < 10; ++i) append_line(ours, L"line");
        // Starts from the top, wherever appending the lines has left the position.
        SendMessageW(ours, WM_VSCROLL, SB_TOP, 0);
        const pixel_capture before = capture(ours);
        // A negative height asks for a character height of 24 pixels, not a cell height. Larger
        // lines change the range of the bar and with it the thumb.
        const unique_font larger(CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                                 L"Courier New"));
        SendMessageW(ours, WM_SETFONT, reinterpret_cast<WPARAM>(larger.get()), FALSE);
        // Reads what WM_SETFONT itself left on the window; a repainting here would hide a bar that
        // was not drawn.
        const pixel_capture after = capture_as_is(ours);

        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        // The expected bar is built from the values the control has set for the new font, so the
        // test checks the drawing and not the arithmetic behind it.
        GetScrollInfo(ours, SB_VERT, &info);
        const unique_window system = default_procedure_window(parent.hwnd(), options.style, ex_style, {200, 10, 360, 130});
        set_values(system, info.nMax, static_cast<int>(info.nPage), info.nPos);
        const pixel_capture expected = capture(system);
        const RECT bar = bar_of(ours);
        // If the old bar already looked like the expected one, the next check would pass without
        // any drawing.
        EXPECT_NE(differences(before, expected, bar), "") << "the thumb did not change";
        EXPECT_EQ(differences(after, expected, bar), "");
    }
}

TEST_F(vellix_scroll_bar_drawing, under_the_mouse_cursor_the_bar_is_the_systems)
{
    const bar_case& c = bar_cases[1];
    const pair windows = create(c);
    POINT old_cursor{};
    GetCursorPos(&old_cursor);
    // Each window with the cursor over its own bar, as the system last saw it.
    const auto hovered = [&](HWND window) {
        SCROLLBARINFO info{};
        info.cbSize = sizeof info;
        GetScrollBarInfo(window, OBJID_VSCROLL, &info);
        // Here the rectangle stays in screen coordinates, which both SetCursorPos and
        // WM_NCMOUSEMOVE expect.
        const POINT middle{(info.rcScrollBar.left + info.rcScrollBar.right) / 2,
                           (info.rcScrollBar.top + info.rcScrollBar.bottom) / 2};
        SetCursorPos(middle.x, middle.y);
        // Sent directly, so that the window has handled the move before its capture is taken.
        SendMessageW(window, WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(middle.x, middle.y));
        return capture(window);
    };
    // No image made while the system draws.
    vellix::forget_scroll_bar_images();
    // There is only one cursor, so each window is hovered and captured in turn.
    const pixel_capture ours = hovered(windows.ours);
    EXPECT_EQ(vellix::kept_scroll_bar_images(), 0u);
    const pixel_capture system = hovered(windows.system);
    SetCursorPos(old_cursor.x, old_cursor.y);
    // The leave messages are sent by hand, so that both windows have dropped the hover state
    // before the next captures.
    SendMessageW(windows.ours, WM_NCMOUSELEAVE, 0, 0);
    SendMessageW(windows.system, WM_NCMOUSELEAVE, 0, 0);
    EXPECT_EQ(differences(ours, system, bar_of(windows.ours)), "");
    // Once the mouse has left, the control draws the bar again.
    expect_same_frame(c, capture(windows.ours), capture(windows.system), windows.ours);
    EXPECT_EQ(vellix::kept_scroll_bar_images(), 2u);
}

TEST_F(vellix_scroll_bar_drawing, a_window_holding_the_capture_leaves_the_bar_to_the_system)
{
    const pair windows = create(bar_cases[1]);
    SetCapture(windows.ours);
    // EXPECT does not end the test on failure, so the capture is released below in either case.
    EXPECT_FALSE(vellix::vertical_bar_drawing::prepare(windows.ours).has_value());
    ReleaseCapture();
    EXPECT_TRUE(vellix::vertical_bar_drawing::prepare(windows.ours).has_value());
}

TEST_F(vellix_scroll_bar_drawing, a_disabled_window_or_bar_is_the_systems)
{
    const bar_case& c = bar_cases[1];
    const auto expect_systems = [&](const pair& windows) {
        // Creating the control already makes arrow images. They are dropped first, so that a count
        // of zero shows the painting made none.
        vellix::forget_scroll_bar_images();
        const pixel_capture ours = capture(windows.ours);
        EXPECT_EQ(vellix::kept_scroll_bar_images(), 0u);
        expect_same_frame(c, ours, capture(windows.system), windows.ours);
    };
    {
        const pair windows = create(c);
        EnableWindow(windows.ours, FALSE);
        EnableWindow(windows.system, FALSE);
        expect_systems(windows);
    }
    {
        const pair windows = create(c);
        // Only the up arrow is disabled, and that is enough to leave the whole bar to the system.
        EnableScrollBar(windows.ours, SB_VERT, ESB_DISABLE_UP);
        EnableScrollBar(windows.system, SB_VERT, ESB_DISABLE_UP);
        expect_systems(windows);
    }
}

TEST_F(vellix_scroll_bar_drawing, a_control_with_a_bar_has_its_arrow_images_before_the_bar_first_shows)
{
    vellix::forget_scroll_bar_images();
    {
        // Made with a bar that its empty text hides at once, as a chat window's output is.
        control_options options;
        options.style = base_style;
        const unique_window empty = create_vellix(parent.hwnd(), L"", options);
        // Hiding the bar clears WS_VSCROLL from the window's style, so this shows that the images
        // below exist without a visible bar.
        EXPECT_FALSE(GetWindowLongPtrW(empty.get(), GWL_STYLE) & WS_VSCROLL);
        EXPECT_EQ(vellix::kept_scroll_bar_images(), 2u);
    }
    vellix::forget_scroll_bar_images();
    const pair windows = create(bar_cases[6]);
    // Counted before the first capture, so the images come from creation and not from painting.
    EXPECT_EQ(vellix::kept_scroll_bar_images(), 2u);
    expect_same_frame(bar_cases[6], capture(windows.ours), capture(windows.system), windows.ours);
    // The full-length arrows were the ones the bar needed.
    EXPECT_EQ(vellix::kept_scroll_bar_images(), 2u);
}

TEST_F(vellix_scroll_bar_drawing, a_theme_change_drops_the_arrow_images_and_the_bar_is_still_the_systems)
{
    // One case has arrows of full length, the other, 30 pixels high, has shrunk ones.
    for (const bar_case& c : {bar_cases[1], bar_cases[10]}) {
        const pair windows = create(c);
        capture(windows.ours);
        EXPECT_GT(vellix::kept_scroll_bar_images(), 0u);
        SendMessageW(windows.ours, WM_THEMECHANGED, 0, 0);
        EXPECT_EQ(vellix::kept_scroll_bar_images(), 0u);
        // The plain window gets the same message, so that both have been through the same change
        // when they are compared.
        SendMessageW(windows.system, WM_THEMECHANGED, 0, 0);
        expect_same_frame(c, capture(windows.ours), capture(windows.system), windows.ours);
    }
}

} // namespace
} // namespace vellix_test
