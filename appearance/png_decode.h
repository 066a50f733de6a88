#pragma once
// PNG files decoded into the rows of a bottom-up device-independent bitmap:
// the platform-free half of loading a background image (png_bitmap.h makes
// the Windows bitmap). A file that is not a PNG, is damaged, or would need
// more memory than the limits below gives no pixels, and costs little.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

// The largest image the decoder accepts: a side of 16,384 pixels and 2^25
// pixels in all (an 8K picture fits).
inline constexpr std::uint32_t png_max_side = 16384;
inline constexpr std::uint64_t png_max_pixels = std::uint64_t{1} << 25;

// The most a deflate stream can inflate to, per byte of its input.
inline constexpr std::uint64_t deflate_max_ratio = 1032;

struct free_deleter {
    void operator()(void* block) const { std::free(block); }
};

// Rows padded with zero bytes to a multiple of 4, the image's last row first.
// Grey images come as 24 bits a pixel (blue = green = red), all others as 32
// (blue, green, red, 0xFF); transparent parts are painted over the file's
// background colour, or white when it names none.
struct dib_pixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bits_per_pixel = 0;
    std::size_t stride = 0;
    std::unique_ptr<std::uint8_t[], free_deleter> bits;  // height × stride bytes

    std::span<const std::uint8_t> bytes() const { return {bits.get(), stride * height}; }
};

// Where the decoder reads a file from, front to back. read fills at most count
// bytes and returns how many it gave; fewer only at the end of the file. size
// is the file's length: no image may need more than its data can inflate to.
struct png_byte_source {
    std::size_t (*read)(void* context, std::uint8_t* buffer, std::size_t count);
    void* context;
    std::uint64_t size;
};

std::optional<dib_pixels> decode_png(const png_byte_source& source);
std::optional<dib_pixels> decode_png(std::span<const std::uint8_t> file);
// Reads from the file's current position to its end; the caller closes it.
std::optional<dib_pixels> decode_png(std::FILE* file);
