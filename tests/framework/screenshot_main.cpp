// Shows the MDI test frame with three chat windows and saves what the screen
// shows of it as a PNG file: the one argument is the file's path. Run on a real
// display driver (tests/framework/screenshot.sh); under the null driver the
// picture is blank.

#include "framework/frame_test_resources.h"
#include "framework/test_mdi_frame.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void pump_for(DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

// The pixels of a screen rectangle, top row first, three bytes (red, green,
// blue) each.
std::vector<unsigned char> capture(const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();

    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    const auto* source = static_cast<const unsigned char*>(bits);
    for (std::size_t index = 0; index < static_cast<std::size_t>(width) * height; ++index) {
        pixels[index * 3] = source[index * 4 + 2];
        pixels[index * 3 + 1] = source[index * 4 + 1];
        pixels[index * 3 + 2] = source[index * 4];
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

void put_big_endian(std::string& out, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void put_chunk(std::string& out, const char* type, const std::string& data)
{
    put_big_endian(out, static_cast<unsigned long>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put_big_endian(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

bool write_png(const char* path, const std::vector<unsigned char>& pixels, int width, int height)
{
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
    return std::fclose(out) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: framework_screenshot OUTPUT.png\n");
        return 2;
    }
    fw_test::test_mdi_app app;
    if (!app.start(SW_SHOWNORMAL)) {
        std::fprintf(stderr, "the test frame could not be created\n");
        return 1;
    }
    fw_test::test_mdi_frame* frame = app.frame;
    frame->SetWindowPos(nullptr, 40, 30, 900, 620, SWP_NOZORDER);
    frame->SetForegroundWindow();
    app.open_chat(L"#quillmere");
    app.open_chat(L"#wine");
    app.open_chat(L"ChanServ");
    frame->MDICascade();
    app.OnIdle(0);   // the toolbar buttons and indicators take their states
    pump_for(300);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump_for(500);

    RECT area;
    frame->GetWindowRect(&area);
    const std::vector<unsigned char> pixels = capture(area);
    const bool saved = write_png(argv[1], pixels, area.right - area.left, area.bottom - area.top);
    frame->DestroyWindow();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
