#pragma once
// What a keyed list announces, as "added <name>", "modified <name>" and
// "removed <name>", and the names it holds in order.

#include <string>
#include <vector>

template <typename List>
struct list_events final : List::observer_type {
    using entry = typename List::entry_type;
    void added(const entry& e) override { events.push_back("added " + List::key_of(e)); }
    void modified(const entry& e) override { events.push_back("modified " + List::key_of(e)); }
    void removed(const entry& e) override { events.push_back("removed " + List::key_of(e)); }
    std::vector<std::string> events;
};

template <typename List>
std::vector<std::string> names_of(const List& list)
{
    std::vector<std::string> names;
    for (const auto& e : list.entries()) names.push_back(List::key_of(e));
    return names;
}
