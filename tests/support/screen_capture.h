#pragma once
// The pictures of the screenshot programs: what the screen shows of a
// rectangle, saved as a PNG file. Run on a real display driver
// (tests/framework/screenshot.sh); under the null driver the picture is blank.

#include <windows.h>

#include <vector>

namespace test_support {

// Pumps the thread's messages for that long, so windows paint.
void pump_for(DWORD milliseconds);

// The window and everything in it painted again, with time for the paint.
void repaint(HWND window);

// The pixels of a screen rectangle, top row first, three bytes (red, green,
// blue) each.
std::vector<unsigned char> capture(const RECT& area);

bool write_png(const char* path, const std::vector<unsigned char>& pixels, int width, int height);

// capture and write_png of a window's rectangle.
bool save_window_picture(HWND window, const char* path);

}  // namespace test_support
