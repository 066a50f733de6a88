/*
 * Turns a text into pairs of name and library, then filters out the pairs whose library is not
 * found.
 */
#include "dialogs/language_list.h"

#include "foundation/lib/tokenizer.h"

std::vector<language_entry> parse_language_list(const std::wstring& text)
{
    const wchar_t line_feed = L'\n';
    std::vector<std::wstring> lines;
    tokenize(text.data(), text.data() + text.size(), &line_feed, &line_feed + 1, lines, 0, false, false);
    std::vector<language_entry> languages;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) languages.push_back({lines[i], lines[i + 1]});
    return languages;
}

std::vector<language_entry> shipped_languages(std::vector<language_entry> languages,
                                              const std::function<bool(const std::wstring& library)>& ships)
{
    // The test for an empty name comes first, so ships is never asked about it.
    std::erase_if(languages,
                  [&ships](const language_entry& entry) { return !entry.library.empty() && !ships(entry.library); });
    return languages;
}
