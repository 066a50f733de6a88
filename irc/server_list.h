#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class mersenne_twister;

// How every stored list names a server. The group compares exactly; a stored
// server name "*" stands for any server of the group.
struct server_id {
    std::string server_group;
    std::string server_name;

    bool operator==(const server_id&) const = default;
};

struct port_range {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

// One entry of servers.dat.
struct server {
    std::string server_group;
    std::string server_name;
    std::string host;
    bool password_required = false;
    std::vector<port_range> port_ranges;

    server_id id() const { return {server_group, server_name}; }

    // A port chosen uniformly from all ports of all ranges; 0 when there is none.
    // A single port leaves the generator untouched.
    std::uint32_t random_port(mersenne_twister& generator) const;
};

bool operator==(const port_range& a, const port_range& b);
bool operator==(const server& a, const server& b);

using server_list = std::vector<server>;

// The third field of a line, host:ports[:*], into host, ranges and flag.
// False when the field is invalid. Ranges with a port outside 1-65535 are left out.
bool parse_server_address(const std::string& text, server& entry);

// One line without its line end: {group}{name}{host:ranges[:*]}. False when it does not parse.
bool parse_server_line(const std::string& line, server& entry);
void write_server_line(std::ostream& out, const server& entry);

// The whole file: lines end in LF, a CR before the LF is dropped, invalid
// lines are skipped. The list is appended to.
void read_server_list(std::istream& in, server_list& list);
// Every entry, each line ending in CR LF. The stream must be binary.
void write_server_list(std::ostream& out, const server_list& list);
