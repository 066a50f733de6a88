/*
 * Decides whether a name or path from outside would reach an ordinary file under exactly that
 * name, and can turn a bad name into a usable one. The checks build on each other: a path is split
 * into names, each name is tested for reserved characters, its ending and device names. Narrow
 * overloads convert to UTF-16 and call the wide ones, so the rules stand in one place.
 */
#include "foundation/windows_file_name.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/text_conversion.h"

namespace {

wchar_t ascii_upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// `upper` must already be in upper case, as only `text` is folded; letters outside ASCII match
// only themselves.
bool equals_ignoring_case(std::wstring_view text, std::wstring_view upper)
{
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (ascii_upper(text[i]) != upper[i]) return false;
    return true;
}

bool is_port_digit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

}  // namespace

bool is_device_name(std::wstring_view name)
{
    // Only the part before the first dot counts, less its trailing blanks: "nul .tar.gz" is tested
    // as "nul". Without a dot, find gives npos and the whole name is taken.
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);

    static constexpr std::array<std::wstring_view, 6> plain{L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const std::wstring_view device : plain)
        if (equals_ignoring_case(base, device)) return true;
    return base.size() == 4 && (equals_ignoring_case(base.substr(0, 3), L"COM") ||
                                equals_ignoring_case(base.substr(0, 3), L"LPT")) &&
           is_port_digit(base[3]);
}

bool is_device_name(std::string_view name)
{
    return is_device_name(utf8_to_utf16(std::string(name)));
}

bool is_plain_file_name(std::wstring_view name)
{
    if (name.empty() || name.back() == L'.' || name.back() == L' ' || is_device_name(name)) return false;
    return std::none_of(name.begin(), name.end(), [](wchar_t c) { return is_reserved_in_file_name(c); });
}

bool is_plain_file_name(std::string_view name)
{
    return is_plain_file_name(utf8_to_utf16(std::string(name)));
}

// The order matters. Replacing comes before trimming, so a replacement that is itself a dot or
// blank cannot stay at the end; the device test comes last, because trimming can uncover a device:
// "con. " becomes "con", then "_con".
std::wstring plain_file_name(std::wstring name, wchar_t replacement, std::wstring_view fallback)
{
    std::replace_if(name.begin(), name.end(), [](wchar_t c) { return is_reserved_in_file_name(c); }, replacement);
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    if (name.empty()) name = fallback;
    if (is_device_name(name)) name.insert(0, 1, L'_');
    return name;
}

bool is_path_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool is_full_path(std::wstring_view path)
{
    if (path.size() < 3) return false;
    const bool drive_letter = (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
    if (drive_letter && path[1] == L':' && is_path_separator(path[2])) return true;
    // Exactly two separators must lead, so "\\\server" is refused.
    return is_path_separator(path[0]) && is_path_separator(path[1]) && !is_path_separator(path[2]);
}

bool is_plain_file_path(std::wstring_view path)
{
    if (!is_full_path(path)) return false;
    // After a drive, at least the file's name; after "\\", a server, a share and the name.
    const bool share = is_path_separator(path[0]);
    path.remove_prefix(share ? 2 : 3);
    std::size_t names = 0;
    for (;;) {
        // With no separator left, the rest is the last name. A path that ends in a separator
        // leaves an empty last name, which is refused below, so a folder spelled "C:\a\" does not
        // pass.
        const std::size_t end = std::min(path.find_first_of(L"\\/"), path.size());
        if (!is_plain_file_name(path.substr(0, end))) return false;
        ++names;
        if (end == path.size()) break;
        path.remove_prefix(end + 1);
    }
    // "\\server\share\a.txt" has three names and passes; "\\server\a.txt" has two and names no
    // file within a share.
    return names >= (share ? 3u : 1u);
}

bool is_plain_file_path(std::string_view path)
{
    return is_plain_file_path(utf8_to_utf16(std::string(path)));
}
