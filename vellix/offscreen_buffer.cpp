/*
 * Keeps one bitmap selected into a memory device context, replaced when a request outgrows it and
 * taken apart in reverse order by release.
 */
#include "vellix/offscreen_buffer.h"

namespace vellix {

offscreen_buffer::~offscreen_buffer() { release(); }

void offscreen_buffer::ensure_size(HWND window, SIZE size)
{
    // A 100 by 128 bitmap asked for 120 by 50 becomes 120 by 50, losing rows.
    if (bitmap_ && size.cx <= width_ && size.cy <= height_) return;
    // These stay set when creation fails below; only bitmap_ tells whether a buffer exists.
    width_ = size.cx;
    height_ = size.cy;
    release();

    const window_dc screen(window);
    bitmap_.reset(CreateCompatibleBitmap(screen.get(), width_, height_));
    if (!bitmap_) return;
    dc_.reset(CreateCompatibleDC(screen.get()));
    if (!dc_) {
        bitmap_.reset();
        return;
    }
    previous_bitmap_ = SelectObject(dc_.get(), bitmap_.get());
}

void offscreen_buffer::release()
{
    // The bitmap can only be deleted once it is no longer selected.
    if (dc_ && previous_bitmap_) SelectObject(dc_.get(), previous_bitmap_);
    previous_bitmap_ = nullptr;
    dc_.reset();
    bitmap_.reset();
}

offscreen_buffer& shared_offscreen_buffer()
{
    // Constructed on the first call.
    static offscreen_buffer buffer;
    return buffer;
}

} // namespace vellix
