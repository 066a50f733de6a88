#include "foundation/text_conversion.h"
#include "foundation/ci_string.h"
#include "support/ill_formed_utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

namespace {

std::wstring units(std::initializer_list<unsigned> values)
{
    std::wstring s;
    for (unsigned v : values) s += static_cast<wchar_t>(v);
    return s;
}

std::string bytes(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values) s += static_cast<char>(v);
    return s;
}

std::string hex(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) out += to_string(static_cast<unsigned>(c), 16, 2, '0') + " ";
    return out;
}

struct encode_case {
    std::wstring wide;
    std::string narrow;
};

TEST(TextConversion, Utf16ToNarrow)
{
    const encode_case cases[] = {
        {units({0xE9}), bytes({0xE9})},
        {units({0xC3, 0xA9}), bytes({0xC3, 0x83, 0xA9})},
        {units({0xC3, 0x41}), bytes({0xC3, 0x41})},
        {units({0xE9, 0xE9}), bytes({0xE9, 0xE9})},
        {units({0xFE, 0xBF, 0xBF}), bytes({0xC3, 0xBE, 0xBF, 0xBF})},
        {units({0xFF, 0x80}), bytes({0xFF, 0x80})},
        {units({0x4E2D}), bytes({0xE4, 0xB8, 0xAD})},
        {units({0x7FF}), bytes({0xDF, 0xBF})},
        {units({0xD83D, 0xDE00}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        // A surrogate has a UTF-8 form only as half of a pair.
        {units({0xD800}), bytes({0xEF, 0xBF, 0xBD})},
        {units({0xDE00, 0xD83D}), bytes({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})},
        {units({'a', 0xDFFF, 0xE9}), bytes({'a', 0xEF, 0xBF, 0xBD, 0xE9})},
        {L"plain", "plain"},
    };
    for (const encode_case& c : cases) EXPECT_EQ(hex(utf16_to_utf8(c.wide)), hex(c.narrow));
}

TEST(TextConversion, NarrowToUtf16)
{
    const encode_case cases[] = {
        {units({0xE9}), bytes({0xC3, 0xA9})},
        {units({0xE9}), bytes({0xE9})},
        {units({0xE9, 0x41}), bytes({0xE9, 0x41})},
        {units({0x80}), bytes({0x80})},
        {units({0xFF}), bytes({0xFF})},
        {units({0xE4, 0xB8}), bytes({0xE4, 0xB8})},
        {units({0xD83D, 0xDE00}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        {units({0xC3, 0xA9}), bytes({0xC3, 0x83, 0xA9})},
        {units({0xFD, 0x41}), bytes({0xFD, 0x41})},
        // The ends of each range of lead bytes in their shortest forms.
        {units({0x80}), bytes({0xC2, 0x80})},
        {units({0x800}), bytes({0xE0, 0xA0, 0x80})},
        {units({0xD7FF}), bytes({0xED, 0x9F, 0xBF})},
        {units({0xE000}), bytes({0xEE, 0x80, 0x80})},
        {units({0xFFFF}), bytes({0xEF, 0xBF, 0xBF})},
        {units({0xD800, 0xDC00}), bytes({0xF0, 0x90, 0x80, 0x80})},
        {units({0xDBFF, 0xDFFF}), bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        // A sequence that is not the shortest form of a scalar value is read byte
        // by byte.
        {units({0xC0, 0x80}), bytes({0xC0, 0x80})},
        {units({0xED, 0xA0, 0x80}), bytes({0xED, 0xA0, 0x80})},
        {units({0xF7, 0xBF, 0xBF, 0xBF}), bytes({0xF7, 0xBF, 0xBF, 0xBF})},
        {units({0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x41}), bytes({0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x41})},
        // ... and a lead byte it cuts short starts over at the very next byte.
        {units({0xE0, 0xE9}), bytes({0xE0, 0xC3, 0xA9})},
        {units({0xF4, 0x90, 0x80, 0x80, 0x4E2D}), bytes({0xF4, 0x90, 0x80, 0x80, 0xE4, 0xB8, 0xAD})},
    };
    for (const encode_case& c : cases) EXPECT_EQ(utf8_to_utf16(c.narrow), c.wide) << hex(c.narrow);
    EXPECT_EQ(to_wstring("abc"), L"abc");

    // Into a buffer that held a longer text: only the new text stays.
    std::wstring reused(40, L'x');
    for (const encode_case& c : cases) {
        utf8_to_utf16(c.narrow, reused);
        EXPECT_EQ(reused, c.wide) << hex(c.narrow);
    }

    // As little-endian bytes after what a buffer holds already, which stays;
    // also amid ASCII long enough to be taken in blocks, with the sequence at
    // every place across a block's end.
    const auto little_endian = [](const std::wstring& wide) {
        std::string bytes;
        for (const wchar_t unit : wide) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>((unit >> 8) & 0xFF);
        }
        return bytes;
    };
    for (const encode_case& c : cases) {
        std::string file = "head";
        append_utf8_as_utf16le(c.narrow, file);
        EXPECT_EQ(file, "head" + little_endian(c.wide)) << hex(c.narrow);
        for (std::size_t before = 0; before <= 33; ++before) {
            const std::string ascii_before(before, 'a'), ascii_after(33 - before, 'z');
            file = "head";
            append_utf8_as_utf16le(ascii_before + c.narrow + ascii_after, file);
            EXPECT_EQ(file, "head" + little_endian(to_wstring(ascii_before) + c.wide + to_wstring(ascii_after)))
                << hex(c.narrow) << " after " << before;
        }
    }
}

// Every reader of narrow text takes each byte of these as a character of its
// own, so none of them yields "/", "\", ".", ":" or a zero, and no cut or piece
// falls inside one.
TEST(TextConversion, IllFormedSequencesAreReadByteByByteByEveryReader)
{
    for (const auto& row : test_support::ill_formed_utf8_sequences()) {
        SCOPED_TRACE(row.what);
        const std::string text = "x" + row.bytes + "y";
        std::wstring expected = L"x";
        for (const char c : row.bytes) expected += static_cast<wchar_t>(static_cast<unsigned char>(c));
        expected += L"y";
        EXPECT_EQ(utf8_to_utf16(text), expected) << hex(text);
        std::string little_endian;
        append_utf8_as_utf16le(text, little_endian);
        EXPECT_EQ(little_endian.size(), 2 * text.size());
        EXPECT_EQ(read_utf8_sequence(row.bytes, 0).length, 1u);
        for (std::size_t limit = 0; limit <= text.size(); ++limit)
            EXPECT_EQ(utf8_prefix(text, limit).size(), limit);
        EXPECT_EQ(utf8_settled_length("x" + row.bytes), 1 + row.bytes.size());
    }
}

TEST(TextConversion, PrefixEndsBeforeASequenceTheLimitWouldCut)
{
    const std::string euro = bytes({0xE2, 0x82, 0xAC}), smile = bytes({0xF0, 0x9F, 0x98, 0x80});
    const struct {
        std::string text;
        std::size_t limit;
        std::size_t length;
    } cases[] = {
        {"ab", 5, 2},
        {"ab" + euro, 3, 2},
        {"ab" + euro, 4, 2},
        {"ab" + euro + "c", 5, 5},
        {smile + "z", 3, 0},
        {"a" + smile + "z", 4, 1},
        {"a" + smile + "z", 5, 5},
        {bytes({0xE9, 0xE9, 0xE9}), 2, 2},            // ISO 8859-1
        {bytes({'a', 0xE2, 0x82, 'b'}), 2, 2},        // a lead cut short by its own text
        {bytes({'a', 0xC3, 0xA9, 0xA9, 0xA9}), 4, 4}, // continuation bytes of nothing
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_prefix(c.text, c.limit).size(), c.length) << hex(c.text) << c.limit;
}

// Every UTF-16 string comes back unchanged, but for U+FFFD in the place of each
// unpaired surrogate; weighted to the units that the narrow form writes as single
// bytes, to continuation-like units after them, and to surrogates.
TEST(TextConversion, RoundTripProperty)
{
    std::mt19937 rng(0x51ed);
    auto pick = [&](unsigned lo, unsigned hi) { return std::uniform_int_distribution<unsigned>(lo, hi)(rng); };
    for (int round = 0; round < 20000; ++round) {
        std::wstring text;
        const unsigned length = pick(0, 12);
        for (unsigned i = 0; i < length; ++i) {
            switch (pick(0, 9)) {
            case 0: case 1: case 2: text += static_cast<wchar_t>(pick(0xC0, 0xFF)); break;
            case 3: case 4: text += static_cast<wchar_t>(pick(0x80, 0xBF)); break;
            case 5: text += static_cast<wchar_t>(pick(0xD800, 0xDFFF)); break;  // lone or paired by chance
            case 6: {
                text += static_cast<wchar_t>(pick(0xD800, 0xDBFF));
                text += static_cast<wchar_t>(pick(0xDC00, 0xDFFF));
                break;
            }
            case 7: text += static_cast<wchar_t>(pick(0x00, 0x7F)); break;
            case 8: text += static_cast<wchar_t>(pick(0x100, 0x7FF)); break;
            default: text += static_cast<wchar_t>(pick(0x800, 0xFFFF)); break;
            }
        }
        std::wstring paired = text;
        for (std::size_t i = 0; i < paired.size(); ++i) {
            const bool high = paired[i] >= 0xD800 && paired[i] <= 0xDBFF;
            const bool low = paired[i] >= 0xDC00 && paired[i] <= 0xDFFF;
            if (high && i + 1 < paired.size() && paired[i + 1] >= 0xDC00 && paired[i + 1] <= 0xDFFF)
                ++i;
            else if (high || low)
                paired[i] = 0xFFFD;
        }
        const std::string narrow = utf16_to_utf8(text);
        ASSERT_EQ(utf8_to_utf16(narrow), paired) << "round " << round << ": " << hex(narrow);
        ASSERT_EQ(utf16_to_utf8(paired), narrow);
    }
}

// What a following piece could still change stays unsettled; what it cannot, settles.
TEST(TextConversion, SettledLengthStopsBeforeWhatMoreTextCouldChange)
{
    const struct {
        std::string narrow;
        std::size_t settled;
    } narrow_cases[] = {
        {"", 0},
        {"abc", 3},
        {bytes({'a', 0xE2}), 1},
        {bytes({'a', 0xE2, 0x82}), 1},
        {bytes({'a', 0xE2, 0x82, 0xAC}), 4},
        {bytes({0xE2, 'x'}), 2},
        {bytes({0xE2, 0x82, 'x'}), 3},
        {bytes({0xFE, 0x80, 0x80, 0x80, 0x80, 0x80}), 6},
        {bytes({0x80, 0xBF}), 2},
        {bytes({'a', 0xF0, 0x9F, 0x98}), 1},
        {bytes({'a', 0xE0, 0xA0}), 1},
        {bytes({'a', 0xF4, 0x8F}), 1},
        // A second byte that no shortest form of a scalar value has settles the lead.
        {bytes({'a', 0xE0, 0x9F}), 3},
        {bytes({'a', 0xED, 0xA0}), 3},
        {bytes({'a', 0xF0, 0x8F}), 3},
        {bytes({'a', 0xF4, 0x90}), 3},
        {bytes({'a', 0xC0}), 2},
        {bytes({'a', 0xF5}), 2},
    };
    for (const auto& c : narrow_cases) EXPECT_EQ(utf8_settled_length(c.narrow), c.settled) << hex(c.narrow);

    const struct {
        std::wstring wide;
        std::size_t settled;
    } wide_cases[] = {
        {L"", 0},
        {units({'a', 0xD83D}), 1},
        {units({0xD83D, 0xDE00}), 2},
        {units({'a', 0xC3}), 1},
        {units({0xC3, 0xA9}), 2},
        {units({'a', 0xFF}), 2},
        {units({'a', 0xDE00}), 2},
    };
    for (const auto& c : wide_cases) EXPECT_EQ(utf16_settled_length(c.wide), c.settled);
}

TEST(TextConversion, NumbersCaseAndColours)
{
    EXPECT_EQ(to_string(5, 10, 3, '0'), "005");
    EXPECT_EQ(to_string(255, 16, 0, '0'), "FF");
    EXPECT_EQ(to_string(-12, 10, 0, '0'), "-12");
    EXPECT_EQ(to_string(4000000000ul, 10, 0, '0'), "4000000000");
    EXPECT_EQ(to_string(7, 8, 0, '0'), "7");  // any other base is decimal
    EXPECT_EQ(to_string(42, 10, 5, ' '), "   42");

    EXPECT_EQ(to_upper(bytes({'a', 'b', 'c', 0xE9, '1', '{'})), bytes({'A', 'B', 'C', 0xE9, '1', '{'}));
    // What upper-casing a copy and comparing its start says, without the copy.
    for (const char* text : {"\x01" "ACTION waves", "\x01" "action waves", "\x01" "AcTiOn ", "\x01" "ACTIO", "ACTION ", ""})
        EXPECT_EQ(ci_starts_with(text, "\x01" "ACTION "), to_upper(text).starts_with("\x01" "ACTION ")) << text;

    const std::uint32_t colour = 0x12 | (0x34 << 8) | (0x56 << 16);
    EXPECT_EQ(colour_to_hex(colour), "123456");
    EXPECT_EQ(colour_to_hex(0xFF000000u | 0xFF), "FF0000");
    EXPECT_EQ(colour_to_hex(0xFF0000u), "0000FF");
    struct {
        const char* text;
        std::uint32_t colour;
    } reads[] = {
        {"123456", colour}, {"", 0}, {"zz", 0}, {"  0x0000ff", 0xFF0000}, {"FF00zz", 0xFF00}, {"FFFFFFFFFF", 0xFFFFFF},
    };
    for (const auto& r : reads) EXPECT_EQ(hex_to_colour(r.text), r.colour) << r.text;
}

TEST(TextConversion, UnsignedNumbersReadLikeAThirtyTwoBitStrtoul)
{
    const struct {
        const char* word;
        std::uint32_t value;
    } cases[] = {
        {"1024", 1024u},         {"  42", 42u},   {"+7", 7u},           {"-1", 4294967295u},
        {"4294967295", 4294967295u}, {"4294967296", 4294967295u}, {"99999999999999999999", 4294967295u},
        {"12abc", 12u},          {"abc", 0u},     {"", 0u},             {"-", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(read_decimal_uint32(c.word), c.value) << c.word;
}

} // namespace
