#pragma once
// Background images, decoded once per file and shared by every window and
// dialog that shows them. A file is known by its path and, so that a changed
// file is read afresh, by the time of its last write and its size. A bitmap
// goes with the last of its holders; a file that cannot be read or decoded
// holds nothing and is tried again the next time it is asked for.
//
// Decoding a large image takes long on the window thread: asking for a file
// that is shown already costs only a look at its time.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "appearance/appearance.h"

using shared_bitmap = std::shared_ptr<std::remove_pointer_t<HBITMAP>>;

class background_image_cache {
public:
    background_image_cache() = default;
    background_image_cache(const background_image_cache&) = delete;
    background_image_cache& operator=(const background_image_cache&) = delete;

    // The image at the path (UTF-8, as appearances hold it) as a bitmap; null
    // for an empty path and for anything but a file that decodes.
    shared_bitmap acquire(const std::string& path);

    // The files whose bitmap someone holds.
    std::size_t size() const;
    // Every decoding this cache has started.
    std::uint64_t decodes() const { return decodes_; }

private:
    struct file_stamp {
        std::uint64_t write_time = 0;
        std::uint64_t size = 0;
        bool operator==(const file_stamp&) const = default;
    };
    struct entry {
        file_stamp stamp;
        std::weak_ptr<std::remove_pointer_t<HBITMAP>> bitmap;
    };

    std::map<std::string, entry> entries_;  // paths compared byte for byte
    std::uint64_t decodes_ = 0;
};

// The process's cache.
background_image_cache& background_images();

// The background image of one text view window. show hands the window the
// look's image and placement, then lets the previous bitmap go; the window
// must be gone, or shown another image, before this object is.
class background_image {
public:
    void show(HWND view, const appearance& look);
    HBITMAP bitmap() const { return bitmap_.get(); }

private:
    shared_bitmap bitmap_;
};
