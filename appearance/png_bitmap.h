#pragma once
// Background images as screen bitmaps for text view windows. The bitmaps
// belong to the caller, never to the window that paints them.

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "appearance/png_decode.h"

struct bitmap_deleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using unique_bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, bitmap_deleter>;

// How GDI is told the pixels' layout.
BITMAPINFO dib_header(const dib_pixels& pixels);

// A bitmap compatible with the screen, holding the pixels; null when GDI
// cannot make one.
HBITMAP create_screen_bitmap(const dib_pixels& pixels);

// The PNG file at a path in the ANSI code page, or null when it cannot be
// opened or decoded. The file is closed before this returns.
HBITMAP load_png_bitmap(const std::string& path);

// An appearance's background image path (UTF-8) as a bitmap: null for an
// empty path and anything but an existing file.
HBITMAP load_background_image(const std::string& path);
