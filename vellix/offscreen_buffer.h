#pragma once
// The one memory device context and bitmap of the process into which every
// control paints, a band at a time, before copying to its window, and in
// which point tests run.
// It belongs to no window; controls use it one message at a time.

#include "vellix/gdi_handles.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace vellix {

// Controls paint in bands of at most this many rows: a buffer of a whole
// maximised window would hold megabytes for as long as the process runs.
constexpr std::int32_t offscreen_band_rows = 128;

// The buffer size a client area of that size paints with.
inline SIZE band_size(std::int32_t width, std::int32_t height)
{
    return SIZE{width, std::min(height, offscreen_band_rows)};
}

class offscreen_buffer {
public:
    offscreen_buffer() = default;
    offscreen_buffer(const offscreen_buffer&) = delete;
    offscreen_buffer& operator=(const offscreen_buffer&) = delete;
    ~offscreen_buffer();

    // Makes the bitmap at least the size asked for. A bitmap that is too small
    // in either direction is replaced by one of exactly that size, compatible
    // with the window's device context; a failed creation leaves no bitmap, so
    // the next request tries again.
    void ensure_size(HWND window, SIZE size);

    HDC dc() const { return dc_.get(); }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

private:
    void release();

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    unique_gdi_object<HBITMAP> bitmap_;
    unique_memory_dc dc_;
    HGDIOBJ previous_bitmap_ = nullptr;
};

// The process-wide buffer shared by both window classes.
offscreen_buffer& shared_offscreen_buffer();

} // namespace vellix
