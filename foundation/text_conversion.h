#pragma once
// Numbers as text, and the conversions between the program's narrow text and UTF-16.
//
// Narrow text is UTF-8, except that U+0080 to U+00FF are single ISO 8859-1 bytes;
// reading takes every byte that does not begin a complete UTF-8 sequence as the
// ISO 8859-1 character of that value. A sequence counts only in its shortest
// form and only for a Unicode scalar value: an overlong form ("/" as C0 AF), an
// encoded surrogate or a value beyond U+10FFFF is read byte by byte, so no
// ASCII character ever comes from anything but its own byte.
// UTF-8 and ISO 8859-1 peers both decode, and every UTF-16 string survives
// utf16_to_utf8 followed by utf8_to_utf16, except that an unpaired surrogate,
// which has no UTF-8 form, comes back as U+FFFD.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

std::string format_signed(long long value, int base, int width, char fill);
std::string format_unsigned(unsigned long long value, int base, int width, char fill);

// Base 16 gives upper-case digits without prefix, any other base decimal; a width
// other than 0 pads on the left with `fill`.
template <std::integral T>
std::string to_string(T value, int base, int width, char fill)
{
    if constexpr (std::is_signed_v<T>)
        return format_signed(value, base, width, fill);
    else
        return format_unsigned(value, base, width, fill);
}

// A decimal number the way a 32-bit strtoul reads it: leading blanks, an optional
// sign, the digits; 0 without digits; 4294967295 beyond the range; a minus sign
// negates modulo 2^32.
std::uint32_t read_decimal_uint32(const std::string& text);

// Only a-z change.
std::string to_upper(const std::string& text);

std::string utf16_to_utf8(const std::wstring& text);
std::wstring utf8_to_utf16(const std::string& text);
// The same into `out`, whose storage is reused: chat lines convert one after another.
void utf8_to_utf16(std::string_view text, std::wstring& out);
// The same as UTF-16 little-endian bytes appended to `out`, with no wide copy
// between: how a UTF-16 file takes narrow text.
void append_utf8_as_utf16le(std::string_view text, std::string& out);
inline std::wstring to_wstring(const std::string& text) { return utf8_to_utf16(text); }

// One step of reading narrow text, the one rule behind every reader of it: the
// character that starts at `at` (which must be inside the text) and its length
// in bytes. A byte that begins no complete sequence is a character of its own.
struct utf8_sequence {
    std::uint32_t code_point;
    std::size_t length;
};
utf8_sequence read_utf8_sequence(std::string_view text, std::size_t at);

// The longest prefix of at most `limit` bytes that does not end inside a UTF-8
// sequence (a byte that cannot be part of one counts as a character of its own).
std::string_view utf8_prefix(std::string_view text, std::size_t limit);

// For text converted piece by piece: the length of the longest prefix whose
// conversion no text appended later can change. What follows it (a sequence or
// surrogate pair still open, or a unit the narrow form may still rewrite) is at
// most a few units long and belongs in front of the next piece.
std::size_t utf8_settled_length(std::string_view text);
std::size_t utf16_settled_length(std::wstring_view text);

// Colours in the Win32 layout (red in bits 0-7, green 8-15, blue 16-23) and their
// text form, six upper-case hexadecimal digits, red first.
std::string colour_to_hex(std::uint32_t colour);
std::uint32_t hex_to_colour(const std::string& text);
