#pragma once
// Small PNG files made to measure for tests: any header, rows deflated into
// IDAT, extra chunks, damaged checksums and cuts. Platform-free; needs zlib.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace png_test {

inline constexpr std::string_view signature{"\x89PNG\r\n\x1a\n", 8};

enum colour_type : std::uint8_t { grey = 0, rgb = 2, palette = 3, grey_alpha = 4, rgba = 6 };

inline std::string big_endian(std::uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

inline std::string big_endian16(std::uint32_t value)
{
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// Length, type, data and checksum; a bad checksum is off by one.
inline std::string chunk(std::string_view type, std::string_view data, bool bad_crc = false)
{
    const std::string body = std::string(type) + std::string(data);
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    if (bad_crc) crc ^= 1;
    return big_endian(static_cast<std::uint32_t>(data.size())) + body + big_endian(crc);
}

inline std::string header(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth, colour_type colour,
                          bool interlaced = false, bool bad_crc = false)
{
    const std::string data = big_endian(width) + big_endian(height) + static_cast<char>(bit_depth) +
                             static_cast<char>(colour) + std::string(2, '\0') + static_cast<char>(interlaced ? 1 : 0);
    return chunk("IHDR", data, bad_crc);
}

inline std::string deflated(std::string_view raw, int level = 9)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    packed.resize(size);
    return packed;
}

// Scanlines without filtering: each row of packed sample bytes after a 0.
inline std::string scanlines(const std::vector<std::string>& rows)
{
    std::string raw;
    for (const std::string& row : rows) raw += '\0' + row;
    return raw;
}

// The Adam7 passes of an image of whole-byte pixels, unfiltered.
inline std::string interlaced_scanlines(const std::vector<std::string>& rows, std::size_t bytes_per_pixel)
{
    struct pass { std::size_t x0, y0, dx, dy; };
    constexpr pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const std::size_t width = rows.empty() ? 0 : rows[0].size() / bytes_per_pixel;
    std::string raw;
    for (const pass& p : passes) {
        if (p.x0 >= width) continue;
        for (std::size_t y = p.y0; y < rows.size(); y += p.dy) {
            raw += '\0';
            for (std::size_t x = p.x0; x < width; x += p.dx) raw += rows[y].substr(x * bytes_per_pixel, bytes_per_pixel);
        }
    }
    return raw;
}

inline std::string image_data(std::string_view raw) { return chunk("IDAT", deflated(raw)); }
inline std::string end() { return chunk("IEND", {}); }

// A whole file: signature, the header, the chunks between (PLTE, tRNS, ...),
// the raw scanlines in one IDAT, and IEND.
inline std::string file(const std::string& ihdr, std::string_view raw, const std::string& between = {})
{
    return std::string(signature) + ihdr + between + image_data(raw) + end();
}

// Width × height pixels of eight-bit RGB, the top row first, as a file.
inline std::string rgb_file(const unsigned char* pixels, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < height; ++y)
        rows.emplace_back(reinterpret_cast<const char*>(pixels) + std::size_t{y} * width * 3, std::size_t{width} * 3);
    return file(header(width, height, 8, rgb), scanlines(rows));
}

} // namespace png_test
