/*
 * Replaces characters that would hide or reorder text by their visible codes, working on UTF-16.
 * visible_text joins surrogate pairs into code points, tests each against the control and format
 * ranges, and copies or spells it out; the narrow forms convert to UTF-16 and back around it.
 * one_line is separate and works on bytes, folding line breaks into blanks.
 */
#include "foundation/visible_text.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/text_conversion.h"

namespace {

// Unicode's format category (Cf) and the two separators, as closed ranges in order.
constexpr std::array<std::pair<char32_t, char32_t>, 21> format_ranges = {{
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

bool is_high_surrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

void append_code(std::wstring& out, char32_t c)
{
    out += L"<U+";
    for (const char digit : to_string(static_cast<std::uint32_t>(c), 16, 4, '0')) out += static_cast<wchar_t>(digit);
    out += L'>';
}

bool printable_ascii(std::string_view text)
{
    // A byte of 0x80 or more fails whether char is signed (it is negative) or unsigned (it is
    // above 0x7E).
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

bool is_control_character(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_format_character(char32_t c)
{
    // The search finds the first range that starts after c, so only the one before it can hold c.
    // For U+200C it stops at 0x2028, and the range before, 0x200B to 0x200F, holds it. This needs
    // the table sorted and without overlaps.
    const auto* const range = std::upper_bound(format_ranges.begin(), format_ranges.end(), c,
                                               [](char32_t value, const auto& r) { return value < r.first; });
    return range != format_ranges.begin() && c <= (range - 1)->second;
}

std::wstring visible_text(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        std::size_t units = 1;
        // A surrogate without its partner is not joined: it is tested as a single unit and copied
        // as it is.
        if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            units = 2;
        }
        if (is_control_character(c) || is_format_character(c))
            append_code(out, c);
        else
            out.append(text.substr(i, units));
        // The loop itself steps over one unit, so only a pair needs the extra step.
        i += units - 1;
    }
    return out;
}

std::string visible_text(const std::string& text)
{
    return utf16_to_utf8(visible_text(utf8_to_utf16(text)));
}

std::wstring visible_code(char32_t c)
{
    std::wstring code;
    append_code(code, c);
    return code;
}

std::wstring visible_name(std::string_view name)
{
    std::wstring wide;
    utf8_to_utf16(name, wide);
    return visible_text(wide);
}

// The result views either the caller's name or `shown`, so both must outlive it; `shown` is left
// alone when the name comes back as it is.
std::string_view visible_name(std::string_view name, std::string& shown)
{
    if (printable_ascii(name)) return name;
    std::wstring wide;
    utf8_to_utf16(name, wide);
    std::wstring visible = visible_text(wide);
    // Every hidden character grows into its code.
    if (visible.size() == wide.size()) return name;
    shown = utf16_to_utf8(visible);
    return shown;
}

std::string one_line(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    bool broken = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            // A break only leaves a blank pending, written once another character follows:
            // "\na\r\n\nb\n" gives "a b", with nothing at either end.
            broken = !line.empty();
            continue;
        }
        if (broken) line += ' ';
        broken = false;
        line += c;
    }
    return line;
}
