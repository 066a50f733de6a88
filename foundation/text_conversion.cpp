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

constexpr std::uint32_t replacement_character = 0xFFFD;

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

// The narrow form writes a unit of this range as one byte that a following
// continuation-like unit makes it rewrite.
bool is_lead_like(std::uint32_t unit)
{
    return unit >= 0xC0 && unit <= 0xFE;
}

bool is_continuation(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

// What a lead byte asks of the bytes after it for a sequence in its shortest
// form, of a value that is neither a surrogate nor beyond U+10FFFF: how many
// continuation bytes, and the narrower range the first of them must fall in.
struct lead_rule {
    std::size_t continuations = 0;  // 0: the byte leads no sequence
    unsigned char first_low = 0x80, first_high = 0xBF;
};

lead_rule rule_of(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return {1};
    if (lead == 0xE0) return {2, 0xA0, 0xBF};  // below: overlong
    if (lead == 0xED) return {2, 0x80, 0x9F};  // above: surrogates
    if (lead >= 0xE1 && lead <= 0xEF) return {2};
    if (lead == 0xF0) return {3, 0x90, 0xBF};  // below: overlong
    if (lead == 0xF4) return {3, 0x80, 0x8F};  // above: beyond U+10FFFF
    if (lead >= 0xF1 && lead <= 0xF3) return {3};
    return {};
}

// Whether byte k (from 1) after a lead of that rule may belong to its sequence.
bool fits(const lead_rule& rule, std::size_t k, unsigned char b)
{
    return k == 1 ? b >= rule.first_low && b <= rule.first_high : is_continuation(b);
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
    const utf8_sequence sequence = read_utf8_sequence(text, at);
    const std::uint32_t v = sequence.code_point;
    if (v <= 0xFFFF) {
        put(static_cast<std::uint16_t>(v));
    } else {
        put(static_cast<std::uint16_t>(0xD800 | ((v - 0x10000) >> 10)));
        put(static_cast<std::uint16_t>(0xDC00 | ((v - 0x10000) & 0x3FF)));
    }
    return at + sequence.length;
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
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            // A surrogate has a UTF-8 form only as one half of a pair.
            append_utf8(out, replacement_character);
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
    // A sequence is at most four bytes long, and every byte that is no
    // continuation byte starts a step of the decoder: only a lead among the last
    // three bytes can still be open, when all the bytes after it fit its sequence.
    for (std::size_t i = text.size() > 3 ? text.size() - 3 : 0; i < text.size(); ++i) {
        const lead_rule rule = rule_of(static_cast<unsigned char>(text[i]));
        if (rule.continuations == 0 || text.size() - i > rule.continuations) continue;
        bool open = true;
        for (std::size_t k = 1; i + k < text.size() && open; ++k)
            open = fits(rule, k, static_cast<unsigned char>(text[i + k]));
        if (open) return i;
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
    // Only a sequence that starts among the last three bytes before the cut can
    // reach past it.
    for (std::size_t start = limit > 3 ? limit - 3 : 0; start < limit; ++start) {
        if (start + read_utf8_sequence(text, start).length > limit) return text.substr(0, start);
    }
    return text.substr(0, limit);
}

utf8_sequence read_utf8_sequence(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    const lead_rule rule = rule_of(lead);
    if (rule.continuations == 0 || text.size() - at <= rule.continuations) return {lead, 1};
    std::uint32_t value = lead & (0x7Fu >> (rule.continuations + 1));
    for (std::size_t k = 1; k <= rule.continuations; ++k) {
        const auto b = static_cast<unsigned char>(text[at + k]);
        if (!fits(rule, k, b)) return {lead, 1};
        value = (value << 6) | (b & 0x3Fu);
    }
    return {value, rule.continuations + 1};
}
