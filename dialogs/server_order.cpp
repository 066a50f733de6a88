/*
 * Compares servers by group and then by name, and sorts a list with that comparison. The
 * comparison leaves some pairs unordered, which std::sort doesn't allow, so a hand-written merge
 * sort is used whose outcome depends only on the input order and the comparison.
 */
#include "dialogs/server_order.h"

#include <cstddef>
#include <string>
#include <utility>

namespace {

signed char folded(char c)
{
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // As signed values, byte 0xC3 is -61 and sorts before 'a' at 97.
    return static_cast<signed char>(c);
}

int compare_folded(const std::string& a, const std::string& b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const signed char x = folded(a[i]);
        const signed char y = folded(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Sorts [first, last) of servers, using scratch (as large as servers) for the merge.
void merge_sort(server_list& servers, server_list& scratch, std::size_t first, std::size_t last)
{
    if (last - first < 2) return;
    const std::size_t middle = first + (last - first) / 2;
    merge_sort(servers, scratch, first, middle);
    merge_sort(servers, scratch, middle, last);

    std::size_t left = first;
    std::size_t right = middle;
    std::size_t out = first;
    while (left < middle && right < last) {
        // Asks only whether the right element is less; on a tie or an unordered pair the left one
        // goes first, which keeps the sort stable.
        if (server_order_less(servers[right], servers[left]))
            scratch[out++] = std::move(servers[right++]);
        else
            scratch[out++] = std::move(servers[left++]);
    }
    while (left < middle) scratch[out++] = std::move(servers[left++]);
    while (right < last) scratch[out++] = std::move(servers[right++]);
    for (std::size_t i = first; i < last; ++i) servers[i] = std::move(scratch[i]);
}

}  // namespace

bool server_order_less(const server& a, const server& b)
{
    const int groups = compare_folded(a.server_group, b.server_group);
    if (groups < 0) return true;
    // Covers a later group as well as one differing only in case: "Net" and "net" give false both
    // ways round.
    if (a.server_group != b.server_group) return false;
    if (a.server_name == "*" || b.server_name == "*") return false;
    return compare_folded(a.server_name, b.server_name) < 0;
}

void sort_servers(server_list& servers)
{
    if (servers.size() < 2) return;
    server_list scratch(servers.size());
    merge_sort(servers, scratch, 0, servers.size());
}
