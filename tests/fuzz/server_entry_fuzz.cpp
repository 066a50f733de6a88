// The Edit server dialog's texts over any bytes (group, name, address and
// ports text, separated by zero bytes): whatever it accepts is written to a
// servers.dat line that reads back as the same entry, with every port usable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/server_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (texts.size() == 4) break;
            texts.emplace_back();
        } else {
            texts.back() += static_cast<char>(data[i]);
        }
    }
    texts.resize(4);

    const std::vector<port_range> ranges = parse_port_ranges(texts[3]);
    if (check_server_entry(texts[0], texts[1], texts[2], texts[3]) != server_entry_problem::none) return 0;

    server entry;
    entry.server_group = texts[0];
    entry.server_name = texts[1];
    entry.host = texts[2];
    entry.password_required = size % 2 == 1;
    entry.port_ranges = ranges;
    if (parse_port_ranges(format_port_ranges(ranges)) != ranges) std::abort();

    std::ostringstream line;
    write_server_line(line, entry);
    server loaded;
    if (!parse_server_line(line.str(), loaded) || !(loaded == entry)) std::abort();
    return 0;
}
