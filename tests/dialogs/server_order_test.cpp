// The server list's order and its sort: defined for every input although the
// order is no strict weak ordering.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dialogs/server_order.h"

namespace {

server entry(std::string group, std::string name, std::string host = {})
{
    server s;
    s.server_group = std::move(group);
    s.server_name = std::move(name);
    s.host = std::move(host);
    return s;
}

std::vector<std::string> labels(const server_list& servers)
{
    std::vector<std::string> result;
    for (const server& s : servers) result.push_back(s.server_group + "/" + s.server_name + s.host);
    return result;
}

TEST(ServerOrder, ComparesGroupsThenNamesFoldingAsciiCase)
{
    struct order_case {
        server a, b;
        bool less;
    };
    const order_case cases[] = {
        {entry("alpha", "z"), entry("Beta", "a"), true},
        {entry("Beta", "a"), entry("alpha", "z"), false},
        {entry("Net", "x"), entry("Net2", "a"), true},          // a prefix comes first
        {entry("Net", "apple"), entry("Net", "Banana"), true},
        {entry("Net", "Banana"), entry("Net", "apple"), false},
        {entry("Net", "a"), entry("Net", "A"), false},          // equal names
        {entry("net", "a"), entry("NET", "b"), false},          // case variants of a group: not ordered
        {entry("NET", "b"), entry("net", "a"), false},
        {entry("Net", "*"), entry("Net", "a"), false},          // "*" is ordered against no name
        {entry("Net", "a"), entry("Net", "*"), false},
        {entry("\xC3\x89ire", "a"), entry("Alpha", "a"), true}, // non-ASCII bytes before all ASCII
        {entry("Zeta", "a"), entry("\xC3\x89ire", "a"), false},
        {entry("[x]", "a"), entry("Ab", "a"), true},            // folded to lower case: '[' < 'a'
        {entry("Ab", "a"), entry("[x]", "a"), false},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.a.server_group + "/" + c.a.server_name + " < " + c.b.server_group + "/" + c.b.server_name);
        EXPECT_EQ(server_order_less(c.a, c.b), c.less);
    }
}

TEST(ServerOrder, SortIsDefinedWhereTheOrderIsNot)
{
    struct sort_case {
        const char* what;
        server_list input;
        std::vector<std::string> sorted;
    };
    const sort_case cases[] = {
        {"empty", {}, {}},
        {"one", {entry("b", "x")}, {"b/x"}},
        {"groups and names", {entry("b", "y"), entry("A", "z"), entry("b", "X"), entry("a", "a")},
         {"A/z", "a/a", "b/X", "b/y"}},
        {"case-variant groups keep their relative order",
         {entry("net", "x"), entry("Abc", "y"), entry("NET", "z"), entry("Net", "w")},
         {"Abc/y", "net/x", "NET/z", "Net/w"}},
        {"non-ASCII groups first", {entry("Zeta", "a"), entry("\xC3\x89ire", "a"), entry("alpha", "a")},
         {"\xC3\x89ire/a", "alpha/a", "Zeta/a"}},
        {"a leading * keeps its place", {entry("g", "*"), entry("g", "b"), entry("g", "a")}, {"g/*", "g/a", "g/b"}},
        {"a trailing * keeps its place", {entry("g", "b"), entry("g", "a"), entry("g", "*")}, {"g/a", "g/b", "g/*"}},
        {"equal entries keep their order", {entry("g", "a", "1"), entry("g", "A", "2"), entry("f", "a", "3")},
         {"f/a3", "g/a1", "g/A2"}},
    };
    for (const sort_case& c : cases) {
        SCOPED_TRACE(c.what);
        server_list servers = c.input;
        sort_servers(servers);
        EXPECT_EQ(labels(servers), c.sorted);
        sort_servers(servers);
        EXPECT_EQ(labels(servers), c.sorted) << "sorted again";
    }
}

// Random lists over a few case-variant groups and "*" names, where the order
// is least consistent: the sort keeps every entry and never puts an entry
// right before one that is less. (A second sort may still move entries
// around a "*" name: the order is not transitive there.)
TEST(ServerOrder, RandomListsKeepEveryEntryAndNoNeighbourOutOfOrder)
{
    const char* groups[] = {"net", "Net", "NET", "a", "\xC3\xA9"};
    const char* names[] = {"*", "a", "B", "b", "c"};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        server_list servers;
        const int count = static_cast<int>(random() % 9);
        for (int i = 0; i < count; ++i)
            servers.push_back(entry(groups[random() % 5], names[random() % 5], std::to_string(i)));
        server_list sorted = servers;
        sort_servers(sorted);
        std::vector<std::string> before = labels(servers);
        std::vector<std::string> after = labels(sorted);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        ASSERT_EQ(after, before) << "round " << round;
        for (std::size_t i = 1; i < sorted.size(); ++i)
            ASSERT_FALSE(server_order_less(sorted[i], sorted[i - 1])) << "round " << round << " at " << i;
    }
}

}  // namespace
