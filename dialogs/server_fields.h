#pragma once
// The texts of the Edit server dialog: the ports text to port ranges and back,
// and what a server entry must satisfy to be written to servers.dat and read
// back the same at the next start. All texts are UTF-8.

#include <string>
#include <vector>

#include "irc/server_list.h"

// "6667,100-110": ranges in order, separated by "," without blanks, a single
// port as its number.
std::string format_port_ranges(const std::vector<port_range>& ranges);

// Pieces between commas (empty ones dropped), each split at "-" into at most
// two parts (empty parts dropped, anything after the second ignored): one part
// is a single port, two a range, none nothing. A part reads as a decimal number
// after leading white space and an optional sign, up to its first other
// character: no digits read as 0, a value beyond 32 bits saturates. Nothing is
// checked here (see check_server_entry).
std::vector<port_range> parse_port_ranges(const std::string& text);

// The first thing wrong with an entry, in the order the dialog tests them.
enum class server_entry_problem {
    none,
    empty_group,
    group_has_separator,   // " - "
    empty_name,
    name_has_star,
    empty_address,
    empty_ports,
    group_has_brace,       // or a control character (a line break)
    name_has_brace,
    address_has_brace,
    address_has_colon_or_blank,
    no_port_range,
    port_out_of_range,     // outside 1-65535
    range_reversed,        // first above last
};

server_entry_problem check_server_entry(const std::string& group, const std::string& name, const std::string& address,
                                        const std::string& ports);
