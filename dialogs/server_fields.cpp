/*
 * Converts between port ranges and their text, and checks the four texts of a server entry.
 * Parsing is lenient and never rejects anything; it splits at commas, then at the dash, and reads
 * each part as a number. The check runs that same parser and judges the numbers it yields,
 * returning at the first problem found.
 */
#include "dialogs/server_fields.h"

#include <cstdint>
#include <limits>

#include "foundation/lib/tokenizer.h"

namespace {

constexpr std::uint32_t highest_port = 65535;

std::vector<std::string> split(const std::string& text, char delimiter, std::uint32_t max_pieces)
{
    std::vector<std::string> pieces;
    // The by-value delimiter serves as a one-character range, so its address is needed only during
    // the call.
    tokenize(text.data(), text.data() + text.size(), &delimiter, &delimiter + 1, pieces, max_pieces, true, false);
    return pieces;
}

bool is_white_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// As strtol reads base 10, saturating at the limits of a 32-bit int.
std::int32_t read_number(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && is_white_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    // One above the largest int32, so that -2147483648 can still be reached. Clamping after each
    // digit also keeps value far from overflowing 64 bits, however long the text is: "2147483648"
    // gives 2147483647, "-2147483648" stays as it is.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return value >= limit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}

bool is_port(std::uint32_t value)
{
    return value >= 1 && value <= highest_port;
}

bool has_any_of(const std::string& text, const char* characters)
{
    return text.find_first_of(characters) != std::string::npos;
}

// A brace ends a field of servers.dat, a line break ends its line.
bool breaks_a_field(const std::string& text)
{
    for (const char c : text) {
        // The cast matters where char is signed: the bytes of non-ASCII UTF-8 characters would be
        // negative there and count as control characters.
        if (c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

}  // namespace

std::string format_port_ranges(const std::vector<port_range>& ranges)
{
    std::string text;
    for (const port_range& range : ranges) {
        if (!text.empty()) text += ',';
        text += std::to_string(range.first);
        if (range.last != range.first) text += '-' + std::to_string(range.last);
    }
    return text;
}

std::vector<port_range> parse_port_ranges(const std::string& text)
{
    std::vector<port_range> ranges;
    for (const std::string& piece : split(text, ',', 0)) {
        const std::vector<std::string> parts = split(piece, '-', 2);
        if (parts.empty()) continue;
        // With a single part, front and back are the same element: "6667" becomes 6667 to 6667,
        // while "100-110" becomes 100 to 110.
        ranges.push_back({static_cast<std::uint32_t>(read_number(parts.front())),
                          static_cast<std::uint32_t>(read_number(parts.back()))});
    }
    return ranges;
}

server_entry_problem check_server_entry(const std::string& group, const std::string& name, const std::string& address,
                                        const std::string& ports)
{
    using enum server_entry_problem;
    if (group.empty()) return empty_group;
    if (group.find(" - ") != std::string::npos) return group_has_separator;
    if (name.empty()) return empty_name;
    if (name.find('*') != std::string::npos) return name_has_star;
    if (address.empty()) return empty_address;
    if (ports.empty()) return empty_ports;

    // servers.dat separates its fields with braces and the address from its
    // ports with ":"; the loader drops or misreads lines that break this.
    if (breaks_a_field(group)) return group_has_brace;
    if (breaks_a_field(name)) return name_has_brace;
    if (breaks_a_field(address)) return address_has_brace;
    if (has_any_of(address, ": ")) return address_has_colon_or_blank;

    const std::vector<port_range> ranges = parse_port_ranges(ports);
    // Reached by a text that is not empty but holds only separators, such as ",".
    if (ranges.empty()) return no_port_range;
    for (const port_range& range : ranges) {
        if (!is_port(range.first) || !is_port(range.last)) return port_out_of_range;
    }
    // A second pass, so a bad port anywhere is reported before a reversed range: "200-100,70000"
    // gives port_out_of_range, "200-100" alone gives range_reversed.
    for (const port_range& range : ranges) {
        if (range.first > range.last) return range_reversed;
    }
    return none;
}
