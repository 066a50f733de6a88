/*
 * Counts the users of each path and loads the bitmap on demand, so every acquire needs one release
 * with the same path.
 */
#include "app/background_image_cache.h"

HBITMAP background_image_cache::acquire(const std::string& path)
{
    entry& held = entries_[path];
    ++held.count;
    if (!held.bitmap) held.bitmap.reset(load_background_image(path));
    return held.bitmap.get();
}

void background_image_cache::release(const std::string& path)
{
    const auto found = entries_.find(path);
    if (found == entries_.end()) return;
    // Erasing the entry deletes the bitmap.
    if (--found->second.count < 1) entries_.erase(found);
}

background_image_cache& background_images()
{
    static background_image_cache cache;
    return cache;
}
