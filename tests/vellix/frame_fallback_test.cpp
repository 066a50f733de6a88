// Run beside a build of Vellix.dll whose visual-styles library cannot load.
#include "harness.h"

#include <gtest/gtest.h>

namespace vellix_test {
namespace {

TEST(vellix_frame_without_visual_styles, client_edge_takes_the_window_frame_colour)
{
    // Declared first and so destroyed last: the library stays loaded until the control and its
    // parent are gone.
    const vellix_library library;
    ASSERT_TRUE(library);
    recording_parent parent;
    control_options options;
    options.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_READONLY;
    options.ex_style = WS_EX_CLIENTEDGE;
    options.bounds = {0, 0, 120, 60};
    const unique_window control = create_vellix(parent.hwnd(), L"fallback", options);

    const pixel_capture pixels = capture(control);
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // The control measures 120 by 60, so its last column is 119 and its last row 59.
    for (const POINT corner : {POINT{0, 0}, POINT{119, 0}, POINT{0, 59}, POINT{119, 59}, POINT{60, 0}})
        EXPECT_EQ(pixels.at(corner.x, corner.y), frame) << corner.x << ", " << corner.y;
    // These points lie one pixel inside the top, left and bottom edges. The right side is left out
    // because the vertical scroll bar stands there.
    for (const POINT inner : {POINT{1, 1}, POINT{60, 1}, POINT{1, 30}, POINT{60, 58}})
        EXPECT_EQ(pixels.at(inner.x, inner.y), window) << inner.x << ", " << inner.y;
}

} // namespace
} // namespace vellix_test
