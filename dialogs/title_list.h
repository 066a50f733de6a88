#pragma once
// The column titles of a list view, or the items of a fixed list, from one
// comma-separated string-table text: split at ",", empty pieces dropped, and
// always exactly `count` of them: missing ones are empty, extra ones dropped.
// A translation with too few or too many pieces therefore never shifts what
// the code expects at an index.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> split_title_list(std::string_view text, std::size_t count);
std::vector<std::wstring> split_title_list(std::wstring_view text, std::size_t count);
