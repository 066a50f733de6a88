/*
 * Builds PNG files in memory, most of them broken, each with a name and the verdict expected of a
 * decoder. Many are put together around one valid noise picture, so that a case differs from a
 * good file in a single respect. Damage to the header or the image data must make loading fail,
 * while trouble confined to a text chunk must not.
 */
#pragma once
// Damaged and hostile PNG files, and whether a decoder should still show them.
// Shared by the decoder's tests on memory and through real files.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/png_writer.h"

namespace png_test {

// count zero bytes deflated, made without holding them all.
inline std::string deflated_zeros(std::size_t count)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    const std::vector<Bytef> zeros(1 << 16, 0);
    std::vector<Bytef> packed(1 << 16);
    std::string out;
    int flush = Z_NO_FLUSH;
    // Feeds the same 64 KiB block over and over: 200 << 20 bytes take 3,200 rounds. The round that
    // brings count to 0 passes Z_FINISH, so even a count of 0 gives a complete stream.
    while (flush != Z_FINISH) {
        const std::size_t taken = std::min(count, zeros.size());
        count -= taken;
        flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(taken);
        // A full output buffer can mean that deflate has more to hand over, so it is called again
        // until it leaves room.
        do {
            stream.next_out = packed.data();
            stream.avail_out = static_cast<uInt>(packed.size());
            deflate(&stream, flush);
            out.append(reinterpret_cast<const char*>(packed.data()), packed.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// A 32 × 32 RGB picture of noise, which deflate cannot shrink much.
inline std::string noise_rows()
{
    std::vector<std::string> rows;
    std::uint32_t state = 12345;
    for (int y = 0; y < 32; ++y) {
        std::string row;
        for (int x = 0; x < 32 * 3; ++x) {
            state = state * 1103515245 + 12345;
            // Takes the top byte, because the low bits of such a generator repeat soon. The fixed
            // seed gives the same picture on every run.
            row += static_cast<char>(state >> 24);
        }
        rows.push_back(row);
    }
    return scanlines(rows);
}

struct hostile_case {
    const char* name;
    std::string file;
    bool loads;
};

inline std::vector<hostile_case> hostile_cases()
{
    const std::string rgb32 = header(32, 32, 8, rgb);
    const std::string noise = noise_rows();
    const std::string whole = file(rgb32, noise);
    // Finds the chunk type, four bytes past the start of the chunk, so the cut made from here
    // falls inside the image data.
    const std::size_t idat = whole.find("IDAT");
    const std::string idat_chunk = image_data(noise);
    const std::string damaged_idat = chunk("IDAT", deflated(noise), true);
    // These 64 bytes stand against headers that ask for far more: 8,192 x 4,096 RGBA needs
    // 134,217,728 bytes of pixels.
    const std::string tiny_rows = image_data(std::string(64, '\0'));
    // The explicit length of 9 keeps both zero bytes: one ends the keyword, the other gives the
    // compression method.
    const std::string huge_text = chunk("zTXt", std::string("Comment\0\0", 9) + deflated_zeros(200u << 20));
    const std::string sig(signature);
    return {
        {"an empty file", "", false},
        {"three bytes", std::string(signature.substr(0, 3)), false},
        {"a JPEG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22), false},
        {"the signature and garbage", sig + "no chunk here, only words that go on for a while", false},
        {"image data cut in half", whole.substr(0, idat + idat_chunk.size() / 2), false},
        {"a bad checksum in the header", sig + header(32, 32, 8, rgb, false, true) + idat_chunk + end(), false},
        {"a bad checksum in the image data", sig + rgb32 + damaged_idat + end(), false},
        {"a bad checksum in a text", file(rgb32, noise, chunk("tEXt", std::string("Title\0Noise", 11), true)), true},
        {"a width of 2^31", sig + header(0x80000000u, 1, 8, rgba) + tiny_rows + end(), false},
        {"100,000 pixels square", sig + header(100000, 100000, 8, rgba) + tiny_rows + end(), false},
        {"16,384 x 8,192 RGBA from a few bytes", sig + header(16384, 8192, 8, rgba) + tiny_rows + end(), false},
        {"8,192 x 4,096 RGBA from a few bytes", sig + header(8192, 4096, 8, rgba) + tiny_rows + end(), false},
        {"a text that inflates to 200 MB", file(rgb32, noise, huge_text), true},
    };
}

} // namespace png_test
