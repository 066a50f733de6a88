#include "foundation/windows_file_name.h"

#include <array>
#include <string>

#include "foundation/text_conversion.h"

namespace {

wchar_t ascii_upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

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
