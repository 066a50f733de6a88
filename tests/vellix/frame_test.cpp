// The frame of a control with WS_EX_CLIENTEDGE, in the colour of the theme.
#include "harness.h"

#include <gtest/gtest.h>

namespace vellix_test {
namespace {

// The border colour of an edit control in the window's theme, read the way a
// themed edit control would paint it; COLOR_WINDOWFRAME without a theme.
COLORREF themed_edit_border(HWND window)
{
    using open_theme_data = HANDLE(WINAPI*)(HWND, LPCWSTR);
    using close_theme_data = HRESULT(WINAPI*)(HANDLE);
    using get_theme_color = HRESULT(WINAPI*)(HANDLE, int, int, int, COLORREF*);
    const HMODULE library = LoadLibraryW(L"uxtheme.dll");
    // The system colour is the answer unless a theme gives another one, so each failure on the way
    // ends with it.
    COLORREF colour = GetSysColor(COLOR_WINDOWFRAME);
    if (!library) return colour;
    // The cast goes through void (*)(), the general function type, because compilers may warn
    // about a direct cast between unrelated function types.
    const auto open = reinterpret_cast<open_theme_data>(reinterpret_cast<void (*)()>(GetProcAddress(library, "OpenThemeData")));
    const auto close = reinterpret_cast<close_theme_data>(reinterpret_cast<void (*)()>(GetProcAddress(library, "CloseThemeData")));
    const auto read = reinterpret_cast<get_theme_color>(reinterpret_cast<void (*)()>(GetProcAddress(library, "GetThemeColor")));
    // OpenThemeData returns null when the window has no theme, and the system colour then stands.
    if (const HANDLE theme = open(window, L"EDIT")) {
        COLORREF themed = 0;
        // The colour is read into its own variable and copied only on success, so a failed read
        // cannot replace the system colour with 0.
        if (SUCCEEDED(read(theme, 5, 1, 3801, &themed))) colour = themed;
        close(theme);
    }
    FreeLibrary(library);
    return colour;
}

// The outermost ring of pixels, then the ring inside it.
void expect_rings(const pixel_capture& pixels, COLORREF outer, COLORREF inner)
{
    const int w = pixels.width();
    const int h = pixels.height();
    for (int x = 0; x < w; ++x) {
        // ASSERT leaves this function at the first wrong pixel, which avoids a failure for each
        // pixel of a wrong edge. The calling test still goes on.
        ASSERT_EQ(pixels.at(x, 0), outer) << "top, x " << x;
        ASSERT_EQ(pixels.at(x, h - 1), outer) << "bottom, x " << x;
    }
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(pixels.at(0, y), outer) << "left, y " << y;
        ASSERT_EQ(pixels.at(w - 1, y), outer) << "right, y " << y;
    }
    // The corners belong to the outer ring, so the inner rows run from 1 to w - 2, which is 158
    // for a width of 160.
    for (int x = 1; x < w - 1; ++x) {
        ASSERT_EQ(pixels.at(x, 1), inner) << "inner top, x " << x;
        ASSERT_EQ(pixels.at(x, h - 2), inner) << "inner bottom, x " << x;
    }
    // Only the left inner column is compared. On the right the scroll bar of these controls takes
    // the place of the ring.
    for (int y = 1; y < h - 1; ++y) ASSERT_EQ(pixels.at(1, y), inner) << "inner left, y " << y;
}

class vellix_frame : public ::testing::Test {
protected:
    // Must stay before parent: members are destroyed in reverse order, so the parent window goes
    // while the library is still loaded.
    vellix_library library;
    recording_parent parent;
};

constexpr DWORD chat_style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_READONLY | VXS_BOTTOM;

TEST_F(vellix_frame, client_edge_is_a_theme_coloured_line_with_a_window_coloured_ring)
{
    // The narrow and the wide control are created through different functions, so the frame is
    // checked for both.
    for (const bool wide : {false, true}) {
        control_options options;
        options.style = chat_style;
        options.ex_style = WS_EX_CLIENTEDGE;
        // These are edges, not sizes: from 10 to 170 makes a width of 160, and from 10 to 90 a
        // height of 80.
        options.bounds = {10, 10, 170, 90};
        const unique_window control =
            wide ? create_vellix(parent.hwnd(), L"framed", options) : create_vellix(parent.hwnd(), "framed", options);
        const COLORREF theme_colour = themed_edit_border(control);
        // The test tells the two colours apart only when they differ.
        EXPECT_NE(theme_colour, GetSysColor(COLOR_WINDOWFRAME));
        const pixel_capture pixels = capture(control);
        ASSERT_EQ(pixels.width(), 160);
        expect_rings(pixels, theme_colour, GetSysColor(COLOR_WINDOW));
    }
}

TEST_F(vellix_frame, without_client_edge_the_frame_is_the_systems)
{
    control_options options;
    options.style = chat_style;
    options.bounds = {10, 10, 170, 90};
    const unique_window control = create_vellix(parent.hwnd(), L"plain", options);
    // A window of the same style and size whose frame is drawn by DefWindowProc. It stands beside
    // the control, from 200 to 360, so the two do not overlap.
    const unique_window reference = default_procedure_window(parent.hwnd(), chat_style, 0, {200, 10, 360, 90});
    ASSERT_NE(reference.get(), nullptr);
    const pixel_capture ours = capture(control);
    const pixel_capture system = capture(reference);
    // Equal sizes are required first, since the loops use the control's coordinates to read both
    // captures.
    ASSERT_EQ(ours.width(), system.width());
    ASSERT_EQ(ours.height(), system.height());
    for (int x = 0; x < ours.width(); ++x) {
        ASSERT_EQ(ours.at(x, 0), system.at(x, 0)) << "top, x " << x;
        ASSERT_EQ(ours.at(x, ours.height() - 1), system.at(x, ours.height() - 1)) << "bottom, x " << x;
    }
    for (int y = 0; y < ours.height(); ++y) ASSERT_EQ(ours.at(0, y), system.at(0, y)) << "left, y " << y;
    // Makes sure that the theme's colour, meant for controls with a client edge, is not used here.
    EXPECT_NE(ours.at(0, 0), themed_edit_border(control));
}

} // namespace
} // namespace vellix_test
