// Any bytes as a PNG file. The decoder fails, or gives a buffer that matches
// the file's header: 24 or 32 bits, rows padded to a multiple of 4 bytes, the
// whole height of them, within the size limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "appearance/png_decode.h"

namespace {

std::uint32_t big_endian(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// The size in the first IHDR chunk, found by walking the chunks after the
// signature as a decoder does (chunks it skips may come first).
bool header_size(const std::uint8_t* data, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    for (std::size_t at = 8; at <= size && size - at >= 8;) {
        const std::uint32_t length = big_endian(data + at);
        if (std::memcmp(data + at + 4, "IHDR", 4) == 0) {
            if (size - at < 16) return false;
            width = big_endian(data + at + 8);
            height = big_endian(data + at + 12);
            return true;
        }
        if (length > size - at - 8) return false;
        at += std::size_t{12} + length;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto image = decode_png(std::span(data, size));
    if (!image) return 0;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!header_size(data, size, width, height) || image->width != width || image->height != height) std::abort();
    if (image->width > png_max_side || image->height > png_max_side ||
        std::uint64_t{image->width} * image->height > png_max_pixels)
        std::abort();
    if (image->bits_per_pixel != 24 && image->bits_per_pixel != 32) std::abort();
    const std::size_t row = std::size_t{image->width} * (image->bits_per_pixel / 8);
    if (image->stride % 4 != 0 || image->stride < row || image->stride >= row + 4) std::abort();
    if (image->bytes().size() != image->stride * image->height || !image->bits) std::abort();
    // The padding is zero; reading the last row's end shows the buffer is as long as it says.
    for (std::uint32_t y = 0; y < image->height; ++y) {
        const std::uint8_t* line = image->bits.get() + std::size_t{y} * image->stride;
        for (std::size_t x = row; x < image->stride; ++x) {
            if (line[x] != 0) std::abort();
        }
    }
    volatile std::uint8_t last = image->bits[image->stride * image->height - 1];
    (void)last;
    return 0;
}
