#pragma once
// The chat views' background images, shared by path: every view whose look
// names one image path holds one count of the same bitmap, and the bitmap is
// deleted when the last of them lets go. An image that cannot be loaded counts
// all the same (with no bitmap), and the next view that takes it tries again.

#include <windows.h>

#include <cstddef>
#include <map>
#include <string>

#include "appearance/png_bitmap.h"

class background_image_cache {
public:
    background_image_cache() = default;
    background_image_cache(const background_image_cache&) = delete;
    background_image_cache& operator=(const background_image_cache&) = delete;

    // One more user of the image at the path (UTF-8); its bitmap, or null.
    HBITMAP acquire(const std::string& path);
    // One user less; the last takes the bitmap with it. Nothing for a path not held.
    void release(const std::string& path);

    std::size_t size() const { return entries_.size(); }

private:
    struct entry {
        int count = 0;
        unique_bitmap bitmap;
    };

    std::map<std::string, entry> entries_;  // paths compared byte for byte
};

// The process's cache, made before the first view and destroyed at exit.
background_image_cache& background_images();
