// The Edit server dialog's texts: ports text to ranges and back, and the
// entries refused because servers.dat could not hold them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dialogs/server_fields.h"

namespace {

// Parsing refuses nothing: odd text still gives ranges, and judging them is left to
// check_server_entry.
TEST(PortsText, ReadsPiecesAndRangesAsTyped)
{
    struct ports_case {
        const char* text;
        std::vector<port_range> ranges;
    };
    // Commas separate pieces and empty pieces are dropped. Within a piece the first two numbers
    // count, so "1-2-3" gives 1 to 2, and "-7" gives the single port 7. Blanks, a plus sign and
    // trailing letters are tolerated, text without digits reads as 0, and a number too large for
    // an int stops at 2147483647. A reversed range such as 9-5 keeps its order.
    const ports_case cases[] = {
        {"6667", {{6667, 6667}}},
        {"100-200,300", {{100, 200}, {300, 300}}},
        {"5,,6", {{5, 5}, {6, 6}}},
        {"-7", {{7, 7}}},
        {"1-2-3", {{1, 2}}},
        {"1--2", {{1, 2}}},
        {"abc", {{0, 0}}},
        {"9-5", {{9, 5}}},
        {",,,", {}},
        {"---", {}},
        {" 42 , +43x", {{42, 42}, {43, 43}}},
        {"99999999999", {{2147483647, 2147483647}}},
        {"", {}},
    };
    for (const ports_case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<port_range> ranges = parse_port_ranges(c.text);
        // Stops the test on a different count, since the loop below uses one index for both
        // vectors.
        ASSERT_EQ(ranges.size(), c.ranges.size());
        for (std::size_t i = 0; i < ranges.size(); ++i) EXPECT_TRUE(ranges[i] == c.ranges[i]) << i;
    }
}

TEST(PortsText, RangesGoBackToText)
{
    EXPECT_EQ(format_port_ranges({{6667, 6667}, {100, 110}}), "6667,100-110");
    EXPECT_EQ(format_port_ranges({}), "");
    EXPECT_EQ(format_port_ranges({{7000, 7000}}), "7000");
}

TEST(ServerEntryCheck, RefusesWhatServersDatCannotHoldAfterTheEmptyFields)
{
    struct check_case {
        const char* group;
        const char* name;
        const char* address;
        const char* ports;
        server_entry_problem problem;
    };
    using enum server_entry_problem;
    // Several cases fix which problem wins. "{a - b}" has both a separator and braces and reports
    // the separator; "a-b" has no blanks around the dash and passes as a group. A line break
    // counts as a brace problem. Both ends of a range are checked, so 1-70000 fails, while 65535
    // is still accepted.
    const check_case cases[] = {
        {"Net", "Hub", "irc.example.net", "6667,7000-7005", none},
        {"", "", "", "", empty_group},
        {"a - b", "", "", "", group_has_separator},
        {"{a - b}", "x", "h", "1", group_has_separator},
        {"a-b", "", "h", "1", empty_name},
        {"Net", "*", "h", "1", name_has_star},
        {"Net", "Hub", "", "1", empty_address},
        {"Net", "Hub", "h", "", empty_ports},
        {"N{et", "Hub", "h", "1", group_has_brace},
        {"Net", "H}ub", "h", "1", name_has_brace},
        {"Net", "Hub", "h{", "1", address_has_brace},
        {"Ne\nt", "Hub", "h", "1", group_has_brace},
        {"Net", "Hub", "h:1", "1", address_has_colon_or_blank},
        {"Net", "Hub", "my host", "1", address_has_colon_or_blank},
        {"Net", "Hub", "h", ",,,", no_port_range},
        {"Net", "Hub", "h", "abc", port_out_of_range},
        {"Net", "Hub", "h", "65536", port_out_of_range},
        {"Net", "Hub", "h", "1-70000", port_out_of_range},
        {"Net", "Hub", "h", "9-5", range_reversed},
        {"Net", "Hub", "h", "65535,1", none},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "|" + c.name + "|" + c.address + "|" + c.ports);
        EXPECT_EQ(check_server_entry(c.group, c.name, c.address, c.ports), c.problem);
    }
}

TEST(ServerEntryCheck, AnAcceptedEntryReadsBackEqual)
{
    server saved;
    saved.server_group = "\xC3\x89ire Net";
    // A colon is allowed in the name, although the same character in the address is refused.
    saved.server_name = "Hub: one";
    saved.host = "irc.example.net";
    saved.password_required = true;
    // Untidy on purpose: it reads as 6667, 7000 to 7005 and 1, and these ranges, not the text,
    // must survive writing and reading the line.
    const std::string ports = " 6667 ,7000-7005,,1";
    ASSERT_EQ(check_server_entry(saved.server_group, saved.server_name, saved.host, ports), server_entry_problem::none);
    saved.port_ranges = parse_port_ranges(ports);

    std::ostringstream line;
    write_server_line(line, saved);
    server loaded;
    ASSERT_TRUE(parse_server_line(line.str(), loaded)) << line.str();
    EXPECT_TRUE(loaded == saved) << line.str();
}

}  // namespace
