/*
 * Takes pictures of windows as they appear on the screen and writes them as PNG files. Screen
 * pixels are copied through a GDI bitmap into tightly packed RGB rows, which are then deflated
 * into a single IDAT chunk. Painting depends on messages being handled, so a window should be
 * repainted, with the message loop running for a while, before its picture is taken.
 */
#include "support/screen_capture.h"

#include <zlib.h>

#include <cstdio>
#include <string>

namespace test_support {

namespace {

void put_big_endian(std::string& out, unsigned long value)
{
    // Highest byte first, as PNG wants: 800 gives 00 00 03 20.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void put_chunk(std::string& out, const char* type, const std::string& data)
{
    put_big_endian(out, static_cast<unsigned long>(data.size()));
    // The checksum covers the type and the data but not the length, so these two are joined first.
    // type must have at least four characters.
    const std::string body = std::string(type, 4) + data;
    out += body;
    put_big_endian(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

}  // namespace

void pump_for(DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end) {
        MSG message;
        // The null window takes messages for all windows of the calling thread. The time is
        // checked only between drained queues, so a slow handler can stretch the wait.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

void repaint(HWND window)
{
    // RDW_UPDATENOW paints before the call returns; the 500 ms after it let painting that hangs on
    // timers or posted messages finish.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump_for(500);
}

std::vector<unsigned char> capture(const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, the order write_png() expects.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    // Copies from the screen, not from a window, so whatever covers the area is in the picture
    // too.
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();

    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    const auto* source = static_cast<const unsigned char*>(bits);
    for (std::size_t index = 0; index < static_cast<std::size_t>(width) * height; ++index) {
        // The bitmap holds blue, green, red and an unused byte; the output wants red, green, blue.
        pixels[index * 3] = source[index * 4 + 2];
        pixels[index * 3 + 1] = source[index * 4 + 1];
        pixels[index * 3 + 2] = source[index * 4];
    }
    // The bitmap must be out of the device context before it can be deleted. Its memory goes with
    // it, so the pixels are copied out first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool write_png(const char* path, const std::vector<unsigned char>& pixels, int width, int height)
{
    // pixels must hold width * height * 3 bytes. Each row gains one filter byte, so a width of 100
    // gives 301 bytes a row.
    std::string raw;
    for (int row = 0; row < height; ++row) {
        raw += '\0';   // no filter
        raw.append(reinterpret_cast<const char*>(pixels.data()) + static_cast<std::size_t>(row) * width * 3,
                   static_cast<std::size_t>(width) * 3);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packed_size);

    std::string header;
    put_big_endian(header, static_cast<unsigned long>(width));
    put_big_endian(header, static_cast<unsigned long>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);   // 8 bits, RGB, deflate, no filter set, no interlace

    std::string file("\x89PNG\r\n\x1a\n", 8);
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", packed);
    put_chunk(file, "IEND", {});

    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first in the test so that the file is closed even after a short write, and an
    // error in its last flush counts as failure.
    return std::fclose(out) == 0 && written;
}

bool save_window_picture(HWND window, const char* path)
{
    RECT area;
    GetWindowRect(window, &area);
    return write_png(path, capture(area), area.right - area.left, area.bottom - area.top);
}

}  // namespace test_support
