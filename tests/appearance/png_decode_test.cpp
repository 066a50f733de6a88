/*
 * Builds small PNG files in memory, decodes them and compares the pixel buffer byte for byte with
 * one worked out by hand. Expected rows are written top first and unpadded, and a helper turns
 * them into the memory order the decoder gives. A table covers colour types, bit depths, palettes,
 * transparency and gamma, and a separate test compares an interlaced image with its plain twin.
 * The last test runs a list of hostile files and, in builds with the address sanitizer, also
 * limits the largest single allocation, measured through hooks that stay installed for the whole
 * process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "appearance/png_decode.h"
#include "support/png_fixtures.h"
#include "support/png_writer.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define WATCHES_ALLOCATIONS
#endif
#endif

namespace {

namespace png = png_test;

using bytes = std::vector<std::uint8_t>;

std::optional<dib_pixels> decode(const std::string& file)
{
    // The span only views the string. Callers pass temporaries that are gone once the statement
    // ends and read the pixels afterwards, so the result has to own its bytes.
    return decode_png(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
}

// The buffer a decoder should give: the rows top first, each padded to the
// stride, the last one first in memory.
bytes bottom_up(const std::vector<bytes>& rows, std::size_t stride)
{
    bytes buffer;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        buffer.insert(buffer.end(), row->begin(), row->end());
        // The row is already in the buffer, so the new size is the old end plus one stride: a row
        // of 9 bytes with stride 12 gains 3 zeros. A stride below the row's length would cut the
        // row short instead.
        buffer.resize(buffer.size() + stride - row->size(), 0);
    }
    return buffer;
}

TEST(png_decode, grey_of_width_three_comes_as_24_bits_in_padded_rows_with_the_first_row_last)
{
    // Three grey pixels become 3 × 3 = 9 bytes, rounded up to a stride of 12. The second row, 1 2
    // 3, therefore fills bytes 0 to 11 and the first row starts at byte 12.
    const auto image = decode(png::file(png::header(3, 2, 8, png::grey), png::scanlines({"\x0A\x80\xFA", "\x01\x02\x03"})));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->bits_per_pixel, 24u);
    EXPECT_EQ(image->stride, 12u);
    const bytes expected{1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0,
                         0x0A, 0x0A, 0x0A, 0x80, 0x80, 0x80, 0xFA, 0xFA, 0xFA, 0, 0, 0};
    EXPECT_EQ(bytes(image->bytes().begin(), image->bytes().end()), expected);
}

// The expected width is computed from the first row's length, so a case needs at least one row,
// with whole pixels of bits_per_pixel / 8 bytes.
struct decode_case {
    const char* name;
    std::string file;
    std::uint32_t bits_per_pixel;
    std::vector<bytes> rows;  // top first, unpadded
};

std::vector<decode_case> decode_cases()
{
    // The length is passed explicitly because a string built from a plain literal ends at its
    // first zero byte, and the second row has one.
    const std::string rgb_rows = png::scanlines({std::string("\x01\x02\x03\x40\x80\xC8", 6), std::string("\xFF\x00\x10\x20\x30\x40", 6)});
    const std::vector<bytes> rgb_expected{{3, 2, 1, 255, 0xC8, 0x80, 0x40, 255}, {0x10, 0, 0xFF, 255, 0x40, 0x30, 0x20, 255}};
    const std::string palette4 = png::chunk("PLTE", std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x0A\x14\x1E", 12));
    const std::string palette3 = png::chunk("PLTE", std::string("\xC8\x64\x32\x01\x02\x03\x07\x08\x09", 9));
    // Packed samples are read from the high bits down. 0xB1 is 1011 0001, so the 1-bit pixels are
    // white, black, white, white, three blacks and white. 0x1B is 00 01 10 11, which picks palette
    // entries 0 to 3; entry 1 has alpha 0 and turns white, while entries 2 and 3 lie past the end
    // of tRNS and stay opaque. In the last case bKGD names entry 2, so the transparent pixel takes
    // 7, 8, 9, stored as 9, 8, 7.
    return {
        {"grey 1-bit", png::file(png::header(8, 1, 1, png::grey), png::scanlines({"\xB1"})), 24,
         {{255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255}}},
        {"grey 16-bit keeps the high bytes", png::file(png::header(2, 1, 16, png::grey), png::scanlines({"\x12\x34\xAB\xCD"})), 24,
         {{0x12, 0x12, 0x12, 0xAB, 0xAB, 0xAB}}},
        {"grey and alpha over white",
         png::file(png::header(2, 1, 8, png::grey_alpha), png::scanlines({std::string("\x64\xFF\x64\x00", 4)})), 24,
         {{100, 100, 100, 255, 255, 255}}},
        {"RGB", png::file(png::header(2, 2, 8, png::rgb), rgb_rows), 32, rgb_expected},
        {"RGB with sRGB", png::file(png::header(2, 2, 8, png::rgb), rgb_rows, png::chunk("sRGB", std::string(1, '\0'))), 32,
         rgb_expected},
        {"RGB with sBIT keeps its full values",
         png::file(png::header(2, 2, 8, png::rgb), rgb_rows, png::chunk("sBIT", "\x05\x05\x05")), 32, rgb_expected},
        {"RGB with gamma 1.0 brightened for the screen's 2.2",
         png::file(png::header(2, 1, 8, png::rgb), png::scanlines({std::string("\x40\x80\xC8\x00\xFF\x01", 6)}),
                   png::chunk("gAMA", png::big_endian(100000))),
         32,
         // 255 × (v / 255)^(1 / 2.2), rounded: 64 → 136, 128 → 186, 200 → 228, 1 → 21; 0 and 255 stay.
         {{228, 186, 136, 255, 21, 255, 0, 255}}},
        {"RGB 16-bit keeps the high bytes",
         png::file(png::header(1, 1, 16, png::rgb), png::scanlines({"\x12\x34\x56\x78\x9A\xBC"})), 32,
         {{0x9A, 0x56, 0x12, 255}}},
        {"RGBA with a transparent pixel over white",
         png::file(png::header(2, 1, 8, png::rgba), png::scanlines({std::string("\x01\x02\x03\xFF\x04\x05\x06\x00", 8)})), 32,
         {{3, 2, 1, 255, 255, 255, 255, 255}}},
        {"RGBA 16-bit with a transparent pixel over white",
         png::file(png::header(2, 1, 16, png::rgba),
                   png::scanlines({std::string("\x12\x34\x56\x78\x9A\xBC\xFF\xFF\x01\x02\x03\x04\x05\x06\x00\x00", 16)})),
         32, {{0x9A, 0x56, 0x12, 255, 255, 255, 255, 255}}},
        {"palette of 2 bits with a transparent entry",
         png::file(png::header(4, 1, 2, png::palette), png::scanlines({"\x1B"}),
                   palette4 + png::chunk("tRNS", std::string("\xFF\x00", 2))),
         32, {{0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0x1E, 0x14, 0x0A, 255}}},
        {"palette of 8 bits, transparent over its background entry",
         png::file(png::header(2, 1, 8, png::palette), png::scanlines({std::string("\x00\x01", 2)}),
                   palette3 + png::chunk("tRNS", std::string(1, '\0')) + png::chunk("bKGD", "\x02")),
         32, {{9, 8, 7, 255, 3, 2, 1, 255}}},
    };
}

TEST(png_decode, every_kind_of_image_comes_as_bgr_bytes)
{
    for (const decode_case& c : decode_cases()) {
        SCOPED_TRACE(c.name);
        const auto image = decode(c.file);
        // Ends the whole test rather than this case, since the lines below read through the
        // optional.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->bits_per_pixel, c.bits_per_pixel);
        EXPECT_EQ(image->height, c.rows.size());
        EXPECT_EQ(image->width, c.rows[0].size() / (c.bits_per_pixel / 8));
        EXPECT_EQ(image->stride % 4, 0u);
        // The expected buffer is padded with the image's own stride, so this compares pixels and
        // zero padding; the stride itself is only checked above for being a multiple of 4.
        EXPECT_EQ(bytes(image->bytes().begin(), image->bytes().end()), bottom_up(c.rows, image->stride));
    }
}

TEST(png_decode, an_interlaced_image_equals_its_plain_twin)
{
    std::vector<std::string> rows;
    for (int y = 0; y < 11; ++y) {
        std::string row;
        // The largest values are 12 × 19 = 228, 10 × 23 = 230 and 12 × 10 = 120, so nothing wraps
        // in a byte. Each position gets its own colour, and a pixel put in the wrong place shows
        // up. Neither 13 nor 11 is a multiple of 8, so the interlace pattern is cut off at both
        // edges.
        for (int x = 0; x < 13; ++x) row += {static_cast<char>(x * 19), static_cast<char>(y * 23), static_cast<char>(x * y)};
        rows.push_back(row);
    }
    const auto plain = decode(png::file(png::header(13, 11, 8, png::rgb), png::scanlines(rows)));
    const auto interlaced = decode(png::file(png::header(13, 11, 8, png::rgb, true), png::interlaced_scanlines(rows, 3)));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(interlaced);
    EXPECT_TRUE(std::ranges::equal(plain->bytes(), interlaced->bytes()));
    EXPECT_EQ(plain->bytes()[0], 0);               // the last row's first pixel: x 0, y 10
    // Green is the second byte: 10 × 23. Fixed values are checked too, because equality alone
    // would accept two images that are wrong in the same way.
    EXPECT_EQ(plain->bytes()[1], 230);
}

// The largest single allocation while it lives, where the sanitizer lets the
// test see them.
class allocation_watch {
public:
    // The hooks take no context argument, so the state is static and shared. Only one watch may
    // live at a time: a second would reset the first one's maximum and disarm it on leaving.
    allocation_watch()
    {
        largest_ = 0;
        armed_ = true;
    }
    ~allocation_watch() { armed_ = false; }
    allocation_watch(const allocation_watch&) = delete;
    allocation_watch& operator=(const allocation_watch&) = delete;

    static bool available()
    {
#ifdef WATCHES_ALLOCATIONS
        // The static local installs the hooks once, however often this is called. A result of 0
        // means they could not be installed, and the caller then skips the size check.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_allocation, on_free) != 0;
        return installed;
#else
        return false;
#endif
    }
    std::size_t largest() const { return largest_; }

private:
    static void on_allocation(const volatile void*, std::size_t size)
    {
        // Runs inside the allocator, so it must not allocate itself. It keeps the largest single
        // request, not a sum.
        if (armed_) largest_ = std::max(largest_, size);
    }
    static void on_free(const volatile void*) {}

    static inline bool armed_ = false;
    static inline std::size_t largest_ = 0;
};

TEST(png_decode, hostile_files_give_the_right_image_or_none_and_no_large_allocation)
{
    const bool watched = allocation_watch::available();
    for (const png::hostile_case& c : png::hostile_cases()) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so one file's maximum does not count against the next.
        const allocation_watch watch;
        const auto image = decode(c.file);
        ASSERT_EQ(image.has_value(), c.loads);
        if (image) {
            EXPECT_EQ(image->width, 32u);
            EXPECT_EQ(image->height, 32u);
            EXPECT_EQ(image->bits_per_pixel, 32u);
        }
        if (watched) {
            // The images that load need 32 × 32 × 4 = 4096 bytes of pixels, so a limit of 1 MiB
            // leaves ample room for working buffers.
            EXPECT_LT(watch.largest(), std::size_t{1} << 20);
        }
    }
}

} // namespace
