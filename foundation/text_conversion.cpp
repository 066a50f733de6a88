#include "foundation/text_conversion.h"

#include "foundation/ci_string.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace {

template <typename T>
std::string format_number(T value, int base, int width, char fill)
{
    std::stringstream stream;
    if (base == 16) stream << std::hex << std::uppercase;
    if (width != 0) stream << std::setw(width) << std::setfill(fill);
    stream << value;
    return stream.str();
}

bool is_high_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void append_utf8(std::string& out, std::uint32_t v)
{
    auto byte = [&out](std::uint32_t b) { out += static_cast<char>(b & 0xFF); };
    if (v <= 0x7F) {
        byte(v);
    } else if (v <= 0x7FF) {
        byte(0xC0 | (v >> 6));
        byte(0x80 | (v & 0x3F));
    } else if (v <= 0xFFFF) {
        byte(0xE0 | (v >> 12));
        byte(0x80 | ((v >> 6) & 0x3F));
        byte(0x80 | (v & 0x3F));
    } else {
        byte(0xF0 | ((v >> 18) & 0x07));
        byte(0x80 | ((v >> 12) & 0x3F));
        byte(0x80 | ((v >> 6) & 0x3F));
        byte(0x80 | (v & 0x3F));
    }
}

// The number of continuation bytes a byte of 0x80 or above asks for as a lead byte.
int continuations_expected(unsigned char b)
{
    if (b >= 0xC0 && b <= 0xDF) return 1;
    if (b >= 0xE0 && b <= 0xEF) return 2;
    if (b >= 0xF0 && b <= 0xF7) return 3;
    if (b >= 0xF8 && b <= 0xFB) return 4;
    if (b >= 0xFC && b <= 0xFD) return 5;
    if (b == 0xFE) return 6;
    return 0;
}

// The narrow form writes a unit of this range as one byte that a following
// continuation-like unit makes it rewrite.
bool is_lead_like(std::uint32_t unit)
{
    return unit >= 0xC0 && unit <= 0xFE;
}

// Whether the byte sequence starting at `at` decodes whole: its lead asks for
// continuations, and all of them are there.
bool complete_sequence(std::string_view text, std::size_t at, int continuations)
{
    if (continuations == 0 || at + static_cast<std::size_t>(continuations) >= text.size()) return false;
    for (int k = 1; k <= continuations; ++k) {
        const auto c = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
        if (c < 0x80 || c > 0xBF) return false;
    }
    return true;
}

int continuations_of(unsigned char lead)
{
    return lead < 0x80 ? 0 : continuations_expected(lead);
}

// Decodes the sequence that starts at `at` and returns where the next one
// starts; `put` takes each UTF-16 unit. No sequence gives more units than it
// has bytes.
template <typename Put>
std::size_t decode_utf8_sequence(std::string_view text, std::size_t at, Put put)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        put(lead);
        return at + 1;
    }
    const int n = continuations_expected(lead);
    if (!complete_sequence(text, at, n)) {
        put(lead);
        return at + 1;
    }
    std::uint64_t v = lead & (0x7F >> (n + 1));
    for (int k = 1; k <= n; ++k) v = (v << 6) | (static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]) & 0x3F);
    if (v <= 0xFFFF) {
        put(static_cast<std::uint16_t>(v));
    } else if (v <= 0x10FFFF) {
        put(static_cast<std::uint16_t>(0xD800 | ((v - 0x10000) >> 10)));
        put(static_cast<std::uint16_t>(0xDC00 | ((v - 0x10000) & 0x3FF)));
    } else {
        put(0xFFFD);  // beyond Unicode: no UTF-16 form
    }
    return at + static_cast<std::size_t>(n) + 1;
}

// Decodes the narrow text unit by unit.
template <typename Put>
void decode_utf8(std::string_view text, Put put)
{
    for (std::size_t i = 0; i < text.size();) i = decode_utf8_sequence(text, i, put);
}

// Chat is mostly ASCII, which a UTF-16 log takes a block at a time.
constexpr std::size_t ascii_block = 16;

bool is_ascii_block(const char* bytes)
{
    std::uint64_t first = 0, second = 0;
    std::memcpy(&first, bytes, sizeof first);
    std::memcpy(&second, bytes + sizeof first, sizeof second);
    return ((first | second) & 0x8080808080808080u) == 0;
}

// A block of ASCII as UTF-16 little-endian; built in a local array, which the
// compiler turns into a few vector instructions.
void widen_ascii_block(const char* bytes, char* out)
{
    char units[2 * ascii_block];
    for (std::size_t k = 0; k < ascii_block; ++k) {
        units[2 * k] = bytes[k];
        units[2 * k + 1] = 0;
    }
    std::memcpy(out, units, sizeof units);
}

} // namespace

std::string format_signed(long long value, int base, int width, char fill)
{
    return format_number(value, base, width, fill);
}

std::string format_unsigned(unsigned long long value, int base, int width, char fill)
{
    return format_number(value, base, width, fill);
}

std::string to_upper(const std::string& text)
{
    std::string result(text);
    for (char& c : result) c = ascii_to_upper(c);
    return result;
}

std::string utf16_to_utf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    bool after_lead_like = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // On hosts with a 32-bit wchar_t the units are still taken as UTF-16.
        const auto unit = static_cast<std::uint32_t>(text[i]);
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(static_cast<std::uint32_t>(text[i + 1]))) {
            const auto low = static_cast<std::uint32_t>(text[++i]);
            append_utf8(out, 0x10000 + (((unit & 0x3FF) << 10) | (low & 0x3FF)));
            after_lead_like = false;
        } else if (unit > 0xFF) {
            append_utf8(out, unit);
            after_lead_like = false;
        } else if (is_lead_like(unit)) {
            out += static_cast<char>(unit);
            after_lead_like = true;
        } else if (after_lead_like && unit >= 0x80 && unit <= 0xBF) {
            // The lead-like byte before would swallow this one on reading: write it as
            // proper UTF-8 instead.
            const auto lead = static_cast<unsigned char>(out.back());
            out.back() = static_cast<char>(0xC3);
            out += static_cast<char>(0x80 | (lead & 0x3F));
            out += static_cast<char>(unit);
            after_lead_like = false;
        } else {
            out += static_cast<char>(unit);
            after_lead_like = false;
        }
    }
    return out;
}

std::wstring utf8_to_utf16(const std::string& text)
{
    std::wstring out;
    utf8_to_utf16(text, out);
    return out;
}

void utf8_to_utf16(std::string_view text, std::wstring& out)
{
    out.resize(text.size());
    wchar_t* write = out.data();
    decode_utf8(text, [&write](std::uint16_t unit) { *write++ = static_cast<wchar_t>(unit); });
    out.resize(static_cast<std::size_t>(write - out.data()));
}

void append_utf8_as_utf16le(std::string_view text, std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size());
    char* write = out.data() + start;
    const auto put = [&write](std::uint16_t unit) {
        *write++ = static_cast<char>(unit & 0xFF);
        *write++ = static_cast<char>(unit >> 8);
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text.size() - i >= ascii_block && is_ascii_block(text.data() + i)) {
            widen_ascii_block(text.data() + i, write);
            write += 2 * ascii_block;
            i += ascii_block;
        } else {
            i = decode_utf8_sequence(text, i, put);
        }
    }
    out.resize(static_cast<std::size_t>(write - out.data()));
}

std::size_t utf8_settled_length(std::string_view text)
{
    // Walk the decoder's steps; the first sequence that runs past the end with
    // nothing yet to refute it is still open.
    for (std::size_t i = 0; i < text.size();) {
        const int n = continuations_of(static_cast<unsigned char>(text[i]));
        if (complete_sequence(text, i, n)) {
            i += static_cast<std::size_t>(n) + 1;
            continue;
        }
        if (n > 0 && i + static_cast<std::size_t>(n) >= text.size()) {
            bool refuted = false;
            for (std::size_t k = i + 1; k < text.size() && !refuted; ++k) {
                const auto c = static_cast<unsigned char>(text[k]);
                refuted = c < 0x80 || c > 0xBF;
            }
            if (!refuted) return i;
        }
        ++i;
    }
    return text.size();
}

std::size_t utf16_settled_length(std::wstring_view text)
{
    if (text.empty()) return 0;
    const auto last = static_cast<std::uint32_t>(text.back());
    return is_high_surrogate(last) || is_lead_like(last) ? text.size() - 1 : text.size();
}

std::string colour_to_hex(std::uint32_t colour)
{
    const std::uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    return to_string((red << 16) | (green << 8) | blue, 16, 6, '0');
}

std::uint32_t hex_to_colour(const std::string& text)
{
    // Read as a 32-bit long whatever the host's long is, so overflow saturates alike.
    long long v = std::strtoll(text.c_str(), nullptr, 16);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    const auto bits = static_cast<std::uint32_t>(v);
    return ((bits >> 16) & 0xFF) | (bits & 0xFF00) | ((bits & 0xFF) << 16);
}

std::uint32_t read_decimal_uint32(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::uint64_t value = 0;
    bool overflow = false;
    const std::size_t digits_start = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0xFFFFFFFFu;
        }
    }
    if (at == digits_start) return 0;
    if (overflow) return 0xFFFFFFFFu;
    const auto result = static_cast<std::uint32_t>(value);
    return negative ? 0u - result : result;
}

std::string_view utf8_prefix(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) return text;
    // A sequence is at most four bytes long: at most three of them follow the cut.
    std::size_t length = limit;
    while (length > 0 && limit - length < 3 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return text.substr(0, length);
}
