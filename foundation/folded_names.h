#pragma once
// Values filed by a name under an IRC case mapping, found by any spelling the
// mapping takes for the same name. Each name is kept as it was first given, so
// that when the server announces another mapping every entry is filed anew
// under it; of names that then fold together, one keeps its entry.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "foundation/irc_string.h"

template <typename Value>
class folded_names {
public:
    explicit folded_names(casemapping cm = casemapping_rfc1459) : casemapping_(cm) {}

    // The value filed under name, made (value-initialised) when there is none.
    Value& operator[](std::string_view name)
    {
        return entries_.try_emplace(fold_name(casemapping_, name), std::string(name), Value{}).first->second.value;
    }
    const Value* find(std::string_view name) const
    {
        const auto found = entries_.find(fold_name(casemapping_, name));
        return found == entries_.end() ? nullptr : &found->second.value;
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // Whether there was an entry to erase.
    bool erase(std::string_view name) { return entries_.erase(fold_name(casemapping_, name)) != 0; }
    template <typename Predicate>
    void erase_if(Predicate goes)
    {
        std::erase_if(entries_, [&goes](const auto& held) { return goes(held.second.value); });
    }
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    casemapping mapping() const { return casemapping_; }
    void set_casemapping(casemapping cm)
    {
        if (cm == casemapping_) return;
        casemapping_ = cm;
        std::unordered_map<std::string, entry> refiled;
        refiled.reserve(entries_.size());
        for (auto& [key, held] : entries_) refiled.try_emplace(fold_name(cm, held.name), std::move(held));
        entries_.swap(refiled);
    }

private:
    struct entry {
        entry(std::string n, Value v) : name(std::move(n)), value(std::move(v)) {}
        std::string name;
        Value value;
    };

    casemapping casemapping_;
    std::unordered_map<std::string, entry> entries_;
};
