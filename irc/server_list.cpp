/*
 * Reads and writes the server list as text lines and picks a port from an entry's ranges. Parsing
 * narrows step by step: a line splits into group, name and address, the address into host, ports
 * and flag, and each range into its two ends. Every stage reports failure by returning false, and
 * the list reader then skips the line. Writing produces the same layout, so a list can be stored
 * and read again.
 */
#include "irc/server_list.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "foundation/line_reader.h"
#include "foundation/mersenne_twister.h"
#include "foundation/lib/tokenizer.h"

namespace {

constexpr std::uint32_t highest_port = 65535;

std::vector<std::string> split(const std::string& text, const char* delimiters)
{
    std::vector<std::string> pieces;
    tokenize(text.data(), text.data() + text.size(), delimiters,
             delimiters + std::char_traits<char>::length(delimiters), pieces, 0, true, false);
    return pieces;
}

// Unsigned decimal up to the first non-digit; anything above a port number
// reads as one more than the highest port, so it is refused, not wrapped.
std::uint32_t read_port(const std::string& digits)
{
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') break;
        // The limit is tested after each digit, so value is at most 65535 before the
        // multiplication and cannot wrap 32 bits. "70000" returns 65536, and text without a
        // leading digit gives 0; is_port refuses both.
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > highest_port) return highest_port + 1;
    }
    return value;
}

bool is_port(std::uint32_t port)
{
    return port >= 1 && port <= highest_port;
}

std::uint32_t range_size(const port_range& range)
{
    // A reversed range counts as empty; the unsigned subtraction would otherwise wrap to a huge
    // size.
    return range.first <= range.last ? range.last - range.first + 1 : 0;
}

}  // namespace

bool operator==(const port_range& a, const port_range& b)
{
    return a.first == b.first && a.last == b.last;
}

bool operator==(const server& a, const server& b)
{
    // Ranges compare in order, so the same ports listed in another order make two servers unequal.
    return a.server_group == b.server_group && a.server_name == b.server_name && a.host == b.host &&
           a.password_required == b.password_required && a.port_ranges == b.port_ranges;
}

bool parse_server_address(const std::string& text, server& entry)
{
    const std::vector<std::string> parts = split(text, ":");
    if (parts.size() < 2) return false;

    const std::vector<std::string> ranges = split(parts[1], ",");
    if (ranges.empty()) return false;

    // Ranges are gathered apart from entry, which is written only once nothing can fail any more,
    // so a refused address leaves it untouched.
    std::vector<port_range> port_ranges;
    for (const std::string& range : ranges) {
        const std::vector<std::string> ends = split(range, "-");
        if (ends.empty()) return false;
        // A piece with too many ends, such as "1-2-3", is passed over while its neighbours still
        // count.
        if (ends.size() > 2) continue;
        const std::uint32_t first = read_port(ends[0]);
        // For a single port, back() is the same piece as ends[0], so "6667" becomes the range 6667
        // to 6667.
        const std::uint32_t last = read_port(ends.back());
        // A reversed range names the same ports; kept reversed, it would give none.
        if (is_port(first) && is_port(last)) port_ranges.push_back({std::min(first, last), std::max(first, last)});
    }
    // A server without a single usable port could never be reached, and its
    // line would not read back the way it was written.
    if (port_ranges.empty()) return false;

    entry.host = parts[0];
    entry.password_required = parts.size() > 2 && parts[2].front() == '*';
    entry.port_ranges = std::move(port_ranges);
    return true;
}

bool parse_server_line(const std::string& line, server& entry)
{
    const std::vector<std::string> fields = split(line, "{}");
    if (fields.size() != 3) return false;
    // Parsing goes into a local server, so the caller's entry changes only when the whole line is
    // good.
    server parsed;
    if (!parse_server_address(fields[2], parsed)) return false;
    parsed.server_group = fields[0];
    parsed.server_name = fields[1];
    entry = std::move(parsed);
    return true;
}

void write_server_line(std::ostream& out, const server& entry)
{
    out << '{' << entry.server_group << "}{" << entry.server_name << "}{" << entry.host << ':';
    // The separator is empty before the first range and a comma after it, giving for example
    // host:6667,7000-7005:* with the password flag set.
    const char* separator = "";
    for (const port_range& range : entry.port_ranges) {
        out << separator << range.first;
        if (range.last != range.first) out << '-' << range.last;
        separator = ",";
    }
    if (entry.password_required) out << ":*";
    out << '}';
}

void read_server_list(std::istream& in, server_list& list)
{
    std::string line;
    while (read_line(in, line)) {
        server entry;
        if (parse_server_line(line, entry)) list.push_back(std::move(entry));
    }
}

void write_server_list(std::ostream& out, const server_list& list)
{
    for (const server& entry : list) {
        write_server_line(out, entry);
        out << "\r\n";
    }
}

std::uint32_t server::random_port(mersenne_twister& generator) const
{
    std::uint32_t count = 0;
    for (const port_range& range : port_ranges) count += range_size(range);

    const std::uint32_t r = count == 1 ? 0 : generator.next(count - 1);
    std::uint32_t total = 0;
    for (const port_range& range : port_ranges) {
        const std::uint32_t size = range_size(range);
        // Each range passed over was no larger than what remained of r, so r - total never goes
        // below zero. For 6660-6662 and 7000 the count is 4; r = 3 skips the first range, total
        // becomes 3, and the offset 0 gives 7000.
        if (size != 0 && r - total < size) return range.first + (r - total);
        total += size;
    }
    // Reached when the ranges hold no port at all, whatever was drawn.
    return 0;
}
