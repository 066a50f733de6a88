#pragma once
// The control's own drawing of its vertical scroll bar in the normal state,
// the same pixels the window system draws under a visual style. The theme
// takes milliseconds to draw each arrow button, which never changes for one
// size: the arrows are copied from images rendered once per process, and the
// track, thumb and gripper, quick to draw, are drawn by the theme.
//
// Like the font caches, the images serve the one thread that owns the windows
// and have no lock.

#include "vellix/visual_styles.h"

#include <windows.h>

#include <cstddef>
#include <optional>

namespace vellix {

class vertical_bar_drawing {
public:
    // Null when the system's drawing could differ from this one: no theme for
    // the window, a window or bar disabled, a bar hidden, a part pressed or the window
    // holding the capture (the system shows pressed and dragged parts then),
    // or a right-to-left window. The system shows parts under the mouse hot
    // once the window had the mouse over its frame: the caller, which hears
    // of that, leaves the bar to the system meanwhile.
    static std::optional<vertical_bar_drawing> prepare(HWND window);

    // Into a device context of the whole window, clipped as the caller needs.
    void draw(HDC window_dc) const;

private:
    vertical_bar_drawing(theme_handle theme, RECT bar, int arrow, int thumb_top, int thumb_bottom);

    theme_handle theme_; // the window's, kept open until its theme changes or it goes
    RECT bar_; // window coordinates
    int arrow_; // the length of each arrow button
    int thumb_top_; // from the top of the bar; equal to thumb_bottom_ when no thumb shows
    int thumb_bottom_;
};

// Renders the arrow images of a full-length bar for the window, when it draws
// with a theme: the first showing of a bar, often in the middle of a flood of
// lines, then costs what every later one does.
void prepare_scroll_bar_images(HWND window);

// Closes the window's scroll-bar theme, which is opened once per window: its
// theme has changed, or it is going.
void forget_scroll_bar_theme(HWND window);

// Drops the arrow images: the theme, the system colours or the metrics have
// changed. The next drawing renders them again.
void forget_scroll_bar_images();

// How many arrow images are kept.
std::size_t kept_scroll_bar_images();

} // namespace vellix
