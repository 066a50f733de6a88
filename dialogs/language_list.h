#pragma once
// The user-interface languages the program offers: the string-table entry that
// lists them, one name and one library file name per line.

#include <functional>
#include <string>
#include <vector>

struct language_entry {
    std::wstring name;     // as stored in the Language setting
    std::wstring library;  // a resource-only library; empty for the program's own resources
};

// The text's lines as {name, library} pairs, in order. Empty lines count (an
// empty library name is the program's own language); an empty rest after the
// last line feed is no line, and a name without a library line is dropped.
std::vector<language_entry> parse_language_list(const std::wstring& text);

// The languages that can be offered: the program's own (no library) and those
// whose library `ships` finds, in their order.
std::vector<language_entry> shipped_languages(std::vector<language_entry> languages,
                                              const std::function<bool(const std::wstring& library)>& ships);
