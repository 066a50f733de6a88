// The narrow decoder over any bytes, and UTF-16 text of any code units through
// the narrow form and back. What decodes as a sequence is the shortest form of a
// Unicode scalar value, so no "/", "\", ".", ":" or zero comes from anything but
// its own byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/text_conversion.h"

namespace {

bool is_surrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The standard UTF-8 form, written out here rather than taken from the code under test.
std::string shortest_form(std::uint32_t v)
{
    std::string out;
    const auto put = [&out](std::uint32_t b) { out += static_cast<char>(b); };
    if (v < 0x80) {
        put(v);
    } else if (v < 0x800) {
        put(0xC0 | (v >> 6));
        put(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        put(0xE0 | (v >> 12));
        put(0x80 | ((v >> 6) & 0x3F));
        put(0x80 | (v & 0x3F));
    } else {
        put(0xF0 | (v >> 18));
        put(0x80 | ((v >> 12) & 0x3F));
        put(0x80 | ((v >> 6) & 0x3F));
        put(0x80 | (v & 0x3F));
    }
    return out;
}

void check_steps(std::string_view bytes, const std::wstring& decoded)
{
    std::wstring stepped;
    for (std::size_t at = 0; at < bytes.size();) {
        const utf8_sequence step = read_utf8_sequence(bytes, at);
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (step.length == 1) {
            if (step.code_point != byte) std::abort();
        } else if (is_surrogate(step.code_point) || step.code_point > 0x10FFFF ||
                   shortest_form(step.code_point) != bytes.substr(at, step.length)) {
            std::abort();
        }
        const std::uint32_t v = step.code_point;
        if (v < 0x10000) {
            stepped += static_cast<wchar_t>(v);
        } else {
            stepped += static_cast<wchar_t>(0xD800 | ((v - 0x10000) >> 10));
            stepped += static_cast<wchar_t>(0xDC00 | ((v - 0x10000) & 0x3FF));
        }
        at += step.length;
    }
    if (stepped != decoded) std::abort();
    // Each character that steers a path comes from its own byte, and only from it.
    for (const char c : std::string_view("/\\.:\0", 5)) {
        std::size_t in_bytes = 0, in_units = 0;
        for (const char b : bytes) in_bytes += b == c;
        for (const wchar_t u : decoded) in_units += u == static_cast<wchar_t>(c);
        if (in_bytes != in_units) std::abort();
    }
}

// The text with U+FFFD for every surrogate that is no half of a pair.
std::wstring paired(std::wstring text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(text[i]);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (is_surrogate(unit))
            text[i] = 0xFFFD;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring decoded = utf8_to_utf16(std::string(bytes));
    for (const wchar_t unit : decoded)
        if (static_cast<std::uint32_t>(unit) > 0xFFFF) std::abort();
    check_steps(bytes, decoded);
    if (paired(decoded) != decoded) std::abort();
    if (utf8_to_utf16(utf16_to_utf8(decoded)) != decoded) std::abort();

    std::wstring units;
    for (std::size_t i = 0; i + 1 < size; i += 2) units += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    if (utf8_to_utf16(utf16_to_utf8(units)) != paired(units)) std::abort();
    return 0;
}
