// Converting a log piece by piece comes out as converting it whole.

#include "services/log_reencoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/text_conversion.h"

namespace {

std::string bytes(std::initializer_list<unsigned> values)
{
    // Built from numbers, the text can hold zero bytes, which would end a plain string literal.
    std::string s;
    for (const unsigned v : values) s += static_cast<char>(v);
    return s;
}

std::string in_pieces(bool to_utf16, const std::string& input, const std::vector<std::size_t>& borders)
{
    // One object converts all the pieces, because it has to carry an unfinished character from one
    // call to the next.
    log_reencoder reencoder(to_utf16);
    std::string out;
    std::size_t from = 0;
    for (const std::size_t border : borders) {
        // Borders are offsets into the whole input and must be ascending and within it, since the
        // unsigned difference would wrap otherwise.
        out += reencoder.convert(std::string_view(input).substr(from, border - from));
        from = border;
    }
    out += reencoder.convert(std::string_view(input).substr(from));
    // finish comes last and yields what was still held back, such as a lead byte whose sequence
    // never came.
    return out + reencoder.finish();
}

std::string whole(bool to_utf16, const std::string& input)
{
    return to_utf16 ? utf16le_bytes(utf8_to_utf16(input)) : utf16_to_utf8(from_utf16le_bytes(input));
}

TEST(LogReencoder, ACharacterCutByABorderComesOutWhole)
{
    // In the first row the border falls after E2, which must wait for 82 AC to become the unit
    // 20AC. In the refuted row, 'x' shows that E2 82 is no sequence, so each byte becomes a unit
    // of its own.
    const struct {
        const char* what;
        bool to_utf16;
        std::string input;
        std::size_t border;
        std::string output;
    } cases[] = {
        {"3-byte sequence", true, bytes({'a', 0xE2, 0x82, 0xAC, 'b'}), 2, bytes({'a', 0, 0xAC, 0x20, 'b', 0})},
        {"4-byte sequence", true, bytes({0xF0, 0x9F, 0x98, 0x80}), 3, bytes({0x3D, 0xD8, 0x00, 0xDE})},
        {"lead without its bytes", true, bytes({'a', 0xE2, 0x82}), 2, bytes({'a', 0, 0xE2, 0, 0x82, 0})},
        {"lead refuted after the border", true, bytes({0xE2, 0x82, 'x'}), 1,
         bytes({0xE2, 0, 0x82, 0, 'x', 0})},
        {"surrogate pair", false, bytes({0x3D, 0xD8, 0x00, 0xDE}), 2, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"unit the narrow form rewrites", false, bytes({0xC3, 0, 0xA9, 0}), 2, bytes({0xC3, 0x83, 0xA9})},
        {"unit cut in half", false, bytes({0xE9, 0, 'a', 0}), 3, bytes({0xE9, 'a'})},
        {"odd last byte", false, bytes({'a', 0, 'b'}), 1, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(in_pieces(c.to_utf16, c.input, {c.border}), c.output) << c.what;
        // The whole conversion is held to the same table, so the random test below compares
        // against a checked reference.
        EXPECT_EQ(whole(c.to_utf16, c.input), c.output) << c.what;
    }
}

// Any bytes cut anywhere; weighted to the bytes and units where the
// conversions look ahead: leads, continuations and surrogates.
TEST(LogReencoder, AnyBordersGiveTheWholeConversion)
{
    // The fixed seed gives the same inputs on every run, so a failing round can be repeated by its
    // number.
    std::mt19937 random(20240305);
    const unsigned interesting[] = {0x80, 0xBF, 0xC3, 0xA9, 0xE2, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF, 0xD8, 0xDC, 0x00, 'a'};
    for (int round = 0; round < 2000; ++round) {
        std::string input;
        // Lengths run from 0 to 39, so empty input is covered too.
        const std::size_t length = random() % 40;
        for (std::size_t i = 0; i < length; ++i)
            input += static_cast<char>(random() % 3 ? interesting[random() % std::size(interesting)] : random() % 256);
        std::vector<std::size_t> borders;
        // The first border is 0, which makes the first piece empty; those between borders hold one
        // to five bytes.
        for (std::size_t at = 0; at < length; at += 1 + random() % 5) borders.push_back(at);
        for (const bool to_utf16 : {true, false})
            ASSERT_EQ(in_pieces(to_utf16, input, borders), whole(to_utf16, input)) << round;
    }
}

}  // namespace
