/*
 * Turns a PNG file into a bitmap that GDI can draw on the screen. A background path is converted
 * to the ANSI code page and checked, then the file is decoded into memory and its pixels are
 * copied into a screen-compatible bitmap. A failure at any of these stages comes back as null,
 * with no reason given.
 */
#include "appearance/png_bitmap.h"

#include <sys/stat.h>

#include <cstdio>

#include "foundation/ansi_path.h"
#include "foundation/text_conversion.h"

namespace {

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::size_t read_file(void* context, std::uint8_t* buffer, std::size_t count)
{
    return std::fread(buffer, 1, count, static_cast<std::FILE*>(context));
}

std::optional<dib_pixels> decode_png_file(const std::string& path)
{
    const std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.c_str(), "rb"));
    struct _stat64 status {};
    // The length goes to the decoder, which rejects a header declaring more pixels than that many
    // bytes could inflate to.
    if (!file || _fstat64(_fileno(file.get()), &status) != 0) return std::nullopt;
    return decode_png(png_byte_source{read_file, file.get(), static_cast<std::uint64_t>(status.st_size)});
}

} // namespace

BITMAPINFO dib_header(const dib_pixels& pixels)
{
    // GDI derives the row length from width and depth, rounded up to 4 bytes, which matches the
    // decoder's padding: 5 pixels at 24 bits are 15 bytes, stored as 16.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(pixels.width);
    info.bmiHeader.biHeight = static_cast<LONG>(pixels.height);  // positive: the rows run bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(pixels.bits_per_pixel);
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

HBITMAP create_screen_bitmap(const dib_pixels& pixels)
{
    const BITMAPINFO info = dib_header(pixels);
    const HDC screen = GetDC(nullptr);
    unique_bitmap bitmap(CreateCompatibleBitmap(screen, info.bmiHeader.biWidth, info.bmiHeader.biHeight));
    // SetDIBits returns the number of rows copied, so 0 means failure and the unfilled bitmap is
    // deleted.
    if (bitmap && SetDIBits(screen, bitmap.get(), 0, pixels.height, pixels.bits.get(), &info, DIB_RGB_COLORS) == 0)
        bitmap.reset();
    ReleaseDC(nullptr, screen);
    return bitmap.release();
}

HBITMAP load_png_bitmap(const std::string& path)
{
    const auto pixels = decode_png_file(path);
    return pixels ? create_screen_bitmap(*pixels) : nullptr;
}

HBITMAP load_background_image(const std::string& path)
{
    if (path.empty()) return nullptr;
    const std::string narrow = to_ansi_path(utf8_to_utf16(path));
    struct _stat status {};
    // The regular-file test turns away directories, for which _stat also succeeds.
    if (narrow.empty() || _stat(narrow.c_str(), &status) != 0 || (status.st_mode & _S_IFREG) == 0) return nullptr;
    return load_png_bitmap(narrow);
}
