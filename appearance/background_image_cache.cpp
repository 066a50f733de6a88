/*
 * Hands out background bitmaps keyed by path, decoding a file only when no live bitmap matches its
 * present write time and size. The map keeps weak references, so a bitmap lives exactly as long as
 * the shared pointers given to callers. A view's show call takes its bitmap from here and holds it
 * while the window paints it.
 */
#include "appearance/background_image_cache.h"

#include <algorithm>
#include <utility>

#include "appearance/png_bitmap.h"
#include "foundation/text_conversion.h"
#include "vellix/vellix.h"

namespace {

std::uint64_t joined(DWORD high, DWORD low)
{
    // Widened before the shift, since a 32-bit value cannot be shifted by 32: high 1 and low 2
    // give 0x100000002.
    return (std::uint64_t{high} << 32) | low;
}

}  // namespace

shared_bitmap background_image_cache::acquire(const std::string& path)
{
    if (path.empty()) return {};
    WIN32_FILE_ATTRIBUTE_DATA file{};
    if (!GetFileAttributesExW(utf8_to_utf16(path).c_str(), GetFileExInfoStandard, &file) ||
        (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    const file_stamp stamp{joined(file.ftLastWriteTime.dwHighDateTime, file.ftLastWriteTime.dwLowDateTime),
                           joined(file.nFileSizeHigh, file.nFileSizeLow)};

    // Dropping dead entries on each request keeps the map from growing with paths nobody shows any
    // longer.
    std::erase_if(entries_, [](const auto& held) { return held.second.bitmap.expired(); });
    if (const auto found = entries_.find(path); found != entries_.end() && found->second.stamp == stamp)
        if (shared_bitmap held = found->second.bitmap.lock()) return held;

    // Counted before the result is known, so a failed decoding counts too.
    ++decodes_;
    const HBITMAP loaded = load_background_image(path);
    if (!loaded) return {};
    shared_bitmap made(loaded, bitmap_deleter{});
    // A bitmap of the file as it was stays with those who hold it.
    entries_[path] = entry{stamp, made};
    return made;
}

std::size_t background_image_cache::size() const
{
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& held) { return !held.second.bitmap.expired(); }));
}

background_image_cache& background_images()
{
    static background_image_cache cache;
    return cache;
}

void background_image::show(HWND view, const appearance& look)
{
    shared_bitmap shown = background_images().acquire(look.background_image);
    vx_background background{shown.get(), look.background_image_position};
    SendMessageW(view, VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&background));
    // The old bitmap may be deleted by this assignment, so it comes after the window has taken the
    // new one.
    bitmap_ = std::move(shown);
}
