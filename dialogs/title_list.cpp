/*
 * One template does the splitting for both the narrow and the wide overload.
 */
#include "dialogs/title_list.h"

namespace {

template <class Char>
std::vector<std::basic_string<Char>> split(std::basic_string_view<Char> text, std::size_t count)
{
    std::vector<std::basic_string<Char>> titles;
    titles.reserve(count);
    std::size_t start = 0;
    while (start <= text.size() && titles.size() < count) {
        std::size_t comma = text.find(Char(','), start);
        // The last piece runs to the end of the text; start then becomes size + 1 and ends the
        // loop.
        if (comma == std::basic_string_view<Char>::npos) comma = text.size();
        // Skipped pieces do not count: "A,,B" with count 3 gives A, B and an empty title.
        if (comma > start) titles.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    titles.resize(count);
    return titles;
}

}  // namespace

std::vector<std::string> split_title_list(std::string_view text, std::size_t count)
{
    return split(text, count);
}

std::vector<std::wstring> split_title_list(std::wstring_view text, std::size_t count)
{
    return split(text, count);
}
