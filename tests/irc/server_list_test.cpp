/*
 * Checks the text form of a server list and the choice of a port, all in memory. Lists go through
 * string streams in both directions, and a table drives the parser for single lines, including
 * what it refuses. The port tests run two generators from the same seed side by side, so that the
 * draws random_port makes can be followed or shown not to happen.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/mersenne_twister.h"
#include "irc/server_list.h"

namespace {

// Stores the ranges exactly as given, which lets the tests build entries with reversed or no
// ranges that a parsed line would not yield.
server make_server(std::string group, std::string name, std::string host, std::vector<port_range> ranges,
                   bool password = false)
{
    server entry;
    entry.server_group = std::move(group);
    entry.server_name = std::move(name);
    entry.host = std::move(host);
    entry.port_ranges = std::move(ranges);
    entry.password_required = password;
    return entry;
}

std::string written(const server_list& list)
{
    std::ostringstream out;
    write_server_list(out, list);
    return out.str();
}

// Gives back only the list, so a refused line shows up as a missing entry.
server_list read(const std::string& bytes)
{
    std::istringstream in(bytes);
    server_list list;
    read_server_list(in, list);
    return list;
}

TEST(ServerList, FileRoundTripKeepsGroupsRangesAndPasswordFlag)
{
    // Covers both ways of writing a range: equal ends give one number, as 6667, and different ends
    // give "994-996". The flag adds ":*" after the ports.
    const server_list list = {
        make_server("x", "y", "h", {{6667, 6667}, {994, 996}}, true),
        make_server("Net A", "Random server", "irc.a.net", {{6660, 6669}, {7000, 7000}}),
        make_server("Net A", "Hub", "10.0.0.1", {{6667, 6667}}),
        make_server("Net B", "*", "irc.b.org", {{1, 65535}}, true),
    };
    const std::string bytes = written(list);
    EXPECT_EQ(bytes,
              "{x}{y}{h:6667,994-996:*}\r\n"
              "{Net A}{Random server}{irc.a.net:6660-6669,7000}\r\n"
              "{Net A}{Hub}{10.0.0.1:6667}\r\n"
              "{Net B}{*}{irc.b.org:1-65535:*}\r\n");
    EXPECT_EQ(read(bytes), list);
    EXPECT_EQ(written(read(bytes)), bytes);
}

TEST(ServerList, EmptyListWritesNothing)
{
    EXPECT_EQ(written({}), "");
}

TEST(ServerList, ReadingTakesLfAndCrLfAndNeverStopsEarly)
{
    // The byte 0x1A ends a file read in text mode on Windows; here it must be plain data with the
    // lines after it still read. The last line counts although no line end follows it.
    const server_list list = read("{a}{b}{h:1}\n{c}{d}{h:2}\r\n{e\x1a}{f}{h:3}\r\n{g}{h}{h:4}");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2].server_group, "e\x1a");
    EXPECT_EQ(list[3].port_ranges.front().first, 4u);
    // A CR that does not end a line is data, and a stray one leaves four pieces.
    EXPECT_EQ(read("{a\r}{b}{h:1}\r\n").front().server_group, "a\r");
    EXPECT_TRUE(read("{a}{b}{h:1}\r").empty());
}

// The fields after valid are compared only for lines that are accepted; refused ones leave them
// empty.
struct line_case {
    const char* line;
    bool valid;
    std::string host;
    std::vector<port_range> ranges;
    bool password;
};

class ServerLine : public testing::TestWithParam<line_case> {};

TEST_P(ServerLine, ReadsOrRefusesTheLine)
{
    const line_case& c = GetParam();
    server entry;
    ASSERT_EQ(parse_server_line(c.line, entry), c.valid) << c.line;
    if (!c.valid) return;
    EXPECT_EQ(entry.host, c.host);
    EXPECT_EQ(entry.port_ranges, c.ranges);
    EXPECT_EQ(entry.password_required, c.password);
}

// Empty pieces between separators are skipped, so "h::6667" and "-6667" still give 6667. A range
// with three numbers is dropped while its neighbour 7000 stays, and one with an end above 65535 is
// dropped whole, not cut short. The password flag needs a star at the start of the piece right
// after the ports: "*yes" sets it, "x*" and "x:*" do not. 4294967297 is 2^32 + 1, which would wrap
// to port 1 in 32 bits, so it must be refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, ServerLine,
    testing::Values(
        line_case{"{g}{n}{h:6667}", true, "h", {{6667, 6667}}, false},
        line_case{"{g}{n}{h::6667}", true, "h", {{6667, 6667}}, false},
        line_case{"{g}{n}{h:6667:*}", true, "h", {{6667, 6667}}, true},
        line_case{"{g}{n}{h:6667:*yes}", true, "h", {{6667, 6667}}, true},
        line_case{"{g}{n}{h:6667:x*}", true, "h", {{6667, 6667}}, false},
        line_case{"{g}{n}{h:6667:x:*}", true, "h", {{6667, 6667}}, false},
        line_case{"{g}{n}{h:1-2-3,7000}", true, "h", {{7000, 7000}}, false},
        line_case{"{g}{n}{h:,,6667,}", true, "h", {{6667, 6667}}, false},
        line_case{"{g}{n}{h:6667x-6669y}", true, "h", {{6667, 6669}}, false},
        line_case{"{g}{n}{h:-6667}", true, "h", {{6667, 6667}}, false},
        // A reversed range is the same ports: read in order, it gives a port.
        line_case{"{g}{n}{h:7000-6667}", true, "h", {{6667, 7000}}, false},
        line_case{"{g}{n}{h:6669-6660,7000}", true, "h", {{6660, 6669}, {7000, 7000}}, false},
        line_case{"{g}{n}{h}", false, "", {}, false},
        line_case{"{g}{n}{h:}", false, "", {}, false},
        line_case{"{g}{n}{h:,}", false, "", {}, false},
        line_case{"{g}{n}{h:6667,--}", false, "", {}, false},
        line_case{"{}{n}{h:6667}", false, "", {}, false},
        line_case{"{g}{n}{h:6667}x", false, "", {}, false},
        line_case{"x{g}{n}{h:6667}", false, "", {}, false},
        line_case{"{g}{n}{h:6667}{x}", false, "", {}, false},
        line_case{"", false, "", {}, false},
        // Ports outside 1-65535 are left out; nothing usable, no server.
        line_case{"{g}{n}{h:0}", false, "", {}, false},
        line_case{"{g}{n}{h:abc}", false, "", {}, false},
        line_case{"{g}{n}{h:65536}", false, "", {}, false},
        line_case{"{g}{n}{h:4294967297}", false, "", {}, false},
        line_case{"{g}{n}{h:6667-99999}", false, "", {}, false},
        line_case{"{g}{n}{h:0,6667}", true, "h", {{6667, 6667}}, false},
        line_case{"{g}{n}{h:65535}", true, "h", {{65535, 65535}}, false}));

TEST(RandomPort, WalksTheRangesInOrder)
{
    const server entry = make_server("g", "n", "h", {{6667, 6667}, {994, 995}});
    // next(2) of a generator is its raw output modulo 3; follow the same outputs.
    mersenne_twister generator(5489);
    mersenne_twister reference(5489);
    // The ranges laid end to end: draw 0 is the single port 6667, and draws 1 and 2 fall into
    // 994-995.
    const std::uint32_t ports[] = {6667, 994, 995};
    // Each pass takes one draw from the reference, so the two stay in step only if random_port
    // uses up its generator at the same rate.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(entry.random_port(generator), ports[reference.next(2)]);
}

TEST(RandomPort, SinglePortLeavesTheGeneratorAlone)
{
    mersenne_twister generator(1);
    mersenne_twister reference(1);
    EXPECT_EQ(make_server("g", "n", "h", {{6667, 6667}}).random_port(generator), 6667u);
    // Equal next values show that no draw was made for the single port; one extra draw would have
    // shifted the first generator.
    EXPECT_EQ(generator.next(0xFFFFFFFF), reference.next(0xFFFFFFFF));
}

TEST(RandomPort, NoUsableRangeGivesZero)
{
    mersenne_twister generator(1);
    EXPECT_EQ(make_server("g", "n", "h", {}).random_port(generator), 0u);
    // A reversed range counts as no ports here. The swap that turns "7000-6667" around belongs to
    // reading a line, which make_server bypasses.
    EXPECT_EQ(make_server("g", "n", "h", {{7000, 6667}}).random_port(generator), 0u);
    // With the reversed range left out, 80 and 90 remain, and both give remainder 0 whichever is
    // drawn.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(make_server("g", "n", "h", {{7000, 6667}, {80, 80}, {90, 90}}).random_port(generator) % 10, 0u);
}

TEST(ServerId, IsTheGroupAndName)
{
    const server_id id = make_server("Net", "Hub", "h", {{1, 1}}).id();
    EXPECT_EQ(id.server_group, "Net");
    EXPECT_EQ(id.server_name, "Hub");
}

}  // namespace
