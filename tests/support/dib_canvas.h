#pragma once
// A picture in memory to draw on with GDI and read back: 32 bits a pixel, the
// top row first, selected into a memory device context. Windows only.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class dib_canvas {
public:
    dib_canvas(int width, int height, COLORREF fill) : width_(width), height_(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        fill_rect({0, 0, width, height}, fill);
    }
    ~dib_canvas()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    dib_canvas(const dib_canvas&) = delete;
    dib_canvas& operator=(const dib_canvas&) = delete;

    HDC dc() const { return dc_; }

    void fill_rect(const RECT& area, COLORREF colour) const
    {
        const HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc_, &area, brush);
        DeleteObject(brush);
    }

    COLORREF at(int x, int y) const
    {
        GdiFlush();
        const std::uint32_t p = bits_[static_cast<std::size_t>(y) * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // The pixels of a rectangle that are of that colour.
    int count(COLORREF colour, const RECT& area) const
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += at(x, y) == colour;
        return n;
    }
    int count(COLORREF colour) const { return count(colour, {0, 0, width_, height_}); }

    // Red, green and blue bytes, the top row first, each pixel scale × scale times.
    std::vector<unsigned char> rgb(int scale = 1) const
    {
        std::vector<unsigned char> out;
        out.reserve(static_cast<std::size_t>(width_) * height_ * scale * scale * 3);
        for (int y = 0; y < height_ * scale; ++y) {
            for (int x = 0; x < width_ * scale; ++x) {
                const COLORREF c = at(x / scale, y / scale);
                out.insert(out.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
            }
        }
        return out;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};
